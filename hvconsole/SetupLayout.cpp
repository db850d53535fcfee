// The setup window's controls and layout: one builder per frame, each making its frame's controls
// first, and the buttons' connections.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <tuple>

#include "Setup.h"
#include "common/controls/Controls.h"

namespace {

// A text box on the grid's next row, after its caption.
QLineEdit* TextRow(QGridLayout* grid, const char* caption, const char* name, const char* text) {
    // The box takes the widget that owns the grid as its parent, so the grid must already be
    // installed on its frame. rowCount() is one past the last row, and Qt counts at least one row
    // even in an empty grid, so a text row never lands in row 0.
    QLineEdit* box = controls::TextBox(grid->parentWidget(), name, text);
    controls::Row(grid, grid->rowCount(), caption, box);
    return box;
}

}  // namespace

// Places the three columns of frames with the file buttons beneath them, then connects the
// buttons. The builders run first because they assign the control pointers, which hold nothing
// usable until then.
void Setup::buildControls() {
    auto* layout = new QGridLayout(this);
    // Spans rows 0 to 2 so that the tall polarity frame stands beside the three frames stacked in
    // each of the other two columns.
    layout->addWidget(buildPolarityFrame(), 0, 0, 3, 1);
    layout->addWidget(buildCommunicationFrame(), 0, 1);
    layout->addWidget(buildPosicheckFrame(), 1, 1);
    layout->addWidget(buildDioFrame(), 2, 1);
    layout->addWidget(buildMiscFrame(), 0, 2);
    layout->addWidget(buildDriverFrame(), 1, 2);
    layout->addWidget(buildJoystickFrame(), 2, 2);
    layout->addLayout(buildFileButtons(), 3, 0, 1, 3);

    // Each connection reads a button pointer set by one of the builders above, so a button moved
    // to another frame still has to be created before this point.
    connect(UploadPar, &QPushButton::clicked, this, &Setup::UploadPar_Click);
    connect(DownloadPar, &QPushButton::clicked, this, &Setup::DownloadPar_Click);
    connect(Command1, &QPushButton::clicked, this, &Setup::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Setup::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Setup::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Setup::Command4_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &Setup::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &Setup::SaveParameters_Click);
}

// One group per High/Low pair, Low selected; the encoder multiplier, 1X selected.
QGroupBox* Setup::buildPolarityFrame() {
    using namespace controls;
    auto* polarity = Frame(this, "Polarity/Setup");
    polarityFrame_ = polarity;
    QGridLayout* pg = GridOf(polarity);
    pg->addWidget(new QLabel("High"), 0, 1);
    pg->addWidget(new QLabel("Low"), 0, 2);
    // Adds one High/Low row. The two pointers come in by reference, so the window's own members
    // are set, and the row number is read once because adding the caption already raises the
    // count.
    auto pair = [&](const char* row, QRadioButton*& high, const char* highName, QRadioButton*& low,
                    const char* lowName) {
        const int r = pg->rowCount();
        pg->addWidget(new QLabel(row), r, 0);
        high = Option(polarity, highName, "High");
        low = Option(polarity, lowName, "Low");
        // Qt treats radio buttons with the same parent as one exclusive set. Without a group for
        // each row, choosing High for Dir would clear the choice made for Home and every other row
        // in the frame.
        auto* group = new QButtonGroup(polarity);
        group->addButton(high);
        group->addButton(low);
        low->setChecked(true);
        pg->addWidget(high, r, 1);
        pg->addWidget(low, r, 2);
    };
    pair("Dir", DirPolHigh, "DirPolHigh", DirPolLow, "DirPolLow");
    pair("Home", HomePolHigh, "HomePolHigh", HomePolLow, "HomePolLow");
    pair("Limit", LimitPolHigh, "LimitPolHigh", LimitPolLow, "LimitPolLow");
    pair("Latch", LatchPolHigh, "LatchPolHigh", LatchPolLow, "LatchPolLow");
    pair("Z Index", ZPolHigh, "ZPolHigh", ZPolLow, "ZPolLow");
    pair("Output", OutPolHigh, "OutPolHigh", OutPolLow, "OutPolLow");
    pair("Input", InPolHigh, "InPolHigh", InPolLow, "InPolLow");
    pair("SA Err", SAPolHigh, "SAPolHigh", SAPolLow, "SAPolLow");
    pair("Enable", EOPolHigh, "EOPolHigh", EOPolLow, "EOPolLow");
    {
        // The encoder choice takes two rows: captions in r, buttons in r + 1. With the headings in
        // row 0 and nine pairs in rows 1 to 9, r is 10 and the buttons go in row 11.
        const int r = pg->rowCount();
        pg->addWidget(new QLabel("1X"), r, 1);
        pg->addWidget(new QLabel("2X"), r, 2);
        pg->addWidget(new QLabel("4X"), r, 3);
        pg->addWidget(new QLabel("Encoder"), r + 1, 0);
        EncoderX1 = Option(polarity, "EncoderX1", "");
        EncoderX2 = Option(polarity, "EncoderX2", "x2");
        EncoderX4 = Option(polarity, "EncoderX4", "x4");
        // The three multipliers get a group of their own, which keeps them exclusive among
        // themselves and apart from the High/Low pairs.
        auto* group = new QButtonGroup(polarity);
        for (auto* b : {EncoderX1, EncoderX2, EncoderX4})
            group->addButton(b);
        EncoderX1->setChecked(true);
        pg->addWidget(EncoderX1, r + 1, 1);
        pg->addWidget(EncoderX2, r + 1, 2);
        pg->addWidget(EncoderX4, r + 1, 3);
    }
    pg->setRowStretch(pg->rowCount(), 1);  // rows packed at the top of the frame
    // Ties each pair to its bit in the polarity word. The table copies the pointers, so it must be
    // filled after the pair() calls. Its order follows the bits, not the screen: Limit (16) comes
    // before Home (32). Each row has a single bit of its own, so rows combine without overlap; Dir
    // and Home together make 2 + 32 = 34. The encoder buttons are not in the table.
    polarityRows_ = {
        {2, DirPolHigh, DirPolLow},      {16, LimitPolHigh, LimitPolLow}, {32, HomePolHigh, HomePolLow},
        {64, LatchPolHigh, LatchPolLow}, {128, ZPolHigh, ZPolLow},        {1024, OutPolHigh, OutPolLow},
        {2048, InPolHigh, InPolLow},     {4096, SAPolHigh, SAPolLow},     {8192, EOPolHigh, EOPolLow}};
    return polarity;
}

