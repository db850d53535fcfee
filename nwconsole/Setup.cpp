// The setup window's load, upload, download and store, the parameter file, and the microstep
// driver's read and write; the controls and their layout are in SetupLayout.cpp.
#include "Setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <climits>
#include <functional>

#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "common/link/ReentryScope.h"
#include "common/link/SetupLink.h"
#include "common/link/SetupRun.h"
#include "common/windows/WindowKeys.h"
#include "nwconsole/NwValues.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

// The parameter file's messages, its name as a message quotes it.
const setupFiles::Messages kFileMessages{
    [](const std::string&, int line) {
        return "Bad parameter file: line " + std::to_string(line) + ". Nothing was changed.";
    },
    true, true, [](const std::string& name) { return "Cannot read " + commandText::Quoted(name) + "!"; },
    [](const std::string& name) { return "Cannot write " + commandText::Quoted(name) + "!"; },
    commandText::Quoted};

constexpr int kFirmwareGate = 220;

std::string TextOf(const QLineEdit* box) {
    return platform::fromQString(box->text());
}
std::string TextOf(const QComboBox* box) {
    return setupControls::ListText(box);
}
// A check box shows 0 clear, 2 grayed, any other number checked.
void SetValue(QCheckBox* box, int value) {
    setupControls::SetCheckValue(box, value, setupControls::OtherValue::Checks);
}
// A value that is no entry of its list leaves the list as it was.
void Select(QComboBox* box, const std::string& text) {
    setupControls::SelectItem(box, text);
}
using setupControls::CheckValue;
using setupControls::FillList;

}  // namespace

Setup::Setup(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), runner_(settings_, exchange()) {
    setWindowTitle("ZRN-NW Setup");
    setObjectName("Setup");
    BuildLayout();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    RegisterSettings();
    windowKeys::EscapeRuns(*this, [this] { reject(); });
    Form_Load();
}

std::string Setup::ask(const std::string& command) {
    std::string reply;
    link_.SendReceive(command, reply);
    return reply;
}

setupRun::Exchange Setup::exchange() const {
    // An empty reply is a failed exchange the link has reported.
    return [link = link_](const std::string& command, std::string& reply) {
        return link.SendReceive(command, reply) >= 0;
    };
}

bool Setup::write(const std::vector<std::string>& commands, const std::string& success) {
    setupLink::SayNextLoss(link_);
    const setupRun::Policy stop{[](const std::string& command, const std::string& reply) {
        return "Device refused " + command + " (" + commandText::Quoted(reply) + ")!";
    }};
    return runner_.Write(
        {}, {},
        [&commands] {
            std::vector<setupRun::Step> steps;
            for (const std::string& command : commands)
                steps.push_back(setupRun::Write(command));
            return steps;
        },
        stop, success);
}

void Setup::Form_Load() {
    if (link_.link().FirmwareVersion < kFirmwareGate) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 RZ, IERR, LCA, HCA, EnaDEC, PolHigh[8], PolLow[8], DOBOOT, EOBOOT, Watchdog, PolHigh[6],
                 PolLow[6], RunOnBoot2, PolHigh[7], PolLow[7], PolHigh[5], PolLow[5]})
            w->setEnabled(false);
    }
    DriverReadStep = DriverWriteStep = DriverReadStatus = DriverWriteStatus = 0;
    FillList(MicrostepSelect, setupLists::MicrostepItems());
    FillList(RunCurrentSelect, setupLists::CurrentItems());
    FillList(IdleCurrentSelect, setupLists::CurrentItems());
    FillList(IdleTimeSelect, setupLists::IdleTimeItems());
    FillList(DIRECT, setupLists::DirectionItems());
    QuietUpload = true;
    UploadPar_Click();
}

