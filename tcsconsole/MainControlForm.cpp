/*
 * Builds the console's main window and takes it through load and unload. The constructor creates
 * the widgets frame by frame, then the timer, then the signal connections, and leaves the serial
 * port alone. Form_Load does the rest in a fixed order: address lists, port, device identity,
 * firmware gates, poll timer. closeEvent, done and the destructor all lead to Form_Unload, which
 * stops the polling and closes the port a single time. The link state, the poll and the port are
 * members shared by these steps, so their order matters.
 */
#include "tcsconsole/MainControlForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QVBoxLayout>

#include "common/controls/ProgramText.h"
#include "common/core/SerialSettingsText.h"
#include "common/windows/WindowKeys.h"
#include "platform/HelpViewer.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/AboutInfo.h"

namespace {
constexpr const char* kHelpFile = "ZRN17T-485.HLP";
// Compared with link_.FirmwareVersion in ApplyFirmwareGates; this number itself already passes the
// gate.
constexpr int kGate = 322;  // L, HL and the program threads

using controls::Option;
using controls::SetText;

// Gives back two things: the box as the result and its layout through `grid`. Whatever pointer the
// caller passes in is overwritten.
QGroupBox* Frame(QWidget* parent, const char* caption, QGridLayout*& grid) {
    QGroupBox* box = controls::Frame(parent, caption, nullptr, QMargins(6, 4, 6, 4));
    grid = controls::GridOf(box);
    grid->setSpacing(3);
    return box;
}

// A caption and its control side by side in a grid row, the control over `span` columns.
void CaptionRow(QGridLayout* grid, QWidget* parent, int row, int column, const char* caption,
                QWidget* control, int span = 1) {
    // The caption takes `column` and the control starts one to its right: column 0 with span 3
    // covers columns 1 to 3. Anything put by hand in the same row has to start after that.
    grid->addWidget(controls::Caption(parent, caption), row, column);
    grid->addWidget(control, row, column + 1, 1, span);
}

// A labelled lamp for a grid row.
Lamp* LampWithLabel(QWidget* parent, QGridLayout* grid, int row, int col, const char* name,
                    const char* caption) {
    // A lamp with its label uses two grid rows, `row` and `row + 1`. Callers leave the second one
    // free: the DIO inputs start in row 0, so the outputs start in row 2.
    Lamp* lamp = controls::NamedLamp(parent, name);
    grid->addWidget(lamp, row, col, Qt::AlignHCenter);
    grid->addWidget(controls::Caption(parent, caption), row + 1, col, Qt::AlignHCenter);
    return lamp;
}
}  // namespace

// The widget pointers have no value until BuildLayout sets them, and Connect uses them together
// with Timer1. Both must therefore exist before Connect runs.
MainControlForm::MainControlForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MainControlForm");
    setWindowTitle("ZRN-TC-S V315");
    BuildLayout();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // The interval is in milliseconds. The timer stays stopped here; Form_Load starts it once the
    // port is open.
    Timer1->setInterval(10);
    Connect();
    // Escape in a QDialog normally runs reject() and with it done(), which unloads the window at
    // once without asking about unsaved program text.
    windowKeys::IgnoreEscape(*this);
}

// Covers a window destroyed without having been closed. After a normal close the call returns at
// once. The port, the poll and the timer are still alive in this body, as members and child
// objects go after it.
MainControlForm::~MainControlForm() {
    Form_Unload();
}

// The frames in the order their controls take the focus: status, control, program control, the
// input and output column, the communication column, then the program text.
void MainControlForm::BuildLayout() {
    // Qt moves the focus in the order widgets are created, so the order of the builder calls sets
    // the Tab order and the grid positions set the look. Moving a call changes the first without
    // any visible change in the second.
    auto* top = new QGridLayout(this);
    top->setSpacing(4);
    top->addWidget(BuildStatusFrame(), 0, 0, 3, 1);
    top->addWidget(BuildControlFrame(), 0, 1, 1, 2);
    top->addWidget(BuildProgramControlFrame(), 1, 1);
    top->addLayout(BuildIoColumn(), 0, 3, 3, 1);
    top->addLayout(BuildInfoColumn(), 0, 4, 3, 1);
    top->addLayout(BuildProgramText(), 2, 1, 1, 2);
    // Row 2 holds the program text, so extra window height goes there and the frames above keep
    // theirs.
    top->setRowStretch(2, 1);
    resize(1240, 680);
}

