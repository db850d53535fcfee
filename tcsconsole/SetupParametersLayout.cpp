// The setup window's controls, made in their tab order, and their layout: one builder per frame.
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <utility>

#include "common/controls/Controls.h"
#include "tcsconsole/SetupParameters.h"

namespace {
// A frame with a grid of its own.
std::pair<QGroupBox*, QGridLayout*> Frame(QWidget* parent, const char* caption) {
    // The grid is made with the box as its parent, which installs it as the box's layout: widgets
    // added to it later become children of the box. The box itself belongs to `parent`, so no
    // builder deletes anything.
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    return {box, new QGridLayout(box)};
}
}  // namespace

// The controls in their tab order; the frames take them in BuildLayout.
void SetupParameters::CreateControls() {
    // The member pointers have no initial value, so this must run before BuildLayout, whose
    // builders hand them straight to the grids. The polarity radio buttons are made later, in
    // BuildPolarityFrame, and so come last in the tab order.
    RunCurrentSelect = controls::Combo(this, "RunCurrentSelect", false);
    IdleCurrentSelect = controls::Combo(this, "IdleCurrentSelect", false);
    Microstep = controls::Combo(this, "Microstep", false);
    Autostart = controls::Check(this, "Autostart", "Auto Run 0");
    Autostart1 = controls::Check(this, "Autostart1", "Auto Run 1");
    DOBOOT = controls::TextBox(this, "DOBOOT", "0");
    LCA = controls::TextBox(this, "LCA", "0");
    HCA = controls::TextBox(this, "HCA", "0");
    DisableLimit = controls::Check(this, "DisableLimit", "Limit");
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", false);
    baudCombo = controls::Combo(this, "baudCombo", false);
    RT = controls::Check(this, "RT", "Append name to response");
    // With tristate off, a click on a new box goes between clear and checked and does not land on
    // grey, the 2 of ParameterValues; that state has to be set by code.
    for (QCheckBox* box : {Autostart, Autostart1, DisableLimit, RT})
        box->setTristate(false);
    // Made before the other buttons, so the Tab key comes to it ahead of Upload although
    // BuildButtons places it at the right end.
    Close = controls::Button(this, "Close", "Close");
    SetSN = controls::Button(this, "SetSN", "Store");
    UploadPar = controls::Button(this, "UploadPar", "Upload");
    DownloadPar = controls::Button(this, "DownloadPar", "Down");
    OpenParameters = controls::Button(this, "OpenParameters", "Open");
    SaveParameters = controls::Button(this, "SaveParameters", "Save");
}

void SetupParameters::BuildLayout() {
    auto* top = new QGridLayout(this);
    top->addWidget(BuildCurrentFrame(), 0, 0);
    top->addWidget(BuildMicrostepFrame(), 1, 0);
    top->addWidget(BuildBootFrame(), 2, 0);
    top->addWidget(BuildHomeFrame(), 0, 1);
    top->addWidget(BuildDisableFrame(), 1, 1);
    top->addWidget(BuildCommunicationFrame(), 2, 1);
    // Starts at row 0 of the third column and spans three rows, to stand beside both stacks of
    // three frames.
    top->addWidget(BuildPolarityFrame(), 0, 2, 3, 1);
    // BuildButtons returns a layout without a parent; adding it here makes the top grid its owner.
    top->addLayout(BuildButtons(), 3, 0, 1, 3);
}

QGroupBox* SetupParameters::BuildCurrentFrame() {
    auto [current, g] = Frame(this, "Current");
    g->addWidget(controls::Caption(current, "Run"), 0, 0);
    g->addWidget(RunCurrentSelect, 0, 1);
    g->addWidget(controls::Caption(current, "mA"), 0, 2);
    g->addWidget(controls::Caption(current, "Idle"), 1, 0);
    g->addWidget(IdleCurrentSelect, 1, 1);
    g->addWidget(controls::Caption(current, "mA"), 1, 2);
    return current;
}

QGroupBox* SetupParameters::BuildMicrostepFrame() {
    auto [micro, g] = Frame(this, "Microstep");
    g->addWidget(Microstep, 0, 0);
    return micro;
}

