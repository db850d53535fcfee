// The setup window's load, upload, download and store, and the parameter file; the controls and their
// layout are in SetupParametersLayout.cpp.
#include "SetupParameters.h"

#include <QGroupBox>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "common/controls/ParameterFileButtons.h"
#include "common/controls/SetupControls.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "common/link/SetupLink.h"
#include "common/link/SetupRun.h"
#include "common/windows/WindowKeys.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/modTcl.h"

using platform::fromQString;
using platform::toQString;
using setupControls::CheckValue;
using tclSetup::SetupValues;

namespace {
const char* const kNotOpen = "Communication port not open!";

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
    : QDialog(parent), link_(std::move(link)), state(link_.link()), runner_(settings_, Exchange()) {
    setObjectName("SetupParameters");
    setWindowTitle("Setup Parameters");
    BuildLayout();
    RegisterSettings();
    connect(UploadPar, &QPushButton::clicked, this, &SetupParameters::UploadPar_Click);
    connect(DownloadPar, &QPushButton::clicked, this, &SetupParameters::DownloadPar_Click);
    connect(SetSN, &QPushButton::clicked, this, &SetupParameters::SetSN_Click);
    connect(Close, &QPushButton::clicked, this, &SetupParameters::Close_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &SetupParameters::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &SetupParameters::SaveParameters_Click);
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
}

// Every setting by the name the user knows; each starts not read.
void SetupParameters::RegisterSettings() {
    settings_.Add({{DecEnable, "Enable Decel"},
                   {RunOnBoot, "Auto Run 0"},
                   {RunOnBoot2, "Auto Run 1"},
                   {IERR, "IERR"},
                   {EDOEnable, "Alm/Inp"},
                   {RZ, "RZ"},
                   {RT, "Append ID"},
                   {AREnable, "Auto Response"},
                   {PosicheckEnable, "Posicheck Enable"}});
    settings_.Add({{EOBOOT, "EO Boot"},
                   {DOBOOT, "DO Boot"},
                   {LCA, "LCA"},
                   {HCA, "HCA"},
                   {Watchdog, "Time-out Counter"},
                   {PosicheckTolRange, "Tolerance"},
                   {PosicheckErrorRange, "Error Range"},
                   {PosicheckMaxAttempt, "Max Attempt"},
                   {PosicheckRatio, "Ratio"},
                   {PosicheckMinTol, "Idle Tol"},
                   {RunCurrent, "Run"},
                   {IdleCurrent, "Idle"},
                   {IdleTime, "Time"}});
    settings_.Add(baudCombo, "Baud Rate");
    settings_.Add(DeviceIDCombo, "Device ID");
    settings_.Add(method_, {{Ena485, Ena232}}, "Communication");
    std::vector<std::vector<QAbstractButton*>> rows;
    for (int row = 0; row < tclSetup::kPolarityRows; ++row)
        rows.push_back({PolLow[row], PolHigh[row]});
    settings_.Add(polarity_, rows, "Polarity");
}

void SetupParameters::Form_Load() {
    // Opened again after a failed exchange: the window takes the link again.
    setupLink::TakeLinkForUpload(link_);
    if (state.Open()) {
        try {
            link_.OpenPort();
        } catch (const std::exception& e) {
            state.PortFailed(e.what());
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
    Upload(true);
}

std::string SetupParameters::SendReceive(const std::string& command) {
    return modTcl::ChildSendReceive(state, command, linkFrame::StandardWaits(100));
}

void SetupParameters::UploadPar_Click() {
    Upload(false);
}

// The window's exchange as the setup runner takes it: false once the link has failed (the exchange
// has said so).
setupRun::Exchange SetupParameters::Exchange() {
    return [this](const std::string& command, std::string& reply) {
        reply = SendReceive(command);
        return state.Open();
    };
}

// The load and the user's Upload, on a link that a failed exchange left unusable taken again: each
// query in turn behind its firmware gate. A reply not of its setting's form leaves that setting not
// read and the upload goes on; the user's Upload then names the settings not read.
void SetupParameters::Upload(bool quiet) {
    if (!setupLink::TakeLinkForUpload(link_, kNotOpen))
        return;
    runner_.ReadAndReport(UploadQueries(state.FirmwareVersion), {quiet, ""});
}

std::vector<const QWidget*> SetupParameters::Needed() {
    std::vector<const QWidget*> reads;
    for (const setting::Query& query : UploadQueries(state.FirmwareVersion))
        reads.insert(reads.end(), query.fills.begin(), query.fills.end());
    return reads;
}

namespace {
// A reply taken as a whole number, handed to `show`; another reply is not of the setting's form.
setupRun::Take WholeReply(std::function<bool(std::int32_t)> show) {
    return [show = std::move(show)](const std::string& reply) {
        const numbers::WholeNumber n = numbers::toInt32(reply);
        return n && show(n.value);
    };
}
// 0 clear, 1 checked; another number is no state of the box.
std::optional<bool> State(const std::string& reply) {
    const numbers::WholeNumber n = numbers::toInt32(reply);
    return n && (n.value == 0 || n.value == 1) ? std::optional<bool>(n.value == 1) : std::nullopt;
}
std::optional<std::string> WholeText(const std::string& reply) {
    const numbers::WholeNumber n = numbers::toInt32(reply);
    return n ? std::optional(numbers::plainText(n.value)) : std::nullopt;
}
}  // namespace

std::vector<setting::Query> SetupParameters::UploadQueries(int fw) {
    using setupRun::Step;
    std::vector<setting::Query> queries;
    const auto query = [&](int from, setting::Query q) {
        if (fw >= from)
            queries.push_back(std::move(q));
    };
    // A box that shows a reply of its form.
    const auto shown = [this](const char* command, QLineEdit* box, bool (*form)(const std::string&)) {
        return runner_.Text(command, box, [form](const std::string& r) {
            return form(r) ? std::optional<std::string>(r) : std::nullopt;
        });
    };
    const auto number = [this](const char* command, QLineEdit* box) { return runner_.Text(command, box, WholeText); };
    const auto check = [this](const char* command, QCheckBox* box) { return runner_.Check(command, box, State); };
    // "1" or "0" exactly.
    const auto exactState = [this](const char* command, QCheckBox* box) {
        return runner_.Check(command, box, [](const std::string& r) {
            return r == "1" || r == "0" ? std::optional<bool>(r == "1") : std::nullopt;
        });
    };
    query(332, shown("TOC", Watchdog, tclSetup::IsWholeNumberText));
    query(339, number("HCA", HCA));
    query(339, check("RZ", RZ));
    query(328, number("DOBOOT", DOBOOT));
    query(335, number("EOBOOT", EOBOOT));
    query(0, exactState("EDO", EDOEnable));
    query(0, {Step::Own([this](const setupRun::Exchange& exchange) { return CheckIdentity(exchange); }), {}});
    query(0, runner_.Entry("DB", baudCombo, [](const std::string& r) {
              const numbers::WholeNumber code = numbers::toInt32(r);
              const std::string baud = code ? tclSetup::BaudOfCode(code.value) : std::string();
              return baud.empty() ? std::nullopt : std::optional(baud);
          }));
    query(0, runner_.Entry("DN", DeviceIDCombo, [](const std::string& r) {
              return r.size() > 3 ? std::optional(r.substr(3, 2)) : std::nullopt;
          }));
    std::vector<QWidget*> autoRun = {RunOnBoot};
    if (fw >= 332)
        autoRun.push_back(RunOnBoot2);
    query(0, {{"SLOAD", WholeReply([this, fw](std::int32_t bits) {
                   settings_.ShowCheck(RunOnBoot, bitHelpers::BitAnd24(bits, 1) != 0);
                   if (fw >= 332)
                       settings_.ShowCheck(RunOnBoot2, bitHelpers::BitAnd24(bits, 2) != 0);
                   return true;
               })},
              autoRun});
    query(333, {{"IERR", WholeReply([this](std::int32_t n) {
                     settings_.ShowCheck(IERR, bitHelpers::BitAnd24(n, 1) != 0);
                     return true;
                 })},
                {IERR}});
    query(0, {{"POL", WholeReply([this](std::int32_t word) {
                   const auto rows = tclSetup::PolarityRows(word);
                   for (int row = 0; row < tclSetup::kPolarityRows; ++row)
                       (rows[row] ? PolHigh[row] : PolLow[row])->setChecked(true);
                   return true;
               })},
              {polarity_}});
    query(0, number("LCA", LCA));
    query(0, {{"CM", WholeReply([this](std::int32_t method) {
                   if (method != 0 && method != 1)
                       return false;
                   (method == 1 ? Ena485 : Ena232)->setChecked(true);
                   return true;
               })},
              {method_}});
    for (auto [command, box] : {std::pair<const char*, QLineEdit*>{"CURR", RunCurrent},
                                {"CURI", IdleCurrent},
                                {"CURT", IdleTime},
                                {"SLT", PosicheckTolRange},
                                {"SLM", PosicheckMinTol},
                                {"SLE", PosicheckErrorRange},
                                {"SLA", PosicheckMaxAttempt}})
        query(0, shown(command, box, tclSetup::IsWholeNumberText));
    query(0, shown("SLR", PosicheckRatio, tclSetup::IsDecimalText));
    query(0, check("RT", RT));
    query(0, check("SL", PosicheckEnable));
    query(0, check("AR", AREnable));
    query(0, check("EDEC", DecEnable));
    return queries;
}

// The device must be the console's model: another identity marks the link unusable and ends the upload.
bool SetupParameters::CheckIdentity(const setupRun::Exchange& exchange) {
    std::string reply;
    if (!exchange("ID", reply))
        return false;
    if (reply == modTcl::kProductId)
        return true;
    state.Unlinked();
    platform::MsgBox("ID does not match: " + commandText::Quoted(reply));
    return false;
}

void SetupParameters::SetSN_Click() {
    if (!state.Open()) {
        platform::MsgBox(kNotOpen);
        return;
    }
    setupControls::StoreToFlash(Exchange());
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
    if (state.Open())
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

// The settings of the file's first `lines` lines, in the file's order; each one then counts as loaded
// from the file (a line that gives no value, such as an empty box, leaves it not read).
void SetupParameters::Apply(const SetupValues& v, int lines) {
    const auto text = [](QLineEdit* box, const std::string& t) {
        return std::pair<QWidget*, std::function<void()>>{box, [box, t] { box->setText(toQString(t)); }};
    };
    const auto state = [](QCheckBox* box, int value) {
        return std::pair<QWidget*, std::function<void()>>{box, [box, value] { SetState(box, value); }};
    };
    const std::pair<QWidget*, std::function<void()>> line[] = {
        {polarity_,
         [&] {
             const auto rows = tclSetup::PolarityRows(v.polarity);
             for (int row = 0; row < tclSetup::kPolarityRows; ++row)
                 (rows[row] ? PolHigh[row] : PolLow[row])->setChecked(true);
         }},
        text(DOBOOT, v.doBoot),
        text(EOBOOT, v.eoBoot),
        text(LCA, v.lca),
        state(PosicheckEnable, v.posicheckEnable),
        text(RunCurrent, v.runCurrent),
        text(IdleCurrent, v.idleCurrent),
        text(IdleTime, v.idleTime),
        text(PosicheckTolRange, v.tolRange),
        text(PosicheckErrorRange, v.errorRange),
        text(PosicheckMaxAttempt, v.maxAttempt),
        state(RunOnBoot, v.runOnBoot),
        state(RunOnBoot2, v.runOnBoot2),
        state(IERR, v.ierr),
        {method_, [&] { (v.ena485 ? Ena485 : Ena232)->setChecked(true); }},
        {DeviceIDCombo, [&] { SetList(DeviceIDCombo, v.deviceId); }},
        {baudCombo, [&] { SetList(baudCombo, v.baud); }},
        text(PosicheckMinTol, v.minTol),
        state(EDOEnable, v.edo),
        state(AREnable, v.ar),
        state(DecEnable, v.decEnable),
        text(Watchdog, v.watchdog),
        state(RT, v.rt),
        text(HCA, v.hca),
        state(RZ, v.rz),
    };
    for (int n = 0; n < lines && n < static_cast<int>(std::size(line)); ++n) {
        line[n].second();
        settings_.Mark(line[n].first, setting::Origin::File);
    }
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
    Apply(*parsed.values, parsed.lines);
}

// A file holds only settings that are known: read, set or loaded.
void SetupParameters::SaveParameters_Click() {
    if (!settings_.AllKnown(Needed(), "saving"))
        return;
    parameterFileButtons::SaveParameters({"Save ZRN-TC Parameters As", "Parameter Files (*.par)|*.par", ""},
                                         tclSetup::FormatParameterFile(Values()));
}

// Settings not read are named first and nothing is sent; then the boxes are checked, then the link.
void SetupParameters::DownloadPar_Click() {
    try {
        Download();
    } catch (const NotANumber&) {
        // A reply the download cannot go on from ends it; the link stays.
        platform::MsgBox("Communication Error");
    }
}

namespace {
std::string Refused(const std::string& command, const std::string& reply) {
    return "The device refused " + commandText::Quoted(command) + ": " + commandText::Quoted(reply);
}
// A reply that is no acknowledgement refuses a write: the download stops there with the command and the
// reply.
const setupRun::Policy kStopAtRefusal{Refused};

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
    // Nothing goes out while a setting the upload reads is not known; one the device's firmware lacks
    // (never read) is left out unless it was set or loaded.
    const std::vector<const QWidget*> needed = Needed();
    std::optional<SetupValues> values;
    tclSetup::LeftOut leftOut;
    const auto checks = [&] {
        leftOut = settings_.NotRead({Watchdog, HCA, RZ, DOBOOT, EOBOOT, IERR});
        // Every box is checked before the first command goes out.
        const tclSetup::CheckedValues checked = tclSetup::CheckForDownload(Values(), fw, leftOut);
        if (!checked.values) {
            platform::MsgBox(checked.refusal);
            return false;
        }
        values = checked.values;
        if (!state.Open()) {
            platform::MsgBox(kNotOpen);
            return false;
        }
        return true;
    };
    const auto steps = [&] {
        using setupRun::Step;
        const SetupValues& v = *values;
        std::vector<Step> list;
        for (const auto& step : tclSetup::DownloadCommands(v, fw, leftOut))
            list.push_back(setupRun::Write(step.command));
        list.push_back(
            Step::Own([this, &v](const setupRun::Exchange& ex) { return AskCommunicationMethod(ex, v.ena485); }));
        list.push_back(Step::Own([this, &v](const setupRun::Exchange& ex) { return AskDeviceId(ex, v.deviceId); }));
        list.push_back(Step::Own([this, &v](const setupRun::Exchange& ex) { return AskBaudRate(ex, v.baud); }));
        list.push_back(setupRun::Write(v.ar == 1 ? "AR=1" : "AR=0"));
        if (v.ar == 1) {
            list.push_back(Step::Own([](const setupRun::Exchange&) {
                platform::MsgBox(
                    "WARNING: Enabling Auto-Response will interfere with the performance of the GUI.");
                return true;
            }));
        }
        list.push_back(setupRun::Write(v.decEnable == 1 ? "EDEC=1" : "EDEC=0"));
        return list;
    };
    return runner_.Write(needed, checks, steps, kStopAtRefusal, "Download Done!");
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
    // A change the device does not acknowledge ends the download there.
    if (!exchange("DN=" + std::string(modTcl::kModelTag) + wantedId, reply))
        return false;
    const bool set = setupLink::OkReply(reply);
    platform::MsgBox(set ? "Device ID Set.  Perform store to flash and reset power for new Device "
                           "ID to take effect."
                         : "Error setting device ID");
    return set;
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
    const bool set = setupLink::OkReply(reply);
    platform::MsgBox(set ? "Baudrate change done.  Store to flash, exit program, and reset power for "
                           "new baudrate to take effect."
                         : "Error setting baudrate.");
    return set;
}
