#include "Setup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <tuple>
#include <utility>

#include "common/controls/Controls.h"
#include "common/controls/SetupControls.h"
#include "common/controls/SetupFiles.h"
#include "common/link/SetupLink.h"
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

int state(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

// A text box on the grid's next row, after its caption.
QLineEdit* TextRow(QGridLayout* grid, const char* caption, const char* name, const char* text) {
    QLineEdit* box = controls::TextBox(grid->parentWidget(), name, text);
    controls::Row(grid, grid->rowCount(), caption, box);
    return box;
}

// A state reply 0 or 1 becomes the box's state; anything else leaves it as it is.
void showState(QCheckBox* box, const std::string& reply) {
    const auto value = numbers::replyInt32(reply);
    if (value == 0 || value == 1)
        box->setChecked(*value == 1);
}

// Writes in order; the first failed or refused write ends them.
bool sendAll(const commLink::ConsoleLink& link_, const std::vector<std::string>& commands) {
    for (const auto& command : commands)
        if (!setupLink::Write(link_, command))
            return false;
    return true;
}

}  // namespace

Setup::Setup(commLink::ConsoleLink link, QWidget* parent) : QDialog(parent), link_(std::move(link)) {
    setObjectName("Setup");
    setWindowTitle("ZRN HV Setup");
    windowKeys::EscapeRuns(*this, [this] { Command3_Click(); });
    buildControls();
    Form_Load();
}

void Setup::buildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(buildPolarityFrame(), 0, 0, 3, 1);
    layout->addWidget(buildCommunicationFrame(), 0, 1);
    layout->addWidget(buildPosicheckFrame(), 1, 1);
    layout->addWidget(buildDioFrame(), 2, 1);
    layout->addWidget(buildMiscFrame(), 0, 2);
    layout->addWidget(buildDriverFrame(), 1, 2);
    layout->addWidget(buildJoystickFrame(), 2, 2);
    layout->addLayout(buildFileButtons(), 3, 0, 1, 3);

    connect(UploadPar, &QPushButton::clicked, this, &Setup::UploadPar_Click);
    connect(DownloadPar, &QPushButton::clicked, this, &Setup::DownloadPar_Click);
    connect(Command1, &QPushButton::clicked, this, &Setup::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Setup::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Setup::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Setup::Command4_Click);
    connect(OpenParameters, &QPushButton::clicked, this, &Setup::OpenParameters_Click);
    connect(SaveParameters, &QPushButton::clicked, this, &Setup::SaveParameters_Click);
}

// One group per High/Low pair, Low selected; the encoder multiplier, 1X selected.
QGroupBox* Setup::buildPolarityFrame() {
    using namespace controls;
    auto* polarity = Frame(this, "Polarity/Setup");
    QGridLayout* pg = GridOf(polarity);
    pg->addWidget(new QLabel("High"), 0, 1);
    pg->addWidget(new QLabel("Low"), 0, 2);
    auto pair = [&](const char* row, QRadioButton*& high, const char* highName, QRadioButton*& low,
                    const char* lowName) {
        const int r = pg->rowCount();
        pg->addWidget(new QLabel(row), r, 0);
        high = Option(polarity, highName, "High");
        low = Option(polarity, lowName, "Low");
        auto* group = new QButtonGroup(polarity);
        group->addButton(high);
        group->addButton(low);
        low->setChecked(true);
        pg->addWidget(high, r, 1);
        pg->addWidget(low, r, 2);
    };
    pair("Dir", DirPolHigh, "DirPolHigh", DirPolLow, "DirPolLow");
    pair("Home", HomePolHigh, "HomePolHigh", HomePolLow, "HomePolLow");
    pair("Limit", LimitPolHigh, "LimitPolHigh", LimitPolLow, "LimitPolLow");
    pair("Latch", LatchPolHigh, "LatchPolHigh", LatchPolLow, "LatchPolLow");
    pair("Z Index", ZPolHigh, "ZPolHigh", ZPolLow, "ZPolLow");
    pair("Output", OutPolHigh, "OutPolHigh", OutPolLow, "OutPolLow");
    pair("Input", InPolHigh, "InPolHigh", InPolLow, "InPolLow");
    pair("SA Err", SAPolHigh, "SAPolHigh", SAPolLow, "SAPolLow");
    pair("Enable", EOPolHigh, "EOPolHigh", EOPolLow, "EOPolLow");
    {
        const int r = pg->rowCount();
        pg->addWidget(new QLabel("1X"), r, 1);
        pg->addWidget(new QLabel("2X"), r, 2);
        pg->addWidget(new QLabel("4X"), r, 3);
        pg->addWidget(new QLabel("Encoder"), r + 1, 0);
        EncoderX1 = Option(polarity, "EncoderX1", "");
        EncoderX2 = Option(polarity, "EncoderX2", "x2");
        EncoderX4 = Option(polarity, "EncoderX4", "x4");
        auto* group = new QButtonGroup(polarity);
        for (auto* b : {EncoderX1, EncoderX2, EncoderX4})
            group->addButton(b);
        EncoderX1->setChecked(true);
        pg->addWidget(EncoderX1, r + 1, 1);
        pg->addWidget(EncoderX2, r + 1, 2);
        pg->addWidget(EncoderX4, r + 1, 3);
    }
    pg->setRowStretch(pg->rowCount(), 1);  // rows packed at the top of the frame
    polarityRows_ = {
        {2, DirPolHigh, DirPolLow},      {16, LimitPolHigh, LimitPolLow}, {32, HomePolHigh, HomePolLow},
        {64, LatchPolHigh, LatchPolLow}, {128, ZPolHigh, ZPolLow},        {1024, OutPolHigh, OutPolLow},
        {2048, InPolHigh, InPolLow},     {4096, SAPolHigh, SAPolLow},     {8192, EOPolHigh, EOPolLow}};
    return polarity;
}

