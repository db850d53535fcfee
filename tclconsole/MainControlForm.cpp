#include "MainControlForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/windows/ChildWindow.h"
#include "common/controls/ProgramText.h"
#include "common/controls/ProgramTools.h"
#include "common/windows/WindowKeys.h"
#include "common/core/CommandText.h"
#include "common/core/JobFiles.h"
#include "common/core/Numbers.h"
#include "common/core/SerialSettingsText.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/AboutInfo.h"
#include "tclconsole/MultiThread.h"
#include "tclconsole/ProgramEditForm.h"
#include "tclconsole/SetupParameters.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/VariableForm.h"
#include "tclconsole/modTcl.h"

using modTcl::state;
using motionButtons::Direction;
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

MainControlForm::MainControlForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MainControlForm");
    setWindowTitle("ZRN-TC-L");
    using namespace controls;
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    SelectedDeviceID = Combo(this, "SelectedDeviceID", false);
    ComStatusDisplay = TextBox(this, "ComStatusDisplay", "Invalid Port");
    ComStatusDisplay->setReadOnly(true);
    ID = Label(this, "ID", "Torqwell-TC");
    Version = Label(this, "Version", "V000");
    Pos = TextBox(this, "Pos", "0");
    Enc = TextBox(this, "Enc", "0");
    delta = TextBox(this, "delta", "0");
    Speed = TextBox(this, "Speed", "0");
    Stat = TextBox(this, "Stat", "0");
    PosicheckStatus = TextBox(this, "PosicheckStatus", "0");
    MoveMode = TextBox(this, "MoveMode", "0");
    CurCurrent = TextBox(this, "CurCurrent", "0");
    PosLim = new Lamp(this, QColor(0, 128, 0));
    Home = new Lamp(this, QColor(0, 128, 0));
    NegLim = new Lamp(this, QColor(0, 128, 0));
    ZIndex = new Lamp(this, QColor(0, 128, 0));
    Scv = new Lamp(this, QColor(0, 128, 0));
    PosLim->setObjectName("PosLim");
    Home->setObjectName("Home");
    NegLim->setObjectName("NegLim");
    ZIndex->setObjectName("ZIndex");
    Scv->setObjectName("Scv");
    ResetPos = Button(this, "ResetPos", "R");
    ResetEnc = Button(this, "ResetEnc", "R");
    clear = Button(this, "clear", "C");
    SetPosition = TextBox(this, "SetPosition", "1000");
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    JOGP = Button(this, "JOGP", "JOG+");
    JOGN = Button(this, "JOGN", "JOG-");
    HOMEP = Button(this, "HOMEP", "HOME+");
    HOMEN = Button(this, "HOMEN", "HOME-");
    ZHOMEPLUS = Button(this, "ZHOMEPLUS", "ZH+");
    ZHOMEMINUS = Button(this, "ZHOMEMINUS", "ZH-");
    Command4 = Button(this, "Command4", "Z+");
    Command3 = Button(this, "Command3", "Z-");
    LHOMEP = Button(this, "LHOMEP", "L+");
    LHOMEN = Button(this, "LHOMEN", "L-");
    HLP = Button(this, "HLP", "HL+");
    HLM = Button(this, "HLM", "HL-");
    RSTOP = Button(this, "RSTOP", "STOP");
    ISTOP = Button(this, "ISTOP", "ISTOP");
    abs = Button(this, "abs", "ABS");
    ABSMode = Button(this, "ABSMode", "ABS");
    INCMode = Button(this, "INCMode", "INC");
    Datum = Button(this, "Datum", "DATUM");
    Command5 = Button(this, "Command5", "SP");
    Command6 = Button(this, "Command6", "SE");
    Command10 = Button(this, "Command10", "TX");
    Command11 = Button(this, "Command11", "SCV");
    Command12 = Button(this, "Command12", "TRAP");
    EnableStat = Check(this, "EnableStat", "");
    SSPDX = TextBox(this, "SSPDX", "1000");
    SSPDAcc = TextBox(this, "SSPDAcc", "1000");
    SspdModeBox = Combo(this, "SspdModeBox", false);
    Command8 = Button(this, "Command8", "Set SSPD Mode");
    Command9 = Button(this, "Command9", "Set Accel + Speed");
    EnableLatch = Check(this, "EnableLatch", "Enable");
    LatchStat = TextBox(this, "LatchStat", "OFF");
    LatchPos = TextBox(this, "LatchPos", "0");
    LatchEnc = TextBox(this, "LatchEnc", "0");
    LatchIn = new Lamp(this, QColor(0, 0, 255));
    LatchIn->setObjectName("LatchIn");
    SyncEnable = Check(this, "SyncEnable", "Enable (DO2)");
    XSel = Combo(this, "XSel", false);
    SyncPos = TextBox(this, "SyncPos", "0");
    SyncStat = TextBox(this, "SyncStat", "OFF");
    for (std::size_t i = 0; i < In.size(); ++i) {
        In[i] = new Lamp(this, QColor(0, 0, 255));
        In[i]->setObjectName(QString("In%1").arg(i + 1));
    }
    DO1 = new Lamp(this, QColor(0, 128, 0));
    DO2 = new Lamp(this, QColor(0, 0, 255));
    DO3 = new Lamp(this, QColor(255, 0, 0));
    DO1->setObjectName("DO1");
    DO2->setObjectName("DO2");
    DO3->setObjectName("DO3");
    DOSet1 = new ClickArea(DO1, "DOSet1");
    DOSet2 = new ClickArea(DO2, "DOSet2");
    DOSet3 = new ClickArea(DO3, "DOSet3");
    DIOenable = Check(this, "DIOenable", "DIOenable");
    DIOenable->hide();
    ProgStatus = TextBox(this, "ProgStatus", "Idle");
    ProgIndex = TextBox(this, "ProgIndex", "1");
    RunProg = Button(this, "RunProg", "Run");
    PauseProg = Button(this, "PauseProg", "Pause");
    ContProg = Button(this, "ContProg", "Cont");
    StopProg = Button(this, "StopProg", "Stop");
    RunOnBootOn = Button(this, "RunOnBootOn", "On");
    RunOnBootOff = Button(this, "RunOnBootOff", "Off");
    Command23 = Button(this, "Command23", "X-Thread");
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    NewProg = Button(this, "NewProg", "New");
    OpenProg = Button(this, "OpenProg", "Open");
    SaveProg = Button(this, "SaveProg", "Save");
    CompileAll = Button(this, "CompileAll", "Compile");
    DownloadSAP = Button(this, "DownloadSAP", "Download");
    UploadSAP = Button(this, "UploadSAP", "Upload");
    clearSpace = Button(this, "clearSpace", "Clear Code Space");
    ViewCompiled = Button(this, "ViewCompiled", "View");
    OpenText = Button(this, "OpenText", ">");
    CompiledTotal = Label(this, "CompiledTotal", "");
    SetupButton = Button(this, "SetupButton", "Setup");
    ManualTerminal = Button(this, "ManualTerminal", "Terminal");
    Command7 = Button(this, "Command7", "Variables");
    Help = Button(this, "Help", "About");
    Command2 = Button(this, "Command2", "Close");
    SendTerminalText = TextBox(this, "SendTerminalText");
    DeviceIDComboTerminal = Combo(this, "DeviceIDComboTerminal", true);
    ReceiveTerminalText = TextBox(this, "ReceiveTerminalText");
    ReceiveTerminalText->setReadOnly(true);
    Terminal = {SendTerminalText,
                ReceiveTerminalText,
                [this] { return fromQString(DeviceIDComboTerminal->currentText()); },
                [this] { return &MSComm1; },
                [] { return state.LinkOpen; },
                [this](const std::string& description) {
                    ShowFailure();
                    modTcl::LosePort(description);
                },
                {}};
    SendTerminalText->installEventFilter(this);
    windowKeys::IgnoreEscape(*this);
    BuildLayout();
    ConnectControls();
}

