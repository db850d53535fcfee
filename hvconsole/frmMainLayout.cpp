// The main window's controls and layout: one builder per frame. Each builder makes its frame's controls
// first; they are called in the window's tab order.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <utility>
#include <vector>

#include "common/controls/ProgramText.h"
#include "frmMain.h"

namespace {


// A frame with the tight margins and spacing that let the window fit a 768-line screen; made without
// parent (see BuildLayout).
QGroupBox* TightFrame(const char* caption, QLayout* layout = nullptr) {
    // The frame belongs to nobody until a layout of the window takes it, so a builder's result has
    // to be placed by BuildLayout. The left and right margins are 8, the top and bottom ones 4.
    QGroupBox* frame = controls::Frame(nullptr, caption, layout, QMargins(8, 4, 8, 4));
    // qobject_cast gives null for a layout of another class, such as the vertical column
    // BuildProgramFrame hands in, so that frame skips these spacings and sets its own.
    if (auto* grid = qobject_cast<QGridLayout*>(frame->layout())) {
        grid->setVerticalSpacing(2);
        grid->setHorizontalSpacing(6);
    }
    return frame;
}

}  // namespace

// The frames are made without parent and placed on the window last: the tab order runs through the
// window buttons first, then frame by frame in the order they are placed.
void frmMain::BuildLayout() {
    // Built first but placed in the bottom row. These buttons are children of the window from the
    // start, while the controls of a frame leave the window with their parentless frame and come
    // back when it is placed.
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

    // With the window as its parent the grid becomes the window's layout, and each frame added
    // below becomes a child of the window, which then deletes it.
    auto* grid = new QGridLayout(this);
    // The order of these calls, not the grid cells, sets the tab order between frames, so moving a
    // line for looks changes the keyboard path.
    grid->addWidget(device, 0, 0);
    // Status covers rows 1 and 2 of column 0, while Motion covers rows 0 and 1 of columns 1 and 2.
    // Row 2 therefore holds the lower part of Status, then On-The-Fly, then Command Line.
    grid->addWidget(status, 1, 0, 2, 1);
    grid->addWidget(motion, 0, 1, 2, 2);
    grid->addWidget(onTheFly, 2, 1);
    grid->addWidget(commandLine, 2, 2);
    grid->addWidget(dio, 3, 0);
    grid->addWidget(control, 3, 1);
    // Latch and Sync share the single cell at row 3, column 2, so the grid keeps three columns.
    // They get the window as parent only when this inner layout is added to the grid, which puts
    // them after Control and before Program.
    auto* latchSync = new QHBoxLayout;
    latchSync->addWidget(latch);
    latchSync->addWidget(sync);
    grid->addLayout(latchSync, 3, 2);
    grid->addWidget(program, 4, 0, 1, 3);
    grid->addLayout(windows, 5, 0, 1, 3);
    // Row 4 is the only row with a stretch, so extra window height goes to the program text and
    // the other frames keep their height.
    grid->setRowStretch(4, 1);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
}

// The buttons of the child windows, and Close at the right.
QHBoxLayout* frmMain::BuildWindowButtons() {
    using namespace controls;
    // The members set by the builders are what the Connect methods and click handlers use later,
    // so the layout has to be built before any of those run.
    Command22 = Button(this, "Command22", "Variables");
    ManualTerminal = Button(this, "ManualTerminal", "Terminal");
    SetupButton = Button(this, "SetupButton", "Setup");
    Help = Button(this, "Help", "About");
    Command8 = Button(this, "Command8", "Close");

    auto* windows = new QHBoxLayout;
    for (QPushButton* b : {Command22, ManualTerminal, SetupButton, Help})
        windows->addWidget(b);
    // The stretch takes up the spare width between the four buttons on the left and Close.
    windows->addStretch();
    windows->addWidget(Command8);
    windows->setSpacing(6);
    return windows;
}

