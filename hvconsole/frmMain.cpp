#include "frmMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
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
#include "platform/VeltrunicCom.h"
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

// A frame with the tight margins and spacing that let the window fit a 768-line screen; made without
// parent (see BuildLayout).
QGroupBox* TightFrame(const char* caption, QLayout* layout = nullptr) {
    QGroupBox* frame = controls::Frame(nullptr, caption, layout, QMargins(8, 4, 8, 4));
    if (auto* grid = qobject_cast<QGridLayout*>(frame->layout())) {
        grid->setVerticalSpacing(2);
        grid->setHorizontalSpacing(6);
    }
    return frame;
}

}  // namespace

frmMain::frmMain(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), state(*link_.state) {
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

// The frames are made without parent and placed on the window last: the tab order runs through the
// window buttons first, then frame by frame in the order they are placed.
void frmMain::BuildLayout() {
    QHBoxLayout* windows = BuildWindowButtons();
    QGroupBox* device = BuildDeviceFrame();
    QGroupBox* status = BuildStatusFrame();
    QGroupBox* motion = BuildMotionFrame();
    QGroupBox* onTheFly = BuildOnTheFlyFrame();
    QGroupBox* commandLine = BuildCommandLineFrame();
    QGroupBox* dio = BuildDioFrame();
    QGroupBox* control = BuildControlFrame();
    QGroupBox* latch = BuildLatchFrame();
    QGroupBox* sync = BuildSyncFrame();
    QGroupBox* program = BuildProgramFrame();

    auto* grid = new QGridLayout(this);
    grid->addWidget(device, 0, 0);
    grid->addWidget(status, 1, 0, 2, 1);
    grid->addWidget(motion, 0, 1, 2, 2);
    grid->addWidget(onTheFly, 2, 1);
    grid->addWidget(commandLine, 2, 2);
    grid->addWidget(dio, 3, 0);
    grid->addWidget(control, 3, 1);
    auto* latchSync = new QHBoxLayout;
    latchSync->addWidget(latch);
    latchSync->addWidget(sync);
    grid->addLayout(latchSync, 3, 2);
    grid->addWidget(program, 4, 0, 1, 3);
    grid->addLayout(windows, 5, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
}

// The buttons of the child windows, and Close at the right.
QHBoxLayout* frmMain::BuildWindowButtons() {
    using namespace controls;
    Command22 = Button(this, "Command22", "Variables");
    ManualTerminal = Button(this, "ManualTerminal", "Terminal");
    SetupButton = Button(this, "SetupButton", "Setup");
    Help = Button(this, "Help", "About");
    Command8 = Button(this, "Command8", "Close");

    auto* windows = new QHBoxLayout;
    for (QPushButton* b : {Command22, ManualTerminal, SetupButton, Help})
        windows->addWidget(b);
    windows->addStretch();
    windows->addWidget(Command8);
    windows->setSpacing(6);
    return windows;
}

// Device identity.
QGroupBox* frmMain::BuildDeviceFrame() {
    using namespace controls;
    ID = Label(this, "ID", "XXXX");
    Version = Label(this, "Version", "V000");
    SN = Label(this, "SN", "");

    QGroupBox* frame = TightFrame("Device");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "ID:", ID);
    Row(g, 1, "Firmware:", Version);
    Row(g, 2, "Device:", SN);
    g->setColumnStretch(1, 1);
    return frame;
}

// Motion status: the counters with their reset buttons, the states and the switch lamps.
QGroupBox* frmMain::BuildStatusFrame() {
    using namespace controls;
    Pos = Display(this, "Pos");
    Enc = Display(this, "Enc");
    delta = Display(this, "delta");
    Speed = Display(this, "Speed");
    Stat = Display(this, "Stat");
    MM = Display(this, "MM");
    PosicheckStatus = Display(this, "PosicheckStatus");
    ResetPos = Button(this, "ResetPos", "R");
    Re = Button(this, "Re", "R");
    clear = Button(this, "clear", "C");
    for (QPushButton* small : {ResetPos, Re, clear})
        small->setMaximumWidth(28);
    Home = NamedLamp(this, "Home");
    NegLim = NamedLamp(this, "NegLim");
    PosLim = NamedLamp(this, "PosLim");
    LatchIn = NamedLamp(this, "LatchIn");
    ZIndex = NamedLamp(this, "ZIndex");
    Scv = NamedLamp(this, "Scv");

    QGroupBox* frame = TightFrame("Status");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "Position", Pos);
    g->addWidget(ResetPos, 0, 2);
    Row(g, 1, "Encoder", Enc);
    g->addWidget(Re, 1, 2);
    Row(g, 2, "Delta", delta);
    Row(g, 3, "Speed", Speed);
    Row(g, 4, "Status", Stat);
    Row(g, 5, "Mode", MM);
    Row(g, 6, "Posicheck", PosicheckStatus);
    g->addWidget(clear, 6, 2);
    auto* lamps = new QVBoxLayout;
    lamps->addWidget(LampRow(Home, "Home"));
    lamps->addWidget(LampRow(NegLim, "-L"));
    lamps->addWidget(LampRow(PosLim, "+L"));
    lamps->addWidget(LampRow(LatchIn, "Latch Input"));
    lamps->addWidget(LampRow(ZIndex, "Z Index"));
    lamps->addWidget(LampRow(Scv, "S-curve"));
    lamps->addStretch();
    g->addLayout(lamps, 0, 3, 7, 1);
    return frame;
}

