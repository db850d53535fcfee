// The setup window's load, upload, download and store, the parameter file, and the microstep driver's
// read and write; the controls and their layout are in SetupLayout.cpp.
#include "Setup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>
#include <utility>

#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
#include "common/link/SetupRun.h"
#include "common/windows/WindowKeys.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "hvconsole/DIO.h"
#include "hvconsole/MicrostepDriver.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

constexpr int kFirstNewFirmware = 226;  // TOC, EOBOOT, DOBOOT, LCA, HCA, EDEC, IERR, RZ, Auto Run 1

// The device's name: the model tag and the two-digit ID.
bool deviceName(const std::string& reply) {
    // "HVQ07" passes with its five characters; "HVQ7" and an error reply do not.
    return reply.size() == 5 && reply.rfind("HVQ", 0) == 0;
}

// A reply a step cannot go on from.
std::string answeredMessage(const std::string& command, const std::string& reply) {
    return "The device answered \"" + commandText::Quoted(reply) + "\" to \"" + command +
           "\". Nothing more was sent.";
}

// A number reply as it came; nothing for one that is no number.
std::optional<std::string> numberReply(const std::string& reply) {
    if (!numbers::replyInt32(reply))
        return std::nullopt;
    // The reply's own text is returned rather than the parsed number, so the box shows what the
    // device sent.
    return reply;
}

}  // namespace

// The exchange is built on the member link_, because the parameter has been moved from by then.
// The controls must exist before registerSettings() stores their pointers, and both must be done
// before Form_Load() fills the lists and starts the first read.
Setup::Setup(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), runner_(settings_, setupRun::LinkExchange(link_)) {
    setObjectName("Setup");
    setWindowTitle("ZRN HV Setup");
    windowKeys::EscapeRuns(*this, [this] { Command3_Click(); });
    buildControls();
    registerSettings();
    Form_Load();
}

void Setup::registerSettings() {
    settings_.Add({
        {Watchdog, "Time-out Counter (TOC)"}, {EOBOOT, "EO Boot (EOBOOT)"},
        {DOBOOT, "DO Boot (DOBOOT)"},         {HCA, "HCA"},
        {LCA, "LCA"},                         {PosicheckTolRange, "Tol Range (SLT)"},
        {PosicheckErrorRange, "Error Range (SLE)"}, {PosicheckMaxAttempt, "Max Attempt (SLA)"},
        {PosicheckRatio, "Ratio (SLR)"}});
    settings_.Add({
        {EnaDEC, "Enable Decel (EDEC)"}, {IERR, "IERR"},
        {RZ, "RZ"},                      {RunOnBoot, "Auto Run 0 (SLOAD)"},
        {RunOnBoot2, "Auto Run 1 (SLOAD)"}, {PosicheckEnable, "Posicheck Enable (SL)"},
        {DIOenable, "DIO Control Enable (EDIO)"}, {RT, "ID appended to response (RT)"},
        {joyenable, "Joystick Enable"}});
    settings_.Add({
        {baudCombo, "Baud Rate (DB)"},           {DeviceIDCombo, "Device ID (DN)"},
        {MicrostepSelect, "uStepping (DRVMS)"},  {RunCurrentSelect, "Run Curr (DRVRC)"},
        {IdleCurrentSelect, "Idle Curr (DRVIC)"}, {IdleTimeSelect, "Idle Time (DRVIT)"}});
    // All the polarity buttons travel in one "POL" word, so the frame is registered as a single
    // setting. It has one group of two buttons for each row and one group of three for the encoder
    // factor.
    std::vector<std::vector<QAbstractButton*>> groups;
    for (const auto& row : polarityRows_)
        groups.push_back({row.high, row.low});
    groups.push_back({EncoderX1, EncoderX2, EncoderX4});
    settings_.Add(polarityFrame_, groups, "Polarity (POL)");
    for (const auto& j : joystick_)
        settings_.Add(j.field, j.label);
}

bool Setup::newFirmware() const {
    return link_.link().FirmwareVersion >= kFirstNewFirmware;
}