QGroupBox* MainControlForm::BuildStatusFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* status = Frame(this, "Status", g);
    // The device's values: empty until the poll reads them.
    Pos = controls::TextBox(status, "Pos", "");
    EncPos = controls::TextBox(status, "EncPos", "");
    Current = controls::TextBox(status, "Current", "");
    Stat = controls::TextBox(status, "Stat", "");
    MoveMode = controls::TextBox(status, "MoveMode", "");
    ResetPos = controls::Button(status, "ResetPos", "R");
    ResetEncoder = controls::Button(status, "ResetEncoder", "R");
    clear = controls::Button(status, "clear", "C");
    Enc = controls::TextBox(status, "Enc", "");
    Speed = controls::TextBox(status, "Speed", "");
    CurCurrent = controls::TextBox(status, "CurCurrent", "");
    PosicheckStatus = controls::TextBox(status, "PosicheckStatus", "");
    delta = controls::TextBox(status, "delta", "");
    for (QLineEdit* box :
         {Pos, EncPos, Current, Stat, MoveMode, Enc, Speed, CurCurrent, PosicheckStatus, delta}) {
        // These boxes are output only: a typed value would look like one read from the device.
        box->setReadOnly(true);
        box->setMinimumWidth(90);
    }
    for (QPushButton* b : {ResetPos, ResetEncoder, clear})
        b->setMaximumWidth(28);
    // Counts the rows of the status grid. statusRow raises it after each row, so a line inserted
    // below moves the later ones down without renumbering.
    int row = 0;
    auto statusRow = [&](const char* caption, QWidget* box, QWidget* button) {
        CaptionRow(g, status, row, 0, caption, box);
        // Column 2 stays empty for values that have no reset or clear button.
        if (button)
            g->addWidget(button, row, 2);
        ++row;
    };
    statusRow("Position", Pos, ResetPos);
    statusRow("Encoder", EncPos, ResetEncoder);
    statusRow("Current", Current, nullptr);
    statusRow("Status", Stat, clear);
    statusRow("Mode", MoveMode, nullptr);
    // The lamps get a grid of their own because they need three columns and two rows; the status
    // grid sees them as one cell.
    auto* lamps = new QGridLayout;
    NegLim = LampWithLabel(status, lamps, 0, 0, "NegLim", "-L");
    Home = LampWithLabel(status, lamps, 0, 1, "Home", "H");
    PosLim = LampWithLabel(status, lamps, 0, 2, "PosLim", "+L");
    // The lamps do not go through statusRow, so the row is counted up here. They take row 5, and
    // the second Encoder line follows in row 6.
    g->addLayout(lamps, row++, 0, 1, 3);
    statusRow("Encoder", Enc, nullptr);
    statusRow("Speed", Speed, nullptr);
    statusRow("Current", CurCurrent, nullptr);
    statusRow("Posicheck", PosicheckStatus, nullptr);
    statusRow("Delta", delta, nullptr);
    // `row` is now one past the last line, 11 after rows 0 to 10. Stretching this empty row keeps
    // the lines together at the top.
    g->setRowStretch(row, 1);
    return status;
}

// The speed boxes and switches above, the motion buttons below.
QGroupBox* MainControlForm::BuildControlFrame() {
    QGridLayout* frame = nullptr;
    QGroupBox* control = Frame(this, "Control", frame);
    // Two separate grids, so the six button columns below do not force their widths on the
    // captions and boxes above.
    frame->addLayout(BuildSpeedRows(control), 0, 0);
    frame->addLayout(BuildMotionButtons(control), 1, 0);
    return control;
}

