// The main window's controls: made and placed frame by frame, then wired to their handlers.
#include "MainControlForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"

namespace {
// A box of the device's values: empty until the polling reads them.
QLineEdit* StatusBox(QWidget* parent, const char* name) {
    // The grey background sets the device's values apart from the boxes the user types into.
    QLineEdit* box = controls::Display(parent, name);
    box->setStyleSheet("background-color: rgb(224, 224, 224);");
    return box;
}

// Captioned lamps side by side.
void AddLamps(QHBoxLayout* row, QWidget* parent, std::initializer_list<std::pair<const char*, Lamp*>> lamps) {
    // The captions are made as children of the given parent, while the lamps already exist as
    // children of the window. Qt moves the lamps to the frame once this row becomes part of the
    // frame's layout.
    for (auto [caption, lamp] : lamps) {
        row->addWidget(controls::Caption(parent, caption));
        row->addWidget(lamp);
    }
}
}  // namespace

MainControlForm::MainControlForm(QWidget* parent) : QWidget(parent) {
    setObjectName("MainControlForm");
    setWindowTitle("ZRN-GB V123");
    // Made before the wiring because ConnectWindowControls connects its timeout. The constructor
    // sets the interval to 10 ms but does not start the timer, so no tick can come before the
    // start-up has run.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10);
    // The layout must come before the three Connect calls: the builders assign the control
    // pointers, which have no initial value, and the connections use them.
    BuildLayout();
    ConnectWindowControls();
    ConnectMotionControls();
    ConnectProgramButtons();
    windowKeys::IgnoreEscape(*this);
}

// Members are destroyed in reverse order of declaration, so poll_ goes before link_ and usb_. The
// QWidget base deletes the child widgets only after that, so a child's destructor must not use the
// link.
MainControlForm::~MainControlForm() = default;