// The motion buttons, by the commands they send.
void frmMain::MakeMotionButtons() {
    using controls::Button;
    Command13 = Button(this, "Command13", "JOG+");
    Command6 = Button(this, "Command6", "JOG-");
    Command14 = Button(this, "Command14", "HOME+");
    Command19 = Button(this, "Command19", "HOME-");
    Command15 = Button(this, "Command15", "STOP");
    Command16 = Button(this, "Command16", "ISTOP");
    Command17 = Button(this, "Command17", "ZH+");
    Command18 = Button(this, "Command18", "ZH-");
    Command20 = Button(this, "Command20", "Z+");
    Command21 = Button(this, "Command21", "Z-");
    Command42 = Button(this, "Command42", "L+");
    Command41 = Button(this, "Command41", "L-");
    HLP = Button(this, "HLP", "HL+");
    HLM = Button(this, "HLM", "HL-");
    Command5 = Button(this, "Command5", "ABS");
    Command3 = Button(this, "Command3", "DATUM");
    Command2 = Button(this, "Command2", "ABS");
    Command1 = Button(this, "Command1", "INC");
    Command39 = Button(this, "Command39", "Set Pos");
    Command40 = Button(this, "Command40", "Set Enc");
    Command30 = Button(this, "Command30", "TX");
    Command11 = Button(this, "Command11", "SCV");
    Command12 = Button(this, "Command12", "TRA");
    Command4 = Button(this, "Command4", "Demo On");
    Command7 = Button(this, "Command7", "Demo Off");
}

