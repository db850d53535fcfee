// The setup window's load, read, download and the parameter file; the controls and their layout are in
// SetupFormLayout.cpp.
#include "SetupForm.h"

#include <QGroupBox>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/windows/WindowKeys.h"
#include "gbconsole/GbStatus.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using platform::fromQString;
using platform::toQString;

namespace {
bool Bit(int word, int value) {
    return bitHelpers::BitAnd24(word, value) == value;
}

using setupControls::CheckValue;
using setupControls::FieldText;
using setupControls::SetCheckValue;

// The parameter file's messages.
const setupFiles::Messages kFileMessages{
    [](const std::string& name, int line) {
        return "Line " + std::to_string(line) + " of " + name + " is not valid; nothing was taken.";
    },
    true, true, [](const std::string& name) { return "Cannot read " + name + "!"; },
    [](const std::string& name) { return "Cannot write " + name + "!"; }};

// A box's reply when it is a whole number; an error reply, garbage or no reply is none (not read).
std::optional<std::string> WholeText(const std::string& reply) {
    const bool number = commandText::FieldValue(reply, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max())
                            .has_value();
    return number ? std::optional<std::string>(reply) : std::nullopt;
}

}  // namespace

SetupForm::SetupForm(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), runner_(settings_, [this](const std::string& command, std::string& reply) {
          reply = SendReceive(command);
          return ComStatus;
      }) {
    setObjectName("SetupForm");
    setWindowTitle("Setup Parameters");
    BuildLayout();
    RegisterSettings();
    connect(Upload, &QPushButton::clicked, this, &SetupForm::Upload_Click);
    connect(Command4, &QPushButton::clicked, this, &SetupForm::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &SetupForm::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &SetupForm::Command1_Click);
    connect(Command7, &QPushButton::clicked, this, &SetupForm::Command7_Click);
    windowKeys::EscapeRuns(*this, [this] { Command7_Click(); });
}

std::array<SetupForm::PolarityRow, 7> SetupForm::Rows() const {
    return {{{DirPolHigh, DirPolLow, 1},
             {LimitPolHigh, LimitPolLow, 2},
             {HomePolHigh, HomePolLow, 4},
             {DOPolHigh, DOPolLow, 8},
             {DIPolHigh, DIPolLow, 16},
             {EnablePolHigh, EnablePolLow, 32},
             {SAPolHigh, SAPolLow, 64}}};
}

std::string SetupForm::SendReceive(const std::string& command) {
    return modVeltrunic::SendReceive(link_, ComStatus, command);
}

void SetupForm::Form_Load() {
    linkedAtLoad_ = ComStatus;
    if (!ComStatus) {
        platform::MsgBox("Communication not open!");
        return;
    }
    std::vector<std::string> items;
    for (int n = 0; n < 100; ++n)
        items.push_back(n < 10 ? "0" + std::to_string(n) : std::to_string(n));
    setupControls::FillList(DN, items);
    upload(true);
}

// A reply that cannot be decoded leaves its setting not read and the read goes on; it is no lost link.
// A lost link has said so already; a later click takes it again.
void SetupForm::Upload_Click() {
    upload(false);
}

// The load's read and the user's; the user's names the settings a reply not of its form left not read.
void SetupForm::upload(bool quiet) {
    if (!TakeLink()) {
        platform::MsgBox("Communication not open!");
        return;
    }
    ReadSettings(quiet);
}

bool SetupForm::TakeLink() {
    if (!ComStatus && linkedAtLoad_)
        ComStatus = setupLink::TakeLinkForUpload(link_);
    return ComStatus;
}

// Every setting by the name the user knows; each starts not read.
void SetupForm::RegisterSettings() {
    settings_.Add(DN, "Device ID");
    std::vector<std::vector<QAbstractButton*>> rows;
    for (const PolarityRow& r : Rows())
        rows.push_back({r.high, r.low});
    settings_.Add(polarity_, rows, "Polarity");
    settings_.Add({{LCA, "LCA"},
                   {HCA, "HCA"},
                   {RunCurrent, "Run Current"},
                   {IdleCurrent, "Idle Current"},
                   {IdleCounter, "Idle Time"},
                   {DOBOOT, "DO Boot"},
                   {EOBOOT, "EO Boot"}});
    settings_.Add({{DisableLimit, "Disable Limit"},
                   {RunOnBoot, "Auto Run 0"},
                   {RunOnBoot1, "Auto Run 1"}});
}

