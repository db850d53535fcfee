// The main window's controls and layout: one builder per frame. Each builder makes its frame's controls
// first; they are called in the window's tab order.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>
#include <utility>
#include <vector>

#include "MainControlForm.h"
#include "common/controls/ProgramText.h"
#include "platform/WidgetText.h"

using controls::Caption;
using controls::GridOf;

// Creates the window's controls, stores them in the form's member pointers and arranges the framed
// groups in two columns. The builders run before any layout is made, because Qt's default tab
// order follows the order in which widgets are created: moving a frame on screen leaves the tab
// order alone, while moving a builder call changes it. BuildDioFrame calls the latch and sync
// builders itself. The control pointers have no starting value, so this must run before
// ConnectControls or a handler that reads them.
void MainControlForm::BuildLayout() {
    QGroupBox* comm = BuildCommunicationFrame();
    QGroupBox* info = BuildProductInfoFrame();
    QGroupBox* status = BuildStatusFrame();
    QGroupBox* control = BuildControlFrame();
    QGroupBox* onTheFly = BuildOnTheFlyFrame();
    QGroupBox* dio = BuildDioFrame();
    QGroupBox* program = BuildProgramControlFrame();
    QGroupBox* text = BuildTextProgramFrame();
    QHBoxLayout* buttons = BuildWindowButtons();
    QGroupBox* terminal = BuildTerminalFrame();

    // Constructed with the window as its parent, so it becomes the window's own layout. The nested
    // layouts start without a parent and are taken over by addLayout.
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* head = new QHBoxLayout;
    head->addWidget(comm);
    head->addWidget(info);
    left->addLayout(head);
    auto* middle = new QHBoxLayout;
    middle->addWidget(status);
    middle->addWidget(control);
    left->addLayout(middle);
    left->addWidget(onTheFly);
    left->addWidget(terminal);
    right->addWidget(dio);
    right->addWidget(program);
    right->addWidget(text);
    right->addLayout(buttons);
}

// The status box shows "Invalid Port" until other code replaces it. A change of the list's index,
// by the user or by code, reaches SelectedDeviceID_Click through ConnectWindowButtons.
QGroupBox* MainControlForm::BuildCommunicationFrame() {
    SelectedDeviceID = controls::Combo(this, "SelectedDeviceID", false);
    ComStatusDisplay = controls::TextBox(this, "ComStatusDisplay", "Invalid Port");
    // Blocks typing only; setText from code still works.
    ComStatusDisplay->setReadOnly(true);
    auto* frame = controls::Frame(this, "Communication");
    GridOf(frame)->addWidget(Caption(this, "Dev ID:"), 0, 0);
    GridOf(frame)->addWidget(SelectedDeviceID, 0, 1);
    GridOf(frame)->addWidget(ComStatusDisplay, 1, 0, 1, 2);
    return frame;
}

// Both value labels start with fixed texts, which stay on screen until other code sets them.
QGroupBox* MainControlForm::BuildProductInfoFrame() {
    ID = controls::Label(this, "ID", "Torqwell-TC");
    Version = controls::Label(this, "Version", "V000");
    auto* frame = controls::Frame(this, "Product Info");
    GridOf(frame)->addWidget(Caption(this, "ID:"), 0, 0);
    GridOf(frame)->addWidget(ID, 0, 1);
    GridOf(frame)->addWidget(Caption(this, "Ver:"), 1, 0);
    GridOf(frame)->addWidget(Version, 1, 1);
    return frame;
}

// Buttons in their tab order: each member, its name and its caption.
void MainControlForm::MakeButtons(std::initializer_list<ButtonSpec> buttons) {
    // Each entry carries the address of a member pointer, so the assignment fills the form's own
    // field: {&RunProg, "RunProg", "Run"} leaves RunProg pointing at the new button. Lists that
    // read these members for the layout must come after this call.
    for (const ButtonSpec& b : buttons)
        *b.member = controls::Button(this, b.name, b.caption);
}

// A lamp of the main window, its colour when lit.
Lamp* MainControlForm::NewLamp(const char* name, QColor lit) {
    // The window is passed as parent. The name is copied into a QString, so a caller may pass the
    // characters of a temporary string, as BuildDioFrame does.
    auto* lamp = new Lamp(this, lit);
    lamp->setObjectName(name);
    return lamp;
}