// The move profile, and the motion buttons in rows by kind, each row with its caption.
QGroupBox* frmMain::BuildMotionFrame() {
    using namespace controls;
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    SetPosition = TextBox(this, "SetPosition", "1000");
    for (QLineEdit* narrow : {SetSpeed, LSpeed, Accel, Decel, SetPosition})
        narrow->setMaximumWidth(90);
    MakeMotionButtons();

    QGroupBox* frame = TightFrame("Motion");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "High Speed", SetSpeed);
    Row(g, 1, "Low Speed", LSpeed);
    Row(g, 2, "Accel", Accel);
    Row(g, 3, "Decel", Decel);
    Row(g, 4, "Position", SetPosition);
    const std::array<std::pair<const char*, std::vector<QPushButton*>>, 8> rows = {{
        {"Jog / Home", {Command13, Command6, Command14, Command19}},
        {"Index", {Command17, Command18, Command20, Command21}},
        {"Limit", {Command42, Command41, HLP, HLM}},
        {"Stop", {Command15, Command16}},
        {"Move", {Command5, Command3, Command30}},
        {"Counters", {Command39, Command40}},
        {"Mode", {Command2, Command1}},
        {"Profile", {Command11, Command12, Command4, Command7}},
    }};
    auto* buttons = new QGridLayout;
    for (size_t r = 0; r < rows.size(); ++r) {
        buttons->addWidget(new QLabel(rows[r].first), static_cast<int>(r), 0);
        for (size_t c = 0; c < rows[r].second.size(); ++c)
            buttons->addWidget(rows[r].second[c], static_cast<int>(r), static_cast<int>(c) + 1);
    }
    buttons->setVerticalSpacing(2);
    buttons->setHorizontalSpacing(6);
    g->addLayout(buttons, 0, 2, 8, 1);
    g->setRowStretch(7, 1);
    return frame;
}

// A new speed (and acceleration) while moving, and the speed mode.
QGroupBox* frmMain::BuildOnTheFlyFrame() {
    using namespace controls;
    otfacc = TextBox(this, "otfacc", "1000");
    SSPDX = TextBox(this, "SSPDX", "1000");
    for (QLineEdit* narrow : {otfacc, SSPDX})
        narrow->setMaximumWidth(90);
    Command10 = Button(this, "Command10", "Set Accel + Speed");
    SspdModeBox = Combo(this, "SspdModeBox", false);
    Command9 = Button(this, "Command9", "Set SSPD Mode");

    QGroupBox* frame = TightFrame("On-The-Fly-Speed");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "Accel", otfacc);
    Row(g, 1, "Speed", SSPDX);
    g->addWidget(Command10, 2, 0, 1, 2);
    Row(g, 3, "SSPD Mode", SspdModeBox);
    g->addWidget(Command9, 4, 0, 1, 2);
    return frame;
}

// One command typed and its reply.
QGroupBox* frmMain::BuildCommandLineFrame() {
    using namespace controls;
    SendText = TextBox(this, "SendText");
    Send = Button(this, "Send", "Send");
    ReplyText = TextBox(this, "ReplyText");

    QGroupBox* frame = TightFrame("Command Line");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "Command", SendText);
    g->addWidget(Send, 0, 2);
    g->addWidget(new QLabel("Reply"), 1, 0);
    g->addWidget(ReplyText, 1, 1, 1, 2);
    return frame;
}

// The input lamps, and the output lamps that a click switches.
QGroupBox* frmMain::BuildDioFrame() {
    using namespace controls;
    StartDI = NamedLamp(this, "StartDI");
    AbortDI = NamedLamp(this, "AbortDI");
    In1 = NamedLamp(this, "In1");
    In2 = NamedLamp(this, "In2");
    In3 = NamedLamp(this, "In3");
    In4 = NamedLamp(this, "In4");
    InPosDO = NamedLamp(this, "InPosDO");
    AlarmDO = NamedLamp(this, "AlarmDO");
    d1 = new ClickArea(InPosDO, "d1");
    d2 = new ClickArea(AlarmDO, "d2");
    DIOENABLE = Check(this, "DIOENABLE", "DIO Enable");

    QGroupBox* frame = TightFrame("DIO Status");
    QGridLayout* g = GridOf(frame);
    const std::array<std::pair<Lamp*, const char*>, 6> inputs = {{{StartDI, "DI1/Start"},
                                                                  {AbortDI, "DI2/Abort/Clr"},
                                                                  {In1, "DI3/Sel 1"},
                                                                  {In2, "DI4/Sel 2"},
                                                                  {In3, "DI5/Sel 3"},
                                                                  {In4, "DI6/Sel 4"}}};
    for (size_t i = 0; i < inputs.size(); ++i)
        g->addWidget(LampRow(inputs[i].first, inputs[i].second), static_cast<int>(i), 0);
    g->addWidget(LampRow(InPosDO, "DO1/In Pos"), 0, 1);
    g->addWidget(LampRow(AlarmDO, "DO2/Alarm"), 1, 1);
    g->addWidget(DIOENABLE, 2, 1);
    return frame;
}

