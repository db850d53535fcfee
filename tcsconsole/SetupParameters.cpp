// The setup window's load, upload, download and store, and the parameter file, on the window's own
// port; the controls and their layout are in SetupParametersLayout.cpp.
#include "tcsconsole/SetupParameters.h"

#include <QGroupBox>

#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
#include "common/link/SetupRun.h"
#include "common/windows/WindowKeys.h"
#include <climits>
#include <functional>
#include <iterator>
#include <map>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/StatusDecoders.h"

namespace {
constexpr int kDlGate = 317;
constexpr int kGate = 322;
constexpr std::int64_t kFieldMin = INT32_MIN;  // LCA, HCA and DO Boot: whole numbers
constexpr std::int64_t kFieldMax = INT32_MAX;

std::optional<std::int32_t> FieldValue(const std::string& text) {
    return commandText::FieldValue(text, kFieldMin, kFieldMax);
}

std::string TextOf(const QComboBox* box) {
    return setupControls::ListText(box);
}
std::string TextOf(const QLineEdit* box) {
    return platform::fromQString(box->text());
}
// Selects the entry; "" selects nothing. False for a text that is no entry.
bool Select(QComboBox* box, const std::string& text) {
    return setupControls::SelectItem(box, text, setupControls::EmptyText::SelectsNothing);
}
using setupControls::CheckValue;
using setupControls::FillList;
using setupControls::SetCheckValue;
}  // namespace

SetupParameters::SetupParameters(QWidget* parent)
    : QDialog(parent), runner_(settings_, RunExchange()), ownLink_(tcsChild::OwnPortLink(port_, this)) {
    setObjectName("SetupParameters");
    setWindowTitle("Setup Parameters");
    CreateControls();
    BuildLayout();
    RegisterSettings();
    Connect();
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
}

// Every setting by the name the user knows; each starts not read.
void SetupParameters::RegisterSettings() {
    settings_.Add({{RunCurrentSelect, "Run"},
                   {IdleCurrentSelect, "Idle"},
                   {Microstep, "Microstep"},
                   {DeviceIDCombo, "Device ID"},
                   {baudCombo, "Baud Rate"}});
    settings_.Add({{Autostart, "Auto Run 0"},
                   {Autostart1, "Auto Run 1"},
                   {DisableLimit, "Disable Limit"},
                   {RT, "Append name to response"}});
    for (auto [box, name] :
         {std::pair<QLineEdit*, const char*>{DOBOOT, "DO Boot"}, {LCA, "LCA"}, {HCA, "HCA"}})
        settings_.Add(box, name);
    settings_.Add(
        polarity_,
        {{DirPol1, DirPol2}, {LimPol1, LimPol2}, {HomePol1, HomePol2}, {dopol1, dopol2}, {sapol1, sapol2}},
        "Polarity");
}

std::vector<const QWidget*> SetupParameters::Needed() const {
    std::vector<const QWidget*> needed = {RunCurrentSelect, IdleCurrentSelect, Microstep, polarity_,
                                          DeviceIDCombo,    Autostart,         baudCombo, RT};
    if (MainFirmware() >= kDlGate)
        needed.push_back(DisableLimit);
    if (MainFirmware() >= kGate)
        needed.insert(needed.end(), {Autostart1, LCA, HCA, DOBOOT});
    return needed;
}

void SetupParameters::Connect() {
    connect(UploadPar, &QPushButton::clicked, this, &SetupParameters::UploadPar_Click);
    connect(DownloadPar, &QPushButton::clicked, this, &SetupParameters::DownloadPar_Click);
    connect(SetSN, &QPushButton::clicked, this, &SetupParameters::SetSN_Click);
    connect(Close, &QPushButton::clicked, this, &SetupParameters::Close_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &SetupParameters::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &SetupParameters::SaveParameters_Click);
}

SetupParameters::~SetupParameters() {
    Unload();
}

std::string SetupParameters::SendReceive(const std::string& command) {
    return tcsChild::SendReceive(MSComm1, *this, command, tcsChild::StandardRules(&port_, MainLink));
}

void SetupParameters::Form_Load() {
    tcsChild::OpenPort(MSComm1, *this);
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
    openerLinked_ = ComStatus;
    FillList(DeviceIDCombo, setupLists::DeviceIdItems());
    FillList(baudCombo, setupLists::BaudItems());
    FillList(RunCurrentSelect, tcsSetup::CurrentItems());
    FillList(IdleCurrentSelect, tcsSetup::CurrentItems());
    FillList(Microstep, tcsSetup::MicrostepItems());
    Upload(true);
}