// Left: product, status, inputs and outputs, program control; right: motion, terminal, program tools;
// the window buttons below both.
void MainControlForm::BuildLayout() {
    // The columns are built without a parent; adding them to the layout installed on the window
    // gives them, and the widgets in them, their owner.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildProductFrame());
    left->addWidget(BuildStatusFrame());
    left->addLayout(BuildIoFrames());
    left->addWidget(BuildProgramControlFrame());
    auto* right = new QVBoxLayout;
    right->addWidget(BuildMotionFrame());
    right->addWidget(BuildTerminalFrame());
    // The stretch of 1 gives the program text the spare height of the right column; the motion and
    // terminal frames keep their own.
    right->addWidget(BuildProgramFrame(), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    // Only the right column has a stretch, so widening the window widens the program text and not
    // the status side.
    columns->addLayout(right, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns, 1);
    top->addLayout(BuildWindowButtons());
    resize(980, 700);
}

QGroupBox* MainControlForm::BuildProductFrame() {
    // Here and in the other builders the controls are first made as children of the window; the
    // frame's layout takes them over when they are added. The member pointers stay valid through
    // that move.
    ID = controls::Label(this, "ID", "XXXX");
    Version = controls::Label(this, "Version", "V000");
    UploadPar = controls::Button(this, "UploadPar", "Upload");
    Command3 = controls::Button(this, "Command3", "About");

    auto* frame = controls::Frame(this, "Product Information");
    QGridLayout* g = controls::GridOf(frame);
    controls::Row(g, 0, "ID:", ID);
    controls::Row(g, 1, "Ver:", Version);
    g->addWidget(UploadPar, 0, 2);
    g->addWidget(Command3, 1, 2);
    return frame;
}

// The device's boxes with their reset buttons, the switch lamps and the enable box.
QGroupBox* MainControlForm::BuildStatusFrame() {
    Pos = StatusBox(this, "Pos");
    Stat = StatusBox(this, "Stat");
    curSpeed = StatusBox(this, "curSpeed");
    curCurrent = StatusBox(this, "curCurrent");
    MoveMode = StatusBox(this, "MoveMode");
    resPos = controls::Button(this, "resPos", "R");
    clear = controls::Button(this, "clear", "C");
    NegLim = controls::NamedLamp(this, "NegLim");
    Home = controls::NamedLamp(this, "Home");
    PosLim = controls::NamedLamp(this, "PosLim");
    Enable = controls::Check(this, "Enable", "Enable");

    auto* frame = controls::Frame(this, "Status");
    QGridLayout* g = controls::GridOf(frame);
    // The table copies the pointers, so the boxes must have been made by this point. Its order is
    // the order on screen.
    const std::pair<const char*, QLineEdit*> rows[] = {{"Position", Pos},
                                                       {"Status", Stat},
                                                       {"Speed", curSpeed},
                                                       {"Current", curCurrent},
                                                       {"Mode", MoveMode}};
    int row = 0;
    for (const auto& [caption, box] : rows)
        controls::Row(g, row++, caption, box);
    // Column 2 lies beside the boxes. The fixed rows tie R to Position (row 0) and C to Status
    // (row 1), so a change in the order of the table above must be repeated here.
    g->addWidget(resPos, 0, 2);
    g->addWidget(clear, 1, 2);
    auto* lamps = new QHBoxLayout;
    AddLamps(lamps, frame, {{"-L", NegLim}, {"H", Home}, {"+L", PosLim}});
    lamps->addStretch();
    lamps->addWidget(Enable);
    // After the loop row is 5, one past the last box, so the lamps go below the five boxes and
    // span all three columns. Another entry in the table moves them down by itself.
    g->addLayout(lamps, row, 0, 1, 3);
    return frame;
}

// The DI and DO frames side by side; a click on an output lamp toggles the output.
QHBoxLayout* MainControlForm::BuildIoFrames() {
    const QColor blue(0, 0, 255), red(255, 0, 0);
    In1 = controls::NamedLamp(this, "In1", blue);
    In2 = controls::NamedLamp(this, "In2", blue);
    DO1 = controls::NamedLamp(this, "DO1", red);
    DO2 = controls::NamedLamp(this, "DO2", red);
    // The click areas are built on the output lamps, so DO1 and DO2 must exist first. The input
    // lamps get none: they show a state and cannot be switched.
    DOSet1 = new ClickArea(DO1, "DOSet1");
    DOSet2 = new ClickArea(DO2, "DOSet2");

    auto* inputs = new QHBoxLayout;
    // The frame is made with its still empty row because AddLamps needs the frame as the parent of
    // the captions.
    QGroupBox* di = controls::Frame(this, "DI", inputs);
    AddLamps(inputs, di, {{"DI1", In1}, {"DI2", In2}});
    auto* outputs = new QHBoxLayout;
    QGroupBox* dout = controls::Frame(this, "DO", outputs);
    AddLamps(outputs, dout, {{"DO1", DO1}, {"DO2", DO2}});
    auto* io = new QHBoxLayout;
    io->addWidget(di);
    io->addWidget(dout);
    return io;
}

QGroupBox* MainControlForm::BuildProgramControlFrame() {
    ProgIndex = StatusBox(this, "ProgIndex");
    ProgStatus = StatusBox(this, "ProgStatus");
    ProgIndex->setMinimumWidth(80);
    ProgStatus->setMinimumWidth(80);
    RunProg = controls::Button(this, "RunProg", "Run");
    PauseProg = controls::Button(this, "PauseProg", "Pause");
    ContProg = controls::Button(this, "ContProg", "Cont");
    StopProg = controls::Button(this, "StopProg", "Stop");

    auto* frame = controls::Frame(this, "Program Control");
    QGridLayout* g = controls::GridOf(frame);
    controls::Row(g, 0, "Index", ProgIndex);
    controls::Row(g, 1, "Status", ProgStatus);
    g->addWidget(RunProg, 0, 2);
    g->addWidget(PauseProg, 0, 3);
    g->addWidget(ContProg, 1, 2);
    g->addWidget(StopProg, 1, 3);
    return frame;
}

// The move profile and the target beside the motion buttons, four to a row.
QGroupBox* MainControlForm::BuildMotionFrame() {
    // These texts count as input from the start. Profile reads the first three boxes whenever a
    // motion command is sent, and PositionText reads SetPosition, so whatever stands in a box at
    // the click is what goes to the device.
    SetSpeed = controls::TextBox(this, "SetSpeed", "1000");
    LSpeed = controls::TextBox(this, "LSpeed", "300");
    Accel = controls::TextBox(this, "Accel", "300");
    SetPosition = controls::TextBox(this, "SetPosition", "1000");
    // Two buttons carry the caption ABS. This one moves to the Position box, sending X1000 for
    // 1000; ABSMode sends the command ABS, the counterpart of INC on INCMode.
    ABS = controls::Button(this, "ABS", "ABS");
    Datum = controls::Button(this, "Datum", "DATUM");
    ResetPos = controls::Button(this, "ResetPos", "SET POS");
    ABSMode = controls::Button(this, "ABSMode", "ABS");
    JOGN = controls::Button(this, "JOGN", "JOG-");
    JOGP = controls::Button(this, "JOGP", "JOG+");
    HOMEN = controls::Button(this, "HOMEN", "HOME-");
    HOMEP = controls::Button(this, "HOMEP", "HOME+");
    HLM = controls::Button(this, "HLM", "HL-");
    HLP = controls::Button(this, "HLP", "HL+");
    LM = controls::Button(this, "LM", "L-");
    LP = controls::Button(this, "LP", "L+");
    RSTOP = controls::Button(this, "RSTOP", "RSTOP");
    ISTOP = controls::Button(this, "ISTOP", "ISTOP");
    INCMode = controls::Button(this, "INCMode", "INC");

    auto* frame = controls::Frame(this, "Motion");
    QGridLayout* g = controls::GridOf(frame);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"HSPD", SetSpeed}, {"LSPD", LSpeed}, {"ACC", Accel}, {"Position", SetPosition}};
    int row = 0;
    for (const auto& [caption, box] : rows)
        controls::Row(g, row++, caption, box);
    // One inner list for each grid row, in the same four rows as the text boxes. Like the table
    // above it copies pointers, so it must follow the creation of the buttons.
    const std::initializer_list<QPushButton*> buttons[] = {{ABS, Datum, ResetPos, ABSMode},
                                                           {JOGN, JOGP, HOMEN, HOMEP},
                                                           {HLM, HLP, LM, LP},
                                                           {RSTOP, ISTOP, INCMode}};
    // The count of 4 must match the number of lists. Buttons start in column 2, right of caption
    // and box, so a full row fills columns 2 to 5 and the last, with three buttons, leaves column
    // 5 empty.
    for (int r = 0; r < 4; ++r) {
        int column = 2;
        for (QPushButton* b : buttons[r])
            g->addWidget(b, r, column++);
    }
    return frame;
}