QGroupBox* Setup::buildCommunicationFrame() {
    using namespace controls;
    auto* comm = Frame(this, "Communication Setup");
    QGridLayout* cg = GridOf(comm);
    baudCombo = Combo(comm, "baudCombo", false);
    DeviceIDCombo = Combo(comm, "DeviceIDCombo", false);
    Watchdog = TextBox(comm, "Watchdog", "0");
    RT = Check(comm, "RT", "ID appended to response");
    Row(cg, cg->rowCount(), "Baud Rate", baudCombo);
    Row(cg, cg->rowCount(), "Device ID", DeviceIDCombo);
    Row(cg, cg->rowCount(), "Time-out Counter", Watchdog, "ms");
    cg->addWidget(RT, cg->rowCount(), 0, 1, 3);
    return comm;
}

QGroupBox* Setup::buildPosicheckFrame() {
    using namespace controls;
    auto* posicheck = Frame(this, "Posicheck Control");
    QGridLayout* sg = GridOf(posicheck);
    PosicheckEnable = Check(posicheck, "PosicheckEnable", "");
    Row(sg, sg->rowCount(), "Enable", PosicheckEnable);
    PosicheckRatio = TextRow(sg, "Ratio", "PosicheckRatio", "1");
    PosicheckMaxAttempt = TextRow(sg, "Max Attempt", "PosicheckMaxAttempt", "1");
    PosicheckTolRange = TextRow(sg, "Tol Range", "PosicheckTolRange", "1");
    PosicheckErrorRange = TextRow(sg, "Error Range", "PosicheckErrorRange", "1");
    return posicheck;
}

QGroupBox* Setup::buildDioFrame() {
    using namespace controls;
    auto* dio = Frame(this, "DIO Control");
    QGridLayout* dg = GridOf(dio);
    DIOenable = Check(dio, "DIOenable", "Enable");
    Command4 = Button(dio, "Command4", "DIO Control Setup");
    dg->addWidget(DIOenable, 0, 0);
    dg->addWidget(Command4, 0, 1);
    return dio;
}

QGroupBox* Setup::buildMiscFrame() {
    using namespace controls;
    auto* misc = Frame(this, "Misc Settings");
    QGridLayout* mg = GridOf(misc);
    EnaDEC = Check(misc, "EnaDEC", "Enable Decel");
    IERR = Check(misc, "IERR", "IERR");
    RZ = Check(misc, "RZ", "RZ");
    mg->addWidget(EnaDEC, 0, 0);
    mg->addWidget(IERR, 0, 1);
    mg->addWidget(RZ, 0, 2);
    LCA = TextRow(mg, "LCA", "LCA", "0");
    HCA = TextRow(mg, "HCA", "HCA", "0");
    DOBOOT = TextRow(mg, "DO Boot", "DOBOOT", "0");
    EOBOOT = TextRow(mg, "EO Boot", "EOBOOT", "0");
    RunOnBoot = Check(misc, "RunOnBoot", "Auto Run 0");
    RunOnBoot2 = Check(misc, "RunOnBoot2", "Auto Run 1");
    const int bootRow = mg->rowCount();
    mg->addWidget(RunOnBoot, bootRow, 0);
    mg->addWidget(RunOnBoot2, bootRow, 1);
    return misc;
}