void MainControlForm::BuildLayout() {
    using controls::Caption;
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    auto* comm = controls::Frame(this, "Communication");
    controls::GridOf(comm)->addWidget(Caption(this, "Dev ID:"), 0, 0);
    controls::GridOf(comm)->addWidget(SelectedDeviceID, 0, 1);
    controls::GridOf(comm)->addWidget(ComStatusDisplay, 1, 0, 1, 2);
    auto* info = controls::Frame(this, "Product Info");
    controls::GridOf(info)->addWidget(Caption(this, "ID:"), 0, 0);
    controls::GridOf(info)->addWidget(ID, 0, 1);
    controls::GridOf(info)->addWidget(Caption(this, "Ver:"), 1, 0);
    controls::GridOf(info)->addWidget(Version, 1, 1);
    auto* head = new QHBoxLayout;
    head->addWidget(comm);
    head->addWidget(info);
    left->addLayout(head);

    auto* status = controls::Frame(this, "Status");
    int row = 0;
    auto statusRow = [&](const char* label, QWidget* box, QWidget* extra = nullptr) {
        controls::GridOf(status)->addWidget(Caption(this, label), row, 0);
        controls::GridOf(status)->addWidget(box, row, 1);
        if (extra)
            controls::GridOf(status)->addWidget(extra, row, 2);
        ++row;
    };
    statusRow("Position", Pos, ResetPos);
    statusRow("Encoder", Enc, ResetEnc);
    statusRow("Delta", delta);
    statusRow("Speed", Speed);
    statusRow("Status", Stat);
    statusRow("Posicheck", PosicheckStatus, clear);
    statusRow("Mode", MoveMode);
    statusRow("Current", CurCurrent);
    auto* lamps = new QHBoxLayout;
    for (auto [lamp, label] : {std::pair<Lamp*, const char*>{PosLim, "+L"},
                               {Home, "H"},
                               {NegLim, "-L"},
                               {ZIndex, "Z"},
                               {Scv, "S-curve"}}) {
        lamps->addWidget(lamp);
        lamps->addWidget(Caption(this, label));
    }
    controls::GridOf(status)->addLayout(lamps, row, 0, 1, 3);
    controls::GridOf(status)->setRowStretch(row + 1, 1);  // spare height below the lamps, not above them

    auto* control = controls::Frame(this, "Control");
    auto* g = controls::GridOf(control);
    int r = 0;
    for (auto [label, box] : {std::pair<const char*, QLineEdit*>{"Position", SetPosition},
                              {"High Speed", SetSpeed},
                              {"Low Speed", LSpeed},
                              {"Accel", Accel},
                              {"Decel", Decel}}) {
        g->addWidget(Caption(this, label), r, 0);
        g->addWidget(box, r, 1);
        ++r;
    }
    const std::vector<std::vector<QPushButton*>> rows = {{JOGN, JOGP, HOMEN, HOMEP},
                                                         {ZHOMEMINUS, ZHOMEPLUS, Command3, Command4},
                                                         {LHOMEN, LHOMEP, HLM, HLP},
                                                         {RSTOP, ISTOP, abs, Datum},
                                                         {ABSMode, INCMode, Command5, Command6},
                                                         {Command10, Command11, Command12}};
    for (const auto& buttons : rows) {
        auto* line = new QHBoxLayout;
        for (QPushButton* b : buttons)
            line->addWidget(b);
        g->addLayout(line, r++, 0, 1, 2);
    }
    auto* enable = new QHBoxLayout;
    enable->addWidget(EnableStat);
    enable->addWidget(Caption(this, "Enable"));
    enable->addStretch();
    g->addLayout(enable, r++, 0, 1, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(status);
    middle->addWidget(control);
    left->addLayout(middle);

    auto* otf = controls::Frame(this, "On-The-Fly-Speed");
    controls::GridOf(otf)->addWidget(Caption(this, "Speed"), 0, 0);
    controls::GridOf(otf)->addWidget(SSPDX, 0, 1);
    controls::GridOf(otf)->addWidget(Caption(this, "Accel"), 0, 2);
    controls::GridOf(otf)->addWidget(SSPDAcc, 0, 3);
    controls::GridOf(otf)->addWidget(Command9, 0, 4);
    controls::GridOf(otf)->addWidget(Caption(this, "SSPD Mode"), 1, 0);
    controls::GridOf(otf)->addWidget(SspdModeBox, 1, 1);
    controls::GridOf(otf)->addWidget(Command8, 1, 4);
    left->addWidget(otf);

    auto* terminal = controls::Frame(this, "Terminal");
    controls::GridOf(terminal)->addWidget(DeviceIDComboTerminal, 0, 0);
    controls::GridOf(terminal)->addWidget(SendTerminalText, 0, 1);
    controls::GridOf(terminal)->addWidget(Caption(this, "Response:"), 1, 0);
    controls::GridOf(terminal)->addWidget(ReceiveTerminalText, 1, 1);
    left->addWidget(terminal);

    auto* dio = controls::Frame(this, "DIO Status");
    for (std::size_t i = 0; i < In.size(); ++i) {
        controls::GridOf(dio)->addWidget(In[i], 0, static_cast<int>(i));
        controls::GridOf(dio)->addWidget(Caption(this, ("DI" + std::to_string(i + 1)).c_str()), 1,
                                         static_cast<int>(i));
    }
    int c = 0;
    for (auto [lamp, label] :
         {std::pair<Lamp*, const char*>{DO1, "DO1/In Pos"}, {DO2, "DO2/Sync"}, {DO3, "DO3/Alarm"}}) {
        controls::GridOf(dio)->addWidget(lamp, 2, c);
        controls::GridOf(dio)->addWidget(Caption(this, label), 3, c, 1, 2);
        c += 2;
    }
    auto* latch = controls::Frame(this, "Latch");
    controls::GridOf(latch)->addWidget(EnableLatch, 0, 0);
    controls::GridOf(latch)->addWidget(LatchIn, 0, 1);
    controls::GridOf(latch)->addWidget(Caption(this, "Latch Input"), 0, 2);
    controls::GridOf(latch)->addWidget(Caption(this, "Status"), 1, 0);
    controls::GridOf(latch)->addWidget(LatchStat, 1, 1, 1, 2);
    controls::GridOf(latch)->addWidget(Caption(this, "Latched Pos"), 2, 0);
    controls::GridOf(latch)->addWidget(LatchPos, 2, 1, 1, 2);
    controls::GridOf(latch)->addWidget(Caption(this, "Latch Enc"), 3, 0);
    controls::GridOf(latch)->addWidget(LatchEnc, 3, 1, 1, 2);
    auto* sync = controls::Frame(this, "Sync Output");
    controls::GridOf(sync)->addWidget(SyncEnable, 0, 0, 1, 2);
    controls::GridOf(sync)->addWidget(Caption(this, "Sync Cfg"), 1, 0);
    controls::GridOf(sync)->addWidget(XSel, 1, 1);
    controls::GridOf(sync)->addWidget(Caption(this, "Sync Pos"), 2, 0);
    controls::GridOf(sync)->addWidget(SyncPos, 2, 1);
    controls::GridOf(sync)->addWidget(Caption(this, "Status"), 3, 0);
    controls::GridOf(sync)->addWidget(SyncStat, 3, 1);
    auto* ls = new QHBoxLayout;
    ls->addWidget(latch);
    ls->addWidget(sync);
    controls::GridOf(dio)->addLayout(ls, 4, 0, 1, 6);
    right->addWidget(dio);

    auto* program = controls::Frame(this, "Program Control");
    controls::GridOf(program)->addWidget(Caption(this, "Status"), 0, 0);
    controls::GridOf(program)->addWidget(ProgStatus, 0, 1);
    controls::GridOf(program)->addWidget(Caption(this, "Index"), 0, 2);
    controls::GridOf(program)->addWidget(ProgIndex, 0, 3);
    auto* runRow = new QHBoxLayout;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg, Command23})
        runRow->addWidget(b);
    controls::GridOf(program)->addLayout(runRow, 1, 0, 1, 4);
    auto* bootRow = new QHBoxLayout;
    bootRow->addWidget(Caption(this, "Run on boot:"));
    bootRow->addWidget(RunOnBootOn);
    bootRow->addWidget(RunOnBootOff);
    controls::GridOf(program)->addLayout(bootRow, 2, 0, 1, 4);
    right->addWidget(program);

    auto* text = controls::Frame(this, "Text Program");
    controls::GridOf(text)->addWidget(OrgProgram, 0, 0, 1, 5);
    controls::GridOf(text)->addWidget(OpenText, 0, 5);
    int col = 0;
    for (QPushButton* b : {NewProg, OpenProg, SaveProg, CompileAll, ViewCompiled})
        controls::GridOf(text)->addWidget(b, 1, col++);
    col = 0;
    for (QPushButton* b : {DownloadSAP, UploadSAP, clearSpace})
        controls::GridOf(text)->addWidget(b, 2, col++);
    controls::GridOf(text)->addWidget(CompiledTotal, 2, 3, 1, 2);
    right->addWidget(text);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SetupButton, ManualTerminal, Command7, Help, Command2})
        buttons->addWidget(b);
    right->addLayout(buttons);
}

