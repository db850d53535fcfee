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
#include "common/link/SetupRun.h"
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
            commLink::PortFailed(state, e.what());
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
    Upload();
}

// The window's exchange as the setup runner takes it: false once the link has failed (the exchange
// has said so).
setupRun::Exchange SetupParameters::Exchange() {
    return [this](const std::string& command, std::string& reply) {
        reply = SendReceive(command);
        return state.LinkOpen;
    };
}

// The upload: the boxes it reads show nothing until their setting is read, then each query in turn
// behind its firmware gate. A reply that is no number where one must be ends it with "Communication
// Error" and the link marked unusable.
bool SetupParameters::Upload() {
    const int fw = state.FirmwareVersion;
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
    const setupRun::Policy notANumber{
        setupRun::OnRefused::Stop,
        [](const std::string&, const std::string&) { return "Communication Error"; },
        [this] { state.LinkOpen = false; }};
    return setupRun::Run(UploadSteps(fw), Exchange(), notANumber).done();
}

namespace {
// A reply that fills a control: refused when it is no number the control can show.
setupRun::Take Filling(std::function<void(const std::string&)> fill) {
    return [fill = std::move(fill)](const std::string& reply) {
        try {
            fill(reply);
            return true;
        } catch (const NotANumber&) {
            return false;
        }
    };
}
// A number box: the reply as a whole number.
setupRun::Take Number(QLineEdit* box) {
    return Filling([box](const std::string& r) { box->setText(toQString(numbers::plainText(Whole(r)))); });
}
// A box whose reply, when it is not of the box's form (an error reply, garbage), leaves it unread.
setupRun::Take Shown(QLineEdit* box, bool (*form)(const std::string&)) {
    return [box, form](const std::string& reply) {
        if (form(reply))
            box->setText(toQString(reply));
        return true;
    };
}
// A check box set where the reply is 1; an error reply ("?...") leaves it as it was.
setupRun::Take SetUnlessRefused(QCheckBox* box) {
    return Filling([box](const std::string& r) {
        if (r.empty() || r[0] != '?')
            box->setChecked(Whole(r) == 1);
    });
}
}  // namespace

std::vector<setupRun::Step> SetupParameters::UploadSteps(int fw) {
    using setupRun::Step;
    std::vector<Step> steps;
    const auto gated = [&](int from, Step step) {
        if (fw >= from)
            steps.push_back(std::move(step));
    };
    gated(332, {"TOC", Shown(Watchdog, tclSetup::IsWholeNumberText)});
    gated(339, {"HCA", Number(HCA)});
    gated(339, {"RZ", Filling([this](const std::string& r) { SetState(RZ, Whole(r)); })});
    gated(328, {"DOBOOT", Number(DOBOOT)});
    gated(335, {"EOBOOT", Number(EOBOOT)});
    steps.push_back({"EDO", [this](const std::string& r) {
                         EDOEnable->setChecked(r == "1");
                         return true;
                     }});
    steps.push_back(
        Step::Own([this](const setupRun::Exchange& exchange) { return CheckIdentity(exchange); }));
    steps.push_back({"DB", Filling([this](const std::string& r) {
                         const std::string baud = tclSetup::BaudOfCode(Whole(r));
                         if (!baud.empty())
                             setupControls::SelectItem(baudCombo, baud);
                     })});
    steps.push_back({"DN", Filling([this](const std::string& r) {
                         SetList(DeviceIDCombo, r.size() > 3 ? r.substr(3, 2) : std::string());
                     })});
    steps.push_back({"SLOAD", Filling([this, fw](const std::string& r) {
                         const std::int32_t autoRun = Whole(r);
                         RunOnBoot->setChecked(bitHelpers::BitAnd24(autoRun, 1) != 0);
                         if (fw >= 332)
                             RunOnBoot2->setChecked(bitHelpers::BitAnd24(autoRun, 2) != 0);
                     })});
    gated(333, {"IERR", Filling([this](const std::string& r) {
                    IERR->setChecked(bitHelpers::BitAnd24(Whole(r), 1) != 0);
                })});
    steps.push_back({"POL", Filling([this](const std::string& r) {
                         const auto rows = tclSetup::PolarityRows(Whole(r));
                         for (int row = 0; row < tclSetup::kPolarityRows; ++row)
                             (rows[row] ? PolHigh[row] : PolLow[row])->setChecked(true);
                     })});
    steps.push_back({"LCA", Number(LCA)});
    steps.push_back({"CM", Filling([this](const std::string& r) {
                         (Whole(r) == 1 ? Ena485 : Ena232)->setChecked(true);
                     })});
    for (auto [query, box] : {std::pair<const char*, QLineEdit*>{"CURR", RunCurrent},
                              {"CURI", IdleCurrent},
                              {"CURT", IdleTime},
                              {"SLT", PosicheckTolRange},
                              {"SLM", PosicheckMinTol},
                              {"SLE", PosicheckErrorRange},
                              {"SLA", PosicheckMaxAttempt}})
        steps.push_back({query, Shown(box, tclSetup::IsWholeNumberText)});
    steps.push_back({"SLR", Shown(PosicheckRatio, tclSetup::IsDecimalText)});
    steps.push_back({"RT", Filling([this](const std::string& r) { RT->setChecked(Whole(r) == 1); })});
    steps.push_back(
        {"SL", Filling([this](const std::string& r) { PosicheckEnable->setChecked(Whole(r) == 1); })});
    steps.push_back({"AR", SetUnlessRefused(AREnable)});
    steps.push_back({"EDEC", SetUnlessRefused(DecEnable)});
    return steps;
}