// The microstep driver behind the controller, read and written on its own.
QGroupBox* Setup::buildDriverFrame() {
    using namespace controls;
    auto* driver = Frame(this, "Driver Settings");
    QGridLayout* vg = GridOf(driver);
    MicrostepSelect = Combo(driver, "MicrostepSelect", false);
    RunCurrentSelect = Combo(driver, "RunCurrentSelect", false);
    IdleCurrentSelect = Combo(driver, "IdleCurrentSelect", false);
    IdleTimeSelect = Combo(driver, "IdleTimeSelect", false);
    Command1 = Button(driver, "Command1", "Read");
    Command2 = Button(driver, "Command2", "Write");
    Row(vg, vg->rowCount(), "uStepping", MicrostepSelect);
    Row(vg, vg->rowCount(), "Run Curr", RunCurrentSelect, "mA");
    Row(vg, vg->rowCount(), "Idle Curr", IdleCurrentSelect, "mA");
    Row(vg, vg->rowCount(), "Idle Time", IdleTimeSelect, "c-sec");
    vg->addWidget(Command1, vg->rowCount(), 0);
    vg->addWidget(Command2, vg->rowCount() - 1, 1);
    return driver;
}

// The joystick settings are never read: only those edited here go out.
QGroupBox* Setup::buildJoystickFrame() {
    using namespace controls;
    auto* joystick = Frame(this, "Joystick Control");
    QGridLayout* jg = GridOf(joystick);
    joyenable = Check(joystick, "joyenable", "Enable");
    jg->addWidget(joyenable, 0, 0);
    // The joystick settings: control, label, command.
    const std::tuple<QLineEdit*&, const char*, const char*, const char*> joystickRows[] = {
        {JoyMaxSpdX, "JoyMaxSpdX", "Max Spd", "JV1="},    {JoyMaxDeltaX, "JoyMaxDeltaX", "Spd Delta", "JV3="},
        {JoyZeroTolX, "JoyZeroTolX", "Zero Tol", "JV5="}, {NegOuterX, "NegOuterX", "Neg Outer", "JL1="},
        {NegInnerX, "NegInnerX", "Neg Inner", "JL2="},    {PosInnerX, "PosInnerX", "Pos Inner", "JL3="},
        {PosOuterX, "PosOuterX", "Pos Outer", "JL4="}};
    for (const auto& [field, name, label, command] : joystickRows) {
        field = TextRow(jg, label, name, "0");
        joystick_.push_back({field, label, command});
        connect(field, &QLineEdit::textEdited, this,
                [this, i = joystick_.size() - 1] { joystick_[i].set = true; });
    }
    JoyOn = Button(joystick, "JoyOn", "ON");
    JoyOff = Button(joystick, "JoyOff", "OFF");
    jg->addWidget(JoyOn, jg->rowCount(), 0);
    jg->addWidget(JoyOff, jg->rowCount() - 1, 1);
    connect(joyenable, &QCheckBox::clicked, this, [this] { joyenableSet_ = true; });
    return joystick;
}

// The parameter file and the device transfers, and Close.
QHBoxLayout* Setup::buildFileButtons() {
    using namespace controls;
    auto* buttons = new QHBoxLayout;
    OpenParameters = Button(this, "OpenParameters", "Open");
    SaveParameters = Button(this, "SaveParameters", "Save");
    DownloadPar = Button(this, "DownloadPar", "Down");
    UploadPar = Button(this, "UploadPar", "Upload");
    Command3 = Button(this, "Command3", "Close");
    for (auto* b : {OpenParameters, SaveParameters, DownloadPar, UploadPar, Command3})
        buttons->addWidget(b);
    return buttons;
}

