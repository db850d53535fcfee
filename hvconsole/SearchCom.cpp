/*
 * Searches the serial ports for a device as a state machine, doing one small piece of work per
 * timer tick so that the window stays responsive. Step 1 collects the ports that open in a bit
 * mask, step 2 picks the next port from it, step 3 opens that port at one rate and step 4 probes
 * one address. After the last address control returns to step 3 for the next rate, and after the
 * last rate to step 2 for the next port. A hit either ends the search, with the port, rate and ID
 * left in the inherited fields, or adds a line to SearchAllString when SearchAll is set.
 */
#include "SearchCom.h"

#include <QVBoxLayout>
#include <algorithm>

#include "common/Controls.h"
#include "common/ReentryScope.h"
#include "common/core/BitHelpers.h"
#include "common/core/SerialSettingsText.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
constexpr int kProgressMax = 1000;
constexpr int kLastAddress = 9;
// The probe gives up at the 31st empty read in a row; with 2 ms of sleep after each, that is at
// least 62 ms of silence.
constexpr int kMaxEmptyReads = 30;
const char* const kBauds[] = {"9600", "19200", "38400", "57600", "115200"};
constexpr int kBaudCount = 5;
}  // namespace

SearchCom::SearchCom(QWidget* parent) : QDialog(parent) {
    setObjectName("SearchCom");
    setWindowTitle("Search Device");
    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName("StatusTimer");
    StatusTimer->setInterval(100);
    Cancel = controls::Button(this, "Cancel", "Cancel");
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, kProgressMax);
    Progress->setTextVisible(false);
    ProgressLabel = controls::Label(this, "ProgressLabel", "Progress");

    auto* top = new QVBoxLayout(this);
    top->addWidget(ProgressLabel);
    top->addWidget(Progress);
    top->addWidget(Cancel, 0, Qt::AlignRight);
    resize(360, 110);

    connect(Cancel, &QPushButton::clicked, this, &SearchCom::Cancel_Click);
    connect(StatusTimer, &QTimer::timeout, this, &SearchCom::StatusTimer_Timer);
    Form_Load();
}

void SearchCom::Form_Load() {
    SearchAllString.clear();
    PortNumber = 1;
    Step = 1;
    SearchResult = false;
    AvailablePort = 0;
    // A cleared StartSearch makes the next tick close the port and end the search.
    StartSearch = true;
    ComMax = serialSettingsText::kMaxPort;
    StartID = 1;
    StatusTimer->start();
}

void SearchCom::Cancel_Click() {
    choiceWindows::SearchCancel_Click(*this);
}

void SearchCom::StatusTimer_Timer() {
    // The message box of a tick can let the timer fire again before that tick has finished; busy_
    // turns such a nested tick away.
    if (unloaded_ || busy_)
        return;
    ReentryScope busy(busy_);
    if (!StartSearch) {
        // The port stays open between the ticks of step 4, so a search ended there still has one
        // to close.
        ClosePortIfOpen();
        Unload();
        return;
    }
    switch (Step) {
        case 1:
            TestPort();
            break;
        case 2:
            FindUsablePort();
            break;
        case 3:
            OpenAtRate();
            break;
        case 4:
            ProbeAddress();
            break;
        default:
            break;
    }
}

void SearchCom::TestPort() {
    ShowProgress("Checking Port " + std::to_string(PortNumber));
    progress_ = PortNumber * 30;
    Progress->setValue(std::min(progress_, kProgressMax));
    try {
        MSComm1.RThreshold = 1;
        MSComm1.InputLen = 1;
        MSComm1.setSettings("9600,N,8,1");
        MSComm1.setDTREnable(false);
        MSComm1.setCommPort(PortNumber);
        MSComm1.setPortOpen(true);
        if (MSComm1.PortOpen()) {
            // Port N has bit N - 1: port 3 adds 4, so a mask of 5 means ports 1 and 3.
            AvailablePort = modVeltrunic::BitOr24(AvailablePort, modVeltrunic::shiftLeft(1, PortNumber - 1));
            MSComm1.setPortOpen(false);
        }
    } catch (const std::exception&) {
        // a missing or busy port is skipped
    }
    // One port per tick. After the last one the count restarts at 1, because step 2 walks the same
    // numbers through the mask.
    if (++PortNumber > ComMax) {
        Step = 2;
        PortNumber = 1;
    }
}

