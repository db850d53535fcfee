// The main window's load and identity check, its unload, the status polling and About; the controls
// and their layout are in frmMainLayout.cpp.
#include "frmMain.h"

#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using controls::SetText;
using platform::fromQString;
using platform::toQString;

namespace {
constexpr int kFirstFullFirmware = 226;   // deceleration, threads, limit moves, on-the-fly target
constexpr int kFirstErrorHandling = 222;  // error handling and non-volatile variables in stand-alone
const char* const kDemoMoves[] = {"X1000", "X-2000", "X500", "X0"};
constexpr int kAuxPhases = 4;  // the groups of PollAuxStatus, one a tick

const char* const kFeaturesFrom226[] = {
    " - Deceleration",
    " - Return Zero (Homing)",
    " - LHOME, HLHOME",
    " - On-the-fly position change",
    " - Enable output polarity + boot-up state",
    " - Digital Input/Output polarity",
    " - Digital output boot-up state",
    " - Jump to line 0 on stand-alone error",
    " - Support for stand-alone command [SR],[DN]",
    " - Multi-thread support (2)",
    " - Ignore limit error function",
    " - Time out counter (serial comm)",
};
const char* const kFeaturesFrom222[] = {" - Error handling in stand-alone", " - Non-volatile variables"};

}  // namespace

frmMain::frmMain(modVeltrunic::MainLink& link, QWidget* parent)
    : QDialog(parent), main_(link), link_(modVeltrunic::Link(link)), state(link.state) {
    setObjectName("frmMain");
    setWindowTitle("ZRN-HV Program");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    BuildLayout();
    ConnectMotionControls();
    ConnectOutputControls();
    ConnectCommandsAndChildWindows();
    ConnectProgramButtons();
    windowKeys::IgnoreEscape(*this);  // the main window closes by its Close button only
}

frmMain::~frmMain() {
    Form_Unload();
}

// A peer refused by the load leaves the user at the start window.
void frmMain::ShowModalFrom(QWidget* owner, modVeltrunic::MainLink& link) {
    frmMain main(link, owner);
    main.Form_Load();
    if (!main.PeerRefused)
        platform::ShowModal(main);
    main.Form_Unload();
}

void frmMain::Form_Load() {
    ReentryScope busy(busy_);
    main_.Loading = true;
    EditorOpen = false;
    modVeltrunic::ForgetLostLink(main_);
    state.Answered();  // a new start: its loss is reported
    state.ModelName = "ZRN-HV";
    state.CodeSpaceLines = "1785";
    try {
        LoadLink();
        PausePolling = false;
        AuxPhase = 1;
        FillLists();
        if (!state.Open()) {
            Timer1->stop();
            return;
        }
        Timer1->start();
        DemoOn = false;
        DemoStep = 1;
        if (ReadSettings())
            main_.Loading = false;
    } catch (const std::exception&) {
        // A failed exchange has said so already: one message for one failed start.
        const bool reported = state.LossReported();
        state.ExchangeFailed();
        if (!reported)
            Message("Communication port not available!  Please select available communication port and "
                    "try again.");
    }
}

// The choices of the speed mode, the sync comparison and the sync pulse width.
void frmMain::FillLists() {
    for (int i = 0; i <= 9; ++i)
        SspdModeBox->addItem(QString::number(i));
    SspdModeBox->setCurrentIndex(0);
    for (const char* sel : {"<", "=", ">"})
        XSel->addItem(sel);
    XSel->setCurrentIndex(1);
    for (int i = 0; i <= 30; ++i)
        SynTimeX->addItem(QString::number(i));
    SynTimeX->setCurrentIndex(0);
}

// On the serial path the load opens the port and checks that a ZRN-HV answers (the device choice has
// opened a USB device).
void frmMain::LoadLink() {
    if (!state.Transport().serialControl)
        return;
    state.SerialPort = &MSComm1;
    state.ConfigurePort();
    state.Linked();
    std::string reply;
    if (SendReceive("DN", reply) < 0) {
        state.ExchangeFailed();  // said by the exchange
        return;
    }
    nameChecked_ = true;
    if (reply.find(modVeltrunic::kModelTag) != std::string::npos)
        state.DeviceIdentified();
    else
        RefusePeer("DN", reply);
}

// A peer whose reply is not this model's: one message naming the reply, the link closed, and the
// user back at the start window.
void frmMain::RefusePeer(const std::string& query, const std::string& reply) {
    state.Unlinked();
    PeerRefused = true;
    Message(commandText::PeerRefused(state.ModelName, state.Where(), query, reply, std::nullopt));
}