nwSetup::SetupValues Setup::Values() const {
    nwSetup::SetupValues v;
    for (int g = 0; g < nwSetup::kPolarityGroups; ++g)
        v.polarity.high[g] = PolHigh[g]->isChecked();
    v.polarity.encoder = EncoderX4->isChecked() ? 4 : EncoderX2->isChecked() ? 2 : 1;
    v.posicheckEnable = CheckValue(PosicheckEnable);
    v.ratio = TextOf(PosicheckRatio);
    v.maxAttempt = TextOf(PosicheckMaxAttempt);
    v.tolRange = TextOf(PosicheckTolRange);
    v.errorRange = TextOf(PosicheckErrorRange);
    v.microstep = TextOf(MicrostepSelect);
    v.runCurrent = TextOf(RunCurrentSelect);
    v.idleCurrent = TextOf(IdleCurrentSelect);
    v.idleTime = TextOf(IdleTimeSelect);
    v.direct = TextOf(DIRECT);
    v.runOnBoot = CheckValue(RunOnBoot);
    v.ipAddr = TextOf(IPAddr);
    v.runOnBoot2 = CheckValue(RunOnBoot2);
    v.enaDec = CheckValue(EnaDEC);
    v.doBoot = TextOf(DOBOOT);
    v.eoBoot = TextOf(EOBOOT);
    v.watchdog = TextOf(Watchdog);
    v.rz = CheckValue(RZ);
    v.ierr = CheckValue(IERR);
    v.lca = TextOf(LCA);
    v.hca = TextOf(HCA);
    return v;
}

void Setup::SetValues(const nwSetup::SetupValues& v) {
    for (int g = 0; g < nwSetup::kPolarityGroups; ++g)
        (v.polarity.high[g] ? PolHigh[g] : PolLow[g])->setChecked(true);
    (v.polarity.encoder == 4 ? EncoderX4 : v.polarity.encoder == 2 ? EncoderX2 : EncoderX1)->setChecked(true);
    SetValue(PosicheckEnable, v.posicheckEnable);
    PosicheckRatio->setText(platform::toQString(v.ratio));
    PosicheckMaxAttempt->setText(platform::toQString(v.maxAttempt));
    PosicheckTolRange->setText(platform::toQString(v.tolRange));
    PosicheckErrorRange->setText(platform::toQString(v.errorRange));
    Select(MicrostepSelect, v.microstep);
    Select(RunCurrentSelect, v.runCurrent);
    Select(IdleCurrentSelect, v.idleCurrent);
    Select(IdleTimeSelect, v.idleTime);
    Select(DIRECT, v.direct);
    SetValue(RunOnBoot, v.runOnBoot);
    IPAddr->setText(platform::toQString(v.ipAddr));
    SetValue(RunOnBoot2, v.runOnBoot2);
    SetValue(EnaDEC, v.enaDec);
    DOBOOT->setText(platform::toQString(v.doBoot));
    EOBOOT->setText(platform::toQString(v.eoBoot));
    Watchdog->setText(platform::toQString(v.watchdog));
    SetValue(RZ, v.rz);
    SetValue(IERR, v.ierr);
    LCA->setText(platform::toQString(v.lca));
    HCA->setText(platform::toQString(v.hca));
}

namespace {

std::optional<int> NumberIn(const std::string& reply, int min, int max) {
    const auto v = nwValues::ReplyValue(reply);
    return v && *v >= min && *v <= max ? v : std::nullopt;
}

// A text box takes a reply of its form (a number unless given) as it came.
using ReplyForm = bool (*)(const std::string&);
std::function<bool(const std::string&)> TextStep(QLineEdit* box, ReplyForm form = nullptr) {
    return [box, form](const std::string& r) {
        if (form ? !form(r) : !nwValues::ReplyValue(r).has_value())
            return false;
        box->setText(platform::toQString(r));
        return true;
    };
}

std::function<bool(const std::string&)> CheckStep(QCheckBox* box) {
    return [box](const std::string& r) {
        const auto v = NumberIn(r, 0, 2);
        if (v)
            SetValue(box, *v);
        return v.has_value();
    };
}

}  // namespace