QGroupBox* SetupParameters::BuildBootFrame() {
    auto [boot, g] = Frame(this, "Boot Up");
    g->addWidget(Autostart, 0, 0);
    g->addWidget(Autostart1, 1, 0);
    g->addWidget(controls::Caption(boot, "DO Boot"), 2, 0);
    g->addWidget(DOBOOT, 2, 1);
    return boot;
}

QGroupBox* SetupParameters::BuildHomeFrame() {
    auto [home, g] = Frame(this, "Home Parameters");
    g->addWidget(controls::Caption(home, "LCA"), 0, 0);
    g->addWidget(LCA, 0, 1);
    g->addWidget(controls::Caption(home, "HCA"), 1, 0);
    g->addWidget(HCA, 1, 1);
    return home;
}

QGroupBox* SetupParameters::BuildDisableFrame() {
    auto [disable, g] = Frame(this, "Disable");
    g->addWidget(DisableLimit, 0, 0);
    return disable;
}

QGroupBox* SetupParameters::BuildCommunicationFrame() {
    auto [comm, g] = Frame(this, "Communication Setup");
    g->addWidget(controls::Caption(comm, "Device ID"), 0, 0);
    g->addWidget(DeviceIDCombo, 0, 1);
    g->addWidget(controls::Caption(comm, "Baud Rate"), 1, 0);
    g->addWidget(baudCombo, 1, 1);
    g->addWidget(RT, 2, 0, 1, 2);
    return comm;
}

// A row per setting: its caption and the pair of options, the first chosen.
QGroupBox* SetupParameters::BuildPolarityFrame() {
    auto [polarity, g] = Frame(this, "Polarity");
    polarity_ = polarity;
    // Each row holds the addresses of two members, so the loop can store the buttons it makes in
    // them: for "Dir", `*row.first` is DirPol1 itself. The rows stand in the order of the polarity
    // bits, Dir for bit 0 down to SA Err for bit 4.
    struct Row {
        const char* label;
        QRadioButton** first;
        const char* firstName;
        QRadioButton** second;
        const char* secondName;
    } rows[] = {
        {"Dir", &DirPol1, "DirPol1", &DirPol2, "DirPol2"},
        {"Limits", &LimPol1, "LimPol1", &LimPol2, "LimPol2"},
        {"Home", &HomePol1, "HomePol1", &HomePol2, "HomePol2"},
        {"DO", &dopol1, "dopol1", &dopol2, "dopol2"},
        {"SA Err", &sapol1, "sapol1", &sapol2, "sapol2"},
    };
    int r = 0;
    for (const Row& row : rows) {
        // Radio buttons under one parent exclude each other, so each pair gets a frame of its own;
        // directly in the group box, all ten would allow a single choice.
        auto* pair = new QFrame(polarity);
        auto* pl = new QHBoxLayout(pair);
        pl->setContentsMargins(0, 0, 0, 0);
        *row.first = new QRadioButton(pair);
        (*row.first)->setObjectName(row.firstName);
        *row.second = new QRadioButton(pair);
        (*row.second)->setObjectName(row.secondName);
        // The group is exclusive by default and is deleted with the frame. Checking the first
        // button leaves the row's second one off, which is a 0 bit in the polarity word.
        auto* group = new QButtonGroup(pair);
        group->addButton(*row.first);
        group->addButton(*row.second);
        (*row.first)->setChecked(true);
        pl->addWidget(*row.first);
        pl->addWidget(*row.second);
        g->addWidget(controls::Caption(polarity, row.label), r, 0);
        g->addWidget(pair, r, 1);
        ++r;
    }
    return polarity;
}

QHBoxLayout* SetupParameters::BuildButtons() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {UploadPar, DownloadPar, SetSN, OpenParameters, SaveParameters})
        buttons->addWidget(b);
    // The stretch takes the spare width and so pushes Close to the right edge.
    buttons->addStretch();
    buttons->addWidget(Close);
    return buttons;
}
