// The main window: its load and identity check, the status display, the device switch, the poll and
// About.
#include "MainControlForm.h"

#include <cctype>
#include <stdexcept>

#include "common/core/Numbers.h"
#include "common/core/SerialSettingsText.h"
#include "common/core/StatusCodes.h"
#include "common/controls/Controls.h"
#include "common/core/StatusDecoders.h"
#include "common/windows/ChildWindow.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/AboutInfo.h"
#include "tclconsole/modTcl.h"

using platform::fromQString;
using platform::toQString;

namespace {
const char* const kGreen = "background: rgb(0, 255, 0);";
const char* const kRed = "background: rgb(255, 0, 0);";
const char* const kGrey = "background: rgb(128, 128, 128);";

// A number the load must have: its absence is a failure of the load.
std::int32_t Required(const std::string& reply) {
    return numbers::requireInt32(reply);
}

}  // namespace

MainControlForm::MainControlForm(const commLink::LinkState& start, QWidget* parent) : QDialog(parent) {
    link_.state = start;
    setObjectName("MainControlForm");
    setWindowTitle("ZRN-TC-L");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    BuildLayout();
    windowKeys::IgnoreEscape(*this);
    ConnectControls();
    pollLink_.emplace(commLink::MakeConsoleLink(
        state,
        [this](const std::string& command, std::string& reply) {
            return PollExchange(command, reply) ? 0 : -1;
        },
        [this] { return link_.exchangeUnderWay; }));
    poll_ = std::make_unique<pollRound::PollRound>(PollTable(), std::string());
}

void MainControlForm::ShowModalFrom(QWidget* owner, const commLink::LinkState& start) {
    MainControlForm main(start, owner);
    main.Form_Load();
    platform::ShowModal(main);
    main.Timer1->stop();
}

std::string MainControlForm::SendReceive(const std::string& command) {
    return modTcl::SendReceive(link_, command, AutoResponseOn, [this] { ShowFailure(); });
}

void MainControlForm::ShowFailure() {
    ComStatusDisplay->setText("Error");
    ComStatusDisplay->setStyleSheet(kRed);
    ShowIdentityFailed();
}

void MainControlForm::ShowIdentityFailed() {
    ID->setText("???");
    Version->setText("???");
    SyncPos->setText("0");
}

void MainControlForm::SetLinked(bool linked, const char* text) {
    if (linked)
        state.DeviceIdentified();
    else
        state.Unlinked();
    ComStatusDisplay->setText(text);
    ComStatusDisplay->setStyleSheet(linked ? kGreen : kRed);
}

void MainControlForm::ReadSyncSettings() {
    if (auto mode = numbers::replyInt32(SendReceive("SYNC"))) {
        if (*mode == 1)
            XSel->setCurrentText("=");
        else if (*mode == 2)
            XSel->setCurrentText("<");
        else if (*mode == 3)
            XSel->setCurrentText(">");
    }
    // A reply that is no number is not shown as the position.
    if (const auto position = numbers::replyInt32(SendReceive("SYNP")))
        SyncPos->setText(toQString(numbers::plainText(*position)));
}

void MainControlForm::Form_Load() {
    state.SetLinkType(commLink::kLinkSerial);
    EditorOpen = false;
    state.ModelName = "ZRN-TC-L";
    state.CodeSpaceLines = "1275";
    Loading = true;
    Terminal.PanelPreviousCommand.clear();
    try {
        FillLists();
        Timer1->stop();
        RestartPoll();
        state.SerialPort = &MSComm1;
        state.PortReopened();  // a new port: no failure of an earlier one holds for it
        state.Answered();      // a new start: its loss is reported
        state.ConfigurePort();
        ID->setText(toQString(SendReceive("ID")));
        if (fromQString(ID->text()) != modTcl::kProductId) {
            SetLinked(false, "Error!");
            state.PollFailed();  // a refused identity: the poll probes once a second
            platform::MsgBox("No Communication with device!");
            SelectedDeviceID->setCurrentText(toQString(state.DeviceAddress));
            ShowIdentityFailed();
        } else {
            ReadLinkedDevice();
        }
        Timer1->start();
        Loading = false;
    } catch (const std::exception&) {
        loadingList_ = false;
        StartupFailed();
    }
}

// The lists and their first choices; the device switch does not act on them.
void MainControlForm::FillLists() {
    loadingList_ = true;
    for (int i = 0; i <= 8; ++i)
        SspdModeBox->addItem(QString::number(i));
    SspdModeBox->setCurrentText("0");
    for (const char* s : {"<", "=", ">"})
        XSel->addItem(s);
    XSel->setCurrentText("=");
    for (int id = 1; id <= 99; ++id) {
        SelectedDeviceID->addItem(toQString(serialSettingsText::TwoDigits(id)));
        DeviceIDComboTerminal->addItem(toQString(serialSettingsText::TwoDigits(id)));
    }
    DeviceIDComboTerminal->setCurrentText(toQString(state.DeviceAddress));
    SelectedDeviceID->setCurrentText(toQString(state.DeviceAddress));
    loadingList_ = false;
}