std::vector<const QWidget*> SetupForm::Needed() const {
    std::vector<const QWidget*> needed = {polarity_,  RunOnBoot,   DisableLimit,
                                          RunCurrent, IdleCurrent, IdleCounter};
    for (const QWidget* gated : std::initializer_list<const QWidget*>{LCA, HCA, DOBOOT, EOBOOT, RunOnBoot1}) {
        if (gated->isEnabled())
            needed.push_back(gated);
    }
    return needed;
}

// The device number and the firmware first: the firmware decides what else there is to read. A reply
// not of its setting's form leaves it not read and the read goes on; the features the firmware lacks
// are disabled, their settings kept as they are.
bool SetupForm::ReadSettings(bool quiet) {
    std::optional<int> version;
    const std::vector<setting::Query> first = {
        runner_.Entry("DN", DN,
                      [](const std::string& name) {
                          return name.size() >= 4 ? std::optional(name.substr(3, 2)) : std::nullopt;
                      }),
        {setupRun::Step::Own([this, &version](const setupRun::Exchange& exchange) {
             std::string reply;
             if (!exchange("VER", reply))
                 return false;
             version = gbStatus::FirmwareNumber(reply);
             return true;
         }),
         {}},
    };
    setting::ReadResult named = runner_.Read(first);
    if (named.linkFailed)
        return false;
    if (!version) {
        // Without the firmware the window cannot tell which settings the device has.
        platform::MsgBox("Communication Error");
        return false;
    }
    const int n = *version;
    auto disable = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->setEnabled(false);
    };
    if (n < 108)
        disable({DOPol, DOPolHigh, DOPolLow});
    if (n < 109)
        disable({DOBOOTLabel, DOBOOT, DIPol, DIPolHigh, DIPolLow, HomePol, HomePolHigh, HomePolLow});
    if (n < 110)
        disable({EOBOOT, EOBOOTLabel, EnablePol, EnablePolHigh, EnablePolLow});
    if (n < 112)
        disable({LCA, LCALabel, RunOnBoot1});
    if (n < 113)
        disable({HCA, HCALabel});
    if (n < 116)
        disable({Label1, SAPolHigh, SAPolLow});

    const auto number = [](std::function<void(int)> show) {
        return [show = std::move(show)](const std::string& reply) {
            const auto value = numbers::toInt32(reply);
            if (value)
                show(value.value);
            return static_cast<bool>(value);
        };
    };
    const auto box = [this](const char* query, QLineEdit* field) { return runner_.Text(query, field, WholeText); };
    std::vector<setting::Query> queries = {
        box("ICN", IdleCounter),
        box("ACR", IdleCurrent),
        box("CUR", RunCurrent),
        runner_.Check("DL", DisableLimit,
                      [](const std::string& reply) {
                          const auto value = numbers::toInt32(reply);
                          return value ? std::optional<bool>(value.value > 0) : std::nullopt;
                      }),
        {{"POL", number([this](int word) { SetPolarity(word); })}, {polarity_}},
    };
    if (n >= 109)
        queries.push_back(box("DOBOOT", DOBOOT));
    if (n >= 110)
        queries.push_back(box("EOBOOT", EOBOOT));
    if (n >= 112)
        queries.push_back(box("LCA", LCA));
    std::vector<QWidget*> autoRuns = {RunOnBoot};
    if (n >= 112)
        autoRuns.push_back(RunOnBoot1);
    queries.push_back({{"SLOAD", number([this, n](int bits) {
                            if (n >= 112) {
                                settings_.ShowCheck(RunOnBoot, Bit(bits, 1));
                                settings_.ShowCheck(RunOnBoot1, Bit(bits, 2));
                            } else {
                                settings_.ShowCheck(RunOnBoot, bits == 1);
                            }
                        })},
                       autoRuns});
    if (n >= 113)
        queries.push_back(box("HCA", HCA));
    setting::ReadResult rest = runner_.Read(queries);
    rest.notRead.insert(rest.notRead.begin(), named.notRead.begin(), named.notRead.end());
    setting::Runner::Report(rest, {quiet, ""});
    return rest.complete();
}

void SetupForm::SetPolarity(int word) {
    for (const PolarityRow& r : Rows())
        (Bit(word, r.bit) ? r.high : r.low)->setChecked(true);
}

int SetupForm::PolarityWord() const {
    int word = 0;
    for (const PolarityRow& r : Rows()) {
        if (r.high->isChecked())
            word = bitHelpers::BitOr24(word, r.bit);
    }
    return word;
}