QGridLayout* MainControlForm::BuildSpeedRows(QGroupBox* control) {
    // Has no parent until the caller adds it to the frame's layout. The widgets are given
    // `control` as their parent directly.
    auto* g = new QGridLayout;
    SetSpeed = controls::TextBox(control, "SetSpeed", "1000");
    Accel = controls::TextBox(control, "Accel", "300");
    SetPosition = controls::TextBox(control, "SetPosition", "1000");
    for (QLineEdit* box : {SetSpeed, Accel, SetPosition})
        box->setMaximumWidth(110);
    CaptionRow(g, control, 0, 0, "High Speed", SetSpeed);
    CaptionRow(g, control, 1, 0, "Accel", Accel);
    CaptionRow(g, control, 2, 0, "Position", SetPosition);
    EnableStat = controls::Check(control, "EnableStat", "Enable");
    EnableOn = controls::Button(control, "EnableOn", "On");
    EnableOff = controls::Button(control, "EnableOff", "Off");
    Scurve = controls::Check(control, "Scurve", "S curve");
    OnScurve = controls::Button(control, "OnScurve", "On");
    OffScurve = controls::Button(control, "OffScurve", "Off");
    for (QPushButton* b : {EnableOn, EnableOff, OnScurve, OffScurve})
        b->setMaximumWidth(60);
    g->addWidget(EnableStat, 0, 2);
    g->addWidget(EnableOn, 0, 3);
    g->addWidget(EnableOff, 0, 4);
    g->addWidget(Scurve, 1, 2);
    g->addWidget(OnScurve, 1, 3);
    g->addWidget(OffScurve, 1, 4);
    return g;
}

// Six buttons a row.
QGridLayout* MainControlForm::BuildMotionButtons(QGroupBox* control) {
    // Holds the address of the member pointer, not its value, so the loop below can store the new
    // button in the member.
    struct B {
        QPushButton** button;
        const char* name;
        const char* caption;
    };
    // The order here is both the place on screen and the Tab order. Captions are not unique, "ABS"
    // stands on two buttons, so tell them apart by object name.
    const B buttons[] = {
        {&ABS, "ABS", "ABS"},
        {&Datum, "Datum", "DAT"},
        {&RSTOP, "RSTOP", "RSTOP"},
        {&ISTOP, "ISTOP", "ISTOP"},
        {&JOGN, "JOGN", "JOG-"},
        {&JOGP, "JOGP", "JOG+"},
        {&HOMEN, "HOMEN", "H-"},
        {&HOMEP, "HOMEP", "H+"},
        {&LHOMEMINUS, "LHOMEMINUS", "L-"},
        {&LHOMEPLUS, "LHOMEPLUS", "L+"},
        {&HLHOMEMINUS, "HLHOMEMINUS", "HL-"},
        {&HLHOMEPLUS, "HLHOMEPLUS", "HL+"},
        {&ZHOMEMINUS, "ZHOMEMINUS", "ZH-"},
        {&ZHOMEPLUS, "ZHOMEPLUS", "ZH+"},
        {&Command3, "Command3", "Z-"},
        {&Command4, "Command4", "Z+"},
        {&ABSMode, "ABSMode", "ABS"},
        {&INCMode, "INCMode", "INC"},
        {&Command6, "Command6", "SE"},
        {&Command7, "Command7", "SP"},
        {&ResetEnc, "ResetEnc", "RE"},
        {&SSPD, "SSPD", "SSPD"},
    };
    auto* grid = new QGridLayout;
    int i = 0;
    for (const B& b : buttons) {
        *b.button = controls::Button(control, b.name, b.caption);
        (*b.button)->setMaximumWidth(72);
        // Fills row by row: LHOMEMINUS has index 8 and lands in row 1, column 2; the last of the
        // 22, SSPD with index 21, in row 3, column 3.
        grid->addWidget(*b.button, i / 6, i % 6);
        ++i;
    }
    return grid;
}

