#include "frmMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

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

// The value of a numeric reply; nothing for an error reply ("?..."), an empty one or other text.
std::optional<int> ReplyValue(const std::string& reply) {
    const numbers::WholeNumber n = numbers::toInt32(reply);
    return n ? std::optional<int>(n.value) : std::nullopt;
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
}

frmMain::~frmMain() {
    Form_Unload();
}

void frmMain::BuildLayout() {
    using namespace controls;
    QWidget* w = this;
    ID = Label(w, "ID", "XXXX");
    Version = Label(w, "Version", "V000");
    SN = Label(w, "SN", "");

    Pos = Display(w, "Pos");
    Enc = Display(w, "Enc");
    delta = Display(w, "delta");
    Speed = Display(w, "Speed");
    Stat = Display(w, "Stat");
    MM = Display(w, "MM");
    PosicheckStatus = Display(w, "PosicheckStatus");
    ResetPos = Button(w, "ResetPos", "R");
    Re = Button(w, "Re", "R");
    clear = Button(w, "clear", "C");
    Home = NamedLamp(w, "Home");
    NegLim = NamedLamp(w, "NegLim");
    PosLim = NamedLamp(w, "PosLim");
    LatchIn = NamedLamp(w, "LatchIn");
    ZIndex = NamedLamp(w, "ZIndex");
    Scv = NamedLamp(w, "Scv");

    SetSpeed = TextBox(w, "SetSpeed", "1000");
    LSpeed = TextBox(w, "LSpeed", "300");
    Accel = TextBox(w, "Accel", "300");
    Decel = TextBox(w, "Decel", "0");
    SetPosition = TextBox(w, "SetPosition", "1000");
    Command13 = Button(w, "Command13", "JOG+");
    Command6 = Button(w, "Command6", "JOG-");
    Command14 = Button(w, "Command14", "HOME+");
    Command19 = Button(w, "Command19", "HOME-");
    Command15 = Button(w, "Command15", "STOP");
    Command16 = Button(w, "Command16", "ISTOP");
    Command17 = Button(w, "Command17", "ZH+");
    Command18 = Button(w, "Command18", "ZH-");
    Command20 = Button(w, "Command20", "Z+");
    Command21 = Button(w, "Command21", "Z-");
    Command42 = Button(w, "Command42", "L+");
    Command41 = Button(w, "Command41", "L-");
    HLP = Button(w, "HLP", "HL+");
    HLM = Button(w, "HLM", "HL-");
    Command5 = Button(w, "Command5", "ABS");
    Command3 = Button(w, "Command3", "DATUM");
    Command2 = Button(w, "Command2", "ABS");
    Command1 = Button(w, "Command1", "INC");
    Command39 = Button(w, "Command39", "Set Pos");
    Command40 = Button(w, "Command40", "Set Enc");
    Command30 = Button(w, "Command30", "TX");
    Command11 = Button(w, "Command11", "SCV");
    Command12 = Button(w, "Command12", "TRA");
    Command4 = Button(w, "Command4", "Demo On");
    Command7 = Button(w, "Command7", "Demo Off");

    otfacc = TextBox(w, "otfacc", "1000");
    SSPDX = TextBox(w, "SSPDX", "1000");
    Command10 = Button(w, "Command10", "Set Accel + Speed");
    SspdModeBox = Combo(w, "SspdModeBox", false);
    Command9 = Button(w, "Command9", "Set SSPD Mode");

    StartDI = NamedLamp(w, "StartDI");
    AbortDI = NamedLamp(w, "AbortDI");
    In1 = NamedLamp(w, "In1");
    In2 = NamedLamp(w, "In2");
    In3 = NamedLamp(w, "In3");
    In4 = NamedLamp(w, "In4");
    InPosDO = NamedLamp(w, "InPosDO");
    AlarmDO = NamedLamp(w, "AlarmDO");
    d1 = new ClickArea(InPosDO, "d1");
    d2 = new ClickArea(AlarmDO, "d2");
    DIOENABLE = Check(w, "DIOENABLE", "DIO Enable");
    Alarm = NamedLamp(w, "Alarm");
    AI1 = Display(w, "AI1");
    AI2 = Display(w, "AI2");
    EnableStat = Check(w, "EnableStat", "Enable");

    EnableLatch = Check(w, "EnableLatch", "Enable");
    LatchStat = Display(w, "LatchStat");
    LatchPos = Display(w, "LatchPos");
    LatchEnc = Display(w, "LatchEnc");
    XSel = Combo(w, "XSel", false);
    SyncPos = TextBox(w, "SyncPos", "0");
    SynTimeX = Combo(w, "SynTimeX", false);
    SyncEnableX = Check(w, "SyncEnableX", "Enable (DO2)");
    SyncStat = Display(w, "SyncStat");

    SendText = TextBox(w, "SendText");
    Send = Button(w, "Send", "Send");
    ReplyText = TextBox(w, "ReplyText");
    Command22 = Button(w, "Command22", "Variables");
    ManualTerminal = Button(w, "ManualTerminal", "Terminal");
    SetupButton = Button(w, "SetupButton", "Setup");
    Help = Button(w, "Help", "About");
    Command8 = Button(w, "Command8", "Close");

    OrgProgram = new QPlainTextEdit(w);
    OrgProgram->setObjectName("OrgProgram");
    NewProg = Button(w, "NewProg", "New");
    OpenProg = Button(w, "OpenProg", "Open");
    SaveProg = Button(w, "SaveProg", "Save");
    CompileAll = Button(w, "CompileAll", "Compile");
    DownloadSAP = Button(w, "DownloadSAP", "Download");
    UploadSAP = Button(w, "UploadSAP", "Upload");
    Command24 = Button(w, "Command24", "Clear Code Space");
    ViewCompiled = Button(w, "ViewCompiled", "View");
    Command25 = Button(w, "Command25", ">");
    Command23 = Button(w, "Command23", "X-Thread");
    RunProg = Button(w, "RunProg", "Run");
    StopProg = Button(w, "StopProg", "Stop");
    PauseProg = Button(w, "PauseProg", "Pause");
    ContProg = Button(w, "ContProg", "Cont");
    ProgStatus = Display(w, "ProgStatus");
    ProgIndex = Display(w, "ProgIndex");
    CompiledTotal = Label(w, "CompiledTotal", "Total Lines: ");

    for (QLineEdit* narrow : {SetSpeed, LSpeed, Accel, Decel, SetPosition, otfacc, SSPDX, SyncPos})
        narrow->setMaximumWidth(90);

    // Device identity.
    auto* device = Frame(nullptr, "Device");
    QGridLayout* dl = GridOf(device);
    dl->addWidget(new QLabel("ID:"), 0, 0);
    dl->addWidget(ID, 0, 1);
    dl->addWidget(new QLabel("Firmware:"), 1, 0);
    dl->addWidget(Version, 1, 1);
    dl->addWidget(new QLabel("Device:"), 2, 0);
    dl->addWidget(SN, 2, 1);
    dl->setColumnStretch(1, 1);

    // Motion status.
    auto* status = Frame(nullptr, "Status");
    QGridLayout* sl = GridOf(status);
    sl->addWidget(new QLabel("Position"), 0, 0);
    sl->addWidget(Pos, 0, 1);
    sl->addWidget(ResetPos, 0, 2);
    sl->addWidget(new QLabel("Encoder"), 1, 0);
    sl->addWidget(Enc, 1, 1);
    sl->addWidget(Re, 1, 2);
    sl->addWidget(new QLabel("Delta"), 2, 0);
    sl->addWidget(delta, 2, 1);
    sl->addWidget(new QLabel("Speed"), 3, 0);
    sl->addWidget(Speed, 3, 1);
    sl->addWidget(new QLabel("Status"), 4, 0);
    sl->addWidget(Stat, 4, 1);
    sl->addWidget(new QLabel("Mode"), 5, 0);
    sl->addWidget(MM, 5, 1);
    sl->addWidget(new QLabel("Posicheck"), 6, 0);
    sl->addWidget(PosicheckStatus, 6, 1);
    sl->addWidget(clear, 6, 2);
    for (QPushButton* small : {ResetPos, Re, clear})
        small->setMaximumWidth(28);
    auto* lamps = new QVBoxLayout;
    lamps->addWidget(LampRow(Home, "Home"));
    lamps->addWidget(LampRow(NegLim, "-L"));
    lamps->addWidget(LampRow(PosLim, "+L"));
    lamps->addWidget(LampRow(LatchIn, "Latch Input"));
    lamps->addWidget(LampRow(ZIndex, "Z Index"));
    lamps->addWidget(LampRow(Scv, "S-curve"));
    lamps->addStretch();
    sl->addLayout(lamps, 0, 3, 7, 1);

    // Move profile and motion buttons.
    auto* motion = Frame(nullptr, "Motion");
    QGridLayout* ml = GridOf(motion);
    const std::array<std::pair<const char*, QLineEdit*>, 5> profile = {{{"High Speed", SetSpeed},
                                                                        {"Low Speed", LSpeed},
                                                                        {"Accel", Accel},
                                                                        {"Decel", Decel},
                                                                        {"Position", SetPosition}}};
    for (int i = 0; i < 5; ++i) {
        ml->addWidget(new QLabel(profile[static_cast<size_t>(i)].first), i, 0);
        ml->addWidget(profile[static_cast<size_t>(i)].second, i, 1);
    }
    // Motion buttons in rows by kind, each row with its caption.
    auto* buttons = new QGridLayout;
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
    for (size_t r = 0; r < rows.size(); ++r) {
        buttons->addWidget(new QLabel(rows[r].first), static_cast<int>(r), 0);
        for (size_t c = 0; c < rows[r].second.size(); ++c)
            buttons->addWidget(rows[r].second[c], static_cast<int>(r), static_cast<int>(c) + 1);
    }
    ml->addLayout(buttons, 0, 2, 8, 1);
    ml->setRowStretch(7, 1);

    auto* onTheFly = Frame(nullptr, "On-The-Fly-Speed");
    QGridLayout* ol = GridOf(onTheFly);
    ol->addWidget(new QLabel("Accel"), 0, 0);
    ol->addWidget(otfacc, 0, 1);
    ol->addWidget(new QLabel("Speed"), 1, 0);
    ol->addWidget(SSPDX, 1, 1);
    ol->addWidget(Command10, 2, 0, 1, 2);
    ol->addWidget(new QLabel("SSPD Mode"), 3, 0);
    ol->addWidget(SspdModeBox, 3, 1);
    ol->addWidget(Command9, 4, 0, 1, 2);

    // Inputs and outputs.
    auto* dio = Frame(nullptr, "DIO Status");
    QGridLayout* il = GridOf(dio);
    const std::array<std::pair<Lamp*, const char*>, 6> inputs = {{{StartDI, "DI1/Start"},
                                                                  {AbortDI, "DI2/Abort/Clr"},
                                                                  {In1, "DI3/Sel 1"},
                                                                  {In2, "DI4/Sel 2"},
                                                                  {In3, "DI5/Sel 3"},
                                                                  {In4, "DI6/Sel 4"}}};
    for (int i = 0; i < 6; ++i)
        il->addWidget(LampRow(inputs[static_cast<size_t>(i)].first, inputs[static_cast<size_t>(i)].second), i,
                      0);
    il->addWidget(LampRow(InPosDO, "DO1/In Pos"), 0, 1);
    il->addWidget(LampRow(AlarmDO, "DO2/Alarm"), 1, 1);
    il->addWidget(DIOENABLE, 2, 1);

    auto* control = Frame(nullptr, "Control");
    QGridLayout* cl = GridOf(control);
    cl->addWidget(EnableStat, 0, 0, 1, 2);
    cl->addWidget(LampRow(Alarm, "Alarm"), 1, 0, 1, 2);
    cl->addWidget(new QLabel("AI1"), 2, 0);
    cl->addWidget(AI1, 2, 1);
    cl->addWidget(new QLabel("AI2"), 3, 0);
    cl->addWidget(AI2, 3, 1);

    auto* latch = Frame(nullptr, "Latch");
    QGridLayout* ll = GridOf(latch);
    ll->addWidget(EnableLatch, 0, 0, 1, 2);
    ll->addWidget(new QLabel("Status"), 1, 0);
    ll->addWidget(LatchStat, 1, 1);
    ll->addWidget(new QLabel("Position"), 2, 0);
    ll->addWidget(LatchPos, 2, 1);
    ll->addWidget(new QLabel("Encoder"), 3, 0);
    ll->addWidget(LatchEnc, 3, 1);

    auto* sync = Frame(nullptr, "Sync Output");
    QGridLayout* yl = GridOf(sync);
    yl->addWidget(new QLabel("Sync Cfg"), 0, 0);
    yl->addWidget(XSel, 0, 1);
    yl->addWidget(new QLabel("Sync Pos"), 1, 0);
    yl->addWidget(SyncPos, 1, 1);
    yl->addWidget(new QLabel("Pulse Width"), 2, 0);
    yl->addWidget(SynTimeX, 2, 1);
    yl->addWidget(new QLabel("ms"), 2, 2);
    yl->addWidget(SyncEnableX, 3, 0, 1, 2);
    yl->addWidget(new QLabel("Status"), 4, 0);
    yl->addWidget(SyncStat, 4, 1);

    // Command line.
    auto* commandLine = Frame(nullptr, "Command Line");
    QGridLayout* kl = GridOf(commandLine);
    kl->addWidget(new QLabel("Command"), 0, 0);
    kl->addWidget(SendText, 0, 1);
    kl->addWidget(Send, 0, 2);
    kl->addWidget(new QLabel("Reply"), 1, 0);
    kl->addWidget(ReplyText, 1, 1, 1, 2);

    // Program text, jobs and threads.
    auto* pl = new QVBoxLayout;
    auto* program = Frame(nullptr, "Program", pl);
    pl->addWidget(OrgProgram);
    const std::array<std::vector<QWidget*>, 2> programRows = {{
        {NewProg, OpenProg, SaveProg, Command25, CompileAll, ViewCompiled, DownloadSAP, UploadSAP, Command24,
         CompiledTotal},
        {RunProg, StopProg, PauseProg, ContProg, Command23, new QLabel("Status"), ProgStatus,
         new QLabel("Index"), ProgIndex},
    }};
    for (const auto& row : programRows) {
        auto* line = new QHBoxLayout;
        for (QWidget* c : row)
            line->addWidget(c);
        line->addStretch();
        pl->addLayout(line);
    }
    ProgStatus->setMaximumWidth(110);
    ProgIndex->setMaximumWidth(80);

    auto* windows = new QHBoxLayout;
    for (QPushButton* b : {Command22, ManualTerminal, SetupButton, Help})
        windows->addWidget(b);
    windows->addStretch();
    windows->addWidget(Command8);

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

    // Tight rows, so the window fits a 768-line screen.
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
    windows->setSpacing(6);
    for (QGroupBox* frame : findChildren<QGroupBox*>()) {
        frame->layout()->setContentsMargins(8, 4, 8, 4);
        if (auto* g = qobject_cast<QGridLayout*>(frame->layout())) {
            g->setVerticalSpacing(2);
            g->setHorizontalSpacing(6);
        }
    }
    buttons->setVerticalSpacing(2);
    buttons->setHorizontalSpacing(6);
    pl->setSpacing(2);
    for (QHBoxLayout* line : pl->findChildren<QHBoxLayout*>())
        line->setSpacing(6);
}