QGroupBox* MainControlForm::BuildTerminalFrame() {
    Text2 = controls::TextBox(this, "Text2");
    Command1 = controls::Button(this, "Command1", "Send");
    Text1 = controls::TextBox(this, "Text1");
    Sent = controls::TextBox(this, "Sent");

    auto* frame = controls::Frame(this, "Terminal");
    QGridLayout* g = controls::GridOf(frame);
    controls::Row(g, 0, "Command:", Text2);
    g->addWidget(Command1, 0, 2);
    g->addWidget(controls::Caption(frame, "Reply:"), 1, 0);
    // The reply and the sent text span two columns and so reach under the Send button, which takes
    // column 2 in the first row only.
    g->addWidget(Text1, 1, 1, 1, 2);
    g->addWidget(controls::Caption(frame, "ASCII Sent:"), 2, 0);
    g->addWidget(Sent, 2, 1, 1, 2);
    return frame;
}

// The program tools in a row above the program text and its line count.
QGroupBox* MainControlForm::BuildProgramFrame() {
    using programText::ProgramButton;
    // Takes the addresses of the member pointers because it fills them in; until this call they
    // hold no valid button, so the tool row below must come after it. The second list names the
    // kinds of button to make.
    programText::MakeProgramButtons(*this,
                                    {&NewProg, &OpenProg, &SaveProg, &CompileAll, &DownloadSAP, &UploadSAP,
                                     &ViewCompiled, &Command7, "Command7", &Command8, "Command8"},
                                    {ProgramButton::New, ProgramButton::Open, ProgramButton::Save,
                                     ProgramButton::Compile, ProgramButton::View, ProgramButton::Download,
                                     ProgramButton::Upload, ProgramButton::ClearSpace, ProgramButton::OpenText});
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    CompiledTotal = controls::Label(this, "CompiledTotal", programTools::kNoLinesCaption);

    auto* tools = new QHBoxLayout;
    // This list alone sets the order on screen, which differs from the order in the call above:
    // the compiled view comes before the download here.
    for (QPushButton* b :
         {NewProg, OpenProg, SaveProg, CompileAll, ViewCompiled, DownloadSAP, UploadSAP, Command7, Command8})
        tools->addWidget(b);
    auto* column = new QVBoxLayout;
    QGroupBox* frame = controls::Frame(this, "Program", column);
    column->addLayout(tools);
    column->addWidget(OrgProgram);
    column->addWidget(CompiledTotal);
    return frame;
}