// The counters with their reset buttons, the states, and the switch lamps below them.
QGroupBox* MainControlForm::BuildStatusFrame() {
    // The device's values: empty until the poll has read them.
    using controls::TextBox;
    Pos = TextBox(this, "Pos");
    Enc = TextBox(this, "Enc");
    delta = TextBox(this, "delta");
    Speed = TextBox(this, "Speed");
    Stat = TextBox(this, "Stat");
    PosicheckStatus = TextBox(this, "PosicheckStatus");
    MoveMode = TextBox(this, "MoveMode");
    CurCurrent = TextBox(this, "CurCurrent");
    const QColor green(0, 128, 0);
    PosLim = NewLamp("PosLim", green);
    Home = NewLamp("Home", green);
    NegLim = NewLamp("NegLim", green);
    ZIndex = NewLamp("ZIndex", green);
    Scv = NewLamp("Scv", green);
    // The two "R" buttons differ only in their wiring: ResetPos sends PX=0 and ResetEnc sends EX=0
    // (ConnectMoveCommands), while clear sends CLR (clear_Click).
    ResetPos = controls::Button(this, "ResetPos", "R");
    ResetEnc = controls::Button(this, "ResetEnc", "R");
    clear = controls::Button(this, "clear", "C");

    auto* frame = controls::Frame(this, "Status");
    QGridLayout* g = GridOf(frame);
    int row = 0;
    // The list copies the pointers as they are now, so the boxes and buttons must already exist.
    // The first entry spells out the tuple type, which lets the braced entries after it convert.
    for (auto [label, box, extra] : {std::tuple<const char*, QWidget*, QWidget*>{"Position", Pos, ResetPos},
                                     {"Encoder", Enc, ResetEnc},
                                     {"Delta", delta, nullptr},
                                     {"Speed", Speed, nullptr},
                                     {"Status", Stat, nullptr},
                                     {"Posicheck", PosicheckStatus, clear},
                                     {"Mode", MoveMode, nullptr},
                                     {"Current", CurCurrent, nullptr}}) {
        g->addWidget(Caption(this, label), row, 0);
        g->addWidget(box, row, 1);
        // Position, Encoder and Posicheck have a button in column 2; the null entries leave that
        // cell empty.
        if (extra)
            g->addWidget(extra, row, 2);
        ++row;
    }
    auto* lamps = new QHBoxLayout;
    for (auto [lamp, label] : {std::pair<Lamp*, const char*>{PosLim, "+L"},
                               {Home, "H"},
                               {NegLim, "-L"},
                               {ZIndex, "Z"},
                               {Scv, "S-curve"}}) {
        lamps->addWidget(lamp);
        lamps->addWidget(Caption(this, label));
    }
    // The eight value rows took 0 to 7, so the lamps go in row 8 across all three columns and the
    // stretch falls on row 9.
    g->addLayout(lamps, row, 0, 1, 3);
    g->setRowStretch(row + 1, 1);  // spare height below the lamps, not above them
    return frame;
}