void Setup::Form_Load() {
    setupControls::FillList(baudCombo, setupLists::BaudItems());
    setupLink::OpenPort(link_);
    setupControls::FillList(MicrostepSelect, setupLists::MicrostepItems());
    setupControls::FillList(RunCurrentSelect, setupLists::CurrentItems());
    setupControls::FillList(IdleCurrentSelect, setupLists::CurrentItems());
    setupControls::FillList(IdleTimeSelect, setupLists::IdleTimeItems());
    for (auto* list : {MicrostepSelect, RunCurrentSelect, IdleCurrentSelect, IdleTimeSelect})
        list->setCurrentIndex(0);
    setupControls::FillList(DeviceIDCombo, setupLists::DeviceIdItems());
    QuietUpload = true;
    upload();
}

void Setup::UploadPar_Click() {
    upload();
}

void Setup::upload() {
    if (!link_.link().LinkOpen)
        return;
    using Show = std::function<void(const std::string&)>;
    // A reply that is no number (an error reply, junk) leaves the box empty: not read, never written.
    auto showText = [](QLineEdit* field) -> Show {
        return [field](const std::string& r) {
            field->setText(numbers::replyInt32(r) ? platform::toQString(r) : QString());
        };
    };
    auto showBox = [](QCheckBox* box) -> Show { return [box](const std::string& r) { showState(box, r); }; };
    auto showOne = [](QCheckBox* box) -> Show {
        return [box](const std::string& r) { box->setChecked(numbers::isOne(r)); };
    };

    std::vector<std::pair<std::string, Show>> steps;
    if (link_.link().FirmwareVersion < kFirstNewFirmware) {
        for (auto* w : std::initializer_list<QWidget*>{OutPolHigh, OutPolLow, InPolHigh, InPolLow, SAPolHigh,
                                                       SAPolLow, EOPolHigh, EOPolLow, Watchdog, EnaDEC,
                                                       RunOnBoot2, RZ, IERR, LCA, HCA, EOBOOT, DOBOOT})
            w->setEnabled(false);
        for (auto* field : {LCA, HCA, EOBOOT, DOBOOT})
            field->setText("0");
    } else {
        steps = {{"TOC", showText(Watchdog)}, {"EOBOOT", showText(EOBOOT)}, {"DOBOOT", showText(DOBOOT)},
                 {"HCA", showText(HCA)},      {"LCA", showText(LCA)},       {"EDEC", showBox(EnaDEC)},
                 {"IERR", showBox(IERR)},     {"RZ", showBox(RZ)}};
    }
    steps.insert(steps.end(), {
                                  {"SLOAD",
                                   [this](const std::string& r) {
                                       if (const auto bits = numbers::replyInt32(r)) {
                                           RunOnBoot->setChecked(bitHelpers::BitAnd24(*bits, 1) == 1);
                                           RunOnBoot2->setChecked(bitHelpers::BitAnd24(*bits, 2) == 2);
                                       }
                                   }},
                                  {"DB",
                                   [this](const std::string& r) {
                                       if (const auto code = numbers::replyInt32(r))
                                           setupControls::SelectItem(baudCombo, setupLists::BaudText(*code));
                                   }},
                                  {"SL", showOne(PosicheckEnable)},
                                  {"SLT", showText(PosicheckTolRange)},
                                  {"SLE", showText(PosicheckErrorRange)},
                                  {"SLA", showText(PosicheckMaxAttempt)},
                                  {"SLR", showText(PosicheckRatio)},
                                  {"DN",
                                   [this](const std::string& r) {
                                       setupControls::SelectItem(DeviceIDCombo,
                                                                 r.size() > 3 ? r.substr(3, 2) : "");
                                   }},
                                  {"POL",
                                   [this](const std::string& r) {
                                       if (const auto word = numbers::replyInt32(r))
                                           showPolarityWord(*word);
                                   }},
                                  {"EDIO", showOne(DIOenable)},
                                  {"RT", showOne(RT)},
                              });
    for (const auto& [command, show] : steps) {
        std::string reply;
        if (!setupLink::Exchange(link_, command, reply))
            return;
        show(reply);
    }
    if (QuietUpload) {
        QuietUpload = false;
        return;
    }
    platform::MsgBox("Settings uploaded!");
}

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
    for (const auto& row : polarityRows_)
        (isSet(row.bit) ? row.high : row.low)->setChecked(true);
    if (!isSet(256) && !isSet(512))
        EncoderX1->setChecked(true);
    if (isSet(256))
        EncoderX2->setChecked(true);
    if (isSet(512))
        EncoderX4->setChecked(true);
}