// Driver enable, alarm and the analog inputs.
QGroupBox* frmMain::BuildControlFrame() {
    using namespace controls;
    EnableStat = Check(this, "EnableStat", "Enable");
    Alarm = NamedLamp(this, "Alarm");
    AI1 = Display(this, "AI1");
    AI2 = Display(this, "AI2");

    QGroupBox* frame = TightFrame("Control");
    QGridLayout* g = GridOf(frame);
    g->addWidget(EnableStat, 0, 0, 1, 2);
    g->addWidget(LampRow(Alarm, "Alarm"), 1, 0, 1, 2);
    Row(g, 2, "AI1", AI1);
    Row(g, 3, "AI2", AI2);
    return frame;
}

QGroupBox* frmMain::BuildLatchFrame() {
    using namespace controls;
    EnableLatch = Check(this, "EnableLatch", "Enable");
    LatchStat = Display(this, "LatchStat");
    LatchPos = Display(this, "LatchPos");
    LatchEnc = Display(this, "LatchEnc");

    QGroupBox* frame = TightFrame("Latch");
    QGridLayout* g = GridOf(frame);
    g->addWidget(EnableLatch, 0, 0, 1, 2);
    Row(g, 1, "Status", LatchStat);
    Row(g, 2, "Position", LatchPos);
    Row(g, 3, "Encoder", LatchEnc);
    return frame;
}

QGroupBox* frmMain::BuildSyncFrame() {
    using namespace controls;
    XSel = Combo(this, "XSel", false);
    SyncPos = TextBox(this, "SyncPos", "0");
    SyncPos->setMaximumWidth(90);
    SynTimeX = Combo(this, "SynTimeX", false);
    SyncEnableX = Check(this, "SyncEnableX", "Enable (DO2)");
    SyncStat = Display(this, "SyncStat");

    QGroupBox* frame = TightFrame("Sync Output");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "Sync Cfg", XSel);
    Row(g, 1, "Sync Pos", SyncPos);
    Row(g, 2, "Pulse Width", SynTimeX, "ms");
    g->addWidget(SyncEnableX, 3, 0, 1, 2);
    Row(g, 4, "Status", SyncStat);
    return frame;
}

// The program text, its file and device buttons, and the program's run state.
QGroupBox* frmMain::BuildProgramFrame() {
    using namespace controls;
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    programText::MakeProgramButtons(*this, {&NewProg, &OpenProg, &SaveProg, &CompileAll, &DownloadSAP, &UploadSAP,
                                            &ViewCompiled, &Command24, "Command24", &Command25, "Command25"});
    Command23 = Button(this, "Command23", "X-Thread");
    RunProg = Button(this, "RunProg", "Run");
    StopProg = Button(this, "StopProg", "Stop");
    PauseProg = Button(this, "PauseProg", "Pause");
    ContProg = Button(this, "ContProg", "Cont");
    ProgStatus = Display(this, "ProgStatus");
    ProgStatus->setMaximumWidth(110);
    ProgIndex = Display(this, "ProgIndex");
    ProgIndex->setMaximumWidth(80);
    CompiledTotal = Label(this, "CompiledTotal", "Total Lines: ");

    auto* column = new QVBoxLayout;
    QGroupBox* frame = TightFrame("Program", column);
    column->setSpacing(2);
    column->addWidget(OrgProgram);
    const std::array<std::vector<QWidget*>, 2> rows = {{
        {NewProg, OpenProg, SaveProg, Command25, CompileAll, ViewCompiled, DownloadSAP, UploadSAP, Command24,
         CompiledTotal},
        {RunProg, StopProg, PauseProg, ContProg, Command23, new QLabel("Status"), ProgStatus,
         new QLabel("Index"), ProgIndex},
    }};
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (QWidget* c : row)
            line->addWidget(c);
        line->addStretch();
        column->addLayout(line);
    }
    return frame;
}