// The queries of an upload in their order, each with what takes its reply and the controls it fills.
std::vector<setting::Query> Setup::UploadQueries() {
    std::vector<setting::Query> queries = {
        {{"SLOAD",
          [this](const std::string& r) {
              const auto v = NumberIn(r, 0, 3);
              if (v) {
                  RunOnBoot->setChecked((*v & 1) != 0);
                  RunOnBoot2->setChecked((*v & 2) != 0);
              }
              return v.has_value();
          }},
         {RunOnBoot, RunOnBoot2}},
        {{"SL",
          [this](const std::string& r) {
              const auto v = NumberIn(r, INT32_MIN, INT32_MAX);
              if (v)
                  PosicheckEnable->setChecked(*v == 1);
              return v.has_value();
          }},
         {PosicheckEnable}},
        {{"SLT", TextStep(PosicheckTolRange)}, {PosicheckTolRange}},
        {{"SLE", TextStep(PosicheckErrorRange)}, {PosicheckErrorRange}},
        {{"SLA", TextStep(PosicheckMaxAttempt)}, {PosicheckMaxAttempt}},
        {{"SLR", TextStep(PosicheckRatio, nwValues::IsRatio)}, {PosicheckRatio}},
        {{"IP", TextStep(IPAddr, nwValues::IsDottedIPv4)}, {IPAddr}},
        {{"POL",
          [this](const std::string& r) {
              const auto v = NumberIn(r, INT32_MIN, INT32_MAX);
              if (v) {
                  nwSetup::SetupValues values = Values();
                  values.polarity = nwSetup::FromDeviceWord(*v);
                  SetValues(values);
              }
              return v.has_value();
          }},
         {polarityFrame_}},
    };
    if (link_.link().FirmwareVersion >= kFirmwareGate) {
        queries.insert(queries.end(), {{{"TOC", TextStep(Watchdog)}, {Watchdog}},
                                       {{"EDEC", CheckStep(EnaDEC)}, {EnaDEC}},
                                       {{"EOBOOT", TextStep(EOBOOT)}, {EOBOOT}},
                                       {{"DOBOOT", TextStep(DOBOOT)}, {DOBOOT}},
                                       {{"RZ", CheckStep(RZ)}, {RZ}},
                                       {{"IERR", CheckStep(IERR)}, {IERR}},
                                       {{"LCA", TextStep(LCA)}, {LCA}},
                                       {{"HCA", TextStep(HCA)}, {HCA}}});
    }
    return queries;
}

// The load's upload shows nothing. A query that fails (the link has said so) ends the upload with it
// and those after it not read; a reply not of its field's form leaves that setting not read and the
// upload goes on. "Settings uploaded!" only when every setting was read, else the settings not read
// are named.
void Setup::UploadPar_Click() {
    const bool quiet = QuietUpload;
    QuietUpload = false;
    if (!setupLink::TakeLinkForUpload(link_, quiet ? "" : "Communication Error!"))
        return;
    runner_.ReadAndReport(UploadQueries(), {quiet, "Settings uploaded!"});
}

// Every setting by the name the user knows; each starts not read.
void Setup::RegisterSettings() {
    settings_.Add({{RunOnBoot, "Auto Run 0"},
                   {RunOnBoot2, "Auto Run 1"},
                   {EnaDEC, "Enable Decel"},
                   {RZ, "RZ"},
                   {IERR, "IERR"},
                   {PosicheckEnable, "Posicheck Enable"}});
    settings_.Add({{LCA, "LCA"},
                   {HCA, "HCA"},
                   {EOBOOT, "EO Boot"},
                   {DOBOOT, "DO Boot"},
                   {PosicheckRatio, "Ratio"},
                   {PosicheckMaxAttempt, "Max Attempt"},
                   {PosicheckTolRange, "Tol Range"},
                   {PosicheckErrorRange, "Error Range"},
                   {IPAddr, "IP Address"},
                   {Watchdog, "Time-out Counter"},
                   {ck, "Clk"},
                   {temperature, "Temp"}});
    settings_.Add({{MicrostepSelect, "uStep"},
                   {RunCurrentSelect, "Run Curr"},
                   {IdleCurrentSelect, "Idle Curr"},
                   {IdleTimeSelect, "Idle Time"},
                   {DIRECT, "Dir"}});
    std::vector<std::vector<QAbstractButton*>> groups;
    for (int g = 0; g < nwSetup::kPolarityGroups; ++g)
        groups.push_back({PolLow[g], PolHigh[g]});
    groups.push_back({EncoderX1, EncoderX2, EncoderX4});
    settings_.Add(polarityFrame_, groups, "Polarity");
}