// These are the settings that must be known before a download or a save. The ones that older
// firmware lacks are left out, since they are never read there and would block both for good.
std::vector<const QWidget*> Setup::deviceSettings() const {
    std::vector<const QWidget*> all;
    if (newFirmware())
        all = {Watchdog, EOBOOT, DOBOOT, HCA, LCA, EnaDEC, IERR, RZ};
    // Both Auto Run boxes come from the one "SLOAD" reply, whatever the firmware.
    all.insert(all.end(), {RunOnBoot, RunOnBoot2, baudCombo, PosicheckEnable, PosicheckTolRange, PosicheckErrorRange,
                           PosicheckMaxAttempt, PosicheckRatio, DeviceIDCombo, polarityFrame_, DIOenable, RT});
    return all;
}

// Kept apart from the device settings because the driver has its own read and write; only saving a
// file needs both sets.
std::vector<const QWidget*> Setup::driverSettings() const {
    return {MicrostepSelect, RunCurrentSelect, IdleCurrentSelect, IdleTimeSelect};
}

// The lists are filled before upload(), because a reply is shown by choosing an item of its list.
// The port is opened before it too, as the read starts at once.
void Setup::Form_Load() {
    setupControls::FillList(baudCombo, setupLists::BaudItems());
    setupLink::TakeLinkForUpload(link_);  // opened again after a failed exchange: a new start
    setupLink::OpenPort(link_);
    // The driver lists show nothing until the driver is read.
    setupControls::FillList(MicrostepSelect, setupLists::MicrostepItems());
    setupControls::FillList(RunCurrentSelect, setupLists::CurrentItems());
    setupControls::FillList(IdleCurrentSelect, setupLists::CurrentItems());
    setupControls::FillList(IdleTimeSelect, setupLists::IdleTimeItems());
    setupControls::FillList(DeviceIDCombo, setupLists::DeviceIdItems());
    // Holds for one upload only: the read made on opening is quiet, while a later click on Upload
    // reports its result.
    QuietUpload = true;
    upload();
}

void Setup::UploadPar_Click() {
    upload();
}

// Each query with what takes its reply: a reply of the setting's form shows it as read, any other
// (an error reply, junk, nothing) shows it as not read.
std::vector<setting::Query> Setup::uploadQueries() {
    // These two helpers pair a command with its control: a text box takes any number reply, and a
    // check box takes what replyState accepts.
    const auto text = [this](const char* command, QLineEdit* box) { return runner_.Text(command, box, numberReply); };
    const auto state = [this](const char* command, QCheckBox* box) {
        return runner_.Check(command, box, numbers::replyState);
    };
    std::vector<setting::Query> queries;
    if (newFirmware()) {
        queries = {text("TOC", Watchdog), text("EOBOOT", EOBOOT), text("DOBOOT", DOBOOT), text("HCA", HCA),
                   text("LCA", LCA),      state("EDEC", EnaDEC),  state("IERR", IERR),    state("RZ", RZ)};
    }
    queries.push_back({{"SLOAD",
                        [this](const std::string& r) {
                            const auto bits = numbers::replyInt32(r);
                            // One reply fills both boxes: 2 clears Auto Run 0 and sets Auto Run 1.
                            // A value outside 0 to 3 is refused, which leaves both as not read.
                            if (!bits || *bits < 0 || *bits > 3)
                                return false;
                            settings_.ShowCheck(RunOnBoot, bitHelpers::BitAnd24(*bits, 1) == 1);
                            settings_.ShowCheck(RunOnBoot2, bitHelpers::BitAnd24(*bits, 2) == 2);
                            return true;
                        }},
                       {RunOnBoot, RunOnBoot2}});
    queries.push_back(runner_.Entry("DB", baudCombo, [](const std::string& r) {
        const auto code = numbers::replyInt32(r);
        // The device answers with a code and the list holds texts, so the code is translated
        // first; a reply that is no number gives nothing.
        return code ? std::optional(setupLists::BaudText(*code)) : std::nullopt;
    }));
    queries.push_back(state("SL", PosicheckEnable));
    queries.push_back(text("SLT", PosicheckTolRange));
    queries.push_back(text("SLE", PosicheckErrorRange));
    queries.push_back(text("SLA", PosicheckMaxAttempt));
    queries.push_back(text("SLR", PosicheckRatio));
    // The model tag and the two-digit ID.
    queries.push_back(runner_.Entry("DN", DeviceIDCombo, [](const std::string& r) {
        // "HVQ07" gives "07", the form in which downloadSteps() later compares the ID.
        return deviceName(r) ? std::optional(r.substr(3, 2)) : std::nullopt;
    }));
    queries.push_back({{"POL",
                        [this](const std::string& r) {
                            const auto word = numbers::replyInt32(r);
                            // A negative word is refused before any button changes, so the frame
                            // is never half updated.
                            if (!word || *word < 0)
                                return false;
                            showPolarityWord(*word);
                            return true;
                        }},
                       {polarityFrame_}});
    queries.push_back(state("EDIO", DIOenable));
    queries.push_back(state("RT", RT));
    return queries;
}

