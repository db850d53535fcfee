/*
 * Searches the serial ports for a device in small steps, one a timer tick, so the window can
 * repaint and take a Cancel between them. Search_Click sets the window's public fields, shows it
 * modally and reads the outcome from the same fields. Step picks a tick's work: 1 tests the ports
 * into the AvailablePort mask, 2 finds the next usable one, 3 opens it at one rate and 4 probes
 * one address. From 4 the search returns to 3 for another rate and to 2 for another port.
 */
#include "SearchCom.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/controls/Controls.h"
#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "common/link/ReentryScope.h"
#include "common/windows/WindowKeys.h"
#include "common/core/BitHelpers.h"
#include "common/core/SerialSettingsText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
constexpr int kProgressMax = 1000;
constexpr int kLastAddress = 9;
// OpenAtRate reads this at baudi - 1, so kBaudCount must match its length.
const char* const kBauds[] = {"9600", "19200", "38400", "57600", "115200"};
constexpr int kBaudCount = 5;
}  // namespace

namespace serialSearch {

// Search_Click selects a found port by index PortNumber - 1, so COM1 must stay entry 0. A found
// rate that is missing from the baud list would leave that list's selection unchanged.
void FillSerialLists(const SerialLists& lists) {
    for (int port = 1; port <= serialSettingsText::kMaxPort; ++port)
        lists.port->addItem(platform::toQString("COM" + std::to_string(port)));
    for (const char* baud : {"9600", "19200", "38400", "57600", "115200"})
        lists.baud->addItem(baud);
    for (int id = 1; id <= 99; ++id)
        lists.address->addItem(platform::toQString(serialSettingsText::TwoDigits(id)));
}

void Search_Click(QWidget* startWindow, commLink::LinkState& link, const SearchSettings& settings,
                  const SerialLists& lists, bool searchAll) {
    link.SerialBaud = platform::fromQString(lists.baud->currentText());
    SearchCom search(settings, startWindow);
    // The constructor has already started the timer, but no tick runs before ShowModal enters its
    // event loop, so the fields set here are in place for the first one. StartSearch must be true
    // by then, since a tick that finds it false closes the window.
    search.StartSearch = false;
    search.SearchResult = false;
    search.PortNumber = 1;
    search.AddressID = platform::fromQString(lists.address->currentText());
    search.StartSearch = true;
    search.SearchAll = searchAll;
    platform::ShowModal(search);
    // A Search All leaves SearchResult false even when it finds devices, so its outcome is judged
    // by the collected text alone.
    if (searchAll) {
        platform::MsgBox(search.SearchAllString.empty() ? settings.noneFoundMessage : search.SearchAllString);
        return;
    }
    if (!search.SearchResult) {
        platform::MsgBox(settings.notFoundMessage);
        return;
    }
    lists.port->setCurrentIndex(search.PortNumber - 1);
    const int baud = lists.baud->findText(platform::toQString(search.FoundBaud));
    if (baud >= 0)
        lists.baud->setCurrentIndex(baud);
    lists.address->setCurrentText(platform::toQString(search.FoundID));
    platform::MsgBox(settings.foundMessage + std::to_string(search.PortNumber) + " Baud:" + search.FoundBaud +
                     " ID:" + search.FoundID);
}

}  // namespace serialSearch

SearchCom::SearchCom(serialSearch::SearchSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)) {
    setObjectName("SearchCom");
    setWindowTitle(platform::toQString(settings_.title));
    windowKeys::EscapeRuns(*this, [this] { Cancel_Click(); });  // the search ends as by Cancel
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
    // Comes last because it starts the timer, whose ticks use the widgets made above.
    Form_Load();
}

void SearchCom::Form_Load() {
    SearchAllString.clear();
    PortNumber = 1;
    Step = 1;
    SearchResult = false;
    AvailablePort = 0;
    StartSearch = true;
    ComMax = serialSettingsText::kMaxPort;
    StartID = 1;
    StatusTimer->start();
}

void SearchCom::Cancel_Click() {
    choiceWindows::SearchCancel_Click(*this);
}