void frmMain::ShowModalFrom(QWidget* owner, const commLink::ConsoleLink& link) {
    frmMain main(link, owner);
    main.Form_Load();
    platform::ShowModal(main);
    main.Form_Unload();
}

void frmMain::Form_Load() {
    ReentryScope busy(busy_);
    modVeltrunic::Loading = true;
    modVeltrunic::EditorOpen = false;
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
        state.LinkOpen = false;
        Message(
            "Communication port not available!  Please select available communication port and try again.");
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
    SendReceive("DN", reply);
    state.LinkOpen = reply.find(modVeltrunic::kModelTag) != std::string::npos;
}

// Reads the firmware version and the device's settings into the controls. False when an exchange
// failed; run-time failures (a version or mode that is no number) throw.
bool frmMain::ReadSettings() {
    std::string reply;
    SendReceive("VER", reply);
    const auto version = reply.size() >= 2 ? ReplyValue(reply.substr(1, 3)) : std::nullopt;
    if (!version)
        throw std::runtime_error("firmware version is not a number");
    state.FirmwareVersion = *version;
    if (state.FirmwareVersion >= kFirstFullFirmware) {
        SendReceive("DEC", reply);
        SetText(Decel, reply);
    } else {
        ApplyFirmwareGates();
    }
    SendReceive("SSPDM", reply);
    const auto mode = ReplyValue(reply);
    if (!mode || *mode < 0 || *mode >= SspdModeBox->count())
        throw std::runtime_error("speed mode out of range");
    SspdModeBox->setCurrentIndex(*mode);
    // Checking the box writes its state back: a failed or non-numeric read shows but writes nothing.
    const bool enableRead = SendReceive("EO", reply) >= 0 && ReplyValue(reply);
    {
        const QSignalBlocker quiet(enableRead ? nullptr : EnableStat);
        EnableStat->setChecked(reply != "0");
    }

    const auto value = [&reply] { return ReplyValue(reply); };
    const std::array<std::pair<const char*, std::function<void()>>, 9> reads = {{
        {"ID", [&] { ID->setText(toQString(reply)); }},
        {"VER", [&] { Version->setText(toQString(reply)); }},
        {"DN", [&] { SN->setText(toQString(reply)); }},
        {"HSPD", [&] { SetText(SetSpeed, reply); }},
        {"LSPD", [&] { SetText(LSpeed, reply); }},
        {"ACC", [&] { SetText(Accel, reply); }},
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

void frmMain::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        return;  // the main window closes by its Close button only
    QDialog::keyPressEvent(event);
}

bool frmMain::CheckedExchange(const std::string& command, std::string& reply) {
    if (SendReceive(command, reply) >= 0)
        return true;
    state.LinkOpen = false;
    Message("Communication Error!");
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

void frmMain::Timer1_Timer() {
    if (!state.LinkOpen || PausePolling || Busy() || link_.ExchangeUnderWay())
        return;
    ReentryScope busy(busy_);
    std::string reply;
    if (!TickQuery("MM", reply, false))
        return;
    if (const auto v = ReplyValue(reply))
        SetText(MM, statusCodes::MoveModeText(*v));
    if (!TickQuery("SASTAT", reply, false))
        return;
    if (const auto v = ReplyValue(reply))
        if (const auto text = statusCodes::ProgramStateText(*v))
            SetText(ProgStatus, *text);
    if (!TickQuery("SPC", reply, false))
        return;
    SetText(ProgIndex, reply);
    for (const auto& [command, box] : {std::pair{"DX", delta}, {"PX", Pos}, {"EX", Enc}, {"PS", Speed}}) {
        if (!TickQuery(command, reply, true))
            return;
        if (const auto v = ReplyValue(reply))
            SetText(box, std::to_string(*v));
    }
    if (!TickQuery("MST", reply, true))
        return;
    if (const auto v = ReplyValue(reply)) {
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
    if (const auto v = ReplyValue(reply))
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
    if (const auto v = ReplyValue(reply))
        Scv->setLit(*v == 1);
    PollAuxStatus();
}

void frmMain::PollAuxStatus() {
    std::string reply;
    switch (AuxPhase) {
        case 1:
            if (!TickQuery("SYNS", reply, false))
                return;
            if (const auto v = ReplyValue(reply))
                if (const auto text = statusCodes::LatchStateText(*v))
                    SetText(SyncStat, *text);
            if (!TickQuery("EO", reply, false))
                return;
            if (const auto v = ReplyValue(reply))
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
            if (const auto v = ReplyValue(reply))
                Alarm->setLit(*v == 1);
            if (!TickQuery("DI", reply, true))
                return;
            if (const auto v = ReplyValue(reply)) {
                const auto lit = statusDecoders::InputLamps(*v);
                const std::array<Lamp*, 6> lamps = {StartDI, AbortDI, In1, In2, In3, In4};
                for (size_t i = 0; i < lamps.size(); ++i)
                    lamps[i]->setLit(lit[i]);
            }
            OutputLampsRead = false;
            if (!TickQuery("DO", reply, true))
                return;
            if (const auto v = ReplyValue(reply)) {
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
            if (const auto v = ReplyValue(reply))
                SetText(LatchStat, statusCodes::LatchStateText(*v).value_or(std::to_string(*v)));
            if (!TickQuery("LTP", reply, true))
                return;
            if (const auto v = ReplyValue(reply))
                SetText(LatchPos, std::to_string(*v));
            if (!TickQuery("LTE", reply, true))
                return;
            if (const auto v = ReplyValue(reply))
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