std::vector<const QWidget*> Setup::needed() const {
    std::vector<const QWidget*> controls = {
        RunOnBoot,           RunOnBoot2,     PosicheckEnable, PosicheckTolRange, PosicheckErrorRange,
        PosicheckMaxAttempt, PosicheckRatio, IPAddr,          polarityFrame_};
    if (link_.link().FirmwareVersion >= kFirmwareGate)
        controls.insert(controls.end(), {Watchdog, DOBOOT, EOBOOT, EnaDEC, RZ, IERR, LCA, HCA});
    return controls;
}

std::vector<std::string> Setup::commandsToSend(const nwSetup::SetupValues& values) const {
    const std::pair<const char*, const QWidget*> gated[] = {
        {"TOC=", Watchdog}, {"DOBOOT=", DOBOOT}, {"EOBOOT=", EOBOOT}, {"EDEC=", EnaDEC},
        {"RZ=", RZ},        {"IERR=", IERR},     {"LCA=", LCA},       {"HCA=", HCA}};
    std::vector<std::string> commands = nwSetup::DownloadCommands(values);
    std::erase_if(commands, [&](const std::string& command) {
        for (auto [word, control] : gated) {
            if (command.starts_with(word) && !settings_.Known(control))
                return true;
        }
        return false;
    });
    return commands;
}

std::optional<nwSetup::SetupValues> Setup::ValuesToSend() const {
    if (!settings_.AllKnown(needed()))
        return std::nullopt;
    nwSetup::SetupValues v = Values();
    // The number fields in the order of the download; one the firmware lacks and nobody set is not sent.
    const std::tuple<const char*, std::string*, const QLineEdit*> numbers[] = {
        {"Tol Range", &v.tolRange, PosicheckTolRange},
        {"Error Range", &v.errorRange, PosicheckErrorRange},
        {"Max Attempt", &v.maxAttempt, PosicheckMaxAttempt},
        {"Time-out Counter", &v.watchdog, Watchdog},
        {"DO Boot", &v.doBoot, DOBOOT},
        {"EO Boot", &v.eoBoot, EOBOOT},
        {"LCA", &v.lca, LCA},
        {"HCA", &v.hca, HCA}};
    for (const auto& [name, number, box] : numbers) {
        if (!settings_.Known(box))
            continue;
        const auto value = commandText::FieldValue(*number, INT32_MIN, INT32_MAX);
        if (!value) {
            platform::MsgBox(commandText::FieldRefused(name, *number, INT32_MIN, INT32_MAX));
            return std::nullopt;
        }
        *number = numbers::plainText(*value);
    }
    if (!nwValues::IsRatio(v.ratio)) {
        platform::MsgBox("Ratio: \"" + commandText::Quoted(v.ratio) +
                         "\" is not a decimal number. Nothing was sent.");
        return std::nullopt;
    }
    // A bare or malformed "IP=" could cut the device off the network.
    if (!nwValues::IsDottedIPv4(v.ipAddr)) {
        platform::MsgBox("Invalid IP address: " + commandText::Quoted(v.ipAddr) +
                         ". Nothing was downloaded.");
        return std::nullopt;
    }
    return v;
}

void Setup::DownloadPar_Click() {
    // Every value is checked before the first command; the first setting that fails or is refused
    // ends the download without the success message.
    const auto values = ValuesToSend();
    if (!values)
        return;
    write(commandsToSend(*values), "Settings downloaded!");
}

void Setup::StoreToFlash_Click() {
    if (!platform::AskYesNo("Are you sure you want to save parameters to flash?", "Store to Flash"))
        return;
    write({"STORE"}, "Store to Flash done!");
}

// A file holds only settings that are known: read, set or loaded (one the firmware lacks as it shows).
void Setup::SaveParameters_Click() {
    std::vector<const QWidget*> saved = needed();
    saved.insert(saved.end(), {MicrostepSelect, RunCurrentSelect, IdleCurrentSelect, IdleTimeSelect, DIRECT});
    if (!settings_.AllKnown(saved, "saving"))
        return;
    setupFiles::SaveChosenFile({"Save Setup Parameters As", "Parameter Files (*.par)|*.par", ""},
                               "No Parameter File Name!", nwSetup::FormatParameterFile(Values()), kFileMessages);
}