// Reads the firmware version and the device's settings into the controls. False when an exchange
// failed; run-time failures (a version or mode that is no number) throw.
bool frmMain::ReadSettings() {
    std::string reply;
    const int result = SendReceive("VER", reply);
    const auto version = reply.size() >= 2 ? numbers::replyInt32(reply.substr(1, 3)) : std::nullopt;
    if (result >= 0 && !nameChecked_ && !version) {
        // Where the load asked for no name (USB), the firmware reply identifies the device.
        state.CloseAtUnload();
        RefusePeer("VER", reply);
        return false;
    }
    if (!version)
        throw std::runtime_error("firmware version is not a number");
    state.FirmwareVersion = *version;
    if (state.FirmwareVersion >= kFirstFullFirmware) {
        SendReceive("DEC", reply);
        ShowSetting(Decel, reply);
    } else {
        ApplyFirmwareGates();
    }
    SendReceive("SSPDM", reply);
    const auto mode = numbers::replyInt32(reply);
    if (!mode || *mode < 0 || *mode >= SspdModeBox->count())
        throw std::runtime_error("speed mode out of range");
    SspdModeBox->setCurrentIndex(*mode);
    // Checking the box writes its state back: a failed or non-numeric read shows but writes nothing.
    const bool enableRead = SendReceive("EO", reply) >= 0 && numbers::replyInt32(reply);
    {
        const QSignalBlocker quiet(enableRead ? nullptr : EnableStat);
        EnableStat->setChecked(reply != "0");
    }

    const auto value = [&reply] { return numbers::replyInt32(reply); };
    const std::array<std::pair<const char*, std::function<void()>>, 9> reads = {{
        {"ID", [&] { ID->setText(toQString(reply)); }},
        {"VER", [&] { Version->setText(toQString(reply)); }},
        {"DN", [&] { SN->setText(toQString(reply)); }},
        {"HSPD", [&] { ShowSetting(SetSpeed, reply); }},
        {"LSPD", [&] { ShowSetting(LSpeed, reply); }},
        {"ACC", [&] { ShowSetting(Accel, reply); }},
        {"EDIO", [&] { DIOENABLE->setChecked(value() == 1); }},
        {"LTS", [&] { EnableLatch->setChecked(value().value_or(0) != 0); }},
        {"SYNS", [&] { SyncEnableX->setChecked(value().value_or(0) != 0); }},
    }};
    for (const auto& [command, fill] : reads) {
        if (!CheckedExchange(command, reply))
            return false;
        fill();
    }
    return true;
}

// A profile setting read: the reply when it is a whole number, else the box stays empty and counts as
// not read until the user types into it (an empty box would otherwise go out as 0).
void frmMain::ShowSetting(QLineEdit* box, const std::string& reply) {
    if (numbers::replyInt32(reply)) {
        SetText(box, reply);
        return;
    }
    box->clear();
    UnreadBoxes.push_back(box);
}

bool frmMain::Unread(const QLineEdit* box) const {
    return box->text().isEmpty() &&
           std::find(UnreadBoxes.begin(), UnreadBoxes.end(), box) != UnreadBoxes.end();
}

// Firmware before 226 has no deceleration setting, no second thread, no limit moves and no
// on-the-fly target.
void frmMain::ApplyFirmwareGates() {
    for (QWidget* c :
         std::initializer_list<QWidget*>{Decel, Command23, Command42, Command41, Command30, HLM, HLP})
        c->setEnabled(false);
}

void frmMain::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    modVeltrunic::ForgetLostLink(main_);
    state.CloseAtUnload();
    if (state.SerialPort == &MSComm1)
        state.SerialPort = nullptr;
}

void frmMain::reject() {
    if (!programText::DiscardAllowed(*OrgProgram, platform::appTitle()))
        return;
    QDialog::reject();
}

void frmMain::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

// A failed exchange has shown its own message; this one shows only when that one did not (one
// message per lost link).
bool frmMain::CheckedExchange(const std::string& command, std::string& reply) {
    if (SendReceive(command, reply) >= 0)
        return true;
    state.ExchangeFailed();
    ReentryScope busy(busy_);
    state.ReportLost("Communication Error!");
    return false;
}

void frmMain::Message(const std::string& text) {
    ReentryScope busy(busy_);
    platform::MsgBox(text);
}

// One query of a tick. False when the tick has to end: a tested exchange failed, or the link was
// lost in this exchange (its own message has been shown).
bool frmMain::TickQuery(const char* command, std::string& reply, bool tested) {
    if (tested)
        return CheckedExchange(command, reply) && state.Open();
    return SendReceive(command, reply) >= 0 && state.Open();
}

// A lost link is taken back quietly, at most once a second, before the tick polls. A tick
// whose every query was answered counts towards the full cycle after which a loss is reported again.
void frmMain::Timer1_Timer() {
    if (PausePolling || Busy() || link_.ExchangeUnderWay() || platform::MessageOpen())
        return;
    std::optional<usbDevices::ProbeWaits> probeWaits;  // a USB probe's tick waits briefly for each reply
    if (!state.Open() && !link_.ProbeForTick(probeWaits))
        return;
    ReentryScope busy(busy_);
    PollStatus();
    if (state.Open())
        state.PollTickAnswered(kAuxPhases);
}