QGroupBox* MainControlForm::BuildProgramControlFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* program = Frame(this, "Program Control", g);
    ProgStatus = controls::TextBox(program, "ProgStatus", "");
    ProgIndex = controls::TextBox(program, "ProgIndex", "");
    ProgStatus->setReadOnly(true);
    ProgIndex->setReadOnly(true);
    ProgStatus->setMaximumWidth(110);
    ProgIndex->setMaximumWidth(110);
    // Stop is created second but placed last in its row, so Tab goes from Run to Stop before it
    // reaches Pause and Cont.
    RunProg = controls::Button(program, "RunProg", "Run");
    StopProg = controls::Button(program, "StopProg", "Stop");
    PauseProg = controls::Button(program, "PauseProg", "Pause");
    ContProg = controls::Button(program, "ContProg", "Cont");
    RunOnBootOn = controls::Button(program, "RunOnBootOn", "On");
    RunOnBootOff = controls::Button(program, "RunOnBootOff", "Off");
    XThread = controls::Button(program, "XThread", "XThread");
    CaptionRow(g, program, 0, 0, "Status", ProgStatus);
    CaptionRow(g, program, 0, 2, "Index", ProgIndex);
    g->addWidget(RunProg, 1, 0);
    g->addWidget(PauseProg, 1, 1);
    g->addWidget(ContProg, 1, 2);
    g->addWidget(StopProg, 1, 3);
    // CaptionRow puts the On button in column 1, which is why Off is placed by hand in column 2.
    CaptionRow(g, program, 2, 0, "Run on Boot", RunOnBootOn);
    g->addWidget(RunOnBootOff, 2, 2);
    g->addWidget(XThread, 2, 3);
    return program;
}

// ---- the input and output column: DIO, DO, latch and sync

QVBoxLayout* MainControlForm::BuildIoColumn() {
    auto* column = new QVBoxLayout;
    column->addWidget(BuildDioFrame());
    column->addWidget(BuildDoFrame());
    column->addWidget(BuildLatchFrame());
    column->addWidget(BuildSyncFrame());
    // The stretch at the end takes up spare height, so the frames stay at the top of the column.
    column->addStretch();
    return column;
}

// Inputs DI1 to DI6, and the outputs, each switched by a click on its lamp.
QGroupBox* MainControlForm::BuildDioFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* dio = Frame(this, "DIO Status", g);
    // The three arrays run in parallel, and the index is also the grid column: index 3 makes In4,
    // captioned "DI4", in column 3. They must stay the same length as the loop bound.
    Lamp** inputs[] = {&In1, &In2, &In3, &In4, &In5, &In6};
    const char* inNames[] = {"In1", "In2", "In3", "In4", "In5", "In6"};
    const char* inCaptions[] = {"DI1", "DI2", "DI3", "DI4", "DI5", "DI6"};
    for (int n = 0; n < 6; ++n)
        *inputs[n] = LampWithLabel(dio, g, 0, n, inNames[n], inCaptions[n]);
    DO1 = LampWithLabel(dio, g, 2, 0, "DO1", "DO1");
    DO2 = LampWithLabel(dio, g, 2, 1, "DO2", "DO2");
    DO3 = LampWithLabel(dio, g, 2, 2, "DO3", "DO3");
    // A click area is built on its lamp, so the lamps have to be created first.
    DOSet1 = new ClickArea(DO1, "DOSet1");
    DOSet2 = new ClickArea(DO2, "DOSet2");
    DOSet3 = new ClickArea(DO3, "DOSet3");
    return dio;
}

QGroupBox* MainControlForm::BuildDoFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* doStatus = Frame(this, "DO Status", g);
    // The caption is the same as that of the lamp DO1 in the DIO frame. They are two separate
    // widgets, each with its own click area.
    InPosDO = LampWithLabel(doStatus, g, 0, 0, "InPosDO", "DO1");
    d1 = new ClickArea(InPosDO, "d1");
    return doStatus;
}

QGroupBox* MainControlForm::BuildLatchFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* latch = Frame(this, "Latch Input", g);
    LatchStat = controls::TextBox(latch, "LatchStat", "");
    LatchPos = controls::TextBox(latch, "LatchPos", "");
    LatchEnc = controls::TextBox(latch, "LatchEnc", "");
    CaptionRow(g, latch, 0, 0, "Status", LatchStat);
    CaptionRow(g, latch, 1, 0, "Pos", LatchPos);
    CaptionRow(g, latch, 2, 0, "Enc", LatchEnc);
    // Lamp and label fill rows 0 and 1 of column 2, which leaves row 2 for the Enable box.
    LatchIn = LampWithLabel(latch, g, 0, 2, "LatchIn", "Input");
    EnableLatch = controls::Check(latch, "EnableLatch", "Enable");
    g->addWidget(EnableLatch, 2, 2);
    return latch;
}