panelCommands::PanelLink MainControlForm::Link() {
    return {[this](const std::string& c) { return SendReceive(c); }, [] { return state.LinkOpen; },
            [](const std::string& text) { platform::MsgBox(text); }};
}

panelCommands::SpeedSettings MainControlForm::Profile() {
    return {{SetSpeed, "HSPD=", "0", "High Speed"},
            {LSpeed, "LSPD=", "0", "Low Speed"},
            {Accel, "ACC=", "0", "Accel"},
            {Decel, "DEC=", "0", "Decel"}};
}

// Every motion control does nothing while the link is unusable.
motionButtons::ConsoleLink MainControlForm::MotionLink() {
    return {[this](const std::string& c) {
                if (state.LinkOpen)
                    SendMotionCommand(c);
            },
            [this](const std::string& c) {
                if (state.LinkOpen)
                    SendReceive(c);
            },
            [] { return state.LinkOpen; }};
}

// A box's text goes into a command only as a number: else the message names the field, nothing is sent.
std::optional<std::string> MainControlForm::BoxNumber(QLineEdit* box, const char* field) {
    constexpr std::int64_t kMin = -2147483648LL, kMax = 2147483647LL;
    const std::string text = fromQString(box->text());
    if (const auto n = commandText::FieldValue(text, kMin, kMax))
        return numbers::plainText(*n);
    platform::MsgBox(commandText::FieldRefused(field, text, kMin, kMax));
    return std::nullopt;
}