// The move profile, the motion buttons in rows, and the enable box.
QGroupBox* MainControlForm::BuildControlFrame() {
    using controls::TextBox;
    // These starting texts are real input, not hints: pressing a button before editing uses them.
    // SetPosition feeds the move and position commands through BoxNumber; the other four are the
    // boxes Profile() hands out.
    SetPosition = TextBox(this, "SetPosition", "1000");
    SetSpeed = TextBox(this, "SetSpeed", "1000");
    LSpeed = TextBox(this, "LSpeed", "300");
    Accel = TextBox(this, "Accel", "300");
    Decel = TextBox(this, "Decel", "0");
    // clang-format off
    MakeButtons({{&JOGP, "JOGP", "JOG+"},          {&JOGN, "JOGN", "JOG-"},          {&HOMEP, "HOMEP", "HOME+"},
                 {&HOMEN, "HOMEN", "HOME-"},       {&ZHOMEPLUS, "ZHOMEPLUS", "ZH+"}, {&ZHOMEMINUS, "ZHOMEMINUS", "ZH-"},
                 {&Command4, "Command4", "Z+"},    {&Command3, "Command3", "Z-"},    {&LHOMEP, "LHOMEP", "L+"},
                 {&LHOMEN, "LHOMEN", "L-"},        {&HLP, "HLP", "HL+"},             {&HLM, "HLM", "HL-"},
                 {&RSTOP, "RSTOP", "STOP"},        {&ISTOP, "ISTOP", "ISTOP"},       {&abs, "abs", "ABS"},
                 {&ABSMode, "ABSMode", "ABS"},     {&INCMode, "INCMode", "INC"},     {&Datum, "Datum", "DATUM"},
                 {&Command5, "Command5", "SP"},    {&Command6, "Command6", "SE"},    {&Command10, "Command10", "TX"},
                 {&Command11, "Command11", "SCV"}, {&Command12, "Command12", "TRAP"}});
    // clang-format on
    EnableStat = controls::Check(this, "EnableStat", "");

    auto* frame = controls::Frame(this, "Control");
    QGridLayout* g = GridOf(frame);
    int r = 0;
    // The caption uses r before the second addWidget advances it, so both land in the same row.
    // The five boxes fill rows 0 to 4 and leave r at 5 for the buttons.
    for (auto [label, box] : {std::pair<const char*, QLineEdit*>{"Position", SetPosition},
                              {"High Speed", SetSpeed},
                              {"Low Speed", LSpeed},
                              {"Accel", Accel},
                              {"Decel", Decel}}) {
        g->addWidget(Caption(this, label), r, 0);
        g->addWidget(box, r++, 1);
    }
    // Screen order, which differs from the creation order above: JOG- stands left of JOG+, yet Tab
    // reaches JOG+ first. Two buttons read "ABS": abs sends X with the position, ABSMode sends the
    // bare word ABS.
    const std::vector<std::vector<QPushButton*>> rows = {{JOGN, JOGP, HOMEN, HOMEP},
                                                         {ZHOMEMINUS, ZHOMEPLUS, Command3, Command4},
                                                         {LHOMEN, LHOMEP, HLM, HLP},
                                                         {RSTOP, ISTOP, abs, Datum},
                                                         {ABSMode, INCMode, Command5, Command6},
                                                         {Command10, Command11, Command12}};
    // Each line gets its own horizontal layout, so the last one, with three buttons, shares out
    // the full width instead of leaving a grid column empty. The six lines take grid rows 5 to 10.
    for (const auto& line : rows) {
        auto* row = new QHBoxLayout;
        for (QPushButton* b : line)
            row->addWidget(b);
        g->addLayout(row, r++, 0, 1, 2);
    }
    // The check box was made with an empty text, so its caption is a separate label. The stretch
    // keeps the pair at the left edge of row 11.
    auto* enable = new QHBoxLayout;
    enable->addWidget(EnableStat);
    enable->addWidget(Caption(this, "Enable"));
    enable->addStretch();
    g->addLayout(enable, r, 0, 1, 2);
    return frame;
}

// Command9 sends the two numbers on its row, Command8 the mode on the row below. The mode's text
// goes into the command unchanged, so the entries put in SspdModeBox must be values the device
// takes after "SSPDM=".
QGroupBox* MainControlForm::BuildOnTheFlyFrame() {
    SSPDX = controls::TextBox(this, "SSPDX", "1000");
    SSPDAcc = controls::TextBox(this, "SSPDAcc", "1000");
    SspdModeBox = controls::Combo(this, "SspdModeBox", false);
    Command8 = controls::Button(this, "Command8", "Set SSPD Mode");
    Command9 = controls::Button(this, "Command9", "Set Accel + Speed");
    auto* frame = controls::Frame(this, "On-The-Fly-Speed");
    QGridLayout* g = GridOf(frame);
    g->addWidget(Caption(this, "Speed"), 0, 0);
    g->addWidget(SSPDX, 0, 1);
    g->addWidget(Caption(this, "Accel"), 0, 2);
    g->addWidget(SSPDAcc, 0, 3);
    g->addWidget(Command9, 0, 4);
    g->addWidget(Caption(this, "SSPD Mode"), 1, 0);
    g->addWidget(SspdModeBox, 1, 1);
    g->addWidget(Command8, 1, 4);
    return frame;
}

// Called from BuildDioFrame, not from BuildLayout, so these controls come before the input lamps
// in creation order. Toggling EnableLatch has no effect on the device while Loading is set.
QGroupBox* MainControlForm::BuildLatchFrame() {
    EnableLatch = controls::Check(this, "EnableLatch", "Enable");
    LatchStat = controls::TextBox(this, "LatchStat");
    LatchPos = controls::TextBox(this, "LatchPos");
    LatchEnc = controls::TextBox(this, "LatchEnc");
    LatchIn = NewLamp("LatchIn", QColor(0, 0, 255));
    auto* frame = controls::Frame(this, "Latch");
    QGridLayout* g = GridOf(frame);
    g->addWidget(EnableLatch, 0, 0);
    g->addWidget(LatchIn, 0, 1);
    g->addWidget(Caption(this, "Latch Input"), 0, 2);
    int row = 1;
    // Row 0 holds the enable box, the lamp and its caption, so the values start at row 1. They
    // span columns 1 and 2 to line up with that wider first row.
    for (auto [label, box] : {std::pair<const char*, QLineEdit*>{"Status", LatchStat},
                              {"Latched Pos", LatchPos},
                              {"Latch Enc", LatchEnc}}) {
        g->addWidget(Caption(this, label), row, 0);
        g->addWidget(box, row++, 1, 1, 2);
    }
    return frame;
}