// Builds the two lists without adding items to them here, so they need filling before a value can
// be selected in them.
QGroupBox* Setup::buildCommunicationFrame() {
    using namespace controls;
    auto* comm = Frame(this, "Communication Setup");
    QGridLayout* cg = GridOf(comm);
    baudCombo = Combo(comm, "baudCombo", false);
    DeviceIDCombo = Combo(comm, "DeviceIDCombo", false);
    // Made directly instead of through TextRow, which has no argument for the unit shown after the
    // box.
    Watchdog = TextBox(comm, "Watchdog", "0");
    RT = Check(comm, "RT", "ID appended to response");
    Row(cg, cg->rowCount(), "Baud Rate", baudCombo);
    Row(cg, cg->rowCount(), "Device ID", DeviceIDCombo);
    Row(cg, cg->rowCount(), "Time-out Counter", Watchdog, "ms");
    // The check box carries its own text, so it has no caption cell and spans the three columns.
    cg->addWidget(RT, cg->rowCount(), 0, 1, 3);
    return comm;
}

QGroupBox* Setup::buildPosicheckFrame() {
    using namespace controls;
    auto* posicheck = Frame(this, "Posicheck Control");
    QGridLayout* sg = GridOf(posicheck);
    PosicheckEnable = Check(posicheck, "PosicheckEnable", "");
    Row(sg, sg->rowCount(), "Enable", PosicheckEnable);
    // TextRow appends at the bottom of the grid, so the order of these calls is the order on the
    // screen.
    PosicheckRatio = TextRow(sg, "Ratio", "PosicheckRatio", "1");
    PosicheckMaxAttempt = TextRow(sg, "Max Attempt", "PosicheckMaxAttempt", "1");
    PosicheckTolRange = TextRow(sg, "Tol Range", "PosicheckTolRange", "1");
    PosicheckErrorRange = TextRow(sg, "Error Range", "PosicheckErrorRange", "1");
    return posicheck;
}

QGroupBox* Setup::buildDioFrame() {
    using namespace controls;
    auto* dio = Frame(this, "DIO Control");
    QGridLayout* dg = GridOf(dio);
    DIOenable = Check(dio, "DIOenable", "Enable");
    Command4 = Button(dio, "Command4", "DIO Control Setup");
    // Both controls have fixed cells in row 0; a further row added through rowCount() would start
    // below them.
    dg->addWidget(DIOenable, 0, 0);
    dg->addWidget(Command4, 0, 1);
    return dio;
}

QGroupBox* Setup::buildMiscFrame() {
    using namespace controls;
    auto* misc = Frame(this, "Misc Settings");
    QGridLayout* mg = GridOf(misc);
    EnaDEC = Check(misc, "EnaDEC", "Enable Decel");
    IERR = Check(misc, "IERR", "IERR");
    RZ = Check(misc, "RZ", "RZ");
    mg->addWidget(EnaDEC, 0, 0);
    mg->addWidget(IERR, 0, 1);
    mg->addWidget(RZ, 0, 2);
    // The check boxes above occupy row 0, so these text rows begin at row 1 and run to row 4.
    LCA = TextRow(mg, "LCA", "LCA", "0");
    HCA = TextRow(mg, "HCA", "HCA", "0");
    DOBOOT = TextRow(mg, "DO Boot", "DOBOOT", "0");
    EOBOOT = TextRow(mg, "EO Boot", "EOBOOT", "0");
    RunOnBoot = Check(misc, "RunOnBoot", "Auto Run 0");
    RunOnBoot2 = Check(misc, "RunOnBoot2", "Auto Run 1");
    // Read once for both boxes: placing RunOnBoot raises the count, and a second call would put
    // RunOnBoot2 one row lower.
    const int bootRow = mg->rowCount();
    mg->addWidget(RunOnBoot, bootRow, 0);
    mg->addWidget(RunOnBoot2, bootRow, 1);
    return misc;
}

