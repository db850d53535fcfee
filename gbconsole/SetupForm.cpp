#include "SetupForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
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
    return modVeltrunic::BitAnd24(word, value) == value;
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

// A box set from a reply shows the reply only when it is a whole number; an error reply, garbage or no
// reply leaves it empty (not read), so no download writes it back.
void ShowSetting(QLineEdit* box, const std::string& reply) {
    const bool number = commandText::FieldValue(reply, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max())
                            .has_value();
    box->setText(number ? toQString(reply) : QString());
}

// A reply taken as a whole number: empty counts as 0, anything else that is no number is nothing.
std::optional<int> SettingNumber(const std::string& reply) {
    if (reply.empty())
        return 0;
    const auto n = numbers::toInt32(reply);
    if (!n)
        return std::nullopt;
    return n.value;
}
}  // namespace

SetupForm::SetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SetupForm");
    setWindowTitle("Setup Parameters");
    DN = controls::Combo(this, "DN", false);
    SetDN = controls::Button(this, "SetDN", "Set");

    auto* polarity = new QGroupBox("Polarity", this);
    auto* pg = new QGridLayout(polarity);
    auto pair = [&](int row, const char* caption, const char* highName, const char* lowName, QLabel** label,
                    const char* labelName) {
        auto* frame = new QWidget(polarity);
        auto* fl = new QHBoxLayout(frame);
        fl->setContentsMargins(0, 0, 0, 0);
        auto* high = new QRadioButton(frame);
        high->setObjectName(highName);
        auto* low = new QRadioButton("Low", frame);
        low->setObjectName(lowName);
        low->setChecked(true);
        fl->addWidget(high);
        fl->addWidget(low);
        QLabel* l =
            labelName ? controls::Label(polarity, labelName, caption) : controls::Caption(polarity, caption);
        if (label)
            *label = l;
        pg->addWidget(l, row, 0);
        pg->addWidget(frame, row, 1);
        return std::pair{high, low};
    };
    std::tie(DirPolHigh, DirPolLow) = pair(0, "Dir", "DirPolHigh", "DirPolLow", nullptr, nullptr);
    std::tie(LimitPolHigh, LimitPolLow) = pair(1, "Limit", "LimitPolHigh", "LimitPolLow", nullptr, nullptr);
    std::tie(HomePolHigh, HomePolLow) = pair(2, "Home", "HomePolHigh", "HomePolLow", &HomePol, "HomePol");
    std::tie(DOPolHigh, DOPolLow) = pair(3, "DO", "DOPolHigh", "DOPolLow", &DOPol, "DOPol");
    std::tie(DIPolHigh, DIPolLow) = pair(4, "DI", "DIPolHigh", "DIPolLow", &DIPol, "DIPol");
    std::tie(EnablePolHigh, EnablePolLow) =
        pair(5, "Enable", "EnablePolHigh", "EnablePolLow", &EnablePol, "EnablePol");
    std::tie(SAPolHigh, SAPolLow) = pair(6, "SA Err", "SAPolHigh", "SAPolLow", &Label1, "Label1");

    LCA = controls::TextBox(this, "LCA", "100");
    HCA = controls::TextBox(this, "HCA", "100");
    LCALabel = controls::Label(this, "LCALabel", "LCA");
    HCALabel = controls::Label(this, "HCALabel", "HCA");
    RunCurrent = controls::TextBox(this, "RunCurrent", "0");
    IdleCurrent = controls::TextBox(this, "IdleCurrent", "0");
    IdleCounter = controls::TextBox(this, "IdleCounter", "0");
    DisableLimit = controls::Check(this, "DisableLimit", "Limit");
    RunOnBoot = controls::Check(this, "RunOnBoot", "Auto Run 0");
    RunOnBoot1 = controls::Check(this, "RunOnBoot1", "Auto Run 1");
    DOBOOT = controls::TextBox(this, "DOBOOT", "0");
    EOBOOT = controls::TextBox(this, "EOBOOT", "0");
    DOBOOTLabel = controls::Label(this, "DOBOOTLabel", "DO Boot");
    EOBOOTLabel = controls::Label(this, "EOBOOTLabel", "EO Boot");
    Upload = controls::Button(this, "Upload", "Upload");
    Command4 = controls::Button(this, "Command4", "Download");
    Command2 = controls::Button(this, "Command2", "Open");
    Command1 = controls::Button(this, "Command1", "Save");
    Command7 = controls::Button(this, "Command7", "Close");

    auto* device = new QGroupBox("Device ID", this);
    auto* dl = new QHBoxLayout(device);
    dl->addWidget(DN);
    dl->addWidget(SetDN);
    auto* homing = new QGroupBox("Homing", this);
    auto* hg = new QGridLayout(homing);
    hg->addWidget(LCALabel, 0, 0);
    hg->addWidget(LCA, 0, 1);
    hg->addWidget(HCALabel, 1, 0);
    hg->addWidget(HCA, 1, 1);
    auto* current = new QGroupBox("Current", this);
    auto* cg = new QGridLayout(current);
    const std::tuple<const char*, QLineEdit*, const char*> currentRows[] = {
        {"Run Current", RunCurrent, "mA"},
        {"Idle Current", IdleCurrent, "mA"},
        {"Idle Time", IdleCounter, "cS"}};
    int row = 0;
    for (const auto& [caption, box, unit] : currentRows) {
        cg->addWidget(controls::Caption(current, caption), row, 0);
        cg->addWidget(box, row, 1);
        cg->addWidget(controls::Caption(current, unit), row, 2);
        ++row;
    }
    auto* disable = new QGroupBox("Disable", this);
    (new QVBoxLayout(disable))->addWidget(DisableLimit);
    auto* boot = new QGroupBox("Boot Up", this);
    auto* bg = new QGridLayout(boot);
    bg->addWidget(RunOnBoot, 0, 0, 1, 2);
    bg->addWidget(RunOnBoot1, 1, 0, 1, 2);
    bg->addWidget(DOBOOTLabel, 2, 0);
    bg->addWidget(DOBOOT, 2, 1);
    bg->addWidget(EOBOOTLabel, 3, 0);
    bg->addWidget(EOBOOT, 3, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(device);
    left->addWidget(polarity);
    auto* right = new QVBoxLayout;
    right->addWidget(homing);
    right->addWidget(current);
    right->addWidget(disable);
    right->addWidget(boot);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Upload, Command4, Command2, Command1, Command7})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addLayout(buttons);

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
    return modVeltrunic::SendReceive(ComStatus, command, true);
}