void MainControlForm::SendMotionCommand(const std::string& command) {
    panelCommands::SendMotionCommand(Link(), Profile(), command);
}

void MainControlForm::ConnectControls() {
    connect(Timer1, &QTimer::timeout, this, &MainControlForm::Timer1_Timer);
    auto on = [this](QPushButton* b, std::function<void()> f) { connect(b, &QPushButton::clicked, this, f); };
    on(JOGP, [this] { motionButtons::Jog_Click(MotionLink(), Direction::Plus); });
    on(JOGN, [this] { motionButtons::Jog_Click(MotionLink(), Direction::Minus); });
    on(HOMEP, [this] { motionButtons::Home_Click(MotionLink(), Direction::Plus); });
    on(HOMEN, [this] { motionButtons::Home_Click(MotionLink(), Direction::Minus); });
    on(ZHOMEPLUS, [this] { motionButtons::IndexHome_Click(MotionLink(), Direction::Plus); });
    on(ZHOMEMINUS, [this] { motionButtons::IndexHome_Click(MotionLink(), Direction::Minus); });
    on(Command4, [this] { motionButtons::Index_Click(MotionLink(), Direction::Plus); });
    on(Command3, [this] { motionButtons::Index_Click(MotionLink(), Direction::Minus); });
    on(LHOMEP, [this] { motionButtons::LimitHome_Click(MotionLink(), Direction::Plus); });
    on(LHOMEN, [this] { motionButtons::LimitHome_Click(MotionLink(), Direction::Minus); });
    on(HLP, [this] { motionButtons::HomeViaLimit_Click(MotionLink(), Direction::Plus); });
    on(HLM, [this] { motionButtons::HomeViaLimit_Click(MotionLink(), Direction::Minus); });
    on(RSTOP, [this] { motionButtons::Stop_Click(MotionLink()); });
    on(ISTOP, [this] { motionButtons::Abort_Click(MotionLink()); });
    auto smc = [this](QPushButton* b, std::function<std::optional<std::string>()> command) {
        connect(b, &QPushButton::clicked, this, [this, command] {
            if (!state.LinkOpen)
                return;
            if (const auto c = command())
                MotionLink().SendMotionCommand(*c);
        });
    };
    const auto word = [](const char* w) { return [w] { return std::optional<std::string>(w); }; };
    const auto withPosition = [this](const char* w) {
        return [this, w]() -> std::optional<std::string> {
            const auto position = BoxNumber(SetPosition, "Position");
            return position ? std::optional<std::string>(w + *position) : std::nullopt;
        };
    };
    smc(abs, withPosition("X"));
    smc(ABSMode, word("ABS"));
    smc(INCMode, word("INC"));
    smc(Command5, withPosition("PX="));
    smc(Command6, withPosition("EX="));
    smc(Command11, word("SCV=1"));
    smc(Command12, word("SCV=0"));
    smc(ResetPos, word("PX=0"));
    smc(ResetEnc, word("EX=0"));
    on(Datum, [this] { panelCommands::Datum_Click(Link(), Profile()); });
    on(Command10, [this] {
        if (!state.LinkOpen || state.FirmwareVersion < 327)
            return;
        const auto position = BoxNumber(SetPosition, "Position");
        if (!position)
            return;
        const std::string reply = SendReceive("T" + *position);
        if (reply != "OK")
            platform::MsgBox("Error Changing Position! " + commandText::Quoted(reply));
    });
    on(clear, [this] {
        if (state.LinkOpen)
            SendReceive("CLR");
    });
    on(Command8, [this] {
        if (state.LinkOpen)
            SendReceive("SSPDM=" + fromQString(SspdModeBox->currentText()));
    });
    on(Command9, [this] {
        if (!state.LinkOpen)
            return;
        const auto accel = BoxNumber(SSPDAcc, "Accel");
        const auto speed = accel ? BoxNumber(SSPDX, "Speed") : std::nullopt;
        if (!speed)
            return;
        SendReceive("ACC=" + *accel);
        const std::string reply = SendReceive("SSPD" + *speed);
        if (reply != "OK")
            platform::MsgBox("Error Setting Speed! " + commandText::Quoted(reply));
    });
    connect(DOSet1, &ClickArea::clicked, this, [this] { panelCommands::ToggleOutput_Click(Link(), 1); });
    connect(DOSet2, &ClickArea::clicked, this, [this] { panelCommands::ToggleOutput_Click(Link(), 2); });
    connect(DOSet3, &ClickArea::clicked, this, [this] { panelCommands::ToggleOutput_Click(Link(), 3); });
    // Set from code too (the poll): the handler reads "EO" first and writes only where they differ.
    connect(EnableStat, &QCheckBox::toggled, this,
            [this](bool checked) { panelCommands::EnableStat_Click(Link(), checked); });
    connect(DIOenable, &QCheckBox::toggled, this,
            [this](bool checked) { SendReceive(checked ? "EO=1" : "EO=0"); });
    connect(EnableLatch, &QCheckBox::toggled, this, [this] {
        if (!modTcl::Loading)
            panelCommands::ToggleLatch_Click(Link());
    });
    connect(SyncEnable, &QCheckBox::toggled, this, [this](bool checked) {
        if (modTcl::Loading)
            return;
        const std::string sel = fromQString(XSel->currentText());
        const std::optional<int> mode = sel == "="   ? 1
                                        : sel == "<" ? 2
                                        : sel == ">" ? 3
                                                     : std::optional<int>();
        panelCommands::SyncEnable_Click(Link(), mode, fromQString(SyncPos->text()), true, checked);
    });
    on(RunProg, [this] { panelCommands::RunProg_Click(Link()); });
    on(PauseProg, [this] { panelCommands::PauseProg_Click(Link()); });
    on(ContProg, [this] { panelCommands::ContProg_Click(Link()); });
    on(StopProg, [this] { panelCommands::StopProg_Click(Link()); });
    on(RunOnBootOn, [this] { panelCommands::RunOnBoot_Click(Link(), true); });
    on(RunOnBootOff, [this] { panelCommands::RunOnBoot_Click(Link(), false); });
    static const programText::DialogTexts kProgramDialogs = {"ZRN-TC Program Files (*.prg)|*.prg",
                                                             "Open ZRN-TC Program", "Save ZRN-TC Program As"};
    on(NewProg, [this] { programText::NewProgram(*OrgProgram); });
    on(OpenProg, [this] { programText::OpenProgram(*OrgProgram, kProgramDialogs); });
    on(SaveProg, [this] { programText::SaveProgram(*OrgProgram, kProgramDialogs); });
    on(CompileAll, [this] { CompileAll_Click(); });
    on(DownloadSAP, [this] {
        if (!state.LinkOpen)
            return;
        PausePolling = true;
        compileDecompile::DownloadProgram(Jobs());
        PausePolling = false;
    });
    on(UploadSAP, [this] {
        if (!state.LinkOpen)
            return;
        PausePolling = true;
        compileDecompile::UploadProgram(Jobs());
        PausePolling = false;
    });
    on(clearSpace, [this] {
        PausePolling = true;
        compileDecompile::ClearCodeSpace(Jobs());
        PausePolling = false;
    });
    on(ViewCompiled, [this] { ViewCompiled_Click(); });
    on(OpenText, [this] { OpenText_Click(); });
    on(SetupButton, [this] { SetupButton_Click(); });
    on(ManualTerminal, [this] { ShowChildWindow<TerminalForm>(); });
    on(Command7, [this] { ShowChildWindow<VariableForm>(); });
    on(Command23, [this] {
        if (state.LinkOpen && state.FirmwareVersion >= 332)
            ShowChildWindow<MultiThread>();
    });
    on(Help,
       [this] { motionButtons::About_Click([] { return state.LinkOpen; }, [this] { ShowAboutInfo(); }); });
    on(Command2, [this] { panelCommands::ClosePanel_Click(*this); });
    connect(SelectedDeviceID, &QComboBox::currentIndexChanged, this, [this] { SelectedDeviceID_Click(); });
}

