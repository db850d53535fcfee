// The setup window's controls and layout: one builder per frame, each making its frame's controls
// first.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "SetupParameters.h"
#include "common/controls/Controls.h"

using controls::Caption;

namespace {
// Captions of the polarity rows, indexed by the same row number as PolLow, PolHigh and
// tclSetup::kPolarityBits. A new row needs an entry here and in both name arrays of
// BuildPolarityFrame, whose loops would otherwise read past the end.
const char* const kRowLabels[] = {"Dir",   "Limit",  "Home",  "Latch",  "In Pos",
                                  "Alarm", "Output", "Input", "SA Err", "Enable"};
}  // namespace

// One builder per frame, called in the window's tab order; each makes its frame's controls first.
void SetupParameters::BuildLayout() {
    // Qt's default tab order is the order in which widgets are constructed, so swapping two of
    // these calls moves the tab stops even if the layout code below stays the same.
    QGroupBox* misc = BuildMiscFrame();
    QGroupBox* comm = BuildCommunicationFrame();
    QGroupBox* polarity = BuildPolarityFrame();
    QGroupBox* posicheck = BuildPosicheckFrame();
    QGroupBox* current = BuildCurrentFrame();
    QHBoxLayout* buttons = BuildButtons();

    // The layout built on `this` belongs to the dialog, and the nested ones pass to it through
    // addLayout. The button row goes in after the columns, which puts it under both.
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    left->addWidget(misc);
    left->addWidget(comm);
    // Takes up the spare height when the right column is the taller one, so the two left frames
    // keep to the top instead of spreading out.
    left->addStretch();
    right->addWidget(polarity);
    right->addWidget(posicheck);
    right->addWidget(current);
    top->addLayout(buttons);
}

QGroupBox* SetupParameters::BuildMiscFrame() {
    using controls::Check;
    using controls::TextBox;
    DecEnable = Check(this, "DecEnable", "Enable Decel");
    // Made without text: the caption comes from the list below, in the grid's first column.
    // DecEnable carries its own text and so spans both columns.
    RunOnBoot = Check(this, "RunOnBoot", "");
    RunOnBoot2 = Check(this, "RunOnBoot2", "");
    IERR = Check(this, "IERR", "");
    EDOEnable = Check(this, "EDOEnable", "");
    RZ = Check(this, "RZ", "");
    EOBOOT = TextBox(this, "EOBOOT", "0");
    DOBOOT = TextBox(this, "DOBOOT", "0");
    LCA = TextBox(this, "LCA", "300");
    HCA = TextBox(this, "HCA", "300");

    auto* frame = controls::Frame(this, "Misc Settings");
    QGridLayout* g = controls::GridOf(frame);
    int r = 0;
    g->addWidget(DecEnable, r++, 0, 1, 2);
    // The first element spells out the pair type and the braced ones after it take the same type.
    // With QWidget* as its second half, check boxes and text boxes fit in one list.
    for (auto [label, box] : {std::pair<const char*, QWidget*>{"Auto Run 0", RunOnBoot},
                              {"Auto Run 1", RunOnBoot2},
                              {"IERR", IERR},
                              {"Alm/Inp", EDOEnable},
                              {"RZ", RZ},
                              {"EO Boot", EOBOOT},
                              {"DO Boot", DOBOOT},
                              {"LCA", LCA},
                              {"HCA", HCA}}) {
        g->addWidget(Caption(this, label), r, 0);
        g->addWidget(box, r++, 1);
    }
    return frame;
}

// The method (RS-485 or RS-232) as a group of its own, baud rate, device id, the reply options and the
// time-out counter.
QGroupBox* SetupParameters::BuildCommunicationFrame() {
    Ena485 = new QRadioButton("RS-485", this);
    Ena485->setObjectName("Ena485");
    Ena232 = new QRadioButton("RS-232", this);
    Ena232->setObjectName("Ena232");
    // With one button on from the start, Qt's exclusive handling lets the user switch to the other
    // but not clear both.
    Ena485->setChecked(true);
    baudCombo = controls::Combo(this, "baudCombo", false);
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", false);
    RT = controls::Check(this, "RT", "Append ID");
    AREnable = controls::Check(this, "AREnable", "Auto Response");
    Watchdog = controls::TextBox(this, "Watchdog", "0");

    auto* frame = controls::Frame(this, "Communication Setup");
    QGridLayout* g = controls::GridOf(frame);
    auto* method = new QWidget(this);
    method->setObjectName("CommunicationMethod");
    method_ = method;
    auto* ml = new QHBoxLayout(method);
    ml->setContentsMargins(0, 0, 0, 0);
    // Radio buttons with the same parent exclude one another. Moving this pair under a widget of
    // its own keeps it independent of any radio button placed elsewhere in the dialog.
    Ena485->setParent(method);
    Ena232->setParent(method);
    ml->addWidget(Ena485);
    ml->addWidget(Ena232);
    g->addWidget(method, 0, 0, 1, 3);
    g->addWidget(Caption(this, "Baud Rate"), 1, 0);
    g->addWidget(baudCombo, 1, 1);
    g->addWidget(Caption(this, "Device ID"), 2, 0);
    g->addWidget(DeviceIDCombo, 2, 1);
    g->addWidget(RT, 3, 0, 1, 2);
    g->addWidget(AREnable, 4, 0, 1, 2);
    g->addWidget(Caption(this, "Time-out Counter"), 5, 0);
    g->addWidget(Watchdog, 5, 1);
    g->addWidget(Caption(this, "ms"), 5, 2);
    return frame;
}