// The microstep driver behind the controller, read and written on its own.
QGroupBox* Setup::buildDriverFrame() {
    using namespace controls;
    auto* driver = Frame(this, "Driver Settings");
    QGridLayout* vg = GridOf(driver);
    MicrostepSelect = Combo(driver, "MicrostepSelect", false);
    RunCurrentSelect = Combo(driver, "RunCurrentSelect", false);
    IdleCurrentSelect = Combo(driver, "IdleCurrentSelect", false);
    IdleTimeSelect = Combo(driver, "IdleTimeSelect", false);
    Command1 = Button(driver, "Command1", "Read");
    Command2 = Button(driver, "Command2", "Write");
    Row(vg, vg->rowCount(), "uStepping", MicrostepSelect);
    Row(vg, vg->rowCount(), "Run Curr", RunCurrentSelect, "mA");
    Row(vg, vg->rowCount(), "Idle Curr", IdleCurrentSelect, "mA");
    Row(vg, vg->rowCount(), "Idle Time", IdleTimeSelect, "c-sec");
    vg->addWidget(Command1, vg->rowCount(), 0);
    // Placing Command1 has already added a row, so one is taken off to stay beside it. With the
    // four lists in rows 1 to 4, Command1 goes in row 5, the count becomes 6, and 6 - 1 puts
    // Command2 in row 5 too.
    vg->addWidget(Command2, vg->rowCount() - 1, 1);
    return driver;
}

// The joystick settings are never read: only those edited here go out.
QGroupBox* Setup::buildJoystickFrame() {
    using namespace controls;
    auto* joystick = Frame(this, "Joystick Control");
    QGridLayout* jg = GridOf(joystick);
    joyenable = Check(joystick, "joyenable", "Enable");
    jg->addWidget(joyenable, 0, 0);
    // The joystick settings: control, label, command.
    const std::tuple<QLineEdit*&, const char*, const char*, const char*> joystickRows[] = {
        {JoyMaxSpdX, "JoyMaxSpdX", "Max Spd", "JV1="},    {JoyMaxDeltaX, "JoyMaxDeltaX", "Spd Delta", "JV3="},
        {JoyZeroTolX, "JoyZeroTolX", "Zero Tol", "JV5="}, {NegOuterX, "NegOuterX", "Neg Outer", "JL1="},
        {NegInnerX, "NegInnerX", "Neg Inner", "JL2="},    {PosInnerX, "PosInnerX", "Pos Inner", "JL3="},
        {PosOuterX, "PosOuterX", "Pos Outer", "JL4="}};
    // The first element of each entry is a reference to a member pointer, so assigning to field
    // sets the window's own member although the table is const.
    for (const auto& [field, name, label, command] : joystickRows) {
        field = TextRow(jg, label, name, "0");
        // Must follow the assignment, since the pointer is copied. The Neg Inner entry, for
        // example, stores its box with the label "Neg Inner" and the command "JL2=", which ends
        // where the value is to be added.
        joystick_.push_back({field, label, command});
    }
    JoyOn = Button(joystick, "JoyOn", "ON");
    JoyOff = Button(joystick, "JoyOff", "OFF");
    jg->addWidget(JoyOn, jg->rowCount(), 0);
    // Subtracts one because JoyOn has just added the row that both buttons share.
    jg->addWidget(JoyOff, jg->rowCount() - 1, 1);
    return joystick;
}

// The parameter file and the device transfers, and Close.
QHBoxLayout* Setup::buildFileButtons() {
    using namespace controls;
    // Has no parent yet; buildControls hands it to the window's grid, which then owns it. The
    // buttons belong to the window from the start.
    auto* buttons = new QHBoxLayout;
    OpenParameters = Button(this, "OpenParameters", "Open");
    SaveParameters = Button(this, "SaveParameters", "Save");
    DownloadPar = Button(this, "DownloadPar", "Down");
    UploadPar = Button(this, "UploadPar", "Upload");
    Command3 = Button(this, "Command3", "Close");
    // The list copies the pointers, so all five buttons must exist by now; its order is their
    // order in the row.
    for (auto* b : {OpenParameters, SaveParameters, DownloadPar, UploadPar, Command3})
        buttons->addWidget(b);
    return buttons;
}