commLink::ConsoleLink MainControlForm::ChildLink() {
    commLink::ConsoleLink link;
    link.state = &state;
    link.SendReceive = [this](const std::string& command, std::string& reply) {
        reply = SendReceive(command);
        return state.LinkOpen ? 0 : -1;
    };
    link.OpenPort = modTcl::OpenPort;
    link.ClosePort = modTcl::ClosePort;
    return link;
}

compileDecompile::JobSetup MainControlForm::Jobs() {
    using namespace compileDecompile;
    const LoaderJobValues values{state.CodeSpaceLines, false,
                                 state.DeviceAddress,  state.SerialPortNumber,
                                 state.SerialBaud,     state.ModelName};
    JobSetup setup;
    setup.compileJob = CompilerJobLines(true, state.ModelName);
    setup.compileJob.push_back("VER:" + modTcl::FirmwareVersionText);
    setup.decompileJob = CompilerJobLines(false, state.ModelName);
    setup.decompileJob.push_back("VER:" + modTcl::FirmwareVersionText);
    setup.downloadJob = LoaderJobLines(LoaderJob::Download, values);
    setup.uploadJob = LoaderJobLines(LoaderJob::Upload, values);
    setup.clearJob = LoaderJobLines(LoaderJob::Clear, values);
    setup.source = modTcl::EditorOpen && Editor != nullptr ? Editor->OrgProgram : OrgProgram;
    if (Editor != nullptr)
        setup.programBoxes.push_back(Editor->OrgProgram);
    setup.programBoxes.push_back(OrgProgram);
    setup.showLineCount = [this](std::int32_t n) {
        CompiledTotal->setText(toQString(numbers::plainText(n)));
    };
    setup.closeLink = modTcl::ClosePort;
    // The port comes back after the loader on every path. A port that cannot be had is lost: the job's
    // result has told the user, the status shows it, and the poll opens it again when it is back.
    setup.reopenLink = [] {
        try {
            modTcl::OpenPort();
        } catch (const std::exception&) {
            commLink::PortLost(state);
            state.LossReported = true;
        }
    };
    return setup;
}