QGroupBox* MainControlForm::BuildSyncFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* sync = Frame(this, "Sync Output", g);
    SyncStat = controls::TextBox(sync, "SyncStat", "");
    SyncPos = controls::TextBox(sync, "SyncPos", "0");
    // By default Qt lets just one of the radio buttons under the same parent be checked. The
    // shared parent `sync` is what makes these three a choice.
    SyncEqual = Option(sync, "SyncEqual", "=");
    SyncLessThan = Option(sync, "SyncLessThan", "<");
    SyncGreaterThan = Option(sync, "SyncGreaterThan", ">");
    SyncEnable = controls::Check(sync, "SyncEnable", "Enable");
    // Span 3 stretches the boxes over columns 1 to 3, in line with the four controls in row 2.
    CaptionRow(g, sync, 0, 0, "Status", SyncStat, 3);
    CaptionRow(g, sync, 1, 0, "Sync Pos", SyncPos, 3);
    g->addWidget(SyncEqual, 2, 0);
    g->addWidget(SyncLessThan, 2, 1);
    g->addWidget(SyncGreaterThan, 2, 2);
    g->addWidget(SyncEnable, 2, 3);
    return sync;
}

// ---- the communication column: link, product, terminal box and the window buttons

QVBoxLayout* MainControlForm::BuildInfoColumn() {
    auto* column = new QVBoxLayout;
    // A braced list is evaluated from left to right, so the frames are created, and take the
    // focus, in the order written.
    QGroupBox* frames[] = {BuildCommunicationFrame(), BuildProductFrame(), BuildTerminalFrame()};
    for (QGroupBox* frame : frames) {
        frame->setMaximumWidth(300);
        column->addWidget(frame);
    }
    column->addLayout(BuildWindowButtons());
    column->addStretch();
    return column;
}

QGroupBox* MainControlForm::BuildCommunicationFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* comm = Frame(this, "Communication", g);
    ComStatusDisplay = controls::TextBox(comm, "ComStatusDisplay", "Communicating");
    ComStatusDisplay->setReadOnly(true);
    SelectedDeviceID = controls::Combo(comm, "SelectedDeviceID", false);
    // Empty at first because the baud rate is set after construction; Form_Load writes it.
    BaudText = controls::Label(comm, "BaudText", "");
    g->addWidget(ComStatusDisplay, 0, 0, 1, 2);
    CaptionRow(g, comm, 1, 0, "Device ID:", SelectedDeviceID);
    CaptionRow(g, comm, 2, 0, "Baud Rate:", BaudText);
    return comm;
}

QGroupBox* MainControlForm::BuildProductFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* product = Frame(this, "Product Information", g);
    // These texts stand until the device's identity has been read. About_Click passes on the
    // firmware label as it is, so before that it passes "V000".
    ID = controls::Label(product, "ID", "XXX");
    Version = controls::Label(product, "Version", "V000");
    CaptionRow(g, product, 0, 0, "ID:", ID);
    CaptionRow(g, product, 1, 0, "Firmware:", Version);
    return product;
}

QGroupBox* MainControlForm::BuildTerminalFrame() {
    QGridLayout* g = nullptr;
    QGroupBox* terminal = Frame(this, "Terminal", g);
    // Created without entries; FillAddressLists fills it at load.
    DeviceIDComboTerminal = controls::Combo(terminal, "DeviceIDComboTerminal", false);
    SendTerminalText = controls::TextBox(terminal, "SendTerminalText", "");
    Sent = controls::TextBox(terminal, "Sent", "");
    ReceiveTerminalText = controls::TextBox(terminal, "ReceiveTerminalText", "");
    Sent->setReadOnly(true);
    ReceiveTerminalText->setReadOnly(true);
    Command1 = controls::Button(terminal, "Command1", "Send");
    g->addWidget(DeviceIDComboTerminal, 0, 0);
    g->addWidget(SendTerminalText, 0, 1);
    g->addWidget(Command1, 0, 2);
    CaptionRow(g, terminal, 1, 0, "ASCII Sent:", Sent, 2);
    CaptionRow(g, terminal, 2, 0, "Response:", ReceiveTerminalText, 2);
    return terminal;
}