// Each polarity row a group of its own: one of its two options is selected.
QGroupBox* SetupParameters::BuildPolarityFrame() {
    const char* const lowNames[] = {"DirPolLow",   "LimitPolLow", "HomePolLow", "LatchPolLow",
                                    "InPosPolLow", "AlarmPolLow", "OutPolLow",  "InPolLow",
                                    "SAPolLow",    "EnablePolLow"};
    const char* const highNames[] = {"DirPolHigh",   "LimitPolHigh", "HomePolHigh", "LatchPolHigh",
                                     "InPosPolHigh", "AlarmPolHigh", "OutPolHigh",  "InPolHigh",
                                     "SAPolHigh",    "EnablePolHigh"};
    for (int row = 0; row < tclSetup::kPolarityRows; ++row) {
        // The pair is the parent of its two buttons, so Qt's exclusion works within a row. Under
        // one shared parent, choosing an option in one row would clear the choice in another.
        auto* pair = new QWidget(this);
        PolLow[row] = new QRadioButton(row == 0 ? "CW" : "Low", pair);
        PolHigh[row] = new QRadioButton(row == 0 ? "CCW" : "High", pair);
        PolLow[row]->setObjectName(lowNames[row]);
        PolHigh[row]->setObjectName(highNames[row]);
        PolLow[row]->setChecked(true);
        auto* l = new QHBoxLayout(pair);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(PolLow[row]);
        l->addWidget(PolHigh[row]);
    }
    auto* frame = controls::Frame(this, "Polarity");
    polarity_ = frame;
    for (int row = 0; row < tclSetup::kPolarityRows; ++row) {
        controls::GridOf(frame)->addWidget(Caption(this, kRowLabels[row]), row, 0);
        // No member keeps the pair widget, so it is reached through its button; the grid then
        // takes it into the frame with both buttons still inside.
        controls::GridOf(frame)->addWidget(PolLow[row]->parentWidget(), row, 1);
    }
    return frame;
}

QGroupBox* SetupParameters::BuildPosicheckFrame() {
    using controls::TextBox;
    PosicheckEnable = controls::Check(this, "PosicheckEnable", "Enable");
    PosicheckTolRange = TextBox(this, "PosicheckTolRange", "1");
    PosicheckErrorRange = TextBox(this, "PosicheckErrorRange", "1");
    PosicheckMaxAttempt = TextBox(this, "PosicheckMaxAttempt", "1");
    PosicheckRatio = TextBox(this, "PosicheckRatio", "1");
    PosicheckMinTol = TextBox(this, "PosicheckMinTol", "1");
    SetPosicheck = controls::Button(this, "SetPosicheck", "Download");
    UploadPosicheck = controls::Button(this, "UploadPosicheck", "Upload");

    auto* frame = controls::Frame(this, "Posicheck Control");
    QGridLayout* g = controls::GridOf(frame);
    g->addWidget(PosicheckEnable, 0, 0, 1, 2);
    // Row 0 holds the enable box, so the five text boxes take rows 1 to 5 and the loop leaves r at
    // 6 for the two buttons.
    int r = 1;
    // These captions are the words CheckForDownload uses when it refuses a field, so a renamed
    // caption should be changed there too.
    for (auto [label, box] : {std::pair<const char*, QLineEdit*>{"Tolerance", PosicheckTolRange},
                              {"Error Range", PosicheckErrorRange},
                              {"Max Attempt", PosicheckMaxAttempt},
                              {"Ratio", PosicheckRatio},
                              {"Idle Tol", PosicheckMinTol}}) {
        g->addWidget(Caption(this, label), r, 0);
        g->addWidget(box, r++, 1);
    }
    g->addWidget(SetPosicheck, r, 0);
    g->addWidget(UploadPosicheck, r, 1);
    return frame;
}

QGroupBox* SetupParameters::BuildCurrentFrame() {
    RunCurrent = controls::TextBox(this, "RunCurrent", "1");
    IdleCurrent = controls::TextBox(this, "IdleCurrent", "1");
    IdleTime = controls::TextBox(this, "IdleTime", "1");
    auto* frame = controls::Frame(this, "Driver Current");
    int r = 0;
    // Each row fills three cells, so r moves on only with the last of them, the unit.
    for (auto [label, box, unit] : {std::tuple<const char*, QLineEdit*, const char*>{"Run", RunCurrent, "mA"},
                                    {"Idle", IdleCurrent, "mA"},
                                    {"Time", IdleTime, "mS"}}) {
        controls::GridOf(frame)->addWidget(Caption(this, label), r, 0);
        controls::GridOf(frame)->addWidget(box, r, 1);
        controls::GridOf(frame)->addWidget(Caption(this, unit), r++, 2);
    }
    return frame;
}

QHBoxLayout* SetupParameters::BuildButtons() {
    // Holds the address of each member, so the loop can set the member itself and not a copy of
    // its pointer.
    for (auto [member, name, caption] :
         {std::tuple<QPushButton**, const char*, const char*>{&OpenParameters, "OpenParameters", "Open"},
          {&SaveParameters, "SaveParameters", "Save"},
          {&UploadPar, "UploadPar", "Upload"},
          {&DownloadPar, "DownloadPar", "Down"},
          {&SetSN, "SetSN", "Store"},
          {&Close, "Close", "Close"}})
        *member = controls::Button(this, name, caption);
    auto* buttons = new QHBoxLayout;
    // This list copies the pointers, so it must come after the loop that sets them. Its order is
    // the order of the buttons in the row.
    for (QPushButton* b : {OpenParameters, SaveParameters, UploadPar, DownloadPar, SetSN, Close})
        buttons->addWidget(b);
    return buttons;
}
