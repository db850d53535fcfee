#include "SetupParameters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>
#include <tuple>

#include "common/controls/Controls.h"
#include "common/controls/ParameterFileButtons.h"
#include "common/controls/SetupControls.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "common/windows/WindowKeys.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/modTcl.h"

using controls::Caption;
using platform::fromQString;
using platform::toQString;
using setupControls::CheckValue;
using tclSetup::SetupValues;

namespace {
const char* const kNotOpen = "Communication port not open!";
const char* const kRowLabels[] = {"Dir",   "Limit",  "Home",  "Latch",  "In Pos",
                                  "Alarm", "Output", "Input", "SA Err", "Enable"};

// A reply the upload takes as a number; anything else ends the upload ("Communication Error").
struct NotANumber : std::runtime_error {
    NotANumber() : std::runtime_error("not a number") {}
};
std::int32_t Whole(const std::string& reply) {
    const numbers::WholeNumber n = numbers::toInt32(reply);
    if (!n)
        throw NotANumber();
    return n.value;
}

// A state or list entry that the box or list cannot show ends the upload like a reply that is no number.
void SetState(QCheckBox* box, int value) {
    if (!setupControls::SetCheckValue(box, value, setupControls::OtherValue::Refused))
        throw NotANumber();
}
void SetList(QComboBox* list, const std::string& text) {
    if (!setupControls::SelectItem(list, text))
        throw NotANumber();
}
std::string Text(const QLineEdit* box) {
    return fromQString(box->text());
}
}  // namespace

SetupParameters::SetupParameters(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), state(*link_.state) {
    setObjectName("SetupParameters");
    setWindowTitle("Setup Parameters");
    BuildLayout();
    connect(UploadPar, &QPushButton::clicked, this, &SetupParameters::UploadPar_Click);
    connect(DownloadPar, &QPushButton::clicked, this, &SetupParameters::DownloadPar_Click);
    connect(SetSN, &QPushButton::clicked, this, &SetupParameters::SetSN_Click);
    connect(Close, &QPushButton::clicked, this, &SetupParameters::Close_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &SetupParameters::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &SetupParameters::SaveParameters_Click);
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
}

// One builder per frame, called in the window's tab order; each makes its frame's controls first.
void SetupParameters::BuildLayout() {
    QGroupBox* misc = BuildMiscFrame();
    QGroupBox* comm = BuildCommunicationFrame();
    QGroupBox* polarity = BuildPolarityFrame();
    QGroupBox* posicheck = BuildPosicheckFrame();
    QGroupBox* current = BuildCurrentFrame();
    QHBoxLayout* buttons = BuildButtons();

    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    left->addWidget(misc);
    left->addWidget(comm);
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
    Ena485->setChecked(true);
    baudCombo = controls::Combo(this, "baudCombo", false);
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", false);
    RT = controls::Check(this, "RT", "Append ID");
    AREnable = controls::Check(this, "AREnable", "Auto Response");
    Watchdog = controls::TextBox(this, "Watchdog", "0");

    auto* frame = controls::Frame(this, "Communication Setup");
    QGridLayout* g = controls::GridOf(frame);
    auto* method = new QWidget(this);
    auto* ml = new QHBoxLayout(method);
    ml->setContentsMargins(0, 0, 0, 0);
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
    for (int row = 0; row < tclSetup::kPolarityRows; ++row) {
        controls::GridOf(frame)->addWidget(Caption(this, kRowLabels[row]), row, 0);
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
    int r = 1;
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
    for (auto [member, name, caption] :
         {std::tuple<QPushButton**, const char*, const char*>{&OpenParameters, "OpenParameters", "Open"},
          {&SaveParameters, "SaveParameters", "Save"},
          {&UploadPar, "UploadPar", "Upload"},
          {&DownloadPar, "DownloadPar", "Down"},
          {&SetSN, "SetSN", "Store"},
          {&Close, "Close", "Close"}})
        *member = controls::Button(this, name, caption);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OpenParameters, SaveParameters, UploadPar, DownloadPar, SetSN, Close})
        buttons->addWidget(b);
    return buttons;
}