// The load's read and the user's Upload: a link that a failed exchange left unusable is taken again.
void Setup::upload() {
    if (!newFirmware()) {
        // The firmware has none of these: not read, not written.
        for (auto* w : std::initializer_list<QWidget*>{OutPolHigh, OutPolLow, InPolHigh, InPolLow, SAPolHigh,
                                                       SAPolLow, EOPolHigh, EOPolLow, Watchdog, EnaDEC,
                                                       RunOnBoot2, RZ, IERR, LCA, HCA, EOBOOT, DOBOOT})
            w->setEnabled(false);
    }
    // The flag is copied and cleared before the link is touched, so a failed first read cannot
    // silence the next one.
    const bool quiet = QuietUpload;
    QuietUpload = false;
    if (!setupLink::TakeLinkForUpload(link_, quiet ? "" : "Communication Error!"))
        return;
    // The queries are built anew for each read, so their choice follows the firmware version held
    // by the link at that moment.
    runner_.ReadAndReport(uploadQueries(), {quiet, "Settings uploaded!"});
}

// Only the high side of a row adds its bit, and a low side adds nothing. For the encoder, X2 adds
// 256, X4 adds 512 and X1 is the absence of both: all rows low with X4 gives 512.
// showPolarityWord() is the inverse, so a new bit belongs in both.
std::int32_t Setup::polarityWord() const {
    std::int32_t word = 0;
    for (const auto& row : polarityRows_)
        if (row.high->isChecked())
            word = bitHelpers::BitOr24(word, row.bit);
    if (EncoderX2->isChecked())
        word = bitHelpers::BitOr24(word, 256);
    if (EncoderX4->isChecked())
        word = bitHelpers::BitOr24(word, 512);
    return word;
}

void Setup::showPolarityWord(std::int32_t word) {
    auto isSet = [word](std::int32_t bit) { return bitHelpers::BitAnd24(word, bit) == bit; };
    // Each row sets one of its two buttons whatever the word holds, so nothing of the earlier
    // display remains. A word of 0 shows all rows low and X1.
    for (const auto& row : polarityRows_)
        (isSet(row.bit) ? row.high : row.low)->setChecked(true);
    if (!isSet(256) && !isSet(512))
        EncoderX1->setChecked(true);
    if (isSet(256))
        EncoderX2->setChecked(true);
    if (isSet(512))
        EncoderX4->setChecked(true);
}

// The writes in order, made once every value they take is known; the ID and baud steps ask first.
std::vector<setupRun::Step> Setup::downloadSteps() {
    // These helpers take the values out of their optionals without a test. The steps may therefore
    // be built only after the runner has found every setting known and downloadNumbersValid() has
    // passed.
    auto text = [this](const QLineEdit* box) { return *settings_.Text(box); };
    // Sends the parsed number written out again, where text() sends the box's characters
    // unchanged.
    auto whole = [this](const QLineEdit* box) { return std::to_string(*numbers::replyInt32(*settings_.Text(box))); };
    auto state = [this](const QCheckBox* box) { return std::string(*settings_.Checked(box) ? "1" : "0"); };
    std::vector<std::string> first{"SR=0", "ABORT"};
    if (newFirmware()) {
        first.insert(first.end(), {"EOBOOT=" + text(EOBOOT), "DOBOOT=" + text(DOBOOT), "TOC=" + text(Watchdog),
                                   "LCA=" + text(LCA), "HCA=" + text(HCA), "EDEC=" + state(EnaDEC),
                                   "IERR=" + state(IERR), "RZ=" + state(RZ)});
    }
    first.push_back("POL= " + std::to_string(polarityWord()));
    // The counterpart of the "SLOAD" query: Auto Run 0 counts 1 and Auto Run 1 counts 2, so both
    // set give 3. With older firmware the second box is disabled but still filled from the reply,
    // so its bit goes back as it was read.
    first.push_back("SLOAD=" + std::to_string((*settings_.Checked(RunOnBoot) ? 1 : 0) +
                                              (*settings_.Checked(RunOnBoot2) ? 2 : 0)));
    std::vector<setupRun::Step> steps;
    for (auto& command : first)
        steps.push_back(setupRun::Write(std::move(command)));
    // The ID and baud steps run their own exchanges at this place in the sequence, because what
    // they send depends on what the device answers just before.
    steps.push_back(setupRun::Step::Own([this](const setupRun::Exchange& ex) { return deviceIdStep(ex); }));
    steps.push_back(setupRun::Step::Own([this](const setupRun::Exchange& ex) { return baudStep(ex); }));

    std::vector<std::string> rest{"SL=" + state(PosicheckEnable), "SLT=" + whole(PosicheckTolRange),
                                  "SLE=" + whole(PosicheckErrorRange), "SLA=" + whole(PosicheckMaxAttempt),
                                  "SLR=" + text(PosicheckRatio)};
    // Firmware without these settings has nothing read to write back.
    if (newFirmware())
        rest.insert(rest.end(), {"DOBOOT=" + text(DOBOOT), "EOBOOT=" + text(EOBOOT)});
    // The joystick settings are never read, so only those set here go out.
    for (const auto& j : joystick_)
        if (const auto value = settings_.Text(j.field))
            rest.push_back(j.command + *value);
    // An untouched joystick box sends neither command, so the device keeps its present state.
    if (const auto on = settings_.Checked(joyenable))
        rest.push_back(*on ? "JO" : "JF");
    rest.insert(rest.end(), {"EDIO=" + state(DIOenable), "RT=" + state(RT), "STORE"});
    for (auto& command : rest)
        steps.push_back(setupRun::Write(std::move(command)));
    return steps;
}