// The load's reads from a device that gave its identity: a version or address the load cannot take,
// or a latch or sync state that is no number, fails the load.
void MainControlForm::ReadLinkedDevice() {
    SetLinked(true, "Successful");
    Version->setText(toQString(SendReceive("VER")));
    ReadSyncSettings();
    const std::string name = SendReceive("DN");
    const std::string address = name.size() > 3 ? name.substr(3, 5) : std::string();
    if (SelectedDeviceID->findText(toQString(address)) < 0)
        throw std::invalid_argument("Invalid property value");
    SelectedDeviceID->setCurrentText(toQString(address));
    const std::string ver = SendReceive("VER");
    state.FirmwareVersion = numbers::requireInt16(ver.size() > 1 ? ver.substr(1, 3) : std::string());
    FirmwareVersionText = ver.substr(1);
    EnableLatch->setChecked(Required(SendReceive("LTS")) != 0);
    SyncEnable->setChecked(Required(SendReceive("SYNS")) != 0);
    Command10->setEnabled(state.FirmwareVersion >= 327);
    // A speed setting is shown only as the device read it out: a box never holds a value the device
    // did not give, which a motion command would send.
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"HSPD", SetSpeed},
                              {"LSPD", LSpeed},
                              {"ACC", Accel},
                              {"DEC", Decel}}) {
        const std::string reply = SendReceive(query);
        if (state.Open() && numbers::replyInt32(reply))
            box->setText(toQString(reply));
    }
}

void MainControlForm::StartupFailed() {
    state.Unlinked();
    ComStatusDisplay->setText("Invalid Port");
    SelectedDeviceID->setEnabled(false);
    ComStatusDisplay->setStyleSheet(kGrey);
    ShowIdentityFailed();
    platform::MsgBox(
        "Communication port not available!  Please select available communication port and try again.");
    state.Unlinked();
}

// The device switch: the list's choice becomes the address in use.
void MainControlForm::SelectedDeviceID_Click() {
    if (loadingList_ || fromQString(SelectedDeviceID->currentText()) == state.DeviceAddress)
        return;
    state.DeviceAddress = fromQString(SelectedDeviceID->currentText());
    state.Linked();
    ID->setText(toQString(SendReceive("ID")));
    // A device whose version reply is not of this model's form is not taken for it either: no label
    // keeps the earlier device's version.
    if (fromQString(ID->text()) != modTcl::kProductId || !ReadFirmware()) {
        SetLinked(false, "Error");
        state.PollFailed();
        platform::MsgBox("No Communication with the device at address " + state.DeviceAddress);
        ShowIdentityFailed();
        return;
    }
    SetLinked(true, "Successful");
    ReadSyncSettings();
}

// The version of the device now linked: shown, and its gates, About and the compiler's version follow
// it. False when the reply is no version text ("V" and digits): nothing is shown.
bool MainControlForm::ReadFirmware() {
    const std::string ver = SendReceive("VER");
    if (!state.Open() || ver.size() < 2 || ver[0] != 'V' || !std::isdigit(static_cast<unsigned char>(ver[1])))
        return false;
    Version->setText(toQString(ver));
    if (auto v = numbers::replyInt32(ver.substr(1, 3))) {
        state.FirmwareVersion = *v;
        FirmwareVersionText = ver.substr(1);
        Command10->setEnabled(state.FirmwareVersion >= 327);
    }
    return true;
}

void MainControlForm::ShowAboutInfo() {
    platform::MsgBox(tclAbout::AboutText(state.GuiVersion, state.FirmwareVersion));
}

void MainControlForm::Reidentify() {
    if (!state.ReopenFailedPort()) {
        ShowFailure();  // also when a child window lost the port: red, as after a failed exchange
        return;
    }
    // A device that was busy may still be answering frames sent while it was: their replies are not
    // this identity's, nor those of the queries after it.
    modTcl::SettleBeforeNextFrame(link_);
    ID->setText(toQString(SendReceive("ID")));
    if (fromQString(ID->text()) != modTcl::kProductId) {
        ComStatusDisplay->setText("Error");
        ID->setText("???");
        state.PollFailed();  // the next probe a second from now
        return;
    }
    modTcl::SettleBeforeNextFrame(link_);
    SetLinked(true, "Successful");
    // A load that found no device read no version; one of another form is not this device's.
    if (!ReadFirmware()) {
        if (state.Open())
            ShowFailure();
        state.Unlinked();
        state.PollFailed();
        modTcl::SettleBeforeNextFrame(link_);
        return;
    }
    ReadSyncSettings();
    // After a lost link the poll begins anew with group 1; after one query failed, it goes on after it.
    if (poll_->Lost())
        RestartPoll();
}

// Back to back while polling; calm while a child window or a job has the port, or the link waits for
// its next probe.
void MainControlForm::PaceTimer() {
    childWindow::PaceTimer(*Timer1, PausePolling || state.PortClosedByFailure() || !state.Open(), 1,
                           kIdleTickMs);
}

