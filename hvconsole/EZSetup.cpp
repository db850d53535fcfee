/*
 * Reads the driver's basic settings and the move table into one window and writes them back as a
 * single ordered run ending in flash. The constructor builds the frames, connects the buttons and
 * reads the device at once, so the window may already be cancelled before it is shown. Both
 * directions are lists of steps that runner_ works through over link_, with the position check and
 * move-table mode switched off while the driver is reached. A cancelled driver transfer goes
 * through closeCancelled; other ways of closing go straight to done.
 */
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
// 16383 is bits 0 to 13 set; less 256 that is 16127. Direction and encoder x4 are still inside the
// mask, which lets directionPolarity subtract them.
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
    // Taken once, before the row is added, because rowCount grows with it; the help button has to
    // land in the same row, right of the unit.
    const int r = grid->rowCount();
    controls::Row(grid, r, caption, control, unit);
    QPushButton* help = controls::Button(grid->parentWidget(), helpName, "?");
    grid->addWidget(help, r, 3);
    return help;
}

}  // namespace

// runner_ is given the exchange of the member link_, as the parameter has been moved from. The
// order in the body matters: ConnectButtons uses the buttons the frames create, and Form_Load
// fills their lists and talks to the device.
EZSetup::EZSetup(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), runner_(settings_, setupRun::LinkExchange(link_)) {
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
    // The rows register with the same settings_ as the lists, so one check can cover the whole
    // window before a write or a save.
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
    setupLink::TakeLinkForUpload(link_);  // opened again after a failed exchange: a new start
    setupLink::OpenPort(link_);
    // The lists are filled before the read, which has to find its texts in them. Their order must
    // stay that of the item functions, since writeSteps computes the driver's numbers from the
    // selected index.
    setupControls::FillList(MicrostepSelect, basicSetupFile::StepItems());
    for (auto* list : RunCurrentSelect)
        setupControls::FillList(list, basicSetupFile::TorqueItems());
    setupControls::FillList(PCKenable, {"ON", "OFF"});
    setupControls::FillList(DIOENABLE, {"ON", "OFF"});
    setupControls::FillList(direction, {"CW", "CCW"});
    // The lists have to be known to settings_ before read makes its entries for them. The names
    // tell the user which setting is meant.
    settings_.Add({
        {MicrostepSelect, "Step Resolution (DRVMS)"}, {RunCurrentSelect[0], "Running Torque (DRVRC)"},
        {RunCurrentSelect[1], "Holding Torque (DRVIC)"}, {direction, "Plus Direction (POL)"},
        {PCKenable, "Closed-Loop (SL)"},              {DIOENABLE, "DIO Control (EDIO)"}});
    read(true);
    // Tells the caller, which gets a finished object even after a cancel, not to show the window;
    // ChooseSetup closes itself then.
    canceledAtLoad = cancelled_;
}

void EZSetup::Command3_Click() {
    read(false);
}

// Shows the progress window and returns true to go on waiting. On false the window has already
// been closed and the port released by closeCancelled, so the transfer that called it must stop
// without sending more.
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
    // switchedOff_ is empty until a read has noted the modes, and then there is nothing to
    // restore. A cancelled write uses what an earlier read noted.
    if (switchedOff_ && link_.link().Open())
        microstepDriver::Restore(link_, *switchedOff_);
    // Set before reject, because reject runs done, and done looks at it to leave out its closing
    // commands.
    cancelled_ = true;
    reject();
}

namespace {
// "ON" for a reply 1, "OFF" for 0; anything else is no entry.
std::string onOff(std::optional<bool> on) {
    return on ? (*on ? "ON" : "OFF") : "";
}
}  // namespace

// The six lists and then the move rows: the settings that must be known before a write or a save
// goes ahead.
std::vector<const QWidget*> EZSetup::allSettings() const {
    const auto lists = headerLists();
    std::vector<const QWidget*> all(lists.begin(), lists.end());
    const auto rows = rowControls();
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
}

