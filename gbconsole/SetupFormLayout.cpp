// The setup window's controls and layout: one builder per frame, each making its frame's controls
// first.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "SetupForm.h"
#include "common/controls/Controls.h"

// Left: device number and polarities; right: homing, currents, limit disable, boot-up; the buttons
// below.
void SetupForm::BuildLayout() {
    // Builders assign the public control pointers, which have no initializer in the class, so this
    // must run before other code touches a box, button or label. Qt's default tab order follows
    // construction, so the order of these calls also decides how Tab moves through the window.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildDeviceFrame());
    left->addWidget(BuildPolarityFrame());
    auto* right = new QVBoxLayout;
    right->addWidget(BuildHomingFrame());
    right->addWidget(BuildCurrentFrame());
    right->addWidget(BuildDisableFrame());
    right->addWidget(BuildBootFrame());
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // Constructing it with the dialog installs it as the window's layout. The column layouts are
    // made without a parent and get their owner when they are added to another layout.
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addLayout(BuildButtons());
}

// The controls start as children of the dialog, and adding them to the frame's layout reparents
// them to the frame. From then on, hiding or disabling the frame also affects them.
QGroupBox* SetupForm::BuildDeviceFrame() {
    DN = controls::Combo(this, "DN", false);
    SetDN = controls::Button(this, "SetDN", "Set");
    auto* frame = new QGroupBox("Device ID", this);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(DN);
    row->addWidget(SetDN);
    return frame;
}

// One row per polarity: its caption, High (no caption) and Low, Low chosen.
QGroupBox* SetupForm::BuildPolarityFrame() {
    auto* frame = new QGroupBox("Polarity", this);
    // Kept so that the seven rows can be addressed through one widget.
    polarity_ = frame;
    auto* g = new QGridLayout(frame);
    // Builds one row and returns its two buttons. The label argument may be null, and then the
    // caption widget is not handed back, as for Dir and Limit.
    auto pair = [&](int row, const char* caption, const char* highName, const char* lowName, QLabel** label,
                    const char* labelName) {
        // Radio buttons exclude each other among siblings of one parent. Without a container per
        // row, all fourteen would form a single group and only one polarity could be chosen at a
        // time.
        auto* buttons = new QWidget(frame);
        auto* bl = new QHBoxLayout(buttons);
        bl->setContentsMargins(0, 0, 0, 0);
        auto* high = new QRadioButton(buttons);
        high->setObjectName(highName);
        auto* low = new QRadioButton("Low", buttons);
        low->setObjectName(lowName);
        // Gives each row a definite choice from the start. Qt won't uncheck the checked button of
        // an exclusive pair directly, so switch a row by checking the other button.
        low->setChecked(true);
        bl->addWidget(high);
        bl->addWidget(low);
        QLabel* l =
            labelName ? controls::Label(frame, labelName, caption) : controls::Caption(frame, caption);
        if (label)
            *label = l;
        g->addWidget(l, row, 0);
        g->addWidget(buttons, row, 1);
        // High comes first, matching the order in each std::tie below; swapping one side would
        // exchange the two members and invert that polarity.
        return std::pair{high, low};
    };
    // The number is only the grid row, 0 to 6 from top to bottom; the bit of the polarity word is
    // held separately in PolarityRow.
    std::tie(DirPolHigh, DirPolLow) = pair(0, "Dir", "DirPolHigh", "DirPolLow", nullptr, nullptr);
    std::tie(LimitPolHigh, LimitPolLow) = pair(1, "Limit", "LimitPolHigh", "LimitPolLow", nullptr, nullptr);
    std::tie(HomePolHigh, HomePolLow) = pair(2, "Home", "HomePolHigh", "HomePolLow", &HomePol, "HomePol");
    std::tie(DOPolHigh, DOPolLow) = pair(3, "DO", "DOPolHigh", "DOPolLow", &DOPol, "DOPol");
    std::tie(DIPolHigh, DIPolLow) = pair(4, "DI", "DIPolHigh", "DIPolLow", &DIPol, "DIPol");
    std::tie(EnablePolHigh, EnablePolLow) =
        pair(5, "Enable", "EnablePolHigh", "EnablePolLow", &EnablePol, "EnablePol");
    // Label1 is the caption of the SA Err row.
    std::tie(SAPolHigh, SAPolLow) = pair(6, "SA Err", "SAPolHigh", "SAPolLow", &Label1, "Label1");
    return frame;
}

