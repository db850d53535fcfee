// The setup window's controls and layout: one builder per frame, each making its frame's controls
// first, and the tab order.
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
#include <QVBoxLayout>

#include "Setup.h"
#include "common/controls/Controls.h"

namespace {

// These three tables are read with the same index g in BuildPolarityFrame, so entry g must mean
// the same group in each of them: index 4 gives the title "Z Index" with the names "ZPolLow" and
// "ZPolHigh". Reordering one table alone would put a title over another group's buttons.
const char* const kGroups[nwSetup::kPolarityGroups] = {"Dir",    "Limit", "Home",   "Latch", "Z Index",
                                                       "Output", "Input", "SA Err", "Enable"};
const char* const kLowNames[nwSetup::kPolarityGroups] = {"DirPolLow",   "LimitPolLow", "HomePolLow",
                                                         "LatchPolLow", "ZPolLow",     "OutPolLow",
                                                         "InPolLow",    "SAPolLow",    "EOPolLow"};
const char* const kHighNames[nwSetup::kPolarityGroups] = {"DirPolHigh",   "LimitPolHigh", "HomePolHigh",
                                                          "LatchPolHigh", "ZPolHigh",     "OutPolHigh",
                                                          "InPolHigh",    "SAPolHigh",    "EOPolHigh"};

}  // namespace