void SetupParameters::Form_Load() {
    if (state.LinkOpen) {
        try {
            link_.OpenPort();
        } catch (const std::exception& e) {
            modTcl::PortFailed(state, e.what());
        }
    }
    const int fw = state.FirmwareVersion;
    const struct {
        int below;
        std::vector<QWidget*> controls;
    } gates[] = {
        {339, {HCA}},
        {335, {EOBOOT, PolHigh[9], PolLow[9]}},
        {333, {IERR}},
        {332, {PolHigh[8], PolLow[8], Watchdog, RunOnBoot2}},
        {330, {PolHigh[7], PolLow[7]}},
        {328, {DOBOOT}},
        {326, {PolHigh[6], PolLow[6]}},
        {323, {DecEnable, AREnable}},
    };
    for (const auto& gate : gates) {
        if (fw < gate.below) {
            for (QWidget* w : gate.controls)
                w->setEnabled(false);
        }
    }
    setupControls::FillList(baudCombo, setupLists::BaudItems());
    setupControls::FillList(DeviceIDCombo, setupLists::DeviceIdItems());
    setupControls::SelectItem(baudCombo, "9600");
    setupControls::SelectItem(DeviceIDCombo, "01");
    UploadPar_Click();
}

std::string SetupParameters::SendReceive(const std::string& command) {
    return modTcl::ChildSendReceive(state, command, linkFrame::StandardWaits(100));
}

void SetupParameters::UploadPar_Click() {
    if (!state.LinkOpen) {
        platform::MsgBox(kNotOpen);
        return;
    }
    try {
        Upload();
    } catch (const NotANumber&) {
        state.LinkOpen = false;
        platform::MsgBox("Communication Error");
    }
}