void Setup::DownloadPar_Click() {
    if (!link_.link().LinkOpen) {
        platform::MsgBox("Communication Error!");
        return;
    }
    const bool newFirmware = link_.link().FirmwareVersion >= kFirstNewFirmware;

    // Every number that goes out is checked before the first command.
    std::vector<setupControls::NumberField> numbers{{PosicheckTolRange, "Tol Range"},
                                                    {PosicheckErrorRange, "Error Range"},
                                                    {PosicheckMaxAttempt, "Max Attempt"},
                                                    {PosicheckRatio, "Ratio"},
                                                    {DOBOOT, "DO Boot"},
                                                    {EOBOOT, "EO Boot"}};
    if (newFirmware)
        numbers.insert(numbers.end(), {{Watchdog, "Time-out Counter"}, {LCA, "LCA"}, {HCA, "HCA"}});
    for (const auto& j : joystick_)
        if (j.set)
            numbers.push_back({j.field, j.label});
    if (!setupControls::NumbersValid(numbers))
        return;
    auto whole = [](const QLineEdit* field) {
        return std::to_string(*numbers::replyInt32(setupControls::FieldText(field)));
    };

    std::vector<std::string> first{"SR=0", "ABORT"};
    if (newFirmware) {
        first.insert(
            first.end(),
            {"EOBOOT=" + setupControls::FieldText(EOBOOT), "DOBOOT=" + setupControls::FieldText(DOBOOT),
             "TOC=" + setupControls::FieldText(Watchdog), "LCA=" + setupControls::FieldText(LCA),
             "HCA=" + setupControls::FieldText(HCA), "EDEC=" + std::to_string(state(EnaDEC)),
             "IERR=" + std::to_string(state(IERR)), "RZ=" + std::to_string(state(RZ))});
    }
    first.push_back("POL= " + std::to_string(polarityWord()));
    first.push_back("SLOAD=" + std::to_string(state(RunOnBoot) + 2 * state(RunOnBoot2)));
    if (!sendAll(link_, first) || !deviceIdStep() || !baudStep())
        return;

    std::vector<std::string> rest{PosicheckEnable->isChecked() ? "SL=1" : "SL=0",
                                  "SLT=" + whole(PosicheckTolRange),
                                  "SLE=" + whole(PosicheckErrorRange),
                                  "SLA=" + whole(PosicheckMaxAttempt),
                                  "SLR=" + setupControls::FieldText(PosicheckRatio),
                                  "DOBOOT=" + setupControls::FieldText(DOBOOT),
                                  "EOBOOT=" + setupControls::FieldText(EOBOOT)};
    // The joystick settings are never read, so only those set here go out.
    for (const auto& j : joystick_)
        if (j.set)
            rest.push_back(j.command + setupControls::FieldText(j.field));
    if (joyenableSet_)
        rest.push_back(joyenable->isChecked() ? "JO" : "JF");
    rest.insert(rest.end(),
                {DIOenable->isChecked() ? "EDIO=1" : "EDIO=0", RT->isChecked() ? "RT=1" : "RT=0", "STORE"});
    if (!sendAll(link_, rest))
        return;
    platform::MsgBox("Settings downloaded!");
}

bool Setup::deviceIdStep() {
    std::string reply;
    if (!setupLink::Exchange(link_, "DN", reply))
        return false;
    const std::string current = reply.size() > 3 ? reply.substr(3, 2) : std::string();
    const std::string chosen = setupControls::ListText(DeviceIDCombo);
    if (chosen.empty() || chosen == current)
        return true;
    if (!platform::AskYesNo("Are you sure you want change Device ID to " + chosen + "?", "Device ID")) {
        setupControls::SelectItem(DeviceIDCombo, current);
        return true;
    }
    std::string answer;
    if (!setupLink::Exchange(link_, "DN=HVQ" + chosen, answer))
        return false;
    if (answer != "OK")
        platform::MsgBox("Error setting device ID");
    return true;
}

bool Setup::baudStep() {
    std::string reply;
    if (!setupLink::Exchange(link_, "DB", reply))
        return false;
    const std::string command = setupLists::BaudCommand(setupControls::ListText(baudCombo));
    if (command.empty() || command == "DB=" + reply)
        return true;
    if (!platform::AskYesNo("Are you sure you want change the baudrate?", "Baud Rate"))
        return true;
    std::string answer;
    if (!setupLink::Exchange(link_, command, answer))
        return false;
    if (answer != "OK")
        platform::MsgBox("Error setting baudrate.");
    return true;
}