// The download: every field checked before the first command; then every command through this
// window's exchange, each ranged one checked first. The first refused or failed write ends it before
// "STORE". Settings of features the last read found missing are not sent.
void SetupForm::Command4_Click() {
    std::vector<std::string> skipped;
    setupRun::Policy refused;
    refused.message = [](const std::string& command, const std::string& reply) {
        return "The device refused \"" + commandText::Quoted(command) + "\" with \"" + commandText::Quoted(reply) +
               "\". Nothing more was written and nothing stored.";
    };
    const auto checks = [this] {
        if (!FieldsHoldNumbers())
            return false;
        if (!TakeLink()) {
            platform::MsgBox("Communication not open!");
            return false;
        }
        return true;
    };
    if (runner_.Write(Needed(), checks, [&] { return DownloadSteps(skipped); }, refused, ""))
        ReportDownload(skipped);
}

namespace {
constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::array<SetupForm::Field, 4> SetupForm::PlainFields() const {
    return {{{LCA, "LCA", "LCA=", 0, kLongest},
             {HCA, "HCA", "HCA=", 0, kLongest},
             {DOBOOT, "DO Boot", "DOBOOT=", 0, 3},
             {EOBOOT, "EO Boot", "EOBOOT=", 0, 1}}};
}

std::array<SetupForm::RangedField, 3> SetupForm::RangedFields() const {
    return {{{{RunCurrent, "Run Current", "CUR=", 100, 2000}, "Current Range Error!"},
             {{IdleCurrent, "Idle Current", "ACR=", 100, 2000}, "Current Range Error!"},
             {{IdleCounter, "Idle Time", "ICN=", 1, 100},
              "Idle Counter Range Error!  Must be between 1 and 100"}}};
}

// A field that holds no number (unread, typed over) is refused with nothing sent; a ranged field's
// number out of range gets the range message at its place in the download and is skipped.
bool SetupForm::FieldsHoldNumbers() const {
    for (const Field& f : PlainFields()) {
        const std::string text = fromQString(f.box->text());
        if (f.box->isEnabled() && !commandText::FieldValue(text, f.min, f.max)) {
            platform::MsgBox(commandText::FieldRefused(f.name, text, f.min, f.max));
            return false;
        }
    }
    for (const RangedField& r : RangedFields()) {
        const std::string text = fromQString(r.field.box->text());
        if (!commandText::FieldValue(text, std::numeric_limits<std::int32_t>::min(), kLongest)) {
            platform::MsgBox(commandText::FieldRefused(r.field.name, text, r.field.min, r.field.max));
            return false;
        }
    }
    return true;
}

// The device number, the polarities, the enabled plain fields, the auto runs and the limit disable, then
// the currents and the idle time (one out of its range is named in `skipped` at its place and not sent),
// then STORE.
std::vector<setupRun::Step> SetupForm::DownloadSteps(std::vector<std::string>& skipped) {
    std::vector<setupRun::Step> steps;
    // No device number chosen (a file without one): the device keeps its own.
    if (const std::optional<std::string> number = settings_.Entry(DN))
        steps.push_back(setupRun::Write("DN=GBQ" + *number));
    steps.push_back(setupRun::Write("POL=" + numbers::blankText(PolarityWord())));
    for (const Field& f : PlainFields()) {
        if (!f.box->isEnabled())
            continue;
        const auto value = commandText::FieldValue(fromQString(f.box->text()), f.min, f.max);
        steps.push_back(setupRun::Write(f.command + numbers::plainText(*value)));
    }
    const int autoRun =
        (RunOnBoot->checkState() == Qt::Checked ? 1 : 0) + (RunOnBoot1->checkState() == Qt::Checked ? 2 : 0);
    steps.push_back(setupRun::Write("SLOAD=" + numbers::blankText(autoRun)));
    steps.push_back(setupRun::Write(DisableLimit->checkState() == Qt::Checked ? "DL=1" : "DL=0"));
    for (const RangedField& r : RangedFields()) {
        const auto value = commandText::FieldValue(fromQString(r.field.box->text()), r.field.min, r.field.max);
        if (value) {
            steps.push_back(setupRun::Write(r.field.command + numbers::plainText(*value)));
            continue;
        }
        steps.push_back(setupRun::Step::Own([&skipped, r](const setupRun::Exchange&) {
            platform::MsgBox(r.rangeMessage);
            skipped.push_back(r.field.name);
            return true;
        }));
    }
    steps.push_back(setupRun::Write("STORE"));
    return steps;
}

// Stored: a download that skipped a field says which, and does not say all were downloaded.
void SetupForm::ReportDownload(const std::vector<std::string>& skipped) {
    if (skipped.empty()) {
        platform::MsgBox("Parameters Downloaded!");
        return;
    }
    std::string names;
    for (const std::string& n : skipped)
        names += (names.empty() ? "" : ", ") + n;
    platform::MsgBox("Not downloaded: " + names + ". The other parameters were downloaded and stored.");
}

gbSetupFile::Values SetupForm::Values() const {
    gbSetupFile::Values v;
    v.polarity = PolarityWord();
    v.doBoot = fromQString(DOBOOT->text());
    v.eoBoot = fromQString(EOBOOT->text());
    v.runOnBoot = CheckValue(RunOnBoot);
    v.runOnBoot1 = CheckValue(RunOnBoot1);
    v.deviceNumber = setupControls::ListText(DN);
    v.lca = fromQString(LCA->text());
    v.hca = fromQString(HCA->text());
    v.disableLimit = CheckValue(DisableLimit);
    v.runCurrent = fromQString(RunCurrent->text());
    v.idleCurrent = fromQString(IdleCurrent->text());
    v.idleCounter = fromQString(IdleCounter->text());
    return v;
}

// Applies the lines the file held, in the file's order; each such setting then counts as loaded from
// the file.
void SetupForm::Apply(const gbSetupFile::Values& v) {
    const std::pair<QWidget*, std::function<void()>> lines[] = {
        {polarity_, [&] { SetPolarity(v.polarity); }},
        {DOBOOT, [&] { DOBOOT->setText(toQString(v.doBoot)); }},
        {EOBOOT, [&] { EOBOOT->setText(toQString(v.eoBoot)); }},
        {RunOnBoot, [&] { ApplyState(RunOnBoot, v.runOnBoot); }},
        {RunOnBoot1, [&] { ApplyState(RunOnBoot1, v.runOnBoot1); }},
        {DN,
         [&] {
             if (v.deviceNumber.empty() || !setupControls::SelectItem(DN, v.deviceNumber))
                 DN->setCurrentIndex(-1);
         }},
        {LCA, [&] { LCA->setText(toQString(v.lca)); }},
        {HCA, [&] { HCA->setText(toQString(v.hca)); }},
        {DisableLimit, [&] { ApplyState(DisableLimit, v.disableLimit); }},
        {RunCurrent, [&] { RunCurrent->setText(toQString(v.runCurrent)); }},
        {IdleCurrent, [&] { IdleCurrent->setText(toQString(v.idleCurrent)); }},
        {IdleCounter, [&] { IdleCounter->setText(toQString(v.idleCounter)); }},
    };
    for (int n = 0; n < v.lines && n < static_cast<int>(std::size(lines)); ++n) {
        lines[n].second();
        settings_.Mark(lines[n].first, setting::Origin::File);
    }
}

void SetupForm::ApplyState(QCheckBox* box, int value) {
    if (value == 2) {
        SetCheckValue(box, 2);
        return;
    }
    box->setTristate(false);
    box->setChecked(value == 1);
}

// A file keeps only settings that are known: read, set or loaded.
// A file holds only known settings, each box a whole number, so that Open takes it back.
void SetupForm::Command1_Click() {
    if (!settings_.AllKnown(Needed(), "saving"))
        return;
    std::vector<setupControls::NumberField> boxes;
    for (auto [box, label] : {std::pair{DOBOOT, "DO Boot"}, std::pair{EOBOOT, "EO Boot"}, std::pair{LCA, "LCA"},
                              std::pair{HCA, "HCA"}, std::pair{RunCurrent, "Run Current"},
                              std::pair{IdleCurrent, "Idle Current"}, std::pair{IdleCounter, "Idle Time"}}) {
        if (box->isEnabled())
            boxes.push_back({box, label});
    }
    if (!setupControls::NumbersValid(boxes))
        return;
    setupFiles::SaveChosenFile({"Save Setup Parameters As", "Parameter Files (*.par)|*.par", ""},
                               "No Parameter File Name!", gbSetupFile::FormatParameterFile(Values()),
                               kFileMessages);
}

void SetupForm::Command2_Click() {
    const auto file = setupFiles::ReadChosenFile(
        {"Open XRL-E1 Parameter File", "XRL-E1 Parameter Files (*.par)|*.par", "*.par"}, kFileMessages);
    if (!file)
        return;
    gbSetupFile::Parsed parsed = gbSetupFile::ParseParameterFile(file->bytes);
    // A device number the list does not hold (no list without a link) cannot be shown.
    if (parsed.values && !parsed.values->deviceNumber.empty() &&
        DN->findText(toQString(parsed.values->deviceNumber)) < 0) {
        parsed.values.reset();
        parsed.badLine = 6;
    }
    if (!parsed.values) {
        setupFiles::ReportBadLine(file->name, parsed.badLine, kFileMessages);
        return;
    }
    Apply(*parsed.values);
}

void SetupForm::Command7_Click() {
    close();
}