void SetupForm::Form_Load() {
    if (!ComStatus) {
        platform::MsgBox("Communication not open!");
        return;
    }
    std::vector<std::string> items;
    for (int n = 0; n < 100; ++n)
        items.push_back(n < 10 ? "0" + std::to_string(n) : std::to_string(n));
    setupControls::FillList(DN, items);
    Upload_Click();
}

// A reply that cannot be decoded ends the read: the link is no more used by this window. The handle
// stays open, since the main window polls on it. A lost link has said so already.
void SetupForm::Upload_Click() {
    if (!ComStatus)
        return;
    if (!ReadSettings() && ComStatus) {
        platform::MsgBox("Communication Error");
        ComStatus = false;
    }
}

bool SetupForm::ReadSettings() {
    const std::string name = SendReceive("DN");
    if (name.size() < 4 || !setupControls::SelectItem(DN, name.substr(3, 2)))
        return false;
    const auto version = gbStatus::FirmwareNumber(SendReceive("VER"));
    if (!version)
        return false;
    const int n = *version;
    ShowSetting(IdleCounter, SendReceive("ICN"));
    ShowSetting(IdleCurrent, SendReceive("ACR"));
    ShowSetting(RunCurrent, SendReceive("CUR"));
    const auto limit = SettingNumber(SendReceive("DL"));
    if (!limit)
        return false;
    DisableLimit->setChecked(*limit > 0);
    const auto word = SettingNumber(SendReceive("POL"));
    if (!word)
        return false;
    SetPolarity(*word);

    auto disable = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->setEnabled(false);
    };
    if (n < 108)
        disable({DOPol, DOPolHigh, DOPolLow});
    if (n >= 109)
        ShowSetting(DOBOOT, SendReceive("DOBOOT"));
    else
        disable({DOBOOTLabel, DOBOOT, DIPol, DIPolHigh, DIPolLow, HomePol, HomePolHigh, HomePolLow});
    if (n >= 110)
        ShowSetting(EOBOOT, SendReceive("EOBOOT"));
    else
        disable({EOBOOT, EOBOOTLabel, EnablePol, EnablePolHigh, EnablePolLow});
    if (n >= 112)
        ShowSetting(LCA, SendReceive("LCA"));
    else
        disable({LCA, LCALabel, RunOnBoot1});
    const auto autoRun = SettingNumber(SendReceive("SLOAD"));
    if (!autoRun)
        return false;
    if (n >= 112) {
        RunOnBoot->setChecked(Bit(*autoRun, 1));
        RunOnBoot1->setChecked(Bit(*autoRun, 2));
    } else {
        RunOnBoot->setChecked(*autoRun == 1);
    }
    if (n >= 113)
        ShowSetting(HCA, SendReceive("HCA"));
    else
        disable({HCA, HCALabel});
    if (n < 116)
        disable({Label1, SAPolHigh, SAPolLow});
    return true;
}

void SetupForm::SetPolarity(int word) {
    for (const PolarityRow& r : Rows())
        (Bit(word, r.bit) ? r.high : r.low)->setChecked(true);
}

int SetupForm::PolarityWord() const {
    int word = 0;
    for (const PolarityRow& r : Rows()) {
        if (r.high->isChecked())
            word = modVeltrunic::BitOr24(word, r.bit);
    }
    return word;
}