// The parameter download and the child windows' buttons, and Close at the right.
QHBoxLayout* MainControlForm::BuildWindowButtons() {
    DownloadPar = controls::Button(this, "DownloadPar", "Download");
    Command11 = controls::Button(this, "Command11", "Setup");
    Command2 = controls::Button(this, "Command2", "Variables");
    XThread = controls::Button(this, "XThread", "X-Thread");
    Close = controls::Button(this, "Close", "Close");

    auto* row = new QHBoxLayout;
    for (QPushButton* b : {DownloadPar, Command11, Command2, XThread})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(Close);
    return row;
}

// The status timer, the product and window buttons, the terminal's Send and Enter.
void MainControlForm::ConnectWindowControls() {
    connect(Timer1, &QTimer::timeout, this, &MainControlForm::Timer1_Timer);
    connect(UploadPar, &QPushButton::clicked, this, &MainControlForm::UploadPar_Click);
    connect(Command3, &QPushButton::clicked, this, &MainControlForm::Command3_Click);
    connect(Close, &QPushButton::clicked, this, &MainControlForm::Close_Click);
    // Unlike clicked, toggled also fires when code calls setChecked with a new state. Code that
    // only shows the device's state in the box must therefore keep Enable_Click from taking it for
    // the user's wish.
    connect(Enable, &QCheckBox::toggled, this, &MainControlForm::Enable_Click);
    connect(DOSet1, &ClickArea::clicked, this, &MainControlForm::DOSet1_Click);
    connect(DOSet2, &ClickArea::clicked, this, &MainControlForm::DOSet2_Click);
    connect(Command1, &QPushButton::clicked, this, &MainControlForm::Command1_Click);
    // Return and Enter in the command box reach eventFilter, which runs Command1_Click and
    // swallows the key. Without this line the command could be sent with the Send button only.
    Text2->installEventFilter(this);
    connect(DownloadPar, &QPushButton::clicked, this, &MainControlForm::DownloadPar_Click);
    connect(Command11, &QPushButton::clicked, this, &MainControlForm::Command11_Click);
    connect(Command2, &QPushButton::clicked, this, &MainControlForm::Command2_Click);
    connect(XThread, &QPushButton::clicked, this, &MainControlForm::XThread_Click);
}