// Runs one step. A step may show a message box, whose event loop lets the timer fire again; busy_
// makes such a nested tick return at once. A cleared StartSearch is acted on here, between steps,
// so the port is not closed in the middle of a probe.
void SearchCom::StatusTimer_Timer() {
    if (unloaded_ || busy_)
        return;
    ReentryScope busy(busy_);
    if (!StartSearch) {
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

// Tests one port a tick and records a usable one as bit PortNumber - 1: COM1 sets 1, COM3 sets 4.
// It is closed again at once because MSComm1 serves every port in turn. After the last port,
// PortNumber goes back to 1 for step 2.
void SearchCom::TestPort() {
    ShowProgress("Checking Port " + std::to_string(PortNumber));
    progress_ = PortNumber * 30;
    Progress->setValue(std::min(progress_, kProgressMax));
    try {
        commLink::SetUpPort(MSComm1, PortNumber, "9600");
        if (MSComm1.PortOpen()) {
            AvailablePort = bitHelpers::BitOr24(AvailablePort, bitHelpers::shiftLeft(1, PortNumber - 1));
            MSComm1.setPortOpen(false);
        }
    } catch (const std::exception&) {
        // a missing or busy port is skipped
    }
    if (++PortNumber > ComMax) {
        Step = 2;
        PortNumber = 1;
    }
}

// Looks at one port a tick and stays in step 2 until a set bit turns up or the ports run out.
// Setting baudi to 1 makes each usable port start from the first rate.
void SearchCom::FindUsablePort() {
    if (AvailablePort == 0) {
        platform::MsgBox("No Port Available!");
        Unload();
        return;
    }
    if (bitHelpers::BitAnd24(bitHelpers::shiftRight(AvailablePort, PortNumber - 1), 1) != 0) {
        ShowProgress("Found Port " + std::to_string(PortNumber) + ".");
        AddProgress(30);
        MSComm1.RThreshold = 1;
        MSComm1.InputLen = 1;
        MSComm1.setDTREnable(false);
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
        commLink::SetUpPort(MSComm1, PortNumber, FoundBaud);
    } catch (const std::exception&) {
        ClosePortIfOpen();
        NextPort();  // the port went away since it was tested
        return;
    }
    idi = StartID;
    Step = 4;
}

// Probes one address on the port that OpenAtRate left open. A hit leaves PortNumber, FoundBaud and
// FoundID untouched, which is how Search_Click learns where the device is.
void SearchCom::ProbeAddress() {
    if (idi >= 0 && idi <= kLastAddress)
        FoundID = serialSettingsText::TwoDigits(idi);
    ShowProgress("Trying Port " + std::to_string(PortNumber) + ", Baud:" + FoundBaud + " ID:" + FoundID);
    linkFrame::SerialRules probe;
    probe.maxEmptyReads = settings_.maxEmptyReads;
    probe.emptyReadPauseMs = 2;
    probe.stripPrefix = false;
    probe.endAtCr = false;  // a reply may hold several lines; each CR is looked at
    bool found = false;
    bool listed = false;
    // The tag is looked for only when a CR arrives. A plain search stops reading at the first hit;
    // a Search All reads on and, without listDeviceOnce, adds an entry at each CR where the text
    // so far holds the tag.
    const linkFrame::Reply r =
        linkFrame::SerialExchange(MSComm1, FoundID, "DN", probe, [&](char c, const std::string& soFar) {
            if (c != '\r' || soFar.find(settings_.modelTag) == std::string::npos)
                return true;
            if (!SearchAll) {
                found = true;
                return false;
            }
            if (listed && settings_.listDeviceOnce)
                return true;
            listed = true;
            SearchAllString += "Found on Com Port:" + std::to_string(PortNumber) + " Baud:" + FoundBaud +
                               " ID:" + FoundID + "\r\n";
            return true;
        });
    if (r.status == linkFrame::ReplyStatus::Failed) {
        ClosePortIfOpen();
        NextPort();  // the port went away during the probe
        return;
    }
    if (found) {
        ClosePortIfOpen();
        SearchResult = true;
        Unload();
        return;
    }
    // While addresses remain, the port stays open and Step stays 4. After address 9 the next rate
    // is due in step 3, but past the fifth rate NextPort replaces that with step 2 or ends the
    // search.
    if (++idi <= kLastAddress)
        return;
    MSComm1.setPortOpen(false);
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

// Only the bar is capped, not progress_. Testing 15 ports reaches 450 and a usable port adds up to
// 30 + 5 * 10 = 80, so seven of them can come to 1010 while the bar stops at 1000.
void SearchCom::AddProgress(int amount) {
    progress_ += amount;
    Progress->setValue(std::min(progress_, kProgressMax));
}

void SearchCom::ShowProgress(const std::string& text) {
    ProgressLabel->setText(platform::toQString(text));
}

void SearchCom::ClosePortIfOpen() {
    try {
        if (MSComm1.PortOpen())
            MSComm1.setPortOpen(false);
    } catch (const std::exception&) {
    }
}

void SearchCom::Unload() {
    StatusTimer->stop();
    unloaded_ = true;
    done(QDialog::Rejected);
}