// SyncEnable_Click compares the text of XSel with "=", "<" and ">", so entries put in the list
// must match these exactly; another text gives no mode.
QGroupBox* MainControlForm::BuildSyncFrame() {
    SyncEnable = controls::Check(this, "SyncEnable", "Enable (DO2)");
    XSel = controls::Combo(this, "XSel", false);
    SyncPos = controls::TextBox(this, "SyncPos", "0");
    SyncStat = controls::TextBox(this, "SyncStat");
    auto* frame = controls::Frame(this, "Sync Output");
    QGridLayout* g = GridOf(frame);
    g->addWidget(SyncEnable, 0, 0, 1, 2);
    int row = 1;
    // The pair holds QWidget pointers because XSel is a combo box and the other two are line
    // edits; QWidget is the base they share.
    for (auto [label, box] :
         {std::pair<const char*, QWidget*>{"Sync Cfg", XSel}, {"Sync Pos", SyncPos}, {"Status", SyncStat}}) {
        g->addWidget(Caption(this, label), row, 0);
        g->addWidget(box, row++, 1);
    }
    return frame;
}

// The input and output lamps (a click on an output lamp switches it), with the latch and sync frames
// below them.
QGroupBox* MainControlForm::BuildDioFrame() {
    // Built first to place their controls early in the tab order, though the finished frames are
    // added last, in row 4 of the grid.
    QGroupBox* latch = BuildLatchFrame();
    QGroupBox* sync = BuildSyncFrame();
    // The array counts from 0 and the names from 1: In[0] is named "In1" and In[5] is "In6". The
    // captions below add one in the same way.
    for (std::size_t i = 0; i < In.size(); ++i)
        In[i] = NewLamp(("In" + std::to_string(i + 1)).c_str(), QColor(0, 0, 255));
    DO1 = NewLamp("DO1", QColor(0, 128, 0));
    DO2 = NewLamp("DO2", QColor(0, 0, 255));
    DO3 = NewLamp("DO3", QColor(255, 0, 0));
    // Each click area is constructed on its lamp, so the lamps must exist first. ConnectOutputs
    // ties DOSet1 to DOSet3 to outputs 1 to 3.
    DOSet1 = new ClickArea(DO1, "DOSet1");
    DOSet2 = new ClickArea(DO2, "DOSet2");
    DOSet3 = new ClickArea(DO3, "DOSet3");
    // Hidden and placed in no layout, so the user cannot click it. Its toggled signal is still
    // wired in ConnectOutputs: code that changes its state sends EO=1 or EO=0.
    DIOenable = controls::Check(this, "DIOenable", "DIOenable");
    DIOenable->hide();

    auto* frame = controls::Frame(this, "DIO Status");
    QGridLayout* g = GridOf(frame);
    for (std::size_t i = 0; i < In.size(); ++i) {
        g->addWidget(In[i], 0, static_cast<int>(i));
        g->addWidget(Caption(this, ("DI" + std::to_string(i + 1)).c_str()), 1, static_cast<int>(i));
    }
    // Each output takes two of the six columns the inputs set up: c runs 0, 2, 4. The lamp sits in
    // the left column and its longer caption spans both.
    int c = 0;
    for (auto [lamp, label] :
         {std::pair<Lamp*, const char*>{DO1, "DO1/In Pos"}, {DO2, "DO2/Sync"}, {DO3, "DO3/Alarm"}}) {
        g->addWidget(lamp, 2, c);
        g->addWidget(Caption(this, label), 3, c, 1, 2);
        c += 2;
    }
    auto* latchSync = new QHBoxLayout;
    latchSync->addWidget(latch);
    latchSync->addWidget(sync);
    g->addLayout(latchSync, 4, 0, 1, 6);
    return frame;
}