bool SetupParameters::LinkReady() {
    if (!ComPortStatus) {
        platform::MsgBox("Communication port not open!");
        return false;
    }
    // A failed exchange of this window is no lost link for the next click: it takes the link again
    // (a failed port opened again).
    if (!ComStatus && openerLinked_)
        ComStatus = setupLink::TakeLinkForUpload(ownLink_);
    if (!ComStatus) {
        platform::MsgBox("Communication with device not open!");
        return false;
    }
    return true;
}

std::array<bool, tcsSetup::kPolarityRows> SetupParameters::PolarityRows() const {
    return {DirPol2->isChecked(), LimPol2->isChecked(), HomePol2->isChecked(), dopol2->isChecked(),
            sapol2->isChecked()};
}

void SetupParameters::SetPolarityRows(const std::array<bool, tcsSetup::kPolarityRows>& second) {
    QRadioButton* firsts[] = {DirPol1, LimPol1, HomePol1, dopol1, sapol1};
    QRadioButton* seconds[] = {DirPol2, LimPol2, HomePol2, dopol2, sapol2};
    for (int i = 0; i < tcsSetup::kPolarityRows; ++i)
        (second[static_cast<std::size_t>(i)] ? seconds[i] : firsts[i])->setChecked(true);
}

// ---- upload

// The controls the device's firmware lacks are greyed.
void SetupParameters::GreyByFirmware() {
    if (MainFirmware() < kDlGate)
        DisableLimit->setEnabled(false);
    if (MainFirmware() < kGate) {
        for (QWidget* w : {static_cast<QWidget*>(Autostart1), static_cast<QWidget*>(LCA),
                           static_cast<QWidget*>(HCA), static_cast<QWidget*>(DOBOOT)})
            w->setEnabled(false);
    }
}

setupRun::Exchange SetupParameters::RunExchange() {
    return [this](const std::string& command, std::string& reply) {
        reply = SendReceive(command);
        if (!ComStatus) {
            // The window's link failed; the exchange has reported it.
            port_.ExchangeFailed();
            port_.LossShown();
        }
        return ComStatus;
    };
}

// Each setting as the firmware has it, its reply into its control, which then counts as read; a reply
// not of its form leaves it not read.
std::vector<setting::Query> SetupParameters::UploadQueries() {
    // A setting read as a whole number, handed to `show`; another reply is not of its form.
    const auto number = [](std::function<void(int)> show) {
        return [show = std::move(show)](const std::string& reply) {
            const std::optional<int> n = numbers::replyInt32(reply);
            if (n)
                show(*n);
            return n.has_value();
        };
    };
    // A box's setting: a whole number, shown without the blanks around it.
    const auto boxSetting = [this](const char* query, QLineEdit* box) {
        return runner_.Text(query, box, [](const std::string& reply) {
            return FieldValue(reply) ? std::optional<std::string>(platform::fromQString(
                                           platform::toQString(reply).trimmed()))
                                     : std::nullopt;
        });
    };
    std::vector<setting::Query> queries = {
        runner_.Entry("DN", DeviceIDCombo,
                      [](const std::string& reply) {
                          return tcsStatus::IsModelName(reply) ? std::optional(tcsStatus::AddressOfName(reply))
                                                               : std::nullopt;
                      }),
        runner_.Entry("CURR", RunCurrentSelect),
        runner_.Entry("CURI", IdleCurrentSelect),
        runner_.Entry("MS", Microstep),
        {{"POL", number([this](int n) { SetPolarityRows(tcsSetup::PolarityRows(n)); })}, {polarity_}},
    };
    if (MainFirmware() >= kDlGate)
        queries.push_back(
            {{"DL", number([this](int n) { settings_.ShowCheck(DisableLimit, n != 0); })}, {DisableLimit}});
    if (MainFirmware() >= kGate) {
        for (auto [query, box] : {std::pair{"LCA", LCA}, std::pair{"HCA", HCA}, std::pair{"DOBOOT", DOBOOT}})
            queries.push_back(boxSetting(query, box));
    }
    std::vector<QWidget*> autoRuns = {Autostart};
    if (MainFirmware() >= kGate)
        autoRuns.push_back(Autostart1);
    queries.push_back({{"SLOAD", number([this](int n) {
                            settings_.ShowCheck(Autostart, bitHelpers::BitAnd24(n, 1) != 0);
                            if (MainFirmware() >= kGate)
                                settings_.ShowCheck(Autostart1, bitHelpers::BitAnd24(n, 2) != 0);
                        })},
                       autoRuns});
    queries.push_back(runner_.Entry("DB", baudCombo, [](const std::string& reply) {
        const numbers::WholeNumber code = numbers::toInt16(reply);
        const std::string baud = code ? setupLists::BaudText(code.value) : std::string();
        return baud.empty() ? std::nullopt : std::optional(baud);
    }));
    queries.push_back({{"RT", number([this](int n) { settings_.ShowCheck(RT, n == 1); })}, {RT}});
    return queries;
}