// Four buttons a row.
QGridLayout* MainControlForm::BuildWindowButtons() {
    auto* grid = new QGridLayout;
    About = controls::Button(this, "About", "About");
    Help = controls::Button(this, "Help", "Help");
    Setup = controls::Button(this, "Setup", "Setup");
    Variable = controls::Button(this, "Variable", "Variable");
    ManualTerminal = controls::Button(this, "ManualTerminal", "Terminal");
    Command5 = controls::Button(this, "Command5", "Demo");
    Command2 = controls::Button(this, "Command2", "Close");
    QPushButton* buttons[] = {About, Help, Setup, Variable, ManualTerminal, Command5, Command2};
    // The bound is the array's length written by hand. A button added to the array alone would be
    // created but left out of the grid. Four fit in a row, so Command2 with index 6 sits in row 1,
    // column 2.
    for (int n = 0; n < 7; ++n)
        grid->addWidget(buttons[n], n / 4, n % 4);
    return grid;
}

// ---- the program text: the text, the compiled list and their buttons

QGridLayout* MainControlForm::BuildProgramText() {
    auto* text = new QGridLayout;
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    OrgProgram->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    CompileList = new QListWidget(this);
    CompileList->setObjectName("CompileList");
    CompileList2 = new QListWidget(this);
    CompileList2->setObjectName("CompileList2");
    // This list is in no layout. Without hide() it would appear with the window, on top of the
    // controls in its corner.
    CompileList2->hide();
    CompiledLines = controls::Label(this, "CompiledLines", "Lines:");
    using programText::ProgramButton;
    // Receives the addresses of the button members and fills them, so it has to run before the
    // grids below use OpenText and the others.
    programText::MakeProgramButtons(*this,
                                    {&NewProg, &OpenProg, &SaveProg, &CompileAll, &DownloadSAP, &UploadSAP,
                                     &ViewCompiled, &clearSpace, "clearSpace", &OpenText, "OpenText"},
                                    {ProgramButton::New, ProgramButton::Open, ProgramButton::Save,
                                     ProgramButton::Compile, ProgramButton::Download, ProgramButton::Upload,
                                     ProgramButton::View, ProgramButton::ClearSpace, ProgramButton::OpenText});
    text->addWidget(controls::Caption(this, "Text Program"), 0, 0);
    text->addWidget(OpenText, 0, 1, Qt::AlignRight);
    CaptionRow(text, this, 0, 2, "Compiled", CompiledLines);
    text->addWidget(OrgProgram, 1, 0, 1, 2);
    text->addWidget(CompileList, 1, 2, 1, 2);
    auto* buttons = new QGridLayout;
    int at = 0;
    for (QPushButton* b :
         {NewProg, OpenProg, SaveProg, CompileAll, DownloadSAP, UploadSAP, ViewCompiled, clearSpace}) {
        // Eight buttons in two rows: DownloadSAP with index 4 begins the second row. OpenText is
        // not among them, as it sits beside the text's caption.
        buttons->addWidget(b, at / 4, at % 4);
        ++at;
    }
    text->addLayout(buttons, 2, 0, 1, 4);
    return text;
}

// Each concern connects its own controls (the panel, the program tools and the child windows in
// their files).
void MainControlForm::Connect() {
    // Meant to run once, from the constructor. A second call would connect the signals again and
    // run each handler twice per click.
    connect(Timer1, &QTimer::timeout, this, &MainControlForm::Timer1_Timer);
    connect(Help, &QPushButton::clicked, this, &MainControlForm::Help_Click);
    connect(About, &QPushButton::clicked, this, &MainControlForm::About_Click);
    // `activated` comes from a choice by the user and not from changes made in code, so filling
    // the list at load does not start a device switch.
    connect(SelectedDeviceID, &QComboBox::activated, this, [this] { SelectedDeviceID_Click(); });
    ConnectPanel();
    ConnectProgramTools();
    ConnectChildWindows();
}

void MainControlForm::OnClick(QPushButton* button, void (MainControlForm::*handler)()) {
    // `clicked` carries a bool that the handlers do not take; Qt drops it. With the window as
    // receiver, the connection ends when the window is destroyed.
    connect(button, &QPushButton::clicked, this, handler);
}

// ---- load and unload

