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
    poll_ = std::make_unique<pollRound::PollRound>(PollTable(), "Communication Error!");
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
        poll_->Restart();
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
        state.LossShown();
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
    poll_->Stop(state);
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
        return !main_.nothingSent || LinkUsable();  // nothing went out on the lost link
    state.ExchangeFailed();
    ReentryScope busy(busy_);
    state.ReportLost("Communication Error!");
    return false;
}

bool frmMain::LinkUsable() {
    if (state.Open())
        return true;
    ReentryScope busy(busy_);
    state.ReportLost(state.NamedLoss("Communication Error!"));
    return false;
}

void frmMain::Message(const std::string& text) {
    ReentryScope busy(busy_);
    platform::MsgBox(text);
}

// A lost link is taken back quietly, at most once a second, before the tick polls; one query that
// fails costs only itself (pollRound::PollRound).
void frmMain::Timer1_Timer() {
    if (PausePolling || Busy() || link_.ExchangeUnderWay() || platform::MessageOpen())
        return;
    PollStatus();
}

void frmMain::PollStatus() {
    ReentryScope busy(busy_);
    poll_->Tick(link_);
    ShowLinkLost();
}

// While the link is lost the poll's boxes are empty and its lamps dark: nothing shows as read. Once
// for each loss; the poll fills them again when the device is back.
void frmMain::ShowLinkLost() {
    const bool lost = !state.Open() && (poll_->Unlinked() || poll_->Lost());
    if (lost && !lostShown_)
        poll_->ShowUnread();
    lostShown_ = lost;
}

namespace {

// An analog reading: digits with an optional sign and decimal point.
bool IsDecimal(const std::string& reply) {
    std::size_t k = reply.empty() || (reply[0] != '-' && reply[0] != '+') ? 0 : 1;
    bool digits = false, point = false;
    for (; k < reply.size(); ++k) {
        if (reply[k] >= '0' && reply[k] <= '9')
            digits = true;
        else if (reply[k] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

}  // namespace

// The queries of every tick, then one group a tick (AuxPhase); the demo move between the motor
// status and the S-curve, as a query of its own.
std::vector<pollRound::Query> frmMain::PollTable() {
    using pollRound::Clears, pollRound::Darkens, pollRound::Number;
    const auto decimal = pollRound::Decimal;
    const auto asReceived = [](QLineEdit* box) {
        return [box](const std::string& reply) {
            if (!IsDecimal(reply))
                return false;
            SetText(box, reply);
            return true;
        };
    };
    const std::vector<Lamp*> motorLamps = {PosLim, Home, NegLim, LatchIn, ZIndex};
    const std::vector<Lamp*> inputLamps = {StartDI, AbortDI, In1, In2, In3, In4};
    std::vector<pollRound::Query> table = {
        {"MM", Number([this](std::int32_t v) { SetText(MM, statusCodes::MoveModeText(v)); }), 0, false,
         Clears(MM)},
        // The link passes an empty reply to an "SA" command on as an answer.
        {"SASTAT",
         Number([this](std::int32_t v) {
             if (const auto text = statusCodes::ProgramStateText(v))
                 SetText(ProgStatus, *text);
         }),
         0, false, Clears(ProgStatus), {}, true},
        {"SPC", decimal(ProgIndex), 0, false, Clears(ProgIndex)},
        {"DX", decimal(delta), 0, true, Clears(delta)},
        {"PX", decimal(Pos), 0, true, Clears(Pos)},
        {"EX", decimal(Enc), 0, true, Clears(Enc)},
        {"PS", decimal(Speed), 0, true, Clears(Speed)},
        {"MST", Number([this](std::int32_t v) { ShowMotorStatus(v); }), 0, true,
         [this, motorLamps] {
             Stat->clear();
             Darkens(motorLamps)();
         }},
        {"SLS",
         Number([this](std::int32_t v) {
             if (const auto text = statusCodes::PosicheckText(v))
                 SetText(PosicheckStatus, *text);
         }),
         0, true, Clears(PosicheckStatus)},
        {"", {}, 0, true, {}, {}, false, [this](const commLink::ConsoleLink&) { return StepDemo(); }},
        {"SCV", Number([this](std::int32_t v) { Scv->setLit(v == 1); }), 0, true, Darkens({Scv})},
        {"SYNS",
         Number([this](std::int32_t v) {
             if (const auto text = statusCodes::LatchStateText(v))
                 SetText(SyncStat, *text);
         }),
         1, false, Clears(SyncStat)},
        {"EO", Number([this](std::int32_t v) { EnableStat->setChecked(v != 0); }), 1, false},
        {"AI1", asReceived(AI1), 2, true, Clears(AI1)},
        {"AI2", asReceived(AI2), 2, true, Clears(AI2)},
        {"ALM", Number([this](std::int32_t v) { Alarm->setLit(v == 1); }), 3, false, Darkens({Alarm})},
        {"DI",
         Number([inputLamps](std::int32_t v) {
             const auto lit = statusDecoders::InputLamps(v);
             for (size_t i = 0; i < inputLamps.size(); ++i)
                 inputLamps[i]->setLit(lit[i]);
         }),
         3, true, Darkens(inputLamps)},
        {"DO",
         Number([this](std::int32_t v) {
             const auto lit = statusDecoders::OutputLamps(v);
             InPosDO->setLit(lit[0]);
             AlarmDO->setLit(lit[1]);
             OutputLampsRead = true;
         }),
         3, true, Darkens({InPosDO, AlarmDO}), [this] { OutputLampsRead = false; }},
        {"LTS",
         Number([this](std::int32_t v) {
             SetText(LatchStat, statusCodes::LatchStateText(v).value_or(std::to_string(v)));
         }),
         4, true, Clears(LatchStat)},
        {"LTP", decimal(LatchPos), 4, true, Clears(LatchPos)},
        {"LTE", decimal(LatchEnc), 4, true, Clears(LatchEnc)},
    };
    return table;
}

void frmMain::ShowMotorStatus(std::int32_t word) {
    const auto s = statusDecoders::DecodeMotorStatus(word);
    SetText(Stat, s.text);
    PosLim->setLit(s.posLim);
    Home->setLit(s.home);
    NegLim->setLit(s.negLim);
    LatchIn->setLit(s.latchIn);
    ZIndex->setLit(s.zIndex);
}

// While the demo is on, an idle motor gets the profile and the next demo move.
pollRound::QueryOutcome frmMain::StepDemo() {
    using pollRound::QueryOutcome;
    if (fromQString(Stat->text()) != "IDLE" || !DemoOn || DemoStep < 1 || DemoStep > 4)
        return QueryOutcome::Answered;
    if (!ApplySpeedSettings()) {
        if (!state.Open())
            return QueryOutcome::Failed;
        DemoOn = false;  // a profile box holds no number: one message, not one on every idle tick
        return QueryOutcome::Refused;
    }
    std::string reply;
    if (!CheckedExchange(kDemoMoves[DemoStep - 1], reply) || !state.Open())
        return QueryOutcome::Failed;
    if (reply != "OK")
        return QueryOutcome::Refused;  // the same move on a later idle tick
    DemoStep = DemoStep % 4 + 1;
    return QueryOutcome::Answered;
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