void SetupParameters::UploadPar_Click() {
    Upload(false);
}

// The load's upload and the user's: a failed exchange (reported by the exchange) ends it, that setting
// and those after it not read; a reply that its control cannot take leaves that setting not read and
// the upload goes on, and the user's Upload then names the settings not read.
void SetupParameters::Upload(bool quiet) {
    if (!LinkReady())
        return;
    GreyByFirmware();
    runner_.ReadAndReport(UploadQueries(), {quiet, ""});
}

// ---- download

// Every field is checked before the first write: one that holds no valid value is named and nothing
// is sent.
bool SetupParameters::FieldsValid(std::map<const QLineEdit*, std::int32_t>& numbers) {
    struct ListField {
        const QComboBox* box;
        const char* name;
        int min, max;
    };
    for (const ListField& f :
         {ListField{RunCurrentSelect, "Run", 100, 1500}, ListField{IdleCurrentSelect, "Idle", 100, 1500},
          ListField{Microstep, "Microstep", 1, 16}}) {
        if (TextOf(f.box).empty()) {
            platform::MsgBox(commandText::FieldRefused(f.name, "", f.min, f.max));
            return false;
        }
    }
    // A box of a feature the firmware lacks, never read nor set, is left out.
    for (auto [box, name] : {std::pair{HCA, "HCA"}, std::pair{LCA, "LCA"}, std::pair{DOBOOT, "DO Boot"}}) {
        if (!settings_.Known(box))
            continue;
        const std::string text = TextOf(box);
        const auto value = FieldValue(text);
        if (!value) {
            platform::MsgBox(commandText::FieldRefused(name, text, kFieldMin, kFieldMax));
            return false;
        }
        numbers[box] = *value;
    }
    return true;
}

bool SetupParameters::DownloadDeviceId(const setupRun::Exchange& exchange) {
    std::string name;
    if (!exchange("DN", name))
        return false;
    const std::string current = tcsStatus::AddressOfName(name);
    const std::string wanted = TextOf(DeviceIDCombo);
    if (current == wanted)
        return true;
    if (!platform::AskYesNo("Are you sure you want change Device ID to " + wanted + "?", "Device ID")) {
        Select(DeviceIDCombo, current);  // an id the list cannot show leaves the user's choice
        return true;
    }
    std::string reply;
    if (!exchange("DN=TCQ" + wanted, reply))
        return false;
    if (!setupLink::OkReply(reply)) {
        platform::MsgBox("Error setting device ID");
        return false;
    }
    platform::MsgBox(
        "Device ID Set.  Perform store to flash and reset power for new Device ID to take effect.");
    return true;
}

bool SetupParameters::DownloadBaud(const setupRun::Exchange& exchange) {
    std::string code;
    if (!exchange("DB", code))
        return false;
    const std::string current = "DB=" + code;
    const std::string wanted = setupLists::BaudCommand(TextOf(baudCombo));
    if (current == wanted)
        return true;
    if (!platform::AskYesNo("Are you sure you want change the baudrate?", "Baud Rate"))
        return true;
    std::string reply;
    if (!exchange(wanted, reply))
        return false;
    if (!setupLink::OkReply(reply)) {
        platform::MsgBox("Error setting baudrate.");
        return false;
    }
    platform::MsgBox(
        "Baudrate change done.  Store to flash, exit program, and reset power for new baudrate to take "
        "effect.");
    return true;
}

// The writes in order, the device id and the baud rate each asked for first; `value` holds the
// checked numbers of the text boxes.
std::vector<setupRun::Step> SetupParameters::DownloadSteps(
    const std::map<const QLineEdit*, std::int32_t>& value) {
    const int autoRun = (settings_.Checked(Autostart).value_or(false) ? 1 : 0) +
                        (settings_.Checked(Autostart1).value_or(false) ? 2 : 0);
    std::vector<setupRun::Step> steps = {
        setupRun::Write("CURR=" + TextOf(RunCurrentSelect)),
        setupRun::Write("CURI=" + TextOf(IdleCurrentSelect)),
        setupRun::Write("MS=" + TextOf(Microstep)),
        setupRun::Write("POL=" + numbers::plainText(tcsSetup::PolarityWord(PolarityRows()))),
        setupRun::Step::Own(
            [this](const setupRun::Exchange& exchange) { return DownloadDeviceId(exchange); }),
    };
    if (MainFirmware() >= kDlGate)
        steps.push_back(setupRun::Write(DisableLimit->isChecked() ? "DL=1" : "DL=0"));
    steps.push_back(setupRun::Write("SLOAD= " + std::to_string(autoRun)));
    for (auto [word, box] : {std::pair{"HCA=", HCA}, std::pair{"LCA=", LCA}, std::pair{"DOBOOT=", DOBOOT}}) {
        if (value.count(box) != 0)
            steps.push_back(setupRun::Write(word + numbers::plainText(value.at(box))));
    }
    steps.push_back(
        setupRun::Step::Own([this](const setupRun::Exchange& exchange) { return DownloadBaud(exchange); }));
    steps.push_back(setupRun::Write(RT->isChecked() ? "RT=1" : "RT=0"));
    return steps;
}

