// The main window: its load and identity check, the status display, the device switch, the poll and
// About.
#include "MainControlForm.h"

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
    state.LinkOpen = linked;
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
    const auto position = numbers::replyInt32(SendReceive("SYNP"));
    SyncPos->setText(toQString(numbers::plainText(position.value_or(0))));
}

void MainControlForm::Form_Load() {
    state.LinkType = commLink::kLinkSerial;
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
        state.PortFailed = false;  // a new port: no failure of an earlier one holds for it
        commLink::Answered(state);  // a new start: its loss is reported
        modTcl::ConfigurePort(state);
        ID->setText(toQString(SendReceive("ID")));
        if (fromQString(ID->text()) != modTcl::kProductId) {
            SetLinked(false, "Error!");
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
    MoveMode->setText("ABS");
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
    SetSpeed->setText(toQString(SendReceive("HSPD")));
    LSpeed->setText(toQString(SendReceive("LSPD")));
    Accel->setText(toQString(SendReceive("ACC")));
    Decel->setText(toQString(SendReceive("DEC")));
}

void MainControlForm::StartupFailed() {
    state.LinkOpen = false;
    ComStatusDisplay->setText("Invalid Port");
    SelectedDeviceID->setEnabled(false);
    ComStatusDisplay->setStyleSheet(kGrey);
    ShowIdentityFailed();
    platform::MsgBox(
        "Communication port not available!  Please select available communication port and try again.");
    state.LinkOpen = false;
}

// The device switch: the list's choice becomes the address in use.
void MainControlForm::SelectedDeviceID_Click() {
    if (loadingList_ || fromQString(SelectedDeviceID->currentText()) == state.DeviceAddress)
        return;
    state.DeviceAddress = fromQString(SelectedDeviceID->currentText());
    state.LinkOpen = true;
    ID->setText(toQString(SendReceive("ID")));
    if (fromQString(ID->text()) != modTcl::kProductId) {
        SetLinked(false, "Error");
        platform::MsgBox("No Communication with the device at address " + state.DeviceAddress);
        ShowIdentityFailed();
        return;
    }
    SetLinked(true, "Successful");
    ReadFirmware();
    ReadSyncSettings();
}

// The version of the device now linked: shown, and its gates, About and the compiler's version follow it.
void MainControlForm::ReadFirmware() {
    const std::string ver = SendReceive("VER");
    Version->setText(toQString(ver));
    if (auto v = numbers::replyInt32(ver.size() > 1 ? ver.substr(1, 3) : std::string())) {
        state.FirmwareVersion = *v;
        FirmwareVersionText = ver.substr(1);
        Command10->setEnabled(state.FirmwareVersion >= 327);
    }
}

void MainControlForm::ShowAboutInfo() {
    platform::MsgBox(tclAbout::AboutText(state.GuiVersion, state.FirmwareVersion));
}

std::string MainControlForm::Ask(const std::string& query) {
    std::string reply = SendReceive(query);
    while (!reply.empty() && reply[0] == '$')
        reply = SendReceive(query);
    return reply;
}

void MainControlForm::Reidentify() {
    if (!commLink::ReopenFailedPort(state)) {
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
        return;
    }
    SetLinked(true, "Successful");
    ReadFirmware();  // a load that found no device read none
    ReadSyncSettings();
    AuxPhase = 1;
}

// Back to back while polling; calm while a child window or a job has the port, or a failed port waits
// to be opened again.
void MainControlForm::PaceTimer() {
    childWindow::PaceTimer(*Timer1, PausePolling || state.PortFailed, 1, kIdleTickMs);
}

void MainControlForm::Timer1_Timer() {
    if (PausePolling || link_.exchangeUnderWay) {
        PaceTimer();
        return;
    }
    if (!state.LinkOpen) {
        if (commLink::ProbeDue(state))
            Reidentify();
        PaceTimer();
        return;
    }
    PaceTimer();
    AutoResponseOn = SendReceive("AR") == "1";
    controls::SetText(Enc, Ask("EX"));
    controls::SetText(Pos, Ask("PX"));
    controls::SetText(ProgIndex, Ask("SPC"));
    RunGroup(AuxPhase);
    AuxPhase = AuxPhase % 8 + 1;
    if (state.LinkOpen)
        commLink::PollTickAnswered(state, 8);
}

// One rotating group; a reply that is no number leaves its display as it was.
void MainControlForm::RunGroup(int group) {
    switch (group) {
        case 2:
            controls::SetText(delta, Ask("DX"));
            controls::SetText(Speed, Ask("PS"));
            break;
        case 3:
            controls::SetText(LatchPos, Ask("LTP"));
            controls::SetText(LatchEnc, Ask("LTE"));
            break;
        case 4:
            ShowLatchAndSync();
            break;
        case 5:
            ShowMotorStatus();
            break;
        case 6:
            ShowInputsAndOutputs();
            break;
        case 7:
            if (auto v = numbers::replyInt32(Ask("SASTAT"))) {
                if (auto text = statusCodes::ProgramStateText(*v))
                    controls::SetText(ProgStatus, *text);
            }
            break;
        case 8:
            ShowModeAndEnable();
            break;
        default:
            break;
    }
}

void MainControlForm::ShowLatchAndSync() {
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"LTS", LatchStat}, {"SYNS", SyncStat}}) {
        if (auto v = numbers::replyInt32(Ask(query)))
            controls::SetText(box, statusCodes::LatchStateText(*v).value_or(std::to_string(*v)));
    }
    if (auto v = numbers::replyInt32(Ask("CUR")))
        controls::SetText(CurCurrent, numbers::plainText(*v));
}

void MainControlForm::ShowMotorStatus() {
    if (auto v = numbers::replyInt32(Ask("MST"))) {
        const auto s = statusDecoders::DecodeMotorStatus(*v);
        controls::SetText(Stat, s.text);
        PosLim->setLit(s.posLim);
        Home->setLit(s.home);
        NegLim->setLit(s.negLim);
        LatchIn->setLit(s.latchIn);
        ZIndex->setLit(s.zIndex);
    }
    if (auto v = numbers::replyInt32(Ask("SLS"))) {
        if (auto text = statusCodes::PosicheckText(*v))
            controls::SetText(PosicheckStatus, *text);
    }
}

void MainControlForm::ShowInputsAndOutputs() {
    if (auto v = numbers::replyInt32(Ask("DI"))) {
        const auto lit = statusDecoders::BitLamps(*v, 6);
        for (std::size_t i = 0; i < In.size(); ++i)
            In[i]->setLit(lit[i]);
    }
    if (auto v = numbers::replyInt32(Ask("DO"))) {
        const auto lit = statusDecoders::BitLamps(*v, 3);
        DO1->setLit(lit[0]);
        DO2->setLit(lit[1]);
        DO3->setLit(lit[2]);
    }
}

void MainControlForm::ShowModeAndEnable() {
    if (auto v = numbers::replyInt32(Ask("SCV")))
        Scv->setLit(*v == 1);
    if (auto v = numbers::replyInt32(Ask("EO")))
        EnableStat->setChecked(*v == 1);
    if (auto v = numbers::replyInt32(Ask("MM")))
        controls::SetText(MoveMode, *v == 1 ? "INC" : "ABS");
}