// The upload: each step's query, its firmware gate and whether it stops at a failed link before (check)
// or after (set, then check) it sets its control.
bool SetupParameters::Upload() {
    const int fw = state.FirmwareVersion;
    auto linked = [this] { return state.LinkOpen; };
    // The boxes this upload reads show nothing until their setting has been read.
    for (auto [from, box] : {std::pair<int, QLineEdit*>{332, Watchdog},
                             {339, HCA},
                             {328, DOBOOT},
                             {335, EOBOOT},
                             {0, LCA},
                             {0, RunCurrent},
                             {0, IdleCurrent},
                             {0, IdleTime},
                             {0, PosicheckTolRange},
                             {0, PosicheckMinTol},
                             {0, PosicheckErrorRange},
                             {0, PosicheckMaxAttempt},
                             {0, PosicheckRatio}}) {
        if (fw >= from)
            box->clear();
    }
    // A reply that is not of its box's form (an error reply, garbage, a failed exchange's "0") leaves
    // the box unread.
    const auto show = [this](QLineEdit* box, const std::string& reply, bool (*form)(const std::string&)) {
        if (state.LinkOpen && form(reply))
            box->setText(toQString(reply));
    };
    if (fw >= 332)
        show(Watchdog, SendReceive("TOC"), tclSetup::IsWholeNumberText);
    std::string reply;
    auto ask = [&](const char* query) {
        reply = SendReceive(query);
        return linked();
    };
    if (fw >= 339) {
        if (!ask("HCA"))
            return false;
        HCA->setText(toQString(numbers::plainText(Whole(reply))));
        if (!ask("RZ"))
            return false;
        SetState(RZ, Whole(reply));
    }
    if (fw >= 328) {
        if (!ask("DOBOOT"))
            return false;
        DOBOOT->setText(toQString(numbers::plainText(Whole(reply))));
    }
    if (fw >= 335) {
        if (!ask("EOBOOT"))
            return false;
        EOBOOT->setText(toQString(numbers::plainText(Whole(reply))));
    }
    if (!ask("EDO"))
        return false;
    EDOEnable->setChecked(reply == "1");
    if (!ask("ID"))
        return false;
    if (reply != modTcl::kProductId) {
        state.LinkOpen = false;
        platform::MsgBox("ID does not match: " + commandText::Quoted(reply));
        return false;
    }
    if (!ask("DB"))
        return false;
    const std::string baud = tclSetup::BaudOfCode(Whole(reply));
    if (!baud.empty())
        setupControls::SelectItem(baudCombo, baud);
    if (!ask("DN"))
        return false;
    SetList(DeviceIDCombo, reply.size() > 3 ? reply.substr(3, 2) : std::string());
    if (!ask("SLOAD"))
        return false;
    const std::int32_t autoRun = Whole(reply);
    RunOnBoot->setChecked(modVeltrunic::BitAnd24(autoRun, 1) != 0);
    if (fw >= 332)
        RunOnBoot2->setChecked(modVeltrunic::BitAnd24(autoRun, 2) != 0);
    if (fw >= 333) {
        if (!ask("IERR"))
            return false;
        IERR->setChecked(modVeltrunic::BitAnd24(Whole(reply), 1) != 0);
    }
    if (!ask("POL"))
        return false;
    const auto rows = tclSetup::PolarityRows(Whole(reply));
    for (int row = 0; row < tclSetup::kPolarityRows; ++row)
        (rows[row] ? PolHigh[row] : PolLow[row])->setChecked(true);
    if (!ask("LCA"))
        return false;
    LCA->setText(toQString(numbers::plainText(Whole(reply))));
    if (!ask("CM"))
        return false;
    (Whole(reply) == 1 ? Ena485 : Ena232)->setChecked(true);
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"CURR", RunCurrent},
                              {"CURI", IdleCurrent},
                              {"CURT", IdleTime}}) {
        if (!ask(query))
            return false;
        show(box, reply, tclSetup::IsWholeNumberText);
    }
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"SLT", PosicheckTolRange},
                              {"SLM", PosicheckMinTol},
                              {"SLE", PosicheckErrorRange},
                              {"SLA", PosicheckMaxAttempt},
                              {"SLR", PosicheckRatio}}) {
        show(box, SendReceive(query),
             box == PosicheckRatio ? tclSetup::IsDecimalText : tclSetup::IsWholeNumberText);
        if (!linked())
            return false;
    }
    reply = SendReceive("RT");
    if (!linked())
        return false;  // nothing to read after a failed exchange
    RT->setChecked(Whole(reply) == 1);
    if (!ask("SL"))
        return false;
    PosicheckEnable->setChecked(Whole(reply) == 1);
    for (auto [query, box] : {std::pair<const char*, QCheckBox*>{"AR", AREnable}, {"EDEC", DecEnable}}) {
        reply = SendReceive(query);
        if (!linked())
            return false;
        if (!reply.empty() && reply[0] == '?')
            continue;
        box->setChecked(Whole(reply) == 1);
    }
    return true;
}

void SetupParameters::SetSN_Click() {
    if (!state.LinkOpen) {
        platform::MsgBox(kNotOpen);
        return;
    }
    setupControls::StoreToFlash([this](const std::string& command, std::string& reply) {
        reply = SendReceive(command);
        return state.LinkOpen;
    });
}

void SetupParameters::Close_Click() {
    reject();
}

void SetupParameters::done(int result) {
    ReleasePort();
    QDialog::done(result);
}

// Close button and title bar alike: the port goes back to the main window once.
void SetupParameters::ReleasePort() {
    if (released_)
        return;
    released_ = true;
    if (state.LinkOpen)
        link_.ClosePort();
}