// Settings not read are named and nothing is sent; then the writes, ending at the first that failed or
// that the device refused.
void SetupParameters::DownloadPar_Click() {
    std::map<const QLineEdit*, std::int32_t> value;
    setupRun::Policy refused;  // the run stops there; the link stays
    refused.message = [](const std::string& command, const std::string& reply) {
        return "Error setting " + commandText::Quoted(command) + ": the device answered " +
               commandText::Quoted(reply);
    };
    runner_.Write(
        Needed(), [&] { return FieldsValid(value) && LinkReady(); }, [&] { return DownloadSteps(value); }, refused,
        "Download Done!");
}

// ---- store, close

void SetupParameters::SetSN_Click() {
    if (!LinkReady())
        return;
    setupControls::StoreToFlash(runner_.exchange());
}

void SetupParameters::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    tcsChild::ClosePort(MSComm1, *this);
}

void SetupParameters::done(int result) {
    Unload();
    QDialog::done(result);
}

void SetupParameters::Close_Click() {
    reject();
}

// ---- parameter file

tcsSetup::ParameterValues SetupParameters::Values() const {
    tcsSetup::ParameterValues v;
    v.polarity = tcsSetup::PolarityWord(PolarityRows());
    v.deviceId = TextOf(DeviceIDCombo);
    v.microstep = TextOf(Microstep);
    v.runCurrent = TextOf(RunCurrentSelect);
    v.idleCurrent = TextOf(IdleCurrentSelect);
    v.baud = TextOf(baudCombo);
    v.rt = CheckValue(RT);
    v.disableLimit = CheckValue(DisableLimit);
    v.autostart = CheckValue(Autostart);
    v.autostart1 = CheckValue(Autostart1);
    v.lca = TextOf(LCA);
    v.hca = TextOf(HCA);
    return v;
}

void SetupParameters::Apply(const tcsSetup::ParameterValues& v, int lines) {
    const std::function<void()> apply[] = {
        [&] { SetPolarityRows(tcsSetup::PolarityRows(v.polarity)); },
        [&] { Select(DeviceIDCombo, v.deviceId); },
        [&] { Select(Microstep, v.microstep); },
        [&] { Select(RunCurrentSelect, v.runCurrent); },
        [&] { Select(IdleCurrentSelect, v.idleCurrent); },
        [&] { Select(baudCombo, v.baud); },
        [&] { SetCheckValue(RT, v.rt); },
        [&] { SetCheckValue(DisableLimit, v.disableLimit); },
        [&] { SetCheckValue(Autostart, v.autostart); },
        [&] { SetCheckValue(Autostart1, v.autostart1); },
        [&] { LCA->setText(platform::toQString(v.lca)); },
        [&] { HCA->setText(platform::toQString(v.hca)); },
    };
    QWidget* const controls[] = {polarity_,         DeviceIDCombo, Microstep, RunCurrentSelect,
                                 IdleCurrentSelect, baudCombo,     RT,        DisableLimit,
                                 Autostart,         Autostart1,    LCA,       HCA};
    for (int line = 0; line < lines && line < static_cast<int>(std::size(apply)); ++line) {
        apply[line]();
        settings_.Mark(controls[line], setting::Origin::File);
    }
}

namespace {
std::string badLineText(const std::string& name, int line) {
    return "Line " + std::to_string(line) + " of " + commandText::Quoted(name) +
           " holds no valid value; nothing was loaded.";
}
}  // namespace

// A file keeps only settings that are known: read, set or loaded.
void SetupParameters::SaveParameters_Click() {
    if (!settings_.AllKnown(Needed(), "saving"))
        return;
    setupFiles::SaveChosenFile({"Save ZRN-TC Parameters As", "Parameter Files (*.par)|*.par", ""},
                               "No Parameter File Name!", tcsSetup::FormatParameterFile(Values()));
}

void SetupParameters::OpenParameters_Click() {
    const tcsSetup::ParseResult parsed = setupFiles::OpenChosenFile(
        {"Open ZRN-TC Parameter File", "ZRN-TC Parameter Files (*.par)|*.par", "*.par"},
        tcsSetup::ParseParameterFile, {badLineText});
    if (parsed.values)
        Apply(*parsed.values, parsed.lines);
}