namespace {
// The port could not be taken back after a child window.
void LoseChildPort(const std::string& message) {
    commLink::PortLost(state);
    commLink::ReportLost(state, message);
}
}  // namespace

void MainControlForm::SetupButton_Click() {
    childWindow::ShowChild(
        ChildLink(), PausePolling,
        [this] {
            auto setup = std::make_unique<SetupParameters>(ChildLink(), this);
            setup->Form_Load();
            return std::unique_ptr<QDialog>(std::move(setup));
        },
        [](const std::string& text) { LoseChildPort(text); });
}

// A child window that talks to the device: the port handed over, polling paused, both back after it.
template <class Window>
void MainControlForm::ShowChildWindow() {
    childWindow::ShowChild(
        ChildLink(), PausePolling,
        [this] { return std::unique_ptr<QDialog>(std::make_unique<Window>(ChildLink(), this)); },
        [](const std::string& text) { LoseChildPort(text); });
}

// The line count is that of this compile: empty until it has succeeded.
void MainControlForm::CompileAll_Click() {
    CompiledTotal->clear();
    compileDecompile::CompileProgram(Jobs());
}

void MainControlForm::OpenText_Click() {
    modTcl::ClosePort();
    PausePolling = true;
    modTcl::EditorOpen = true;
    {
        ProgramEditForm editor(*this);
        Editor = &editor;
        programText::SetBoxText(*editor.OrgProgram, programText::BoxText(*OrgProgram));
        editor.Form_Load();
        platform::ShowModal(editor);
        Editor = nullptr;
    }
    modTcl::EditorOpen = false;
    try {
        modTcl::OpenPort();
    } catch (const std::exception& e) {
        modTcl::LosePort(e.what());
    }
    PausePolling = false;
}