// A peer refused by the load leaves the user at the start window.
void frmMain::ShowModalFrom(QWidget* owner, const commLink::ConsoleLink& link) {
    frmMain main(link, owner);
    main.Form_Load();
    if (!main.PeerRefused)
        platform::ShowModal(main);
    main.Form_Unload();
}

void frmMain::Form_Load() {
    ReentryScope busy(busy_);
    modVeltrunic::Loading = true;
    EditorOpen = false;
    modVeltrunic::ForgetLostLink();
    commLink::Answered(state);  // a new start: its loss is reported
    state.ModelName = "ZRN-HV";
    state.CodeSpaceLines = "1785";
    try {
        LoadLink();
        PausePolling = false;
        AuxPhase = 1;
        for (int i = 0; i <= 9; ++i)
            SspdModeBox->addItem(QString::number(i));
        SspdModeBox->setCurrentIndex(0);
        for (const char* sel : {"<", "=", ">"})
            XSel->addItem(sel);
        XSel->setCurrentIndex(1);
        for (int i = 0; i <= 30; ++i)
            SynTimeX->addItem(QString::number(i));
        SynTimeX->setCurrentIndex(0);
        if (!state.LinkOpen) {
            Timer1->stop();
            return;
        }
        Timer1->start();
        DemoOn = false;
        DemoStep = 1;
        if (ReadSettings())
            modVeltrunic::Loading = false;
    } catch (const std::exception&) {
        // A failed exchange has said so already: one message for one failed start.
        const bool reported = state.LossReported;
        state.LinkOpen = false;
        if (!reported)
            Message("Communication port not available!  Please select available communication port and "
                    "try again.");
    }
}

// On the serial path the load opens the port and checks that a ZRN-HV answers.
void frmMain::LoadLink() {
    if (state.LinkType != commLink::kLinkSerial)
        return;
    state.SerialPort = &MSComm1;
    commLink::ConfigurePort(state);
    state.LinkOpen = true;
    std::string reply;
    if (SendReceive("DN", reply) < 0) {
        state.LinkOpen = false;  // said by the exchange
        return;
    }
    state.LinkOpen = reply.find(modVeltrunic::kModelTag) != std::string::npos;
    if (!state.LinkOpen)
        RefusePeer("DN", reply);
}

// A peer whose reply is not this model's: one message naming the reply, the link closed, and the
// user back at the start window.
void frmMain::RefusePeer(const std::string& query, const std::string& reply) {
    const std::string where = state.LinkType == commLink::kLinkUsb
                                  ? std::string("USB")
                                  : "COM" + std::to_string(state.SerialPortNumber) + ", address " +
                                        state.DeviceAddress;
    state.LinkOpen = false;
    PeerRefused = true;
    Message(commandText::PeerRefused(state.ModelName, where, query, reply, std::nullopt));
}