void Setup::OpenParameters_Click() {
    const auto file = setupFiles::ReadChosenFile(
        {"Open ZRN Parameter File", "ZRN Parameter Files (*.par)|*.par", "*.par"}, kFileMessages);
    if (!file)
        return;
    const nwSetup::ParseResult parsed = nwSetup::ParseParameterFile(file->bytes, Values());
    if (!parsed.values) {
        setupFiles::ReportBadLine(file->name, parsed.badLine, kFileMessages);
        return;
    }
    SetValues(*parsed.values);
    const std::vector<QWidget*> lines = fileLines();
    for (int n = 0; n < parsed.lines && n < static_cast<int>(lines.size()); ++n)
        settings_.Mark(lines[static_cast<std::size_t>(n)], setting::Origin::File);
}

// The controls of the file's lines, in their order.
std::vector<QWidget*> Setup::fileLines() const {
    return {polarityFrame_,
            PosicheckEnable,
            PosicheckRatio,
            PosicheckMaxAttempt,
            PosicheckTolRange,
            PosicheckErrorRange,
            MicrostepSelect,
            RunCurrentSelect,
            IdleCurrentSelect,
            IdleTimeSelect,
            DIRECT,
            RunOnBoot,
            IPAddr,
            RunOnBoot2,
            EnaDEC,
            DOBOOT,
            EOBOOT,
            Watchdog,
            RZ,
            IERR,
            LCA,
            HCA};
}

void Setup::disablePosicheck() {
    if (PosicheckEnable->checkState() == Qt::Checked) {
        PosicheckEnable->setChecked(false);
        platform::MsgBox("Posicheck has been disabled to allow motor driver communication.");
    }
}

bool Setup::transferBusy() {
    if (DriverReadStep == 0 && !Timer1->isActive() && !Timer2->isActive())
        return false;
    // The transfer's ticks wait while this message is open.
    if (!busy_) {
        ReentryScope busy(busy_);
        platform::MsgBox(kTransferUnderWay);
    }
    return true;
}

// The driver read: Posicheck off and the read started, each acknowledged by the controller (a failed
// or refused one ends the read there, said); then the controller's time, then the status on the ticks.
void Setup::Command1_Click() {
    if (transferBusy())
        return;
    if (!setupLink::TakeLinkForUpload(link_, "Communication Error!") || !write({"SL=0", "RR"}, ""))
        return;
    disablePosicheck();
    platform::Sleep(3000);
    DriverReadStep = 1;
    Timer1->start();
}

// A driver transfer on a lost link ends quietly: the link's message has been shown.
bool Setup::endTransferOnLostLink() {
    if (!link_.link().PortClosedByFailure())
        return false;
    Timer1->stop();
    Timer2->stop();
    DriverReadStep = DriverWriteStep = DriverReadStatus = DriverWriteStatus = 0;
    return true;
}

void Setup::Timer1_Timer() {
    // A tick that comes while a message of this one is open returns at once.
    if (busy_ || endTransferOnLostLink())
        return;
    ReentryScope busy(busy_);
    if (DriverReadStep == 1) {
        DriverReadStep = 2;
        startStatusWait("R2", DriverReadStatus);
        return;
    }
    if (DriverReadStep != 2 || statusPending("R2", DriverReadStatus))
        return;
    const int status = DriverReadStatus;
    DriverReadStep = DriverReadStatus = 0;
    Timer1->stop();
    if (status != 1) {
        reportTransferFailed(status);
        return;
    }
    if (ReadDriverValues())
        platform::MsgBox("Driver Read Successful!");
}