QGroupBox* SetupForm::BuildHomingFrame() {
    // Both captions are kept as members, so they can be changed together with their boxes.
    LCALabel = controls::Label(this, "LCALabel", "LCA");
    LCA = controls::TextBox(this, "LCA", "100");
    HCALabel = controls::Label(this, "HCALabel", "HCA");
    HCA = controls::TextBox(this, "HCA", "100");
    auto* frame = new QGroupBox("Homing", this);
    auto* g = new QGridLayout(frame);
    g->addWidget(LCALabel, 0, 0);
    g->addWidget(LCA, 0, 1);
    g->addWidget(HCALabel, 1, 0);
    g->addWidget(HCA, 1, 1);
    return frame;
}

QGroupBox* SetupForm::BuildCurrentFrame() {
    RunCurrent = controls::TextBox(this, "RunCurrent", "0");
    IdleCurrent = controls::TextBox(this, "IdleCurrent", "0");
    IdleCounter = controls::TextBox(this, "IdleCounter", "0");
    auto* frame = new QGroupBox("Current", this);
    auto* g = new QGridLayout(frame);
    // The table copies the box pointers, so the three boxes must be created before it.
    const std::tuple<const char*, QLineEdit*, const char*> rows[] = {{"Run Current", RunCurrent, "mA"},
                                                                     {"Idle Current", IdleCurrent, "mA"},
                                                                     {"Idle Time", IdleCounter, "cS"}};
    int row = 0;
    // Caption, box and unit go to columns 0, 1 and 2; the third entry, Idle Time, therefore lands
    // in grid row 2 with its unit at the right.
    for (const auto& [caption, box, unit] : rows) {
        g->addWidget(controls::Caption(frame, caption), row, 0);
        g->addWidget(box, row, 1);
        g->addWidget(controls::Caption(frame, unit), row, 2);
        ++row;
    }
    return frame;
}

QGroupBox* SetupForm::BuildDisableFrame() {
    DisableLimit = controls::Check(this, "DisableLimit", "Limit");
    // The layout needs no variable, as constructing it on the frame already makes the frame its
    // owner.
    auto* frame = new QGroupBox("Disable", this);
    (new QVBoxLayout(frame))->addWidget(DisableLimit);
    return frame;
}

QGroupBox* SetupForm::BuildBootFrame() {
    RunOnBoot = controls::Check(this, "RunOnBoot", "Auto Run 0");
    RunOnBoot1 = controls::Check(this, "RunOnBoot1", "Auto Run 1");
    DOBOOTLabel = controls::Label(this, "DOBOOTLabel", "DO Boot");
    DOBOOT = controls::TextBox(this, "DOBOOT", "0");
    EOBOOTLabel = controls::Label(this, "EOBOOTLabel", "EO Boot");
    EOBOOT = controls::TextBox(this, "EOBOOT", "0");
    auto* frame = new QGroupBox("Boot Up", this);
    auto* g = new QGridLayout(frame);
    // Each check box spans one row and two columns, so its long caption doesn't widen the label
    // column used by rows 2 and 3.
    g->addWidget(RunOnBoot, 0, 0, 1, 2);
    g->addWidget(RunOnBoot1, 1, 0, 1, 2);
    g->addWidget(DOBOOTLabel, 2, 0);
    g->addWidget(DOBOOT, 2, 1);
    g->addWidget(EOBOOTLabel, 3, 0);
    g->addWidget(EOBOOT, 3, 1);
    return frame;
}

// The returned row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout* SetupForm::BuildButtons() {
    Upload = controls::Button(this, "Upload", "Upload");
    Command4 = controls::Button(this, "Command4", "Download");
    Command2 = controls::Button(this, "Command2", "Open");
    Command1 = controls::Button(this, "Command1", "Save");
    Command7 = controls::Button(this, "Command7", "Close");
    auto* row = new QHBoxLayout;
    // This list sets the order from left to right, which differs from the numbers in the names:
    // Command4 comes second and Command1 fourth.
    for (QPushButton* b : {Upload, Command4, Command2, Command1, Command7})
        row->addWidget(b);
    return row;
}