SetupValues SetupParameters::Values() const {
    SetupValues v;
    std::array<bool, tclSetup::kPolarityRows> high{};
    for (int row = 0; row < tclSetup::kPolarityRows; ++row)
        high[row] = PolHigh[row]->isChecked();
    v.polarity = tclSetup::PolarityWord(high);
    v.doBoot = Text(DOBOOT);
    v.eoBoot = Text(EOBOOT);
    v.lca = Text(LCA);
    v.hca = Text(HCA);
    v.watchdog = Text(Watchdog);
    v.posicheckEnable = CheckValue(PosicheckEnable);
    v.runCurrent = Text(RunCurrent);
    v.idleCurrent = Text(IdleCurrent);
    v.idleTime = Text(IdleTime);
    v.tolRange = Text(PosicheckTolRange);
    v.errorRange = Text(PosicheckErrorRange);
    v.maxAttempt = Text(PosicheckMaxAttempt);
    v.ratio = Text(PosicheckRatio);
    v.minTol = Text(PosicheckMinTol);
    v.runOnBoot = CheckValue(RunOnBoot);
    v.runOnBoot2 = CheckValue(RunOnBoot2);
    v.ierr = CheckValue(IERR);
    v.edo = CheckValue(EDOEnable);
    v.ar = CheckValue(AREnable);
    v.decEnable = CheckValue(DecEnable);
    v.rt = CheckValue(RT);
    v.rz = CheckValue(RZ);
    v.ena485 = Ena485->isChecked();
    v.deviceId = setupControls::ListText(DeviceIDCombo);
    v.baud = setupControls::ListText(baudCombo);
    return v;
}

void SetupParameters::Apply(const SetupValues& v) {
    const auto rows = tclSetup::PolarityRows(v.polarity);
    for (int row = 0; row < tclSetup::kPolarityRows; ++row)
        (rows[row] ? PolHigh[row] : PolLow[row])->setChecked(true);
    DOBOOT->setText(toQString(v.doBoot));
    EOBOOT->setText(toQString(v.eoBoot));
    LCA->setText(toQString(v.lca));
    HCA->setText(toQString(v.hca));
    Watchdog->setText(toQString(v.watchdog));
    SetState(PosicheckEnable, v.posicheckEnable);
    RunCurrent->setText(toQString(v.runCurrent));
    IdleCurrent->setText(toQString(v.idleCurrent));
    IdleTime->setText(toQString(v.idleTime));
    PosicheckTolRange->setText(toQString(v.tolRange));
    PosicheckErrorRange->setText(toQString(v.errorRange));
    PosicheckMaxAttempt->setText(toQString(v.maxAttempt));
    PosicheckRatio->setText(toQString(v.ratio));
    PosicheckMinTol->setText(toQString(v.minTol));
    SetState(RunOnBoot, v.runOnBoot);
    SetState(RunOnBoot2, v.runOnBoot2);
    SetState(IERR, v.ierr);
    SetState(EDOEnable, v.edo);
    SetState(AREnable, v.ar);
    SetState(DecEnable, v.decEnable);
    SetState(RT, v.rt);
    SetState(RZ, v.rz);
    (v.ena485 ? Ena485 : Ena232)->setChecked(true);
    SetList(DeviceIDCombo, v.deviceId);
    SetList(baudCombo, v.baud);
}

void SetupParameters::OpenParameters_Click() {
    const auto file = parameterFileButtons::OpenParameters(
        {"Open ZRN-TC Parameter File", "ZRN-TC Parameter Files (*.par)|*.par", "*.par"});
    if (!file)
        return;
    // The whole file is checked before any control changes.
    const auto parsed = tclSetup::ParseParameterFile(file->bytes, Values());
    if (!parsed.values) {
        parameterFileButtons::ReportBadLine(file->name, parsed.badLine);
        return;
    }
    Apply(*parsed.values);
}

void SetupParameters::SaveParameters_Click() {
    parameterFileButtons::SaveParameters({"Save ZRN-TC Parameters As", "Parameter Files (*.par)|*.par", ""},
                                         tclSetup::FormatParameterFile(Values()));
}

void SetupParameters::DownloadPar_Click() {
    if (!state.LinkOpen) {
        platform::MsgBox(kNotOpen);
        return;
    }
    try {
        if (Download())
            platform::MsgBox("Download Done!");
    } catch (const NotANumber&) {
        state.LinkOpen = false;
        platform::MsgBox("Communication Error");
    }
}

