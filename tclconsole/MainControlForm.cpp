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
        AuxPhase = 1;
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

std::string MainControlForm::Ask(const std::string& query) {
    std::string reply = SendReceive(query);
    for (int asked = 0;
         asked < modTcl::kAutoResponseLinesMax && state.Open() && !reply.empty() && reply[0] == '$'; ++asked)
        reply = SendReceive(query);
    return reply;
}

std::optional<std::string> MainControlForm::AskNumber(const std::string& query) {
    const std::string reply = Ask(query);
    if (!state.Open())
        return std::nullopt;
    if (!numbers::replyInt32(reply)) {
        modTcl::SettleBeforeNextFrame(link_);
        return std::nullopt;
    }
    return reply;
}

bool MainControlForm::ShowNumber(QLineEdit* box, const std::string& query) {
    const auto reply = AskNumber(query);
    if (reply)
        controls::SetText(box, *reply);
    return reply.has_value();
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
    AuxPhase = 1;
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
            Reidentify();
        PaceTimer();
        return;
    }
    PaceTimer();
    // The tick ends at its first exchange that failed or whose reply is of another form; what is shown
    // stays, and the same group runs again on the next tick.
    const std::string ar = SendReceive("AR");
    if (!state.Open())
        return;
    AutoResponseOn = ar == "1";
    if (!ShowNumber(Enc, "EX") || !ShowNumber(Pos, "PX") || !ShowNumber(ProgIndex, "SPC") || !RunGroup(AuxPhase)) {
        ShowTickResult(false);  // a reply of another form fails the tick as a silent one does
        return;
    }
    AuxPhase = AuxPhase % 8 + 1;
    if (state.Open()) {
        state.PollTickAnswered(8);
        ShowTickResult(true);
    }
}

// The lamp says what the last tick found; the link stays as it is.
void MainControlForm::ShowTickResult(bool answered) {
    const char* text = answered ? "Successful" : "Error";
    if (ComStatusDisplay->text() == text)
        return;
    ComStatusDisplay->setText(text);
    ComStatusDisplay->setStyleSheet(answered ? kGreen : kRed);
}

// One rotating group; false when the tick ends in it.
bool MainControlForm::RunGroup(int group) {
    switch (group) {
        case 2:
            return ShowNumber(delta, "DX") && ShowNumber(Speed, "PS");
        case 3:
            return ShowNumber(LatchPos, "LTP") && ShowNumber(LatchEnc, "LTE");
        case 4:
            return ShowLatchAndSync();
        case 5:
            return ShowMotorStatus();
        case 6:
            return ShowInputsAndOutputs();
        case 7: {
            const auto v = AskNumber("SASTAT");
            if (!v)
                return false;
            if (auto text = statusCodes::ProgramStateText(*numbers::replyInt32(*v)))
                controls::SetText(ProgStatus, *text);
            return true;
        }
        case 8:
            return ShowModeAndEnable();
        default:
            return true;
    }
}

namespace {
std::int32_t Value(const std::string& number) {
    return *numbers::replyInt32(number);
}
}  // namespace

bool MainControlForm::ShowLatchAndSync() {
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"LTS", LatchStat}, {"SYNS", SyncStat}}) {
        const auto v = AskNumber(query);
        if (!v)
            return false;
        controls::SetText(box, statusCodes::LatchStateText(Value(*v)).value_or(std::to_string(Value(*v))));
    }
    const auto current = AskNumber("CUR");
    if (!current)
        return false;
    controls::SetText(CurCurrent, numbers::plainText(Value(*current)));
    return true;
}

bool MainControlForm::ShowMotorStatus() {
    const auto word = AskNumber("MST");
    if (!word)
        return false;
    const auto s = statusDecoders::DecodeMotorStatus(Value(*word));
    controls::SetText(Stat, s.text);
    PosLim->setLit(s.posLim);
    Home->setLit(s.home);
    NegLim->setLit(s.negLim);
    LatchIn->setLit(s.latchIn);
    ZIndex->setLit(s.zIndex);
    const auto posicheck = AskNumber("SLS");
    if (!posicheck)
        return false;
    if (auto text = statusCodes::PosicheckText(Value(*posicheck)))
        controls::SetText(PosicheckStatus, *text);
    return true;
}

bool MainControlForm::ShowInputsAndOutputs() {
    const auto inputs = AskNumber("DI");
    if (!inputs)
        return false;
    const auto in = statusDecoders::BitLamps(Value(*inputs), 6);
    for (std::size_t i = 0; i < In.size(); ++i)
        In[i]->setLit(in[i]);
    const auto outputs = AskNumber("DO");
    if (!outputs)
        return false;
    const auto out = statusDecoders::BitLamps(Value(*outputs), 3);
    DO1->setLit(out[0]);
    DO2->setLit(out[1]);
    DO3->setLit(out[2]);
    return true;
}

bool MainControlForm::ShowModeAndEnable() {
    const auto scv = AskNumber("SCV");
    if (!scv)
        return false;
    Scv->setLit(Value(*scv) == 1);
    const auto eo = AskNumber("EO");
    if (!eo)
        return false;
    EnableStat->setChecked(Value(*eo) == 1);
    const auto mm = AskNumber("MM");
    if (!mm)
        return false;
    controls::SetText(MoveMode, Value(*mm) == 1 ? "INC" : "ABS");
    return true;
}