// Misc and communication on the left, posicheck and the driver in the middle, the polarity on the
// right, the window's buttons below.
void Setup::BuildLayout() {
    // The builders run first because KeepTabOrder and the layout code read the pointers they set.
    // Creation order also counts: the polarity radio buttons are not in KeepTabOrder's list, so
    // they stay in the order they were made, behind the controls that are.
    QGroupBox* misc = BuildMiscFrame();
    QGroupBox* posicheck = BuildPosicheckFrame();
    QGroupBox* comm = BuildCommunicationFrame();
    QGroupBox* driver = BuildDriverFrame();
    QHBoxLayout* buttons = BuildButtons();
    QGroupBox* polarity = BuildPolarityFrame();
    KeepTabOrder();

    // The inner layouts start without a parent; addLayout hands each one to the layout around it.
    // Only the outermost is constructed on the window, which makes it the window's own layout and
    // gives it charge of the rest, including the button row that BuildButtons returns without a
    // parent.
    auto* columns = new QHBoxLayout;
    auto* c1 = new QVBoxLayout;
    c1->addWidget(misc);
    c1->addWidget(comm);
    auto* c2 = new QVBoxLayout;
    c2->addWidget(posicheck);
    c2->addWidget(driver);
    columns->addLayout(c1);
    columns->addLayout(c2);
    columns->addWidget(polarity);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

QGroupBox* Setup::BuildMiscFrame() {
    using namespace controls;
    RunOnBoot = Check(this, "RunOnBoot", "Auto Run 0");
    RunOnBoot2 = Check(this, "RunOnBoot2", "Auto Run 1");
    EnaDEC = Check(this, "EnaDEC", "Enable Decel");
    RZ = Check(this, "RZ", "RZ");
    IERR = Check(this, "IERR", "IERR");
    LCA = TextBox(this, "LCA", "0");
    HCA = TextBox(this, "HCA", "0");
    EOBOOT = TextBox(this, "EOBOOT", "0");
    DOBOOT = TextBox(this, "DOBOOT", "0");
    auto* misc = new QGroupBox("Misc Settings", this);
    // A grid constructed on the group box makes the box the parent of what is added to it, so the
    // controls created above with the window as parent move into the frame here.
    auto* grid = new QGridLayout(misc);
    // One row counter runs through both loops. The five check boxes take rows 0 to 4 and span both
    // columns, so "LCA" starts at row 5 and "DO Boot" ends at row 8.
    int row = 0;
    for (QCheckBox* c : {RunOnBoot, RunOnBoot2, EnaDEC, RZ, IERR})
        grid->addWidget(c, row++, 0, 1, 2);
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the later braced entries are converted to that type.
    for (auto [label, box] :
         {std::pair{"LCA", LCA}, {"HCA", HCA}, {"EO Boot", EOBOOT}, {"DO Boot", DOBOOT}}) {
        // The label uses the row without advancing it; the increment belongs to the box's call, so
        // the two share a row.
        grid->addWidget(new QLabel(label, misc), row, 0);
        grid->addWidget(box, row++, 1);
    }
    return misc;
}

QGroupBox* Setup::BuildPosicheckFrame() {
    using namespace controls;
    PosicheckEnable = Check(this, "PosicheckEnable", "Enable");
    PosicheckRatio = TextBox(this, "PosicheckRatio", "1");
    PosicheckMaxAttempt = TextBox(this, "PosicheckMaxAttempt", "1");
    PosicheckTolRange = TextBox(this, "PosicheckTolRange", "1");
    PosicheckErrorRange = TextBox(this, "PosicheckErrorRange", "1");
    auto* posicheck = new QGroupBox("Posicheck Control", this);
    auto* grid = new QGridLayout(posicheck);
    grid->addWidget(PosicheckEnable, 0, 0, 1, 2);
    // Row 0 is taken by the check box spanning both columns, so the labelled boxes fill rows 1 to
    // 4.
    int row = 1;
    for (auto [label, box] : {std::pair{"Ratio", PosicheckRatio},
                              {"Max Attempt", PosicheckMaxAttempt},
                              {"Tol Range", PosicheckTolRange},
                              {"Error Range", PosicheckErrorRange}}) {
        grid->addWidget(new QLabel(label, posicheck), row, 0);
        grid->addWidget(box, row++, 1);
    }
    return posicheck;
}

QGroupBox* Setup::BuildCommunicationFrame() {
    IPAddr = controls::TextBox(this, "IPAddr", "");
    Watchdog = controls::TextBox(this, "Watchdog", "0");
    auto* comm = new QGroupBox("Communication Setup", this);
    auto* grid = new QGridLayout(comm);
    grid->addWidget(new QLabel("IP Address", comm), 0, 0);
    grid->addWidget(IPAddr, 0, 1);
    grid->addWidget(new QLabel("Time-out Counter", comm), 1, 0);
    grid->addWidget(Watchdog, 1, 1);
    // The unit stands in a third column that only this row uses.
    grid->addWidget(new QLabel("ms", comm), 1, 2);
    return comm;
}

// The microstep driver behind the controller: its lists, clock and temperature, Read and Write.
QGroupBox* Setup::BuildDriverFrame() {
    using namespace controls;
    ck = TextBox(this, "ck", "0");
    temperature = TextBox(this, "temperature", "0");
    MicrostepSelect = Combo(this, "MicrostepSelect", false);
    RunCurrentSelect = Combo(this, "RunCurrentSelect", false);
    IdleCurrentSelect = Combo(this, "IdleCurrentSelect", false);
    IdleTimeSelect = Combo(this, "IdleTimeSelect", false);
    DIRECT = Combo(this, "DIRECT", false);
    Command1 = Button(this, "Command1", "Read");
    Command2 = Button(this, "Command2", "Write");
    // With this as the context object the connection ends when the window is destroyed, so the
    // lambda cannot run on a dead window. The lambda also drops the checked flag that clicked
    // carries.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    auto* driver = new QGroupBox("ZRN-ED2 Setting", this);
    auto* grid = new QGridLayout(driver);
    int row = 0;
    // The pair type is written out here because the list mixes combo boxes and text boxes;
    // deduction from the first entry would give a combo box pointer, which the text boxes do not
    // convert to. QWidget* is their common base and enough for the grid.
    for (auto [label, w] : {std::pair<const char*, QWidget*>{"uStep", MicrostepSelect},
                            {"Run Curr (mA)", RunCurrentSelect},
                            {"Idle Curr (mA)", IdleCurrentSelect},
                            {"Idle Time (c-sec)", IdleTimeSelect},
                            {"Dir", DIRECT},
                            {"Clk", ck},
                            {"Temp", temperature}}) {
        grid->addWidget(new QLabel(label, driver), row, 0);
        grid->addWidget(w, row++, 1);
    }
    // The loop leaves row at 7, one past "Temp", so the two buttons get a row of their own.
    grid->addWidget(Command1, row, 0);
    grid->addWidget(Command2, row, 1);
    return driver;
}

// Low and High of each group, two groups to a row, and the encoder mode last.
QGroupBox* Setup::BuildPolarityFrame() {
    auto* polarity = new QGroupBox("Polarity/Setup", this);
    polarityFrame_ = polarity;
    auto* grid = new QGridLayout(polarity);
    for (int g = 0; g < nwSetup::kPolarityGroups; ++g) {
        // Each pair gets its own group box because radio buttons exclude each other among siblings
        // of one parent. With the shared polarity frame as their parent, choosing Low in one group
        // would clear the choice in the others.
        auto* frame = new QGroupBox(kGroups[g], polarity);
        auto* h = new QHBoxLayout(frame);
        PolLow[g] = new QRadioButton("Low", frame);
        PolLow[g]->setObjectName(kLowNames[g]);
        PolHigh[g] = new QRadioButton("High", frame);
        PolHigh[g]->setObjectName(kHighNames[g]);
        h->addWidget(PolLow[g]);
        h->addWidget(PolHigh[g]);
        // A fresh pair has neither button checked, so Low is set to let each group start with
        // exactly one choice.
        PolLow[g]->setChecked(true);
        // Two groups to a row: g = 5 lands in row 2, column 1, and g = 8 in row 4, column 0.
        grid->addWidget(frame, g / 2, g % 2);
    }
    // The encoder modes need a parent of their own for the same exclusion: one of the three is
    // checked, independently of the Low and High pairs.
    auto* encoder = new QGroupBox("Encoder", polarity);
    auto* h = new QHBoxLayout(encoder);
    EncoderX1 = new QRadioButton("1X", encoder);
    EncoderX1->setObjectName("EncoderX1");
    EncoderX2 = new QRadioButton("x2", encoder);
    EncoderX2->setObjectName("EncoderX2");
    EncoderX4 = new QRadioButton("x4", encoder);
    EncoderX4->setObjectName("EncoderX4");
    for (QRadioButton* r : {EncoderX1, EncoderX2, EncoderX4})
        h->addWidget(r);
    EncoderX1->setChecked(true);
    // The cell is fixed, not computed: nine groups end at row 4, column 0, and this is the free
    // place beside the last one. A tenth group would land on the same cell.
    grid->addWidget(encoder, 4, 1);
    return polarity;
}

QHBoxLayout* Setup::BuildButtons() {
    using namespace controls;
    UploadPar = Button(this, "UploadPar", "Upload");
    DownloadPar = Button(this, "DownloadPar", "Down");
    StoreToFlash = Button(this, "StoreToFlash", "Store");
    SaveParameters = Button(this, "SaveParameters", "Save");
    OpenParameters = Button(this, "OpenParameters", "Open");
    // The caption matters beyond its looks: the poll gate recognises a closing button by the exact
    // text "Close" and handles its press at once. Under another caption, a press during a poll
    // would be held until the poll ends.
    Command3 = Button(this, "Command3", "Close");
    connect(UploadPar, &QPushButton::clicked, this, [this] { UploadPar_Click(); });
    connect(DownloadPar, &QPushButton::clicked, this, [this] { DownloadPar_Click(); });
    connect(StoreToFlash, &QPushButton::clicked, this, [this] { StoreToFlash_Click(); });
    connect(SaveParameters, &QPushButton::clicked, this, [this] { SaveParameters_Click(); });
    connect(OpenParameters, &QPushButton::clicked, this, [this] { OpenParameters_Click(); });
    // Close has no click handler of its own and goes straight to reject().
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    // The row has no parent yet; BuildLayout takes it over when it adds it below the columns.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {UploadPar, DownloadPar, StoreToFlash, SaveParameters, OpenParameters, Command3})
        buttons->addWidget(b);
    return buttons;
}

// Tab runs as it always has: the check boxes, the text boxes, the driver lists, the window's buttons,
// the driver's Read and Write; the polarity options follow.
void Setup::KeepTabOrder() {
    // The list holds QWidget pointers so that check boxes, text boxes, lists and buttons fit in
    // one array. Each must already exist and belong to this window, since setTabOrder links
    // widgets of the same window only. A new control has to be entered here to get a definite
    // place.
    QWidget* const order[] = {RunOnBoot,
                              RunOnBoot2,
                              EnaDEC,
                              RZ,
                              IERR,
                              PosicheckEnable,
                              LCA,
                              HCA,
                              EOBOOT,
                              DOBOOT,
                              PosicheckRatio,
                              PosicheckMaxAttempt,
                              PosicheckTolRange,
                              PosicheckErrorRange,
                              IPAddr,
                              Watchdog,
                              ck,
                              temperature,
                              MicrostepSelect,
                              RunCurrentSelect,
                              IdleCurrentSelect,
                              IdleTimeSelect,
                              DIRECT,
                              UploadPar,
                              DownloadPar,
                              StoreToFlash,
                              SaveParameters,
                              OpenParameters,
                              Command3,
                              Command1,
                              Command2};
    // Each call moves the second widget to just behind the first, so the pairs must run front to
    // back. Backwards, linking B to C and then A to B would pull B away from C again. The loop
    // starts at 1 because each step looks back at n - 1.
    for (std::size_t n = 1; n < std::size(order); ++n)
        setTabOrder(order[n - 1], order[n]);
}