// The driver's values, each reply shown before the next query. A reply not of its setting's form (no
// entry of its list, no number) leaves that setting not read and the read goes on; the first query that
// fails (the link has said so) ends the read, with it and those after it not read. True when every
// reply was of its form; otherwise the message names the settings not read.
bool Setup::ReadDriverValues() {
    struct Read {
        const char* command;
        QComboBox* list;  // takes the reply by selecting its entry
        QLineEdit* box;   // takes the reply's number
    };
    const Read reads[] = {{"DRVMS", MicrostepSelect, nullptr}, {"DRVRC", RunCurrentSelect, nullptr},
                          {"DRVIC", IdleCurrentSelect, nullptr}, {"DRVIT", IdleTimeSelect, nullptr},
                          {"DRVFD", nullptr, nullptr},           {"DRVDP", DIRECT, nullptr},
                          {"DRVCK", nullptr, ck},                {"DRVTP", nullptr, temperature}};
    std::vector<std::string> unread;
    std::vector<setting::Query> queries;
    for (const Read& read : reads) {
        QWidget* control = read.list ? static_cast<QWidget*>(read.list) : read.box;
        queries.push_back({{read.command,
                            [this, read, control, &unread](const std::string& reply) {
                                const bool ok = read.list ? settings_.ShowEntry(read.list, reply)
                                                          : nwValues::ReplyValue(reply).has_value();
                                if (ok && read.box)
                                    read.box->setText(platform::toQString(reply));
                                if (!ok)  // DRVFD is asked for, never shown
                                    unread.push_back(control ? settings_.NotRead({control}).front() : read.command);
                                return ok;
                            }},
                           control ? std::vector<QWidget*>{control} : std::vector<QWidget*>{}});
    }
    if (runner_.Read(queries).linkFailed)
        return false;
    if (unread.empty())
        return true;
    platform::MsgBox(setting::NotReadMessage(unread, "writing"));
    return false;
}

void Setup::Command2_Click() {
    if (transferBusy())
        return;
    // Only settings read from the driver, chosen or loaded are written; the driver is written only with
    // every value in the controller's copy.
    const std::pair<const char*, QComboBox*> lists[] = {{"DRVMS=", MicrostepSelect},
                                                        {"DRVRC=", RunCurrentSelect},
                                                        {"DRVIC=", IdleCurrentSelect},
                                                        {"DRVIT=", IdleTimeSelect},
                                                        {"DRVDP=", DIRECT}};
    if (!settings_.AllKnown({MicrostepSelect, RunCurrentSelect, IdleCurrentSelect, IdleTimeSelect, DIRECT},
                            "writing"))
        return;
    std::vector<std::string> commands;
    for (auto [word, list] : lists)
        commands.push_back(word + *settings_.Entry(list));
    commands.push_back("DRVCK=0");
    commands.push_back("SL=0");
    if (!write(commands, ""))
        return;
    disablePosicheck();
    DriverWriteStep = 0;
    Timer2->start();
}

void Setup::startStatusWait(const char* query, int& status) {
    statusDeadlineMs_ = platform::MonotonicMs() + kDriverStatusMs;
    status = statusOf(query);
}

bool Setup::statusPending(const char* query, int& status) {
    if (status != 0)
        return false;
    if (platform::MonotonicMs() < statusDeadlineMs_) {
        status = statusOf(query);
        return true;
    }
    status = -1;
    return false;
}

int Setup::statusOf(const char* query) {
    const std::string reply = ask(query);
    statusUnanswered_ = reply.empty();
    return nwValues::ReplyValue(reply).value_or(0);
}

void Setup::reportTransferFailed(int status) {
    if (status == -1 && statusUnanswered_ && link_.link().LossReported())
        return;
    platform::MsgBox("Driver Communication Error!");
}

void Setup::Timer2_Timer() {
    if (busy_ || endTransferOnLostLink())
        return;
    ReentryScope busy(busy_);
    switch (DriverWriteStep) {
        case 0:
            // A start the controller does not acknowledge ends the write there (said), without success.
            if (!write({"RW"}, "")) {
                DriverWriteStep = DriverWriteStatus = 0;
                Timer2->stop();
                return;
            }
            platform::Sleep(3000);
            DriverWriteStep = 2;
            return;
        case 2:
            DriverWriteStatus = 0;
            DriverWriteStep = 3;
            return;
        case 3:
            startStatusWait("R4", DriverWriteStatus);
            DriverWriteStep = 4;
            return;
        case 4:
            if (statusPending("R4", DriverWriteStatus))
                return;
            break;
        default:
            return;
    }
    const int status = DriverWriteStatus;
    DriverWriteStep = DriverWriteStatus = 0;
    Timer2->stop();
    if (status == 1)
        platform::MsgBox("Driver Write Successful!");
    else
        reportTransferFailed(status);
}