// A read starts afresh, on a link that a failed exchange left unusable taken again: what it does not
// reach stays not read, and a reply not of its field's form leaves its setting not read; the user's
// Read names those (the load's says nothing of its own).
bool EZSetup::read(bool quiet) {
    if (!setupLink::TakeLinkForUpload(link_, "Communication Error!"))
        return false;
    // The steps below hold references to this local, so they have to be run before read returns.
    // It gathers what the first queries find and Restore later puts back.
    microstepDriver::Remembered state;
    const auto own = [](std::function<bool()> routine) { return setupRun::Step::Own(std::move(routine)); };
    const auto entry = [this](const char* command, QComboBox* list, std::string (*text)(const std::string&)) {
        return runner_.Entry(command, list, [text](const std::string& r) { return std::optional(text(r)); });
    };
    const auto onOffEntry = [](const std::string& r) { return std::optional(onOff(numbers::replyState(r))); };
    // The driver is reached with the position check and the move-table mode off: each is shown as
    // it is read, switched off when on, and put back after the transfer (microstepDriver::SwitchOff).
    const auto switchOff = [this, &state, own](const char* name, bool microstepDriver::Remembered::*on) {
        // The flag is tested when the step runs, not when the list is built, because the query
        // before it sets the flag. A mode that was off sends nothing and counts as done.
        return own([this, &state, name, on] {
            return !(state.*on) || setupLink::Write(link_, std::string(name) + "=0");
        });
    };
    const auto seen = [&state, onOffEntry](const char* name, bool microstepDriver::Remembered::*on) {
        return [&state, onOffEntry, name, on](const std::string& r) {
            // Comparing the optional with true makes an unrecognised reply count as off, like a 0,
            // so the mode is then neither switched off nor noted as on.
            state.*on = numbers::replyState(r) == true;
            return onOffEntry(r);
        };
    };
    // The order is the protocol: EO is noted, SL and EDIO are read and switched off, the transfer
    // is confirmed, and only then are the three DRV values asked for. Restore follows them. SL is
    // read a second time after it, so the list ends up showing the state the device has once the
    // modes are back.
    std::vector<setting::Query> queries = {
        {{"EO", [&state](const std::string& r) {
              state.eoOn = numbers::replyState(r);
              return true;
          }},
         {}},
        runner_.Entry("SL", PCKenable, seen("SL", &microstepDriver::Remembered::slOn)),
        {switchOff("SL", &microstepDriver::Remembered::slOn), {}},
        runner_.Entry("EDIO", DIOENABLE, seen("EDIO", &microstepDriver::Remembered::edioOn)),
        {switchOff("EDIO", &microstepDriver::Remembered::edioOn), {}},
        {own([this, &state] {
             // Copied before the transfer starts, because a cancel is handled in closeCancelled,
             // which cannot see the local state.
             switchedOff_ = state;
             return true;
         }),
         {}},
        {own([this, &state] {
             return microstepDriver::Confirmed(link_, "RR", "R2", state, [this] { return waitForDriver(); });
         }),
         {}},
        entry("DRVMS", MicrostepSelect, basicSetupFile::StepsText),
        entry("DRVRC", RunCurrentSelect[0], basicSetupFile::TorqueText),
        entry("DRVIC", RunCurrentSelect[1], basicSetupFile::TorqueText),
        {own([this, &state] { return microstepDriver::Restore(link_, state); }), {}},
        runner_.Entry("POL", direction,
                      [](const std::string& r) {
                          const auto word = numbers::replyInt32(r);
                          // A negative word or a reply that is no number gives no entry, so the
                          // direction stays not read instead of showing a guess. For valid words
                          // bit 2 decides: 514 (512 + 2) shows "CCW", 512 shows "CW".
                          if (!word || *word < 0)
                              return std::optional<std::string>();
                          return std::optional<std::string>(
                              bitHelpers::BitAnd24(*word, kDirectionBit) == kDirectionBit ? "CCW" : "CW");
                      }),
        runner_.Entry("SL", PCKenable, onOffEntry),
    };
    for (setting::Query& q : rowQueries())
        queries.push_back(std::move(q));
    return runner_.ReadAndReport(queries, {quiet, ""});
}

// Fetches the device's polarity word for a change of single bits. On false word is untouched and
// the step must not write: without the present value the bits to be kept are unknown.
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
    // The mask becomes 16127 - 2 - 512 = 15613, which clears the two bits about to be set, and
    // also encoder x2 and bits 14 and up. With a device word of 7 this keeps 5; "CW" then gives
    // 517 and "CCW" 519.
    const std::int32_t kept = bitHelpers::BitAnd24(word, kPolarityKept - kDirectionBit - kEncoderX4);
    return bitHelpers::BitOr24(kept, bitHelpers::BitOr24(dir, kEncoderX4));
}

// Nothing goes out while a setting is not read; then every step in order, the first failed or
// refused one ending the write before "STORE".
void EZSetup::Command2_Click() {
    setupRun::Policy refused;
    refused.message = setupLink::RefusedMessage;
    runner_.Write(
        allSettings(), [this] { return rowNumbersValid(); }, [this] { return writeSteps(); }, refused,
        "Settings downloaded and stored to flash!", "writing");
}