// The settings in their order, then the communication method, device id and baud rate, each behind its
// question, then auto-response and deceleration. False at the first failed step: the exchange has said
// why, or a refused setting is named here.
bool SetupParameters::Download() {
    // Every box is checked before the first command goes out.
    const tclSetup::CheckedValues checked = tclSetup::CheckForDownload(Values(), state.FirmwareVersion);
    if (!checked.values) {
        platform::MsgBox(checked.refusal);
        return false;
    }
    const SetupValues v = *checked.values;
    auto sent = [this](const std::string& command, const std::string& reply) {
        if (!state.LinkOpen)
            return false;
        if (!reply.empty() && reply[0] == '?') {
            platform::MsgBox("The device refused " + commandText::Quoted(command) + ": " +
                             commandText::Quoted(reply));
            return false;
        }
        return true;
    };
    for (const auto& step : tclSetup::DownloadCommands(v, state.FirmwareVersion)) {
        if (!sent(step.command, SendReceive(step.command)))
            return false;
    }
    std::string reply = SendReceive("CM");
    if (!state.LinkOpen)
        return false;
    const std::int32_t method = Whole(reply);
    if (v.ena485 && method == 0) {
        if (platform::AskYesNo("Current Communication is RS-232.  Are you sure you want change to RS-485?",
                               "Communication Method")) {
            if (!sent("CM=1", SendReceive("CM=1")))
                return false;
            platform::MsgBox(
                "Communication Method changed to RS-485.  Store to Flash and power cycle and use RS-485 to "
                "communicate.");
        } else {
            Ena232->setChecked(true);
        }
    } else if (!v.ena485 && method == 1) {
        if (platform::AskYesNo("Current Communication is RS-485.  Are you sure you want change to RS-232?",
                               "Communication Method")) {
            if (!sent("CM=0", SendReceive("CM=0")))
                return false;
            platform::MsgBox(
                "Communication Method changed to RS-232.  Store to Flash and power cycle and use RS-232 to "
                "communicate.");
        } else {
            Ena485->setChecked(true);
        }
    }
    const std::string wantedId = v.deviceId;
    reply = SendReceive("DN");
    if (!state.LinkOpen)
        return false;
    const std::string currentId = reply.size() > 3 ? reply.substr(3, 2) : std::string();
    if (currentId != wantedId) {
        if (platform::AskYesNo("Are you sure you want change Device ID to " + wantedId + "?", "Device ID")) {
            reply = SendReceive("DN=" + std::string(modTcl::kModelTag) + wantedId);
            if (!state.LinkOpen)
                return false;
            platform::MsgBox(reply == "OK"
                                 ? "Device ID Set.  Perform store to flash and reset power for new Device "
                                   "ID to take effect."
                                 : "Error setting device ID");
        } else {
            SetList(DeviceIDCombo, currentId);
        }
    }
    reply = SendReceive("DB");
    if (!state.LinkOpen)
        return false;
    const std::string wantedBaud = tclSetup::BaudSetting(v.baud);
    if ("DB=" + reply != wantedBaud &&
        platform::AskYesNo("Are you sure you want change the baudrate?", "Baud Rate")) {
        reply = SendReceive(wantedBaud);
        if (!state.LinkOpen)
            return false;
        platform::MsgBox(reply == "OK"
                             ? "Baudrate change done.  Store to flash, exit program, and reset power for "
                               "new baudrate to take effect."
                             : "Error setting baudrate.");
    }
    const std::string ar = v.ar == 1 ? "AR=1" : "AR=0";
    if (!sent(ar, SendReceive(ar)))
        return false;
    if (v.ar == 1)
        platform::MsgBox("WARNING: Enabling Auto-Response will interfere with the performance of the GUI.");
    const std::string edec = v.decEnable == 1 ? "EDEC=1" : "EDEC=0";
    return sent(edec, SendReceive(edec));
}