// Reads the firmware version and the device's settings into the controls. False when an exchange
// failed; run-time failures (a version or mode that is no number) throw.
bool frmMain::ReadSettings() {
    std::string reply;
    const int result = SendReceive("VER", reply);
    const auto version = reply.size() >= 2 ? numbers::replyInt32(reply.substr(1, 3)) : std::nullopt;
    if (result >= 0 && state.LinkType == commLink::kLinkUsb && !version) {
        // On USB the firmware reply identifies the device.
        platform::fnVeltrunicComClose(state.UsbHandle);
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
    modVeltrunic::ForgetLostLink();
    if (state.LinkOpen && state.LinkType == commLink::kLinkUsb)
        platform::fnVeltrunicComClose(state.UsbHandle);
    if (state.LinkType != commLink::kLinkUsb) {
        try {
            if (MSComm1.PortOpen())
                MSComm1.setPortOpen(false);
        } catch (const std::exception&) {
        }
        state.LinkOpen = false;
    }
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
    state.LinkOpen = false;
    ReentryScope busy(busy_);
    commLink::ReportLost(state, "Communication Error!");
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
        return CheckedExchange(command, reply) && state.LinkOpen;
    return SendReceive(command, reply) >= 0 && state.LinkOpen;
}

// A lost serial link is taken back quietly, at most once a second, before the tick polls. A tick
// whose every query was answered counts towards the full cycle after which a loss is reported again.
void frmMain::Timer1_Timer() {
    if (PausePolling || Busy() || link_.ExchangeUnderWay() || platform::MessageOpen())
        return;
    if (!state.LinkOpen && !modVeltrunic::Reidentify())
        return;
    ReentryScope busy(busy_);
    PollStatus();
    if (state.LinkOpen)
        commLink::PollTickAnswered(state, kAuxPhases);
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
    if (!TickQuery("MST", reply, true))
        return;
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
        return;
    if (const auto v = numbers::replyInt32(reply))
        if (const auto text = statusCodes::PosicheckText(*v))
            SetText(PosicheckStatus, *text);
    if (fromQString(Stat->text()) == "IDLE" && DemoOn && DemoStep >= 1 && DemoStep <= 4) {
        if (ApplySpeedSettings()) {
            if (!TickQuery(kDemoMoves[DemoStep - 1], reply, true))
                return;
            if (reply == "OK")
                DemoStep = DemoStep % 4 + 1;
        } else {
            if (!state.LinkOpen)
                return;
            DemoOn = false;  // a profile box holds no number: one message, not one on every idle tick
        }
    }
    if (!TickQuery("SCV", reply, true))
        return;
    if (const auto v = numbers::replyInt32(reply))
        Scv->setLit(*v == 1);
    PollAuxStatus();
}

void frmMain::PollAuxStatus() {
    std::string reply;
    switch (AuxPhase) {
        case 1:
            if (!TickQuery("SYNS", reply, false))
                return;
            if (const auto v = numbers::replyInt32(reply))
                if (const auto text = statusCodes::LatchStateText(*v))
                    SetText(SyncStat, *text);
            if (!TickQuery("EO", reply, false))
                return;
            if (const auto v = numbers::replyInt32(reply))
                EnableStat->setChecked(*v != 0);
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
        case 3: {
            if (!TickQuery("ALM", reply, false))
                return;
            if (const auto v = numbers::replyInt32(reply))
                Alarm->setLit(*v == 1);
            if (!TickQuery("DI", reply, true))
                return;
            if (const auto v = numbers::replyInt32(reply)) {
                const auto lit = statusDecoders::InputLamps(*v);
                const std::array<Lamp*, 6> lamps = {StartDI, AbortDI, In1, In2, In3, In4};
                for (size_t i = 0; i < lamps.size(); ++i)
                    lamps[i]->setLit(lit[i]);
            }
            OutputLampsRead = false;
            if (!TickQuery("DO", reply, true))
                return;
            if (const auto v = numbers::replyInt32(reply)) {
                const auto lit = statusDecoders::OutputLamps(*v);
                InPosDO->setLit(lit[0]);
                AlarmDO->setLit(lit[1]);
                OutputLampsRead = true;
            }
            AuxPhase = 4;
            break;
        }
        case 4:
            if (!TickQuery("LTS", reply, true))
                return;
            if (const auto v = numbers::replyInt32(reply))
                SetText(LatchStat, statusCodes::LatchStateText(*v).value_or(std::to_string(*v)));
            if (!TickQuery("LTP", reply, true))
                return;
            if (const auto v = numbers::replyInt32(reply))
                SetText(LatchPos, std::to_string(*v));
            if (!TickQuery("LTE", reply, true))
                return;
            if (const auto v = numbers::replyInt32(reply))
                SetText(LatchEnc, std::to_string(*v));
            AuxPhase = 1;
            break;
        default:
            break;
    }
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