// Nothing goes out while a setting it writes is not read; then the writes in order, the first failed
// or refused one ending the download before "STORE".
void Setup::DownloadPar_Click() {
    setupRun::Policy refused;
    refused.message = setupLink::RefusedMessage;
    // The steps are passed as a function, not as a finished list: building them reads values that
    // are there only once the settings and numbers have been checked.
    runner_.Write(
        deviceSettings(), [this] { return downloadNumbersValid(); }, [this] { return downloadSteps(); }, refused,
        "Settings downloaded!");
}

// Every number that goes out is checked before the first command.
bool Setup::downloadNumbersValid() const {
    std::vector<setupControls::NumberField> fields{{PosicheckTolRange, "Tol Range"},
                                                   {PosicheckErrorRange, "Error Range"},
                                                   {PosicheckMaxAttempt, "Max Attempt"},
                                                   {PosicheckRatio, "Ratio"}};
    if (newFirmware())
        fields.insert(fields.end(), {{DOBOOT, "DO Boot"}, {EOBOOT, "EO Boot"}, {Watchdog, "Time-out Counter"},
                                       {LCA, "LCA"}, {HCA, "HCA"}});
    // A joystick field that was never set is not sent, so it is not checked either; an empty one
    // must not stop the download.
    for (const auto& j : joystick_)
        if (settings_.Known(j.field))
            fields.push_back({j.field, j.label});
    return setupControls::NumbersValid(fields);
}

// A change of the ID is asked for first; one the device refuses ends the download there.
bool Setup::deviceIdStep(const setupRun::Exchange& exchange) {
    std::string reply;
    if (!exchange("DN", reply))
        return false;
    // The reply has to have the name's form before substr(3, 2) below can cut the ID out of it.
    if (!deviceName(reply)) {
        platform::MsgBox(answeredMessage("DN", reply));
        return false;
    }
    const std::string current = reply.substr(3, 2);
    const std::string chosen = *settings_.Entry(DeviceIDCombo);
    // An unchanged ID is neither asked about nor written.
    if (chosen == current)
        return true;
    if (!platform::AskYesNo("Are you sure you want change Device ID to " + chosen + "?", "Device ID")) {
        // The list goes back to the device's own ID, so the window does not show one that was not
        // written.
        settings_.ShowEntry(DeviceIDCombo, current);
        return true;
    }
    std::string answer;
    // The tag is part of the value: choosing "07" sends "DN=HVQ07".
    if (!exchange("DN=HVQ" + chosen, answer))
        return false;
    if (!setupLink::OkReply(answer)) {
        platform::MsgBox("Error setting device ID");
        return false;
    }
    return true;
}