void frmMain::PollStatus() {
    std::string reply;
    if (!TickQuery("MM", reply, false))
        return;
    if (const auto v = numbers::replyInt32(reply))
        SetText(MM, statusCodes::MoveModeText(*v));
    if (!TickQuery("SASTAT", reply, false))
        return;
    if (const auto v = numbers::replyInt32(reply))
        if (const auto text = statusCodes::ProgramStateText(*v))
            SetText(ProgStatus, *text);
    if (!TickQuery("SPC", reply, false))
        return;
    if (const auto v = numbers::replyInt32(reply))
        SetText(ProgIndex, std::to_string(*v));
    for (const auto& [command, box] : {std::pair{"DX", delta}, {"PX", Pos}, {"EX", Enc}, {"PS", Speed}}) {
        if (!TickQuery(command, reply, true))
            return;
        if (const auto v = numbers::replyInt32(reply))
            SetText(box, std::to_string(*v));
    }
    if (!ShowMotorStatus() || !StepDemo())
        return;
    if (!TickQuery("SCV", reply, true))
        return;
    if (const auto v = numbers::replyInt32(reply))
        Scv->setLit(*v == 1);
    PollAuxStatus();
}

// The motor status word and the closed-loop state. False when the tick has to end.
bool frmMain::ShowMotorStatus() {
    std::string reply;
    if (!TickQuery("MST", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply)) {
        const auto s = statusDecoders::DecodeMotorStatus(*v);
        SetText(Stat, s.text);
        PosLim->setLit(s.posLim);
        Home->setLit(s.home);
        NegLim->setLit(s.negLim);
        LatchIn->setLit(s.latchIn);
        ZIndex->setLit(s.zIndex);
    }
    if (!TickQuery("SLS", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        if (const auto text = statusCodes::PosicheckText(*v))
            SetText(PosicheckStatus, *text);
    return true;
}

// While the demo is on, an idle motor gets the profile and the next demo move. False when the tick
// has to end.
bool frmMain::StepDemo() {
    if (fromQString(Stat->text()) != "IDLE" || !DemoOn || DemoStep < 1 || DemoStep > 4)
        return true;
    if (!ApplySpeedSettings()) {
        if (!state.Open())
            return false;
        DemoOn = false;  // a profile box holds no number: one message, not one on every idle tick
        return true;
    }
    std::string reply;
    if (!TickQuery(kDemoMoves[DemoStep - 1], reply, true))
        return false;
    if (reply == "OK")
        DemoStep = DemoStep % 4 + 1;
    return true;
}

void frmMain::PollAuxStatus() {
    std::string reply;
    switch (AuxPhase) {
        case 1:
            if (PollSyncAndEnable())
                AuxPhase = 2;
            break;
        case 2:
            if (!TickQuery("AI1", reply, true))
                return;
            SetText(AI1, reply);
            if (!TickQuery("AI2", reply, true))
                return;
            SetText(AI2, reply);
            AuxPhase = 3;
            break;
        case 3:
            if (PollAlarmAndIo())
                AuxPhase = 4;
            break;
        case 4:
            if (PollLatch())
                AuxPhase = 1;
            break;
        default:
            break;
    }
}

bool frmMain::PollSyncAndEnable() {
    std::string reply;
    if (!TickQuery("SYNS", reply, false))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        if (const auto text = statusCodes::LatchStateText(*v))
            SetText(SyncStat, *text);
    if (!TickQuery("EO", reply, false))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        EnableStat->setChecked(*v != 0);
    return true;
}

bool frmMain::PollAlarmAndIo() {
    std::string reply;
    if (!TickQuery("ALM", reply, false))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        Alarm->setLit(*v == 1);
    if (!TickQuery("DI", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply)) {
        const auto lit = statusDecoders::InputLamps(*v);
        const std::array<Lamp*, 6> lamps = {StartDI, AbortDI, In1, In2, In3, In4};
        for (size_t i = 0; i < lamps.size(); ++i)
            lamps[i]->setLit(lit[i]);
    }
    OutputLampsRead = false;
    if (!TickQuery("DO", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply)) {
        const auto lit = statusDecoders::OutputLamps(*v);
        InPosDO->setLit(lit[0]);
        AlarmDO->setLit(lit[1]);
        OutputLampsRead = true;
    }
    return true;
}

bool frmMain::PollLatch() {
    std::string reply;
    if (!TickQuery("LTS", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        SetText(LatchStat, statusCodes::LatchStateText(*v).value_or(std::to_string(*v)));
    if (!TickQuery("LTP", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        SetText(LatchPos, std::to_string(*v));
    if (!TickQuery("LTE", reply, true))
        return false;
    if (const auto v = numbers::replyInt32(reply))
        SetText(LatchEnc, std::to_string(*v));
    return true;
}

void frmMain::ShowAboutInfo() {
    std::string text = "GUI Version: " + state.GuiVersion + "\r\r" + "Controller Firmware: V" +
                       std::to_string(state.FirmwareVersion) + "\r\r";
    if (state.FirmwareVersion < kFirstFullFirmware) {
        text += "The following GUI features are not supported by this firmware:\r";
        for (const char* feature : kFeaturesFrom226)
            text += std::string("\r") + feature;
    }
    if (state.FirmwareVersion < kFirstErrorHandling)
        for (const char* feature : kFeaturesFrom222)
            text += std::string("\r") + feature;
    Message(text);
}
