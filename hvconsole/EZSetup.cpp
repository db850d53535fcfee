#include "EZSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "common/controls/Controls.h"
#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
#include "common/windows/WindowKeys.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "hvconsole/BasicSetupFile.h"
#include "hvconsole/ReadingDriver.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

constexpr std::int32_t kDirectionBit = 2;
constexpr std::int32_t kEncoderX2 = 256;
constexpr std::int32_t kEncoderX4 = 512;
constexpr std::int32_t kPolarityKept = 16127;  // the word without encoder x2 and bits 14 and up

// One help message: its lines joined by LF and CR.
void help(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += (text.empty() ? "" : "\n\r") + std::string(line);
    platform::MsgBox(text);
}

const char kTorqueLine1[] =
    "FOR NEMA 17: Max torque of ~60% is recommended for high duty cycle applications.";
const char kTorqueLine2[] =
    "FOR NEMA 23: Max torque of ~73% is recommended for high duty cycle applications.";
const char kClosedLoopResolution[] =
    "If closed loop is enabled, the resolution is defaulted to 4000 encoder counts/rev.";

}  // namespace

namespace {

// A row of caption, control and unit, with its help button "?" at the end.
QPushButton* HelpRow(QGridLayout* grid, const char* caption, QWidget* control, const char* unit,
                     const char* helpName) {
    const int r = grid->rowCount();
    controls::Row(grid, r, caption, control, unit);
    QPushButton* help = controls::Button(grid->parentWidget(), helpName, "?");
    grid->addWidget(help, r, 3);
    return help;
}

}  // namespace