std::vector<setupRun::Step> EZSetup::writeSteps() {
    // The numbers come from the positions in the lists: the first step item, 400, is microstep 2,
    // and the first torque item, 3.3, is 100 mA, the last, 99, is 3000. A list without a selection
    // has index -1 and would give wrong values, so this may run only after the check that the
    // settings are known.
    const int microstep = MicrostepSelect->currentIndex() + 2;
    const int runCurrent = (RunCurrentSelect[0]->currentIndex() + 1) * 100;
    const int idleCurrent = (RunCurrentSelect[1]->currentIndex() + 1) * 100;
    // Both modes go off before the driver is addressed, as in the read. They are not restored from
    // a remembered state here: later steps set them from the window's lists.
    std::vector<std::string> first{"EDIO=0", "SL=0"};
    for (std::string& command : microstepDriver::WriteCommands(
             {std::to_string(microstep), std::to_string(runCurrent), std::to_string(idleCurrent), "1"}))
        first.push_back(std::move(command));
    std::vector<setupRun::Step> steps;
    for (std::string& command : first)
        steps.push_back(setupRun::Write(std::move(command)));
    // The driver write is tried again until it is confirmed or cancelled.
    steps.push_back(setupRun::Step::Own([this](const setupRun::Exchange&) {
        // The starting value makes the loop run at least once. There is no limit on the tries; the
        // user ends them by cancelling in waitForDriver. Any result but Done fails the step, so
        // nothing after it is sent.
        auto transfer = microstepDriver::Transfer::DriverFailed;
        while (transfer == microstepDriver::Transfer::DriverFailed)
            transfer = microstepDriver::RunTransfer(link_, "RW", "R4", [this] { return waitForDriver(); });
        return transfer == microstepDriver::Transfer::Done;
    }));
    // The direction changes only its own bits of what the device has.
    steps.push_back(setupRun::Step::Own([this](const setupRun::Exchange&) {
        std::int32_t word = 0;
        // If the word could not be read, the && leaves out the write.
        return readPolarity(word) && setupLink::Write(link_, "POL= " + std::to_string(directionPolarity(word)));
    }));
    std::vector<std::string> commands;
    // Entry can be dereferenced because the settings were checked as known before the steps were
    // built. The ratio must match the microstep written above: microstep 10 is 2000 steps per
    // revolution against 4000 counts, so "SLR=0.5" goes out.
    if (*settings_.Entry(PCKenable) == "ON") {
        commands = {"SL=1", "SLR=" + basicSetupFile::RatioText(microstep), "SLT=5", "SLE=1000", "SLA=10"};
    } else {
        commands = {"SL=0"};
    }
    commands.push_back(*settings_.Entry(DIOENABLE) == "ON" ? "EDIO=1" : "EDIO=0");
    for (std::string& command : moveTable::WriteCommands(table()))
        commands.push_back(std::move(command));
    for (std::string& command : commands)
        steps.push_back(setupRun::Write(std::move(command)));
    steps.push_back(setupRun::Step::Own([this](const setupRun::Exchange&) {
        std::int32_t word = 0;
        if (!readPolarity(word))
            return false;
        // Starts from the word the device has now, so the direction written earlier survives, its
        // bit being inside the mask. A word of 770 (512 + 256 + 2) becomes 514: encoder x2 goes,
        // x4 and the direction stay.
        const std::int32_t value = bitHelpers::BitOr24(bitHelpers::BitAnd24(word, kPolarityKept), kEncoderX4);
        return setupLink::Write(link_, "POL= " + std::to_string(value));
    }));
    // Has to stay last: it is reached just when the steps before it succeeded, so a partly written
    // set is not put into flash.
    steps.push_back(setupRun::Write("STORE"));
    return steps;
}

void EZSetup::Command1_Click() {
    reject();
}

void EZSetup::done(int result) {
    // The closing commands need the port, so they go out before it is released, and their replies
    // are not looked at. After a cancel they are left out, since closeCancelled has already put
    // back what the read switched off.
    if (!cancelled_ && link_.link().Open()) {
        std::string reply;
        link_.SendReceive("EO=1", reply);
        link_.SendReceive("CLR", reply);
    }
    setupLink::ReleasePort(link_);
    QDialog::done(result);
}

std::array<QComboBox*, 6> EZSetup::headerLists() const {
    // The order is that of the header in basicSetupFile::Values, and the file functions pair the
    // two by index. A changed order here would put a file's texts into the wrong lists.
    return {MicrostepSelect, RunCurrentSelect[0], RunCurrentSelect[1], direction, PCKenable, DIOENABLE};
}

void EZSetup::OpenParameters_Click() {
    const auto parsed = setupFiles::OpenChosenFile(
        {"Open EZSetup File", "EZSetup Parameter (*.ezp)|*.ezp", "*.ezp"}, basicSetupFile::Parse);
    // Parse checks the whole file first, so a bad line leaves the window as it was instead of half
    // filled.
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
    // This check also makes the dereference of Entry below valid, as an unknown setting has no
    // text to give.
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