// Device identity.
QGroupBox* frmMain::BuildDeviceFrame() {
    using namespace controls;
    // These texts are only what the labels start with; nothing is read from the device while the
    // window is built.
    ID = Label(this, "ID", "XXXX");
    Version = Label(this, "Version", "V000");
    SN = Label(this, "SN", "");

    QGroupBox* frame = TightFrame("Device");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "ID:", ID);
    Row(g, 1, "Firmware:", Version);
    Row(g, 2, "Device:", SN);
    // Column 1 holds the values and takes the spare width, so the captions beside them stay
    // narrow.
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
    // Stat and MM are also read back as input: SetScurve goes on only when Stat shows "IDLE", and
    // Command3_Click switches the mode only when MM shows "INC". Changing the wording of either
    // display changes what those handlers send.
    Stat = Display(this, "Stat");
    MM = Display(this, "MM");
    PosicheckStatus = Display(this, "PosicheckStatus");
    ResetPos = Button(this, "ResetPos", "R");
    Re = Button(this, "Re", "R");
    clear = Button(this, "clear", "C");
    // The one-letter buttons are capped at 28 pixels, so column 2 takes little width from the
    // displays.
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
    // Column 2 puts each button in the row of the value it acts on: row 0 sends PX=0, row 1 EX=0
    // and row 6 CLR.
    g->addWidget(ResetPos, 0, 2);
    Row(g, 1, "Encoder", Enc);
    g->addWidget(Re, 1, 2);
    Row(g, 2, "Delta", delta);
    Row(g, 3, "Speed", Speed);
    Row(g, 4, "Status", Stat);
    Row(g, 5, "Mode", MM);
    Row(g, 6, "Posicheck", PosicheckStatus);
    g->addWidget(clear, 6, 2);
    // The lamps have a column layout of their own, so their spacing does not depend on the height
    // of the display rows; the stretch at its end keeps them at the top.
    auto* lamps = new QVBoxLayout;
    lamps->addWidget(LampRow(Home, "Home"));
    lamps->addWidget(LampRow(NegLim, "-L"));
    lamps->addWidget(LampRow(PosLim, "+L"));
    lamps->addWidget(LampRow(LatchIn, "Latch Input"));
    lamps->addWidget(LampRow(ZIndex, "Z Index"));
    lamps->addWidget(LampRow(Scv, "S-curve"));
    lamps->addStretch();
    // Row 0, column 3, seven rows high: the lamps stand beside all the rows from Position to
    // Posicheck.
    g->addLayout(lamps, 0, 3, 7, 1);
    return frame;
}

// The motion buttons, by the commands they send.
void frmMain::MakeMotionButtons() {
    using controls::Button;
    // Only makes the buttons; BuildMotionFrame places them. A caption is not always the text sent:
    // Set Pos sends PX= with a number, and TX sends T with a number.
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
    // Two buttons carry the caption ABS. This one moves to the typed position with an X command,
    // while Command2 sends ABS and so only switches the move mode.
    Command5 = Button(this, "Command5", "ABS");
    Command3 = Button(this, "Command3", "DATUM");
    Command2 = Button(this, "Command2", "ABS");
    Command1 = Button(this, "Command1", "INC");
    Command39 = Button(this, "Command39", "Set Pos");
    Command40 = Button(this, "Command40", "Set Enc");
    Command30 = Button(this, "Command30", "TX");
    Command11 = Button(this, "Command11", "SCV");
    Command12 = Button(this, "Command12", "TRA");
    // The demo buttons send nothing themselves; their handlers only set and clear DemoOn.
    Command4 = Button(this, "Command4", "Demo On");
    Command7 = Button(this, "Command7", "Demo Off");
}

// The move profile, and the motion buttons in rows by kind, each row with its caption.
QGroupBox* frmMain::BuildMotionFrame() {
    using namespace controls;
    // SetSpeed, LSpeed, Accel and Decel form the profile that ApplySpeedSettings writes before a
    // motion command. An empty box among them counts as 0 there.
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    // One box serves four buttons: the ABS move, Set Pos, Set Enc and TX all read their number
    // from here.
    SetPosition = TextBox(this, "SetPosition", "1000");
    for (QLineEdit* narrow : {SetSpeed, LSpeed, Accel, Decel, SetPosition})
        narrow->setMaximumWidth(90);
    // Has to come before the table below, which copies the button pointers as they are at that
    // moment.
    MakeMotionButtons();

    QGroupBox* frame = TightFrame("Motion");
    QGridLayout* g = GridOf(frame);
    Row(g, 0, "High Speed", SetSpeed);
    Row(g, 1, "Low Speed", LSpeed);
    Row(g, 2, "Accel", Accel);
    Row(g, 3, "Decel", Decel);
    Row(g, 4, "Position", SetPosition);
    // The place in this table is the grid row, and the rows may differ in length. The 8 has to
    // follow the number of entries: a larger count leaves an empty row at the end, a smaller one
    // does not compile.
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
        // The caption takes column 0, so button c goes to column c + 1: Command6, the second
        // button of the first entry, lands in row 0, column 2.
        buttons->addWidget(new QLabel(rows[r].first), static_cast<int>(r), 0);
        for (size_t c = 0; c < rows[r].second.size(); ++c)
            buttons->addWidget(rows[r].second[c], static_cast<int>(r), static_cast<int>(c) + 1);
    }
    buttons->setVerticalSpacing(2);
    buttons->setHorizontalSpacing(6);
    // Spans rows 0 to 7 of column 2, beside the five profile boxes in rows 0 to 4. Adding the
    // inner grid to the frame's grid also gives its buttons and captions the frame as parent.
    g->addLayout(buttons, 0, 2, 8, 1);
    // Row 7 lies below the last box and takes the spare height, so the boxes stay together at the
    // top.
    g->setRowStretch(7, 1);
    return frame;
}