EZSetup::EZSetup(commLink::ConsoleLink link, QWidget* parent) : QDialog(parent), link_(std::move(link)) {
    setObjectName("EZSetup");
    setWindowTitle("Basic Setup");
    windowKeys::EscapeRuns(*this, [this] { Command1_Click(); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildDriverFrame(), 0, 0);
    layout->addWidget(BuildDirectionFrame(), 1, 0);
    layout->addWidget(BuildClosedLoopFrame(), 2, 0);
    layout->addWidget(BuildDioFrame(), 0, 1, 5, 1);
    layout->setRowStretch(3, 1);  // left frames at their own height, Read/Write at the bottom
    layout->addWidget(BuildReadWriteFrame(), 4, 0);
    ConnectButtons();
    Form_Load();
}

QGroupBox* EZSetup::BuildDriverFrame() {
    using namespace controls;
    auto* driver = Frame(this, "Driver Settings");
    QGridLayout* dg = GridOf(driver);
    MicrostepSelect = Combo(driver, "MicrostepSelect", false);
    Command6 = HelpRow(dg, "Step Resolution", MicrostepSelect, "steps/rev", "Command6");
    RunCurrentSelect[0] = Combo(driver, "RunCurrentSelect_0", false);
    Command7 = HelpRow(dg, "Running Torque", RunCurrentSelect[0], "%", "Command7");
    RunCurrentSelect[1] = Combo(driver, "RunCurrentSelect_1", false);
    Command8 = HelpRow(dg, "Holding Torque", RunCurrentSelect[1], "%", "Command8");
    return driver;
}

QGroupBox* EZSetup::BuildDirectionFrame() {
    auto* dir = controls::Frame(this, "Direction");
    direction = controls::Combo(dir, "direction", false);
    Command9 = HelpRow(controls::GridOf(dir), "Plus Direction", direction, nullptr, "Command9");
    return dir;
}

QGroupBox* EZSetup::BuildClosedLoopFrame() {
    auto* loop = controls::Frame(this, "Closed-Loop");
    PCKenable = controls::Combo(loop, "PCKenable", false);
    Command5 = HelpRow(controls::GridOf(loop), "Enabled", PCKenable, nullptr, "Command5");
    return loop;
}

QGroupBox* EZSetup::BuildDioFrame() {
    auto* dio = controls::Frame(this, "DIO Control");
    QGridLayout* og = controls::GridOf(dio);
    DIOENABLE = controls::Combo(dio, "DIOENABLE", false);
    Command4 = HelpRow(og, "Enabled", DIOENABLE, nullptr, "Command4");
    auto* moves = new QGridLayout;
    og->addWidget(new QLabel("Move Code"), og->rowCount(), 0);
    og->addLayout(moves, og->rowCount(), 0, 1, 4);
    buildRows(moves, settings_);
    return dio;
}

QGroupBox* EZSetup::BuildReadWriteFrame() {
    using namespace controls;
    auto* bg = new QHBoxLayout;
    auto* rw = Frame(this, "Read/Write", bg);
    Command3 = Button(rw, "Command3", "Read");
    Command2 = Button(rw, "Command2", "Write");
    OpenParameters = Button(rw, "OpenParameters", "Open");
    SaveParameters = Button(rw, "SaveParameters", "Save");
    Command1 = Button(rw, "Command1", "Close");
    for (auto* b : {Command3, Command2, OpenParameters, SaveParameters, Command1})
        bg->addWidget(b);
    return rw;
}

void EZSetup::ConnectButtons() {
    connect(Command3, &QPushButton::clicked, this, &EZSetup::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &EZSetup::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &EZSetup::Command1_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &EZSetup::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &EZSetup::SaveParameters_Click);
    connect(Command4, &QPushButton::clicked, this, [] {
        help({"DIO control allows you to store 16 different types of moves into flash memory.",
              "DI3, DI4, DI5 and DI6 are used to select the binary move code 0-15.",
              "DI1 is used to trigger motion the motion.",
              "DI2 is used to abort any move or clear a motion error."});
    });
    connect(Command5, &QPushButton::clicked, this, [] {
        help({"ZRN-HV features a closed-loop position verification algorithm called Posicheck.",
              "Posicheck uses the encoder to maintain your desired position.", kClosedLoopResolution});
    });
    connect(Command6, &QPushButton::clicked, this, [] {
        help({"Set the steps per revolution.", kClosedLoopResolution});
    });
    for (auto* b : {Command7, Command8})
        connect(b, &QPushButton::clicked, this, [] { help({kTorqueLine1, kTorqueLine2}); });
    connect(Command9, &QPushButton::clicked, this,
            [] { help({"Set the rotational direction of the 'positive' direction."}); });
}

void EZSetup::Form_Load() {
    setupLink::OpenPort(link_);
    setupControls::FillList(MicrostepSelect, basicSetupFile::StepItems());
    for (auto* list : RunCurrentSelect)
        setupControls::FillList(list, basicSetupFile::TorqueItems());
    setupControls::FillList(PCKenable, {"ON", "OFF"});
    setupControls::FillList(DIOENABLE, {"ON", "OFF"});
    setupControls::FillList(direction, {"CW", "CCW"});
    settings_.Add({
        {MicrostepSelect, "Step Resolution (DRVMS)"}, {RunCurrentSelect[0], "Running Torque (DRVRC)"},
        {RunCurrentSelect[1], "Holding Torque (DRVIC)"}, {direction, "Plus Direction (POL)"},
        {PCKenable, "Closed-Loop (SL)"},              {DIOENABLE, "DIO Control (EDIO)"}});
    read();
    canceledAtLoad = cancelled_;
}

void EZSetup::Command3_Click() {
    read();
}

bool EZSetup::waitForDriver() {
    ReadingDriver progress(this);
    platform::ShowModal(progress);
    if (!progress.canceled)
        return true;
    closeCancelled();
    return false;
}

// A cancelled transfer: what the read switched off goes back on while the port is still held,
// then the port is released and the window closes without the Close button's commands.
void EZSetup::closeCancelled() {
    if (switchedOff_ && link_.link().Open())
        microstepDriver::Restore(link_, *switchedOff_);
    cancelled_ = true;
    reject();
}

namespace {
// "ON" for a reply 1, "OFF" for 0; anything else is no entry.
std::string onOff(std::optional<bool> on) {
    return on ? (*on ? "ON" : "OFF") : "";
}
}  // namespace

std::vector<const QWidget*> EZSetup::allSettings() const {
    const auto lists = headerLists();
    std::vector<const QWidget*> all(lists.begin(), lists.end());
    const auto rows = rowControls();
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
}

// A read starts afresh: what it does not reach stays not read, and a reply not of its field's form
// leaves its setting not read.
bool EZSetup::read() {
    for (const QWidget* c : allSettings())
        settings_.MarkNotRead(const_cast<QWidget*>(c));
    const auto state = microstepDriver::SwitchOff(link_, [this](const std::string& name, std::optional<bool> on) {
        if (name == "SL")
            settings_.ShowEntry(PCKenable, onOff(on));
        else if (name == "EDIO")
            settings_.ShowEntry(DIOENABLE, onOff(on));
    });
    if (!state)
        return false;
    switchedOff_ = state;
    if (!microstepDriver::Confirmed(link_, "RR", "R2", *state, [this] { return waitForDriver(); }))
        return false;
    std::string ms, rc, ic;
    if (!setupLink::Exchange(link_, "DRVMS", ms) || !setupLink::Exchange(link_, "DRVRC", rc) ||
        !setupLink::Exchange(link_, "DRVIC", ic))
        return false;
    settings_.ShowEntry(MicrostepSelect, basicSetupFile::StepsText(ms));
    settings_.ShowEntry(RunCurrentSelect[0], basicSetupFile::TorqueText(rc));
    settings_.ShowEntry(RunCurrentSelect[1], basicSetupFile::TorqueText(ic));
    if (!microstepDriver::Restore(link_, *state))
        return false;
    std::string reply;
    if (!setupLink::Exchange(link_, "POL", reply))
        return false;
    const auto word = numbers::replyInt32(reply);
    settings_.ShowEntry(direction, !word || *word < 0 ? ""
                                   : bitHelpers::BitAnd24(*word, kDirectionBit) == kDirectionBit ? "CCW"
                                                                                                 : "CW");
    if (!setupLink::Exchange(link_, "SL", reply))
        return false;
    settings_.ShowEntry(PCKenable, onOff(numbers::replyState(reply)));
    return moveTable::Read(
        link_, [this](int m, int f, std::optional<std::int32_t> value) { showField(m, f, value); });
}

bool EZSetup::readPolarity(std::int32_t& word) {
    std::string reply;
    if (!setupLink::Exchange(link_, "POL", reply))
        return false;
    const auto value = numbers::replyInt32(reply);
    if (!value) {
        platform::MsgBox("The device answered \"" + commandText::Quoted(reply) +
                         "\" to \"POL\". Nothing more was written and nothing stored.");
        return false;
    }
    word = *value;
    return true;
}

// The device's polarity word with the direction and encoder x4 of this window; the other bits
// stay as the device has them.
std::int32_t EZSetup::directionPolarity(std::int32_t word) const {
    const std::int32_t dir = setupControls::ListText(direction) == "CW" ? 0 : kDirectionBit;
    const std::int32_t kept = bitHelpers::BitAnd24(word, kPolarityKept - kDirectionBit - kEncoderX4);
    return bitHelpers::BitOr24(kept, bitHelpers::BitOr24(dir, kEncoderX4));
}

// Nothing goes out while a setting is not read; then every step in order, the first failed or
// refused one ending the write before "STORE".
void EZSetup::Command2_Click() {
    if (!settings_.AllKnown(allSettings(), "writing") || !rowNumbersValid())
        return;
    const int microstep = MicrostepSelect->currentIndex() + 2;
    const int runCurrent = (RunCurrentSelect[0]->currentIndex() + 1) * 100;
    const int idleCurrent = (RunCurrentSelect[1]->currentIndex() + 1) * 100;
    const auto Write = [this](const std::string& command) { return setupLink::Write(link_, command); };
    if (!Write("EDIO=0") || !Write("SL=0") ||
        !microstepDriver::WriteSettings(
            link_, {std::to_string(microstep), std::to_string(runCurrent), std::to_string(idleCurrent), "1"}))
        return;
    // The driver write is tried again until it is confirmed or cancelled.
    auto transfer = microstepDriver::Transfer::DriverFailed;
    while (transfer == microstepDriver::Transfer::DriverFailed)
        transfer = microstepDriver::RunTransfer(link_, "RW", "R4", [this] { return waitForDriver(); });
    if (transfer != microstepDriver::Transfer::Done)
        return;
    // The direction changes only its own bits of what the device has.
    std::int32_t word = 0;
    if (!readPolarity(word) || !Write("POL= " + std::to_string(directionPolarity(word))))
        return;
    std::vector<std::string> commands;
    if (*settings_.Entry(PCKenable) == "ON") {
        commands = {"SL=1", "SLR=" + basicSetupFile::RatioText(microstep), "SLT=5", "SLE=1000", "SLA=10"};
    } else {
        commands = {"SL=0"};
    }
    commands.push_back(*settings_.Entry(DIOENABLE) == "ON" ? "EDIO=1" : "EDIO=0");
    for (const auto& command : commands)
        if (!Write(command))
            return;
    if (!moveTable::Write(link_, table()))
        return;
    if (!readPolarity(word))
        return;
    const std::int32_t value = bitHelpers::BitOr24(bitHelpers::BitAnd24(word, kPolarityKept), kEncoderX4);
    if (!Write("POL= " + std::to_string(value)) || !Write("STORE"))
        return;
    platform::MsgBox("Settings downloaded and stored to flash!");
}

void EZSetup::Command1_Click() {
    reject();
}

void EZSetup::done(int result) {
    if (!cancelled_ && link_.link().Open()) {
        std::string reply;
        link_.SendReceive("EO=1", reply);
        link_.SendReceive("CLR", reply);
    }
    setupLink::ReleasePort(link_);
    QDialog::done(result);
}

std::array<QComboBox*, 6> EZSetup::headerLists() const {
    return {MicrostepSelect, RunCurrentSelect[0], RunCurrentSelect[1], direction, PCKenable, DIOENABLE};
}

void EZSetup::OpenParameters_Click() {
    const auto parsed = setupFiles::OpenChosenFile(
        {"Open EZSetup File", "EZSetup Parameter (*.ezp)|*.ezp", "*.ezp"}, basicSetupFile::Parse);
    if (!parsed.values)
        return;
    const auto& v = *parsed.values;
    const auto lists = headerLists();
    for (std::size_t i = 0; i < v.header.size(); ++i)
        settings_.ShowEntry(lists[i], v.header[i], setting::Origin::File);  // an empty line: not read
    showTable(v.moves, setting::Origin::File);
}

// A file holds only settings that are known.
void EZSetup::SaveParameters_Click() {
    if (!settings_.AllKnown(allSettings(), "saving"))
        return;
    basicSetupFile::Values v;
    const auto lists = headerLists();
    for (std::size_t i = 0; i < v.header.size(); ++i)
        v.header[i] = *settings_.Entry(lists[i]);
    v.moves = table();
    setupFiles::SaveChosenFile({"Save EZSetup Parameters As", "EZSetup Parameters (*.ezp)|*.ezp", ""},
                               "No EZSetup File Name!", basicSetupFile::Format(v));
}