void Setup::Command1_Click() {
    const auto remembered = microstepDriver::SwitchOff(link_);
    if (!remembered || !microstepDriver::Confirmed(link_, "RR", "R2", *remembered))
        return;
    const auto settings = microstepDriver::ReadSettings(link_);
    if (!settings)
        return;
    // A value that is no item of its list is not shown as the one before it: the list is emptied
    // and the message names it.
    std::string unshown;
    for (auto [list, name, value] : {std::tuple{MicrostepSelect, "DRVMS", &settings->microstep},
                                     std::tuple{RunCurrentSelect, "DRVRC", &settings->runCurrent},
                                     std::tuple{IdleCurrentSelect, "DRVIC", &settings->idleCurrent},
                                     std::tuple{IdleTimeSelect, "DRVIT", &settings->idleTime}}) {
        if (setupControls::SelectItem(list, *value))
            continue;
        list->setCurrentIndex(-1);
        unshown += std::string(unshown.empty() ? "" : ", ") + name + " " +
                   commandText::RemoveControlCharacters(value->substr(0, 16));
    }
    if (!microstepDriver::Restore(link_, *remembered))
        return;
    platform::MsgBox(unshown.empty() ? "Driver settings uploaded!"
                                     : "Driver values not in the lists: " + unshown);
}

void Setup::Command2_Click() {
    if (!setupControls::AllSelected({{MicrostepSelect, "Select Microstep!"},
                                     {RunCurrentSelect, "Select Run Current!"},
                                     {IdleCurrentSelect, "Select Idle Current!"},
                                     {IdleTimeSelect, "Select Idle Time!"}}))
        return;
    const microstepDriver::Settings settings{
        setupControls::ListText(MicrostepSelect), setupControls::ListText(RunCurrentSelect),
        setupControls::ListText(IdleCurrentSelect), setupControls::ListText(IdleTimeSelect)};
    const auto remembered = microstepDriver::SwitchOff(link_);
    if (!remembered || !microstepDriver::WriteSettings(link_, settings) ||
        !microstepDriver::Confirmed(link_, "RW", "R4", *remembered))
        return;
    if (microstepDriver::Restore(link_, *remembered))
        platform::MsgBox("Driver settings downloaded!");
}

void Setup::Command3_Click() {
    reject();
}

void Setup::done(int result) {
    setupLink::ReleasePort(link_);
    QDialog::done(result);
}

void Setup::Command4_Click() {
    link_.ClosePort();
    DIO table(link_, this);
    platform::ShowModal(table);
    setupLink::OpenPort(link_);
}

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

parameterFile::Values Setup::parameterValues() const {
    parameterFile::Values v;
    v.polarity = polarityWord();
    const auto bindings = parameterBindings();
    for (const auto& [value, field] : bindings.texts)
        v.*value = setupControls::FieldText(field);
    for (const auto& [value, list] : bindings.lists)
        v.*value = setupControls::ListText(list);
    for (const auto& [value, box] : bindings.states)
        v.*value = state(box);
    return v;
}

void Setup::showParameterValues(const parameterFile::Values& v) {
    showPolarityWord(v.polarity);
    const auto bindings = parameterBindings();
    for (const auto& [value, field] : bindings.texts)
        field->setText(platform::toQString(v.*value));
    for (const auto& [value, list] : bindings.lists)
        setupControls::SelectItem(list, v.*value);
    for (const auto& [value, box] : bindings.states)
        box->setChecked(v.*value == 1);
}

void Setup::OpenParameters_Click() {
    const auto parsed = setupFiles::OpenChosenFile(
        {"Open ZRN Parameter File", "ZRN Parameter Files (*.par)|*.par", "*.par"}, parameterFile::ParseParameterFile);
    if (parsed.values)
        showParameterValues(*parsed.values);
}

void Setup::SaveParameters_Click() {
    setupFiles::SaveChosenFile({"Save Setup Parameters As", "Parameter Files (*.par)|*.par", ""},
                               "No Parameter File Name!", parameterFile::FormatParameterFile(parameterValues()));
}