// The download: every field checked before the first command; then every command through this
// window's exchange, each ranged one checked first. The first refused or failed write ends it before
// "STORE". Settings of features the last read found missing are not sent.
void SetupForm::Command4_Click() {
    if (!ComStatus) {
        platform::MsgBox("Communication not open!");
        return;
    }
    struct Field {
        QLineEdit* box;
        const char* name;
        const char* command;
        std::int64_t min, max;
    };
    constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
    const Field plain[] = {{LCA, "LCA", "LCA=", 0, kLongest},
                           {HCA, "HCA", "HCA=", 0, kLongest},
                           {DOBOOT, "DO Boot", "DOBOOT=", 0, 3},
                           {EOBOOT, "EO Boot", "EOBOOT=", 0, 1}};
    struct Ranged {
        Field field;
        const char* rangeMessage;
    };
    const Ranged ranged[] = {
        {{RunCurrent, "Run Current", "CUR=", 100, 2000}, "Current Range Error!"},
        {{IdleCurrent, "Idle Current", "ACR=", 100, 2000}, "Current Range Error!"},
        {{IdleCounter, "Idle Time", "ICN=", 1, 100}, "Idle Counter Range Error!  Must be between 1 and 100"}};

    // A field that holds no number (unread, typed over) is refused with nothing sent; a number out of
    // range gets the range message at its place and is skipped.
    for (const Field& f : plain) {
        const std::string text = fromQString(f.box->text());
        if (f.box->isEnabled() && !commandText::FieldValue(text, f.min, f.max)) {
            platform::MsgBox(commandText::FieldRefused(f.name, text, f.min, f.max));
            return;
        }
    }
    for (const Ranged& r : ranged) {
        const std::string text = fromQString(r.field.box->text());
        if (!commandText::FieldValue(text, std::numeric_limits<std::int32_t>::min(), kLongest)) {
            platform::MsgBox(commandText::FieldRefused(r.field.name, text, r.field.min, r.field.max));
            return;
        }
    }

    auto write = [&](const std::string& command) {
        const std::string reply = SendReceive(command);
        if (!ComStatus)
            return false;  // the lost link has been reported
        if (!reply.empty() && reply[0] == '?') {
            platform::MsgBox("The device refused \"" + commandText::Quoted(command) + "\" with \"" +
                             commandText::Quoted(reply) + "\". Nothing more was written and nothing stored.");
            return false;
        }
        return true;
    };
    const std::string number = setupControls::ListText(DN);
    if (number.size() == 2 && !write("DN=GBQ" + number))
        return;
    if (!write("POL=" + numbers::blankText(PolarityWord())))
        return;
    for (const Field& f : plain) {
        if (!f.box->isEnabled())
            continue;
        const auto value = commandText::FieldValue(fromQString(f.box->text()), f.min, f.max);
        if (!write(f.command + numbers::plainText(*value)))
            return;
    }
    const int autoRun =
        (RunOnBoot->checkState() == Qt::Checked ? 1 : 0) + (RunOnBoot1->checkState() == Qt::Checked ? 2 : 0);
    if (!write("SLOAD=" + numbers::blankText(autoRun)) ||
        !write(DisableLimit->checkState() == Qt::Checked ? "DL=1" : "DL=0"))
        return;
    std::vector<std::string> skipped;
    for (const Ranged& r : ranged) {
        const auto value =
            commandText::FieldValue(fromQString(r.field.box->text()), r.field.min, r.field.max);
        if (!value) {
            platform::MsgBox(r.rangeMessage);
            skipped.push_back(r.field.name);
            continue;
        }
        if (!write(r.field.command + numbers::plainText(*value)))
            return;
    }
    if (!write("STORE"))
        return;
    if (!skipped.empty()) {
        std::string names;
        for (const std::string& n : skipped)
            names += (names.empty() ? "" : ", ") + n;
        platform::MsgBox("Not downloaded: " + names + ". The other parameters were downloaded and stored.");
        return;
    }
    platform::MsgBox("Parameters Downloaded!");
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

// Applies the lines the file held, in the file's order.
void SetupForm::Apply(const gbSetupFile::Values& v) {
    for (QCheckBox* box : {RunOnBoot, RunOnBoot1, DisableLimit})
        box->setTristate(true);
    const std::function<void()> lines[] = {
        [&] { SetPolarity(v.polarity); },
        [&] { DOBOOT->setText(toQString(v.doBoot)); },
        [&] { EOBOOT->setText(toQString(v.eoBoot)); },
        [&] { SetCheckValue(RunOnBoot, v.runOnBoot); },
        [&] { SetCheckValue(RunOnBoot1, v.runOnBoot1); },
        [&] {
            if (v.deviceNumber.empty() || !setupControls::SelectItem(DN, v.deviceNumber))
                DN->setCurrentIndex(-1);
        },
        [&] { LCA->setText(toQString(v.lca)); },
        [&] { HCA->setText(toQString(v.hca)); },
        [&] { SetCheckValue(DisableLimit, v.disableLimit); },
        [&] { RunCurrent->setText(toQString(v.runCurrent)); },
        [&] { IdleCurrent->setText(toQString(v.idleCurrent)); },
        [&] { IdleCounter->setText(toQString(v.idleCounter)); },
    };
    for (int n = 0; n < v.lines && n < static_cast<int>(std::size(lines)); ++n)
        lines[n]();
}

void SetupForm::Command1_Click() {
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