// A new speed (and acceleration) while moving, and the speed mode.
QGroupBox* frmMain::BuildOnTheFlyFrame() {
    using namespace controls;
    // Separate from the profile's Accel box, although Command10_Click writes this value with the
    // same ACC= command.
    otfacc = TextBox(this, "otfacc", "1000");
    SSPDX = TextBox(this, "SSPDX", "1000");
    for (QLineEdit* narrow : {otfacc, SSPDX})
        narrow->setMaximumWidth(90);
    Command10 = Button(this, "Command10", "Set Accel + Speed");
    // No entries are added here. Command9_Click sends the chosen entry's text unchanged after
    // SSPDM=, so each entry has to be a value the device takes.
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
    // Placed by hand because the reply box spans columns 1 and 2, reaching under the Send button.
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
    // The clicks come from an area made on top of the lamp, so the lamp has to exist first.
    // ToggleOutput takes the new output state from whether that lamp is lit.
    d1 = new ClickArea(InPosDO, "d1");
    d2 = new ClickArea(AlarmDO, "d2");
    DIOENABLE = Check(this, "DIOENABLE", "DIO Enable");

    QGroupBox* frame = TightFrame("DIO Status");
    QGridLayout* g = GridOf(frame);
    // The index is the grid row, and the member names run two behind the input numbers: In1 is DI3
    // and In4 is DI6, since DI1 and DI2 are Start and Abort.
    const std::array<std::pair<Lamp*, const char*>, 6> inputs = {{{StartDI, "DI1/Start"},
                                                                  {AbortDI, "DI2/Abort/Clr"},
                                                                  {In1, "DI3/Sel 1"},
                                                                  {In2, "DI4/Sel 2"},
                                                                  {In3, "DI5/Sel 3"},
                                                                  {In4, "DI6/Sel 4"}}};
    for (size_t i = 0; i < inputs.size(); ++i)
        g->addWidget(LampRow(inputs[i].first, inputs[i].second), static_cast<int>(i), 0);
    // The right column holds both outputs and, below them, the box that sends EDIO=1 or EDIO=0.
    g->addWidget(LampRow(InPosDO, "DO1/In Pos"), 0, 1);
    g->addWidget(LampRow(AlarmDO, "DO2/Alarm"), 1, 1);
    g->addWidget(DIOENABLE, 2, 1);
    return frame;
}

// Driver enable, alarm and the analog inputs.
QGroupBox* frmMain::BuildControlFrame() {
    using namespace controls;
    // Its handler hangs on toggled, which Qt emits also when code changes the box, so setting it
    // from code writes EO=1 or EO=0 just as a click does.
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

// The latch switch and its three displays. The box does not decide what is sent: EnableLatch_Click
// asks the device with LTS and arms or switches off by the answer.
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

// The sync output's settings and switch. SyncEnableX_Click reads all three settings at each change
// of the box, so editing one while the output is on sends nothing until the box is changed again.
QGroupBox* frmMain::BuildSyncFrame() {
    using namespace controls;
    // The entries have to read "=", "<" or ">"; SyncModeCode knows no others, and the handler then
    // sends nothing.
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
    // The unit is only text beside the box; the handler sends the number itself after SYNT=.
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
    // Takes the addresses of the button members, because it makes the buttons and stores them
    // there. The rows below copy those pointers, so this call comes first.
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
    // Jobs and CompileProgram write this label again with the same leading text, so a new wording
    // has to be changed in all three places.
    CompiledTotal = Label(this, "CompiledTotal", "Total Lines: ");

    auto* column = new QVBoxLayout;
    // The frame is given a vertical column instead of a grid, so its spacing is set on the next
    // line.
    QGroupBox* frame = TightFrame("Program", column);
    column->setSpacing(2);
    column->addWidget(OrgProgram);
    // Rows of QWidget pointers, since plain labels stand among the buttons and displays. The first
    // row works on the program text and code space, the second mostly on the running program.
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
        // Keeps the row's controls together at the left when the window is wider than they need.
        line->addStretch();
        column->addLayout(line);
    }
    return frame;
}