// The motion buttons, the program control and the speed boxes.
void MainControlForm::ConnectMotionControls() {
    // These commands start a motion, so they go through SendMotionCommand, which passes the speed
    // settings along with the command. The first entry is written as std::pair to fix the list's
    // type for the others. Each lambda copies its command pointer, which stays valid because it
    // points to a literal.
    for (auto [button, command] : {std::pair{HLM, "HL-"},
                                   {HLP, "HL+"},
                                   {LM, "L-"},
                                   {LP, "L+"},
                                   {JOGP, "J+"},
                                   {JOGN, "J-"},
                                   {HOMEP, "H+"},
                                   {HOMEN, "H-"}})
        connect(button, &QPushButton::clicked, this, [this, command] { SendMotionCommand(command); });
    // Stops go out at once, without the speeds in front of them.
    for (auto [button, command] : {std::pair{RSTOP, "STOP"},
                                   {ISTOP, "ABORT"},
                                   {resPos, "PX=0"},
                                   {ABSMode, "ABS"},
                                   {INCMode, "INC"},
                                   {clear, "CLR"}})
        connect(button, &QPushButton::clicked, this, [this, command] { SendCommand(command); });
    // These three build their command or choose it at the click, so they cannot stand in the
    // tables of fixed commands. With 1000 in the Position box, ResetPos sends PX=1000, whereas
    // resPos in the table above sends PX=0.
    connect(ABS, &QPushButton::clicked, this, &MainControlForm::ABS_Click);
    connect(Datum, &QPushButton::clicked, this, &MainControlForm::Datum_Click);
    connect(ResetPos, &QPushButton::clicked, this, &MainControlForm::ResetPos_Click);
    // The program commands are free functions that know nothing of this window. Panel() gives them
    // its exchange, a test of LinkOpen and the message box; the test reads the flag when called,
    // so a link lost in the meantime is noticed.
    connect(RunProg, &QPushButton::clicked, this, [this] { panelCommands::RunProg_Click(Panel()); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { panelCommands::PauseProg_Click(Panel()); });
    connect(ContProg, &QPushButton::clicked, this, [this] { panelCommands::ContProg_Click(Panel()); });
    connect(StopProg, &QPushButton::clicked, this, [this] { panelCommands::StopProg_Click(Panel()); });
    // A box the user types into is sent again, also after its start-up read found no number.
    const QLineEdit* speeds[] = {SetSpeed, LSpeed, Accel};
    // textEdited fires on typing but not on setText, so filling a box from code leaves its mark
    // alone. The index must follow the order HSPD, LSPD, ACC used by speedUnread_ and Profile.
    // Once the user has typed in a box and emptied it again, Profile sends 0 for it instead of
    // refusing it.
    for (std::size_t n = 0; n < 3; ++n)
        connect(speeds[n], &QLineEdit::textEdited, this, [this, n] { speedUnread_[n] = false; });
}

void MainControlForm::ConnectProgramButtons() {
    // ToolHost() is called inside the lambda, so the tools get the window's state as it is at the
    // click and not as it was during construction.
    connect(CompileAll, &QPushButton::clicked, this, [this] { programTools::CompileAll(ToolHost()); });
    connect(ViewCompiled, &QPushButton::clicked, this, [this] { programTools::ViewCompiled(ToolHost()); });
    // The open and save lambdas copy these texts because the local variable is gone by the time a
    // button is clicked; a capture by reference would dangle.
    const programText::DialogTexts texts{"Torqwell Program Files (*.prg)|*.prg", "Open Torqwell Program",
                                         "Save Torqwell Program As"};
    // New, Open and Save work on the text box directly and are given no link, so they need no
    // device.
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, platform::appTitle()); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts, platform::appTitle()); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts); });
    connect(Command7, &QPushButton::clicked, this, &MainControlForm::Command7_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &MainControlForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &MainControlForm::UploadSAP_Click);
    connect(Command8, &QPushButton::clicked, this, &MainControlForm::Command8_Click);
}