void SearchCom::FindUsablePort() {
    if (AvailablePort == 0) {
        platform::MsgBox("No Port Available!");
        Unload();
        return;
    }
    if (modVeltrunic::BitAnd24(modVeltrunic::shiftRight(AvailablePort, PortNumber - 1), 1) != 0) {
        ShowProgress("Found Port " + std::to_string(PortNumber) + ".");
        AddProgress(30);
        MSComm1.RThreshold = 1;
        MSComm1.InputLen = 1;
        MSComm1.setDTREnable(false);
        // Counts from 1, so kBauds is indexed with baudi - 1.
        baudi = 1;
        Step = 3;
        return;
    }
    if (++PortNumber > ComMax)
        Unload();
}

void SearchCom::OpenAtRate() {
    AddProgress(10);
    FoundBaud = kBauds[baudi - 1];
    ShowProgress("Trying Port " + std::to_string(PortNumber) + ", Baud:" + FoundBaud);
    try {
        MSComm1.setSettings(FoundBaud + ",N,8,1");
        MSComm1.setCommPort(PortNumber);
        MSComm1.setPortOpen(true);
    } catch (const std::exception&) {
        ClosePortIfOpen();
        NextPort();  // the port went away since it was tested
        return;
    }
    // The port is left open from here until the last address of this rate has been probed.
    idi = StartID;
    Step = 4;
}

void SearchCom::ProbeAddress() {
    if (idi >= 0 && idi <= kLastAddress)
        FoundID = serialSettingsText::TwoDigits(idi);
    ShowProgress("Trying Port " + std::to_string(PortNumber) + ", Baud:" + FoundBaud + " ID:" + FoundID);
    try {
        // Address 1 is asked with "@01DN" and a carriage return.
        MSComm1.Output("@" + FoundID + "DN\r");
        std::string reply;
        int emptyReads = 0;
        while (emptyReads <= kMaxEmptyReads) {
            const std::string c = MSComm1.Input();
            if (c.empty()) {
                platform::Sleep(2);
                ++emptyReads;
                continue;
            }
            // Only silence in a row counts, so a slow reply is not cut off while characters keep
            // coming.
            emptyReads = 0;
            // The text is judged when the carriage return arrives, so a reply without one never
            // counts as a hit.
            if (c[0] == '\r' && reply.find(modVeltrunic::kModelTag) != std::string::npos) {
                if (!SearchAll) {
                    // Closed before the window ends, so the port just found is free for whoever
                    // opens it next.
                    MSComm1.setPortOpen(false);
                    SearchResult = true;
                    Unload();
                    return;
                }
                SearchAllString += "Found on Com Port:" + std::to_string(PortNumber) + " Baud:" + FoundBaud +
                                   " ID:" + FoundID + "\r\n";
            }
            reply += c;
        }
    } catch (const std::exception&) {
        ClosePortIfOpen();
        NextPort();  // the port went away during the probe
        return;
    }
    // One address per tick on the open port: with StartID 1, addresses 1 to 9 take nine ticks per
    // rate.
    if (++idi <= kLastAddress)
        return;
    MSComm1.setPortOpen(false);
    // Set before NextPort(), which replaces it with step 2 when the rates are used up and a port
    // remains.
    Step = 3;
    if (++baudi > kBaudCount)
        NextPort();
}

void SearchCom::NextPort() {
    if (++PortNumber > ComMax) {
        Unload();
        return;
    }
    Step = 2;
}

void SearchCom::AddProgress(int amount) {
    progress_ += amount;
    // Only the bar is capped; progress_ itself may run past kProgressMax.
    Progress->setValue(std::min(progress_, kProgressMax));
}

void SearchCom::ShowProgress(const std::string& text) {
    ProgressLabel->setText(platform::toQString(text));
}

void SearchCom::ClosePortIfOpen() {
    // Also called after a port has failed, where closing may throw again; that must not leave the
    // timer tick.
    try {
        if (MSComm1.PortOpen())
            MSComm1.setPortOpen(false);
    } catch (const std::exception&) {
    }
}

// The result is Rejected even after a hit, so callers must look at SearchResult. With unloaded_
// set, a late tick does nothing.
void SearchCom::Unload() {
    StatusTimer->stop();
    unloaded_ = true;
    done(QDialog::Rejected);
}