// The compiled program's listing; polling goes on behind the view.
void MainControlForm::ViewCompiled_Click() {
    bool keepPolling = false;
    programTools::ViewCompiled({state.ModelName, OrgProgram, CompiledTotal, &keepPolling, this});
}

bool MainControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendTerminalText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            panelCommands::TerminalBox_KeyDown(Terminal, key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MainControlForm::ShowModalFrom(QWidget* owner) {
    MainControlForm main(owner);
    main.Form_Load();
    platform::ShowModal(main);
    main.Timer1->stop();
}

std::string MainControlForm::SendReceive(const std::string& command) {
    return modTcl::SendReceive(command, AutoResponseOn, [this] { ShowFailure(); });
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
    modTcl::EditorOpen = false;
    state.ModelName = "ZRN-TC-L";
    state.CodeSpaceLines = "1275";
    modTcl::Loading = true;
    Terminal.PanelPreviousCommand.clear();
    try {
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
        Timer1->stop();
        AuxPhase = 1;
        state.SerialPort = &MSComm1;
        state.PortFailed = false;  // a new port: no failure of an earlier one holds for it
        state.LossReported = false;
        modTcl::ConfigurePort();
        ID->setText(toQString(SendReceive("ID")));
        if (fromQString(ID->text()) != modTcl::kProductId) {
            SetLinked(false, "Error!");
            platform::MsgBox("No Communication with device!");
            SelectedDeviceID->setCurrentText(toQString(state.DeviceAddress));
            ShowIdentityFailed();
        } else {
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
            modTcl::FirmwareVersionText = ver.substr(1);
            EnableLatch->setChecked(Required(SendReceive("LTS")) != 0);
            SyncEnable->setChecked(Required(SendReceive("SYNS")) != 0);
            Command10->setEnabled(state.FirmwareVersion >= 327);
            SetSpeed->setText(toQString(SendReceive("HSPD")));
            LSpeed->setText(toQString(SendReceive("LSPD")));
            Accel->setText(toQString(SendReceive("ACC")));
            Decel->setText(toQString(SendReceive("DEC")));
        }
        Timer1->start();
        modTcl::Loading = false;
    } catch (const std::exception&) {
        loadingList_ = false;
        StartupFailed();
    }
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
        modTcl::FirmwareVersionText = ver.substr(1);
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
    modTcl::SettleBeforeNextFrame();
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
    if (PausePolling || modTcl::ExchangeUnderWay()) {
        PaceTimer();
        return;
    }
    if (!state.LinkOpen) {
        Reidentify();
        PaceTimer();
        return;
    }
    PaceTimer();
    AutoResponseOn = SendReceive("AR") == "1";
    Enc->setText(toQString(Ask("EX")));
    Pos->setText(toQString(Ask("PX")));
    ProgIndex->setText(toQString(Ask("SPC")));
    RunGroup(AuxPhase);
    AuxPhase = AuxPhase % 8 + 1;
}

// One rotating group; a reply that is no number leaves its display as it was.
void MainControlForm::RunGroup(int group) {
    switch (group) {
        case 2:
            delta->setText(toQString(Ask("DX")));
            Speed->setText(toQString(Ask("PS")));
            break;
        case 3:
            LatchPos->setText(toQString(Ask("LTP")));
            LatchEnc->setText(toQString(Ask("LTE")));
            break;
        case 4:
            for (auto [query, box] :
                 {std::pair<const char*, QLineEdit*>{"LTS", LatchStat}, {"SYNS", SyncStat}}) {
                if (auto v = numbers::replyInt32(Ask(query)))
                    box->setText(toQString(statusCodes::LatchStateText(*v).value_or(std::to_string(*v))));
            }
            if (auto v = numbers::replyInt32(Ask("CUR")))
                CurCurrent->setText(toQString(numbers::plainText(*v)));
            break;
        case 5:
            if (auto v = numbers::replyInt32(Ask("MST"))) {
                const auto s = statusDecoders::DecodeMotorStatus(*v);
                Stat->setText(toQString(s.text));
                PosLim->setLit(s.posLim);
                Home->setLit(s.home);
                NegLim->setLit(s.negLim);
                LatchIn->setLit(s.latchIn);
                ZIndex->setLit(s.zIndex);
            }
            if (auto v = numbers::replyInt32(Ask("SLS"))) {
                if (auto text = statusCodes::PosicheckText(*v))
                    PosicheckStatus->setText(toQString(*text));
            }
            break;
        case 6:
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
            break;
        case 7:
            if (auto v = numbers::replyInt32(Ask("SASTAT"))) {
                if (auto text = statusCodes::ProgramStateText(*v))
                    ProgStatus->setText(toQString(*text));
            }
            break;
        case 8:
            if (auto v = numbers::replyInt32(Ask("SCV")))
                Scv->setLit(*v == 1);
            if (auto v = numbers::replyInt32(Ask("EO")))
                EnableStat->setChecked(*v == 1);
            if (auto v = numbers::replyInt32(Ask("MM")))
                MoveMode->setText(*v == 1 ? "INC" : "ABS");
            break;
        default:
            break;
    }
}