// The device must be the console's model: another identity marks the link unusable and ends the upload.
bool SetupParameters::CheckIdentity(const setupRun::Exchange& exchange) {
    std::string reply;
    if (!exchange("ID", reply))
        return false;
    if (reply == modTcl::kProductId)
        return true;
    state.LinkOpen = false;
    platform::MsgBox("ID does not match: " + commandText::Quoted(reply));
    return false;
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

namespace {
std::string Refused(const std::string& command, const std::string& reply) {
    return "The device refused " + commandText::Quoted(command) + ": " + commandText::Quoted(reply);
}
// The device's error reply refuses a write: the download stops there with the command and the reply.
const setupRun::Policy kStopAtRefusal{setupRun::OnRefused::Stop, Refused, {}};

// A write inside one of the download's questions, refused as the download's writes are.
bool Written(const setupRun::Exchange& exchange, const std::string& command) {
    return setupRun::Run({setupRun::Write(command)}, exchange, kStopAtRefusal).done();
}
}  // namespace

// The settings in their order, then the communication method, device id and baud rate, each behind its
// question, then auto-response and deceleration. False at the first failed step: the exchange has said
// why, or a refused setting is named here.
bool SetupParameters::Download() {
    const int fw = state.FirmwareVersion;
    // Every box is checked before the first command goes out.
    const tclSetup::CheckedValues checked = tclSetup::CheckForDownload(Values(), fw);
    if (!checked.values) {
        platform::MsgBox(checked.refusal);
        return false;
    }
    const SetupValues v = *checked.values;
    using setupRun::Step;
    std::vector<Step> steps;
    for (const auto& step : tclSetup::DownloadCommands(v, fw))
        steps.push_back(setupRun::Write(step.command));
    steps.push_back(
        Step::Own([&](const setupRun::Exchange& ex) { return AskCommunicationMethod(ex, v.ena485); }));
    steps.push_back(Step::Own([&](const setupRun::Exchange& ex) { return AskDeviceId(ex, v.deviceId); }));
    steps.push_back(Step::Own([&](const setupRun::Exchange& ex) { return AskBaudRate(ex, v.baud); }));
    steps.push_back(setupRun::Write(v.ar == 1 ? "AR=1" : "AR=0"));
    if (v.ar == 1) {
        steps.push_back(Step::Own([](const setupRun::Exchange&) {
            platform::MsgBox(
                "WARNING: Enabling Auto-Response will interfere with the performance of the GUI.");
            return true;
        }));
    }
    steps.push_back(setupRun::Write(v.decEnable == 1 ? "EDEC=1" : "EDEC=0"));
    return setupRun::Run(steps, Exchange(), kStopAtRefusal).done();
}

// The method the device uses ("CM": 0 RS-232, 1 RS-485) changes only when the user confirms it; else the
// window shows the device's.
bool SetupParameters::AskCommunicationMethod(const setupRun::Exchange& exchange, bool rs485) {
    std::string reply;
    if (!exchange("CM", reply))
        return false;
    const std::int32_t method = Whole(reply);
    if (method != (rs485 ? 0 : 1))
        return true;
    const char* const from = rs485 ? "RS-232" : "RS-485";
    const char* const to = rs485 ? "RS-485" : "RS-232";
    if (!platform::AskYesNo(std::string("Current Communication is ") + from +
                                ".  Are you sure you want change to " + to + "?",
                            "Communication Method")) {
        (rs485 ? Ena232 : Ena485)->setChecked(true);
        return true;
    }
    if (!Written(exchange, rs485 ? "CM=1" : "CM=0"))
        return false;
    platform::MsgBox(std::string("Communication Method changed to ") + to +
                     ".  Store to Flash and power cycle and use " + to + " to communicate.");
    return true;
}

bool SetupParameters::AskDeviceId(const setupRun::Exchange& exchange, const std::string& wantedId) {
    std::string reply;
    if (!exchange("DN", reply))
        return false;
    const std::string currentId = reply.size() > 3 ? reply.substr(3, 2) : std::string();
    if (currentId == wantedId)
        return true;
    if (!platform::AskYesNo("Are you sure you want change Device ID to " + wantedId + "?", "Device ID")) {
        SetList(DeviceIDCombo, currentId);
        return true;
    }
    if (!exchange("DN=" + std::string(modTcl::kModelTag) + wantedId, reply))
        return false;
    platform::MsgBox(reply == "OK" ? "Device ID Set.  Perform store to flash and reset power for new Device "
                                     "ID to take effect."
                                   : "Error setting device ID");
    return true;
}

bool SetupParameters::AskBaudRate(const setupRun::Exchange& exchange, const std::string& baud) {
    std::string reply;
    if (!exchange("DB", reply))
        return false;
    const std::string wanted = tclSetup::BaudSetting(baud);
    if ("DB=" + reply == wanted ||
        !platform::AskYesNo("Are you sure you want change the baudrate?", "Baud Rate"))
        return true;
    if (!exchange(wanted, reply))
        return false;
    platform::MsgBox(reply == "OK"
                         ? "Baudrate change done.  Store to flash, exit program, and reset power for "
                           "new baudrate to take effect."
                         : "Error setting baudrate.");
    return true;
}