// Works like deviceIdStep(): it asks the device first, writes only a confirmed change, and returns
// false to end the download.
bool Setup::baudStep(const setupRun::Exchange& exchange) {
    std::string reply;
    if (!exchange("DB", reply))
        return false;
    const auto code = numbers::replyInt32(reply);
    // An empty text from BaudText marks a code that has no rate, so such a reply stops the
    // download as a non-number does.
    if (!code || setupLists::BaudText(*code).empty()) {
        platform::MsgBox(answeredMessage("DB", reply));
        return false;
    }
    const std::string command = setupLists::BaudCommand(*settings_.Entry(baudCombo));
    // Compared as whole commands: if the chosen rate gives "DB=3" and the device answered "3",
    // there is nothing to change.
    if (command == "DB=" + reply)
        return true;
    if (!platform::AskYesNo("Are you sure you want change the baudrate?", "Baud Rate"))
        return true;
    std::string answer;
    if (!exchange(command, answer))
        return false;
    if (!setupLink::OkReply(answer)) {
        platform::MsgBox("Error setting baudrate.");
        return false;
    }
    return true;
}

// The driver read: a reply that is no item of its list leaves the list not read and is named.
void Setup::Command1_Click() {
    if (!setupLink::TakeLinkForUpload(link_, "Communication Error!"))
        return;
    // Keeps what SwitchOff changed, so that Restore can put it back after the read; it is empty
    // when switching off failed.
    const auto remembered = microstepDriver::SwitchOff(link_);
    if (!remembered || !microstepDriver::Confirmed(link_, "RR", "R2", *remembered))
        return;
    // The query functions add to this text by reference, so it must outlive the read below.
    std::string unshown;
    std::vector<setting::Query> queries;
    for (auto [list, name] : {std::pair{MicrostepSelect, "DRVMS"}, std::pair{RunCurrentSelect, "DRVRC"},
                              std::pair{IdleCurrentSelect, "DRVIC"}, std::pair{IdleTimeSelect, "DRVIT"}}) {
        queries.push_back({{name,
                            [this, list, name, &unshown](const std::string& value) {
                                // The value is shown only if the list has it. Returning false
                                // leaves just this list as not read, and its name and value go
                                // into the final message.
                                if (settings_.ShowEntry(list, value))
                                    return true;
                                // At most 16 characters of the value are quoted, without control
                                // characters, so a junk reply cannot swamp the message.
                                unshown += std::string(unshown.empty() ? "" : ", ") + name + " " +
                                           commandText::RemoveControlCharacters(value.substr(0, 16));
                                return false;
                            }},
                           {list}});
    }
    // Restore is not tried over a link that has just failed. Values missing from the lists do not
    // prevent it, so the controller is put back before the message appears.
    if (runner_.Read(queries).linkFailed || !microstepDriver::Restore(link_, *remembered))
        return;
    platform::MsgBox(unshown.empty() ? "Driver settings uploaded!"
                                     : "Driver values not in the lists: " + unshown);
}

// The driver write: nothing goes out while a driver setting is not read.
void Setup::Command2_Click() {
    // Declared outside the step functions because the first step fills it and the last two use it,
    // long after the function that built the list has returned.
    std::optional<microstepDriver::Remembered> remembered;
    const auto own = [](std::function<bool()> routine) { return setupRun::Step::Own(std::move(routine)); };
    setupRun::Policy refused;
    refused.message = setupLink::RefusedMessage;
    runner_.Write(
        driverSettings(), {},
        [&] {
            // This step must be first and must end the run when it fails: the later steps take the
            // value out of remembered without a test.
            std::vector<setupRun::Step> steps{own([&] {
                remembered = microstepDriver::SwitchOff(link_);
                return remembered.has_value();
            })};
            // The four values go in the order microstep, run current, idle current, idle time;
            // they are all texts, so a swap would still compile.
            for (std::string& command : microstepDriver::WriteCommands(
                     {*settings_.Entry(MicrostepSelect), *settings_.Entry(RunCurrentSelect),
                      *settings_.Entry(IdleCurrentSelect), *settings_.Entry(IdleTimeSelect)}))
                steps.push_back(setupRun::Write(std::move(command)));
            // The settings are sent first, then the transfer to the driver is confirmed, and only
            // then is the remembered state put back.
            steps.push_back(own([&] { return microstepDriver::Confirmed(link_, "RW", "R4", *remembered); }));
            steps.push_back(own([&] { return microstepDriver::Restore(link_, *remembered); }));
            return steps;
        },
        refused, "Driver settings downloaded!", "writing");
}

void Setup::Command3_Click() {
    reject();
}