// Command23 is created after the boot buttons but shown at the end of the run row, so Tab reaches
// it last. It stays enabled here; its handler ignores the click unless the link is open and the
// firmware is 332 or later.
QGroupBox* MainControlForm::BuildProgramControlFrame() {
    ProgStatus = controls::TextBox(this, "ProgStatus");
    ProgIndex = controls::TextBox(this, "ProgIndex");
    MakeButtons({{&RunProg, "RunProg", "Run"},
                 {&PauseProg, "PauseProg", "Pause"},
                 {&ContProg, "ContProg", "Cont"},
                 {&StopProg, "StopProg", "Stop"},
                 {&RunOnBootOn, "RunOnBootOn", "On"},
                 {&RunOnBootOff, "RunOnBootOff", "Off"},
                 {&Command23, "Command23", "X-Thread"}});

    auto* frame = controls::Frame(this, "Program Control");
    QGridLayout* g = GridOf(frame);
    g->addWidget(Caption(this, "Status"), 0, 0);
    g->addWidget(ProgStatus, 0, 1);
    g->addWidget(Caption(this, "Index"), 0, 2);
    g->addWidget(ProgIndex, 0, 3);
    auto* runRow = new QHBoxLayout;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg, Command23})
        runRow->addWidget(b);
    g->addLayout(runRow, 1, 0, 1, 4);
    auto* bootRow = new QHBoxLayout;
    bootRow->addWidget(Caption(this, "Run on boot:"));
    bootRow->addWidget(RunOnBootOn);
    bootRow->addWidget(RunOnBootOff);
    g->addLayout(bootRow, 2, 0, 1, 4);
    return frame;
}

// The program text with its file, compile and job buttons and the compiled line count.
QGroupBox* MainControlForm::BuildTextProgramFrame() {
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    // The helper gets the addresses of the member pointers and fills them, so it must run before
    // the loops below read the buttons.
    programText::MakeProgramButtons(*this, {&NewProg, &OpenProg, &SaveProg, &CompileAll, &DownloadSAP, &UploadSAP,
                                            &ViewCompiled, &clearSpace, "clearSpace", &OpenText, "OpenText"});
    CompiledTotal = controls::Label(this, "CompiledTotal", "");

    auto* frame = controls::Frame(this, "Text Program");
    QGridLayout* g = GridOf(frame);
    // The text spans columns 0 to 4, above the five buttons of row 1, and OpenText stands beside
    // it in column 5.
    g->addWidget(OrgProgram, 0, 0, 1, 5);
    g->addWidget(OpenText, 0, 5);
    int col = 0;
    for (QPushButton* b : {NewProg, OpenProg, SaveProg, CompileAll, ViewCompiled})
        g->addWidget(b, 1, col++);
    col = 0;
    // The three job buttons use columns 0 to 2 of row 2, which leaves columns 3 and 4 for the line
    // count. A fourth button here would land on that label.
    for (QPushButton* b : {DownloadSAP, UploadSAP, clearSpace})
        g->addWidget(b, 2, col++);
    g->addWidget(CompiledTotal, 2, 3, 1, 2);
    return frame;
}

// The child windows' buttons, About and Close.
QHBoxLayout* MainControlForm::BuildWindowButtons() {
    MakeButtons({{&SetupButton, "SetupButton", "Setup"},
                 {&ManualTerminal, "ManualTerminal", "Terminal"},
                 {&Command7, "Command7", "Variables"},
                 {&Help, "Help", "About"},
                 {&Command2, "Command2", "Close"}});
    // Has no parent until BuildLayout adds it to the right column; the buttons are placed only
    // from then on.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SetupButton, ManualTerminal, Command7, Help, Command2})
        buttons->addWidget(b);
    return buttons;
}

// The command box, its address and the reply; F1 and Enter in the box go to the terminal box's keys.
QGroupBox* MainControlForm::BuildTerminalFrame() {
    // Created before the address list, so Tab reaches the command first although the list stands
    // to its left. ConnectTerminalBox later stores these pointers in Terminal, along with a
    // callback that reads the list's current text.
    SendTerminalText = controls::TextBox(this, "SendTerminalText");
    DeviceIDComboTerminal = controls::Combo(this, "DeviceIDComboTerminal", true);
    ReceiveTerminalText = controls::TextBox(this, "ReceiveTerminalText");
    ReceiveTerminalText->setReadOnly(true);
    // Lets the window's eventFilter see the box's key presses before the box does. The filter
    // compares the watched object with SendTerminalText, so another box would need its own test
    // there.
    SendTerminalText->installEventFilter(this);
    auto* frame = controls::Frame(this, "Terminal");
    QGridLayout* g = GridOf(frame);
    g->addWidget(DeviceIDComboTerminal, 0, 0);
    g->addWidget(SendTerminalText, 0, 1);
    g->addWidget(Caption(this, "Response:"), 1, 0);
    g->addWidget(ReceiveTerminalText, 1, 1);
    return frame;
}