void MainControlForm::Form_Load() {
    PanelPreviousCommand_.clear();
    FillAddressLists();
    // No tick may run while the poll is discarded and the port is being opened; the timer starts
    // again at the very end.
    Timer1->stop();
    poll_.reset();  // the poll of this load begins anew
    DemoOn_ = false;
    SetText(BaudText, Baudrate);
    // When the port cannot be opened the load ends here: the timer stays stopped, so nothing is
    // polled, and the firmware gates are not applied.
    if (!OpenLink())
        return;
    IdentifyAtLoad();
    // Has to follow the identification, which is where the firmware version comes from. Without an
    // identity the version is still 0 and counts as too old.
    ApplyFirmwareGates();
    // Starts even when the device did not identify itself, because the ticks also look for a lost
    // device (LookForDevice).
    Timer1->start();
}

// The device switch's addresses, and the terminal box's with "00" (every device) first.
void MainControlForm::FillAddressLists() {
    // Both lists are emptied first so that another load does not double the entries.
    SelectedDeviceID->clear();
    DeviceIDComboTerminal->clear();
    DeviceIDComboTerminal->addItem("00");
    // The extra "00" shifts the terminal list by one: address 7 is entry 6 in the device list but
    // entry 7 in the terminal's.
    for (int n = 1; n <= 99; ++n) {
        SelectedDeviceID->addItem(platform::toQString(serialSettingsText::TwoDigits(n)));
        DeviceIDComboTerminal->addItem(platform::toQString(serialSettingsText::TwoDigits(n)));
    }
    // In a list that cannot be edited, this selects the entry with exactly this text and changes
    // nothing if there is none. ComAddress therefore needs its leading zero, as in "01".
    DeviceIDComboTerminal->setCurrentText(platform::toQString(ComAddress));
}

// The load's gates stay for the window's life.
void MainControlForm::ApplyFirmwareGates() {
    // Version 321 disables these five buttons, 322 leaves them on, and 0, a version not read,
    // disables them too. Nothing here enables them again.
    if (link_.FirmwareVersion < kGate) {
        for (QPushButton* b : {HLHOMEMINUS, HLHOMEPLUS, LHOMEMINUS, LHOMEPLUS, XThread})
            b->setEnabled(false);
    }
}

void MainControlForm::Form_Unload() {
    if (unloaded_)
        return;
    // Set before the work, so a call that comes in while the port is closing returns at once.
    unloaded_ = true;
    // The timer goes first, so that no new tick can use the port while it is being closed.
    Timer1->stop();
    // There is no poll object between a load and the making of its first table, hence the test.
    if (poll_)
        poll_->Stop(link_);  // a tick under way ends with the window
    if (MSComm1.PortOpen()) {
        // A failure to close is swallowed because the window goes away regardless. The destructor
        // also comes through here, and an exception leaving a destructor would end the program.
        try {
            MSComm1.setPortOpen(false);
        } catch (const platform::ControlError&) {
        }
    }
    // Cleared even when closing failed, so the flag does not claim an open port after the unload.
    ComPortStatus = false;
}

void MainControlForm::done(int result) {
    // Unloads before the base class hides the dialog and ends a modal loop. It asks nothing
    // itself; the question about unsaved text is in closeEvent.
    Form_Unload();
    QDialog::done(result);
}

// The program text goes with the window (Close and the title bar): unsaved edits are not lost without
// a question.
void MainControlForm::closeEvent(QCloseEvent* event) {
    // Asked before anything is torn down. When the user refuses, the event is ignored and the
    // window goes on with its port open and its timer running.
    if (!programText::DiscardAllowed(*OrgProgram, kTitle)) {
        event->ignore();
        return;
    }
    Form_Unload();
    // For a visible dialog the base class calls reject(), which leads to done() and to Form_Unload
    // a second time; `unloaded_` makes that call do nothing.
    QDialog::closeEvent(event);
}

// ---- Help and About

void MainControlForm::Help_Click() {
    // Qt does not support exceptions that leave a slot, so a viewer that cannot be opened ends in
    // a message box here.
    try {
        platform::ShowHelpContents(kHelpFile);
    } catch (const std::exception& e) {
        platform::MsgBox(e.what());
    }
}

void MainControlForm::About_Click() {
    platform::MsgBox(tcsAbout::AboutText(platform::fromQString(Version->text())));
}