// Every way of closing the dialog comes through here, so the port is released whether the window
// was accepted or rejected.
void Setup::done(int result) {
    setupLink::ReleasePort(link_);
    QDialog::done(result);
}

void Setup::Command4_Click() {
    // The port is closed before the link is handed to the move table window and opened again once
    // that modal window has ended.
    link_.ClosePort();
    DIO table(link_, this);
    platform::ShowModal(table);
    setupLink::OpenPort(link_);
}

// Pairs each field of the file with its control, once for both saving and loading, so the two
// cannot drift apart. The polarity is missing because it is a word spread over many buttons and is
// handled separately. A new file setting needs a row here as well as a line in the parameter
// file's own table.
Setup::ParameterBindings Setup::parameterBindings() const {
    using V = parameterFile::Values;
    return {{{&V::posicheckRatio, PosicheckRatio},
             {&V::posicheckMaxAttempt, PosicheckMaxAttempt},
             {&V::posicheckTolRange, PosicheckTolRange},
             {&V::posicheckErrorRange, PosicheckErrorRange},
             {&V::doBoot, DOBOOT},
             {&V::eoBoot, EOBOOT},
             {&V::watchdog, Watchdog},
             {&V::hca, HCA},
             {&V::lca, LCA}},
            {{&V::baud, baudCombo},
             {&V::deviceId, DeviceIDCombo},
             {&V::microstep, MicrostepSelect},
             {&V::runCurrent, RunCurrentSelect},
             {&V::idleCurrent, IdleCurrentSelect},
             {&V::idleTime, IdleTimeSelect}},
            {{&V::dioEnable, DIOenable},
             {&V::posicheckEnable, PosicheckEnable},
             {&V::runOnBoot, RunOnBoot},
             {&V::rt, RT},
             {&V::runOnBoot2, RunOnBoot2},
             {&V::enaDec, EnaDEC},
             {&V::ierr, IERR},
             {&V::rz, RZ}}};
}

// Taken once every setting the file holds is known; a setting the firmware lacks holds the
// window's "0" (0 for a state).
parameterFile::Values Setup::parameterValues() const {
    parameterFile::Values v;
    v.polarity = polarityWord();
    const auto bindings = parameterBindings();
    for (const auto& [value, field] : bindings.texts)
        v.*value = settings_.Text(field).value_or("0");
    for (const auto& [value, list] : bindings.lists)
        v.*value = settings_.Entry(list).value_or("");
    for (const auto& [value, box] : bindings.states)
        v.*value = settings_.Checked(box).value_or(false) ? 1 : 0;
    return v;
}

void Setup::showParameterValues(const parameterFile::Values& v) {
    showPolarityWord(v.polarity);
    // The polarity buttons are set directly, so their origin has to be marked by hand; the calls
    // below pass it along with the value.
    settings_.Mark(polarityFrame_, setting::Origin::File);
    const auto bindings = parameterBindings();
    for (const auto& [value, field] : bindings.texts)
        settings_.ShowText(field, v.*value, setting::Origin::File);
    for (const auto& [value, list] : bindings.lists)
        settings_.ShowEntry(list, v.*value, setting::Origin::File);
    for (const auto& [value, box] : bindings.states)
        settings_.ShowCheck(box, v.*value == 1, setting::Origin::File);
}

void Setup::OpenParameters_Click() {
    const auto parsed = setupFiles::OpenChosenFile(
        {"Open ZRN Parameter File", "ZRN Parameter Files (*.par)|*.par", "*.par"}, parameterFile::ParseParameterFile);
    // The controls change only when the whole file was good. The values are then merely shown:
    // nothing reaches the device before a download or a driver write.
    if (parsed.values)
        showParameterValues(*parsed.values);
}

// A file holds only settings that are known: with any not read, nothing is written.
void Setup::SaveParameters_Click() {
    std::vector<const QWidget*> held = deviceSettings();
    const auto driver = driverSettings();
    // The file also holds the driver's four settings, whose lists start out unread, so saving
    // needs more than the upload made on opening.
    held.insert(held.end(), driver.begin(), driver.end());
    if (!settings_.AllKnown(held, "saving"))
        return;
    // The file's text is built from the controls before the call, so it holds the values as they
    // were when Save was clicked.
    setupFiles::SaveChosenFile({"Save Setup Parameters As", "Parameter Files (*.par)|*.par", ""},
                               "No Parameter File Name!", parameterFile::FormatParameterFile(parameterValues()));
}