void MainControlForm::Timer1_Timer() {
    if (PausePolling || link_.exchangeUnderWay) {
        PaceTimer();
        return;
    }
    if (!state.Open()) {
        if (state.ProbeDue())
            poll_->Beside([this] { Reidentify(); });
        PaceTimer();
        return;
    }
    PaceTimer();
    if (AuxPhase != poll_->Group())
        poll_->StartGroup(AuxPhase);
    poll_->Tick(*pollLink_);
    AuxPhase = poll_->Group();
    if (state.PortClosedByFailure())
        return;  // shown
    if (poll_->Lost()) {
        // Every query fails: the device is gone. It is looked for once a second.
        state.LineUnsettled = true;
        state.ExchangeFailed();
        state.PollFailed();
        ShowFailure();
        return;
    }
    // A query that failed alone has left the link to be identified again on the next tick.
    if (state.Open())
        ShowTickResult(true);
}

// The lamp after a poll tick that did not find the link lost; the link stays as it is.
void MainControlForm::ShowTickResult(bool answered) {
    const char* text = answered ? "Successful" : "Error";
    if (ComStatusDisplay->text() == text)
        return;
    ComStatusDisplay->setText(text);
    ComStatusDisplay->setStyleSheet(answered ? kGreen : kRed);
}

void MainControlForm::RestartPoll() {
    poll_->Restart();
    AuxPhase = poll_->Group();
}

// A poll query: one exchange that fails only itself when the device is silent; a reply beginning with
// "$" is asked for again, modTcl::kAutoResponseLinesMax times at most ("AR" is asked once).
bool MainControlForm::PollExchange(const std::string& query, std::string& reply) {
    return pollRound::AskPastAutoLines(query == "AR" ? 0 : modTcl::kAutoResponseLinesMax, reply, [&] {
        return modTcl::PollQuery(link_, query, AutoResponseOn, reply, [this] { ShowFailure(); });
    });
}

// The queries of every tick, then one of the eight groups a tick in turn (AuxPhase; group 1 has none of
// its own). An empty reply is a reply, of no query's form.
std::vector<pollRound::Query> MainControlForm::PollTable() {
    using pollRound::AsSent;
    using pollRound::Number;
    const auto& row = pollRound::StatusBoxRow;
    const auto latchState = [](QLineEdit* box) {
        return Number([box](std::int32_t v) {
            controls::SetText(box, statusCodes::LatchStateText(v).value_or(std::to_string(v)));
        });
    };
    return {
        row("AR", 0,
            [this](const std::string& reply) {
                if (reply != "0" && reply != "1")
                    return false;
                AutoResponseOn = reply == "1";
                return true;
            }),
        row("EX", 0, AsSent(Enc)),
        row("PX", 0, AsSent(Pos)),
        row("SPC", 0, AsSent(ProgIndex)),
        row("DX", 2, AsSent(delta)),
        row("PS", 2, AsSent(Speed)),
        row("LTP", 3, AsSent(LatchPos)),
        row("LTE", 3, AsSent(LatchEnc)),
        row("LTS", 4, latchState(LatchStat)),
        row("SYNS", 4, latchState(SyncStat)),
        row("CUR", 4,
            Number([this](std::int32_t v) { controls::SetText(CurCurrent, numbers::plainText(v)); })),
        row("MST", 5, Number([this](std::int32_t v) { ShowMotorStatus(v); })),
        row("SLS", 5, Number([this](std::int32_t v) {
                if (auto text = statusCodes::PosicheckText(v))
                    controls::SetText(PosicheckStatus, *text);
            })),
        row("DI", 6, Number([this](std::int32_t v) {
                const auto in = statusDecoders::BitLamps(v, 6);
                for (std::size_t i = 0; i < In.size(); ++i)
                    In[i]->setLit(in[i]);
            })),
        row("DO", 6, Number([this](std::int32_t v) {
                const auto out = statusDecoders::BitLamps(v, 3);
                DO1->setLit(out[0]);
                DO2->setLit(out[1]);
                DO3->setLit(out[2]);
            })),
        row("SASTAT", 7, Number([this](std::int32_t v) {
                if (auto text = statusCodes::ProgramStateText(v))
                    controls::SetText(ProgStatus, *text);
            })),
        row("SCV", 8, Number([this](std::int32_t v) { Scv->setLit(v == 1); })),
        row("EO", 8, Number([this](std::int32_t v) { EnableStat->setChecked(v == 1); })),
        row("MM", 8, Number([this](std::int32_t v) { controls::SetText(MoveMode, v == 1 ? "INC" : "ABS"); })),
    };
}

void MainControlForm::ShowMotorStatus(std::int32_t word) {
    const auto s = statusDecoders::DecodeMotorStatus(word);
    controls::SetText(Stat, s.text);
    PosLim->setLit(s.posLim);
    Home->setLit(s.home);
    NegLim->setLit(s.negLim);
    LatchIn->setLit(s.latchIn);
    ZIndex->setLit(s.zIndex);
}
