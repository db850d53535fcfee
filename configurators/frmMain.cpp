/*
 * Builds the settings window of the two configurators and moves settings between its controls, the
 * driver and, for the Td program, a parameter file. The constructor creates the controls, fills
 * the lists and registers the settings as not read; after that a read, an opened file or the user
 * supplies values. Reads and writes both run a modal StatusForm, which carries the header settings
 * in its fields, while the four motion rows travel through the shared array from
 * byteTransfer::DioMotionRows. List positions stand for the driver's numbers throughout, with an
 * offset of one for currents and idle time. The version shown after a read, together with
 * readDone_, decides which settings a Td write needs and checks.
 */
#include "frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/controls/Controls.h"
#include "common/controls/Lamp.h"
#include "common/controls/ParameterFileButtons.h"
#include "common/core/Numbers.h"
#include "configurators/ByteTransfer.h"
#include "configurators/ParameterFile.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using configurator::Program;

namespace {

// Used both for the grid's row labels and for the names in settings_, so a message about a row
// uses the same text as the window.
const char* const kRowNames[4] = {"'00'", "'01'", "'10'", "'11'"};

// Formats a count of tenths in the user's locale with no needless digits: 15 gives "1.5" (or
// "1,5") and 10 gives "1".
QString Tenths(int tenths) {
    return QLocale().toString(tenths / 10.0, 'g', QLocale::FloatingPointShortest);
}

// The box is disabled, not just read-only, so it takes no focus; the style sheet keeps its text
// black on grey in spite of that.
QLineEdit* ReadOnlyBox(QWidget* parent, const char* name) {
    QLineEdit* box = controls::Display(parent, name, "0");
    box->setEnabled(false);
    box->setStyleSheet("background-color: #c0c0c0; color: black;");
    box->setMaximumWidth(60);
    return box;
}

}  // namespace

// The Build methods must run before FillLists and RegisterSettings, which use the widgets they
// create. PFDSelect exists only for Tdh, and OpenParam and SaveParam only for Td, so shared code
// tests those pointers before using them.
frmMain::frmMain(Program program, QWidget* parent) : QWidget(parent), program_(program) {
    const char* title = program_ == Program::Tdh ? "ZRN-TD-H Configurator" : "ZRN TD Configurator";
    setObjectName("frmMain");
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Title, then the setting frames beside each other, the presets, the buttons.
    auto* top = new QVBoxLayout(this);
    BuildTitle(top, title);
    auto* frames = new QHBoxLayout;
    BuildMicrostepFrame(frames);
    BuildCurrentFrame(frames);
    BuildSettingsFrame(frames);
    BuildReadingsFrame(frames);
    top->addLayout(frames);
    BuildPresets(top);
    BuildButtons(top);
    // Ties the window to the layout's size hint, so it follows its contents and the user cannot
    // resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);
    // FillLists leaves every list on its first entry. Registering afterwards is what puts the
    // lists back to having no choice; in the other order, the first entries would look like real
    // settings.
    FillLists();
    RegisterSettings();
}

// Every setting starts not read: a list with no entry chosen, an empty box.
void frmMain::RegisterSettings() {
    const bool tdh = program_ == Program::Tdh;
    // The captions here repeat the row labels of BuildSettingsFrame, including the two that differ
    // by program, so a message names a setting as the user sees it.
    settings_.Add({{MicrostepSelect, "Microstep"},
                   {RunCurrentSelect, "Run Current"},
                   {IdleCurrentSelect, "Idle Current"},
                   {IdleTimeSelect, "Idle Time"},
                   {DirPolSelect, "Dir Polarity"},
                   {ClockModeSelect, "Clock Mode"},
                   {DriverMode, tdh ? "Controller/Driver" : "Operation Mode"},
                   {AlarmDisable, tdh ? "Over Temp Shutdown" : "Over Temp Alarm"}});
    if (PFDSelect)
        settings_.Add(PFDSelect, "PFD");
    for (int r = 0; r < 4; ++r) {
        const std::string row = std::string(" ") + kRowNames[r];
        settings_.Add(MoveType[r], "Move Type" + row);
        settings_.Add(AccelType[r], "Accel Rate" + row);
        settings_.Add(TargetPos[r], "Target Pos" + row);
        settings_.Add(HighSpeed[r], "Speed" + row);
    }
}

// Everything the parameter file holds: the eight lists and the four rows. PFDSelect is not among
// them, as it exists only for Tdh, which has no Save button.
std::vector<const QWidget*> frmMain::SavedSettings() const {
    std::vector<const QWidget*> saved;
    for (QComboBox* list : SettingLists())
        saved.push_back(list);
    for (int r = 0; r < 4; ++r)
        saved.insert(saved.end(), {MoveType[r], AccelType[r], TargetPos[r], HighSpeed[r]});
    return saved;
}

// A ZRN TD driver takes the header alone below version 20 and no accel types below kAccelVersion;
// before a read its version is not known and every setting is needed.
bool frmMain::TakesFrom(int version) const {
    // Tdh takes every setting at any version. For Td, readDone_ must be tested before the version
    // box, whose text means nothing until a read has filled it.
    if (program_ == Program::Tdh || !readDone_)
        return true;
    // With "22" in the box, TakesFrom(20) is true and TakesFrom(28) is false: the rows are taken,
    // but not their accel types.
    return numbers::toInt16(platform::fromQString(VER->text())).value >= version;
}

// Lists what must be known before a write. For Td, version 19 needs the six header settings alone,
// 20 to 27 add the mode, the alarm and the rows without accel types, and 28 or later adds those
// too. An unread Td driver needs the full set.
std::vector<const QWidget*> frmMain::WrittenSettings() const {
    const bool rows = TakesFrom(20);
    const bool accel = TakesFrom(configurator::kAccelVersion);
    std::vector<const QWidget*> written = {MicrostepSelect, RunCurrentSelect, IdleCurrentSelect,
                                           IdleTimeSelect,  DirPolSelect,     ClockModeSelect};
    if (!rows)
        return written;
    written.insert(written.end(), {DriverMode, AlarmDisable});
    if (PFDSelect)
        written.push_back(PFDSelect);
    for (int r = 0; r < 4; ++r) {
        written.insert(written.end(), {MoveType[r], TargetPos[r], HighSpeed[r]});
        if (accel)
            written.push_back(AccelType[r]);
    }
    return written;
}

void frmMain::BuildTitle(QVBoxLayout* top, const char* title) {
    TitleLabel = controls::Label(this, "TitleLabel", title);
    QFont big = TitleLabel->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    TitleLabel->setFont(big);
    VersionLabel =
        controls::Label(this, "VersionLabel", program_ == Program::Tdh ? "Version 1.4" : "Version 2.4");
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));
    auto* head = new QHBoxLayout;
    head->addWidget(picture);
    auto* titles = new QVBoxLayout;
    titles->addWidget(TitleLabel);
    titles->addWidget(VersionLabel);
    head->addLayout(titles);
    head->addStretch();
    top->addLayout(head);
}

// Adds a captioned box to the row of frames and returns the grid inside it, which the caller
// fills. Top alignment keeps short frames from stretching to the height of the tallest.
QGridLayout* frmMain::AddFrame(QHBoxLayout* frames, const char* caption) {
    QGroupBox* box = controls::Frame(this, caption);
    frames->addWidget(box, 0, Qt::AlignTop);
    return controls::GridOf(box);
}

void frmMain::BuildMicrostepFrame(QHBoxLayout* frames) {
    MicrostepSelect = controls::Combo(this, "MicrostepSelect", false);
    controls::Row(AddFrame(frames, "Microstep"), 0, "Microstep", MicrostepSelect);
}

void frmMain::BuildCurrentFrame(QHBoxLayout* frames) {
    RunCurrentSelect = controls::Combo(this, "RunCurrentSelect", false);
    IdleCurrentSelect = controls::Combo(this, "IdleCurrentSelect", false);
    IdleTimeSelect = controls::Combo(this, "IdleTimeSelect", false);
    QGridLayout* current = AddFrame(frames, "Current");
    controls::Row(current, 0, "Run Current", RunCurrentSelect, "Amp");
    controls::Row(current, 1, "Idle Current", IdleCurrentSelect, "Amp");
    controls::Row(current, 2, "Idle Time", IdleTimeSelect, "Sec");
}

void frmMain::BuildSettingsFrame(QHBoxLayout* frames) {
    const bool tdh = program_ == Program::Tdh;
    DirPolSelect = controls::Combo(this, "DirPolSelect", false);
    ClockModeSelect = controls::Combo(this, "ClockModeSelect", false);
    DriverMode = controls::Combo(this, "DriverMode", false);
    AlarmDisable = controls::Combo(this, "AlarmDisable", false);
    // For Td the pointer stays unset, and this is what later code tests to leave PFD out of the
    // registration, the lists and the write.
    if (tdh)
        PFDSelect = controls::Combo(this, "PFDSelect", false);
    QGridLayout* settings = AddFrame(frames, "Settings");
    controls::Row(settings, 0, "Dir Polarity", DirPolSelect);
    controls::Row(settings, 1, "Clock Mode", ClockModeSelect);
    controls::Row(settings, 2, tdh ? "Controller/Driver" : "Operation Mode", DriverMode);
    controls::Row(settings, 3, tdh ? "Over Temp Shutdown" : "Over Temp Alarm", AlarmDisable);
    if (tdh)
        controls::Row(settings, 4, "PFD", PFDSelect);
}

void frmMain::BuildReadingsFrame(QHBoxLayout* frames) {
    Temperature = ReadOnlyBox(this, "Temperature");
    VER = ReadOnlyBox(this, "VER");
    QGridLayout* readings = AddFrame(frames, "Readings");
    controls::Row(readings, 0, "Temperature", Temperature, "C");
    controls::Row(readings, 1, "Version", VER);
}

void frmMain::BuildPresets(QVBoxLayout* top) {
    // The lamps of the presets are fixed: row 0 DIR, row 2 both, row 3 ENA.
    const bool ena[4] = {false, false, true, true};
    const bool dir[4] = {true, false, true, false};
    for (int r = 0; r < 4; ++r) {
        // Gives each row's widgets their own object names, such as "MoveType_0" to "MoveType_3".
        auto name = [r](const char* base) { return QString("%1_%2").arg(base).arg(r); };
        EnaLamp[r] = new Lamp(this, Qt::red);
        EnaLamp[r]->setObjectName(name("EnaLamp"));
        EnaLamp[r]->setLit(ena[r]);
        DirLamp[r] = new Lamp(this, Qt::red);
        DirLamp[r]->setObjectName(name("DirLamp"));
        DirLamp[r]->setLit(dir[r]);
        // The byte array made by toLatin1 lives only until the end of this statement, so the name
        // pointer is good during the call and must not be kept after it.
        MoveType[r] = controls::Combo(this, name("MoveType").toLatin1().constData(), false);
        AccelType[r] = controls::Combo(this, name("AccelType").toLatin1().constData(), false);
        TargetPos[r] = controls::TextBox(this, name("TargetPos").toLatin1().constData(), "1000");
        HighSpeed[r] = controls::TextBox(this, name("HighSpeed").toLatin1().constData(), "1000");
    }
    auto* presets = new QGroupBox("Motion DIO Parameters", this);
    auto* grid = new QGridLayout(presets);
    const char* headings[] = {"", "ENA", "DIR", "Move Type", "Accel Rate", "Target Pos", "Speed (pps)"};
    // Labels made without a parent are taken over by the presets box when its layout adds them, so
    // they need no delete.
    for (int c = 0; c < 7; ++c)
        grid->addWidget(new QLabel(headings[c]), 0, c, Qt::AlignCenter);
    // Grid row 0 holds the headings, hence preset r goes to grid row r + 1.
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(kRowNames[r]), r + 1, 0);
        grid->addWidget(EnaLamp[r], r + 1, 1, Qt::AlignCenter);
        grid->addWidget(DirLamp[r], r + 1, 2, Qt::AlignCenter);
        grid->addWidget(MoveType[r], r + 1, 3);
        grid->addWidget(AccelType[r], r + 1, 4);
        grid->addWidget(TargetPos[r], r + 1, 5);
        grid->addWidget(HighSpeed[r], r + 1, 6);
    }
    top->addWidget(presets);
}

void frmMain::BuildButtons(QVBoxLayout* top) {
    ReadCfgData = controls::Button(this, "ReadCfgData", "Read");
    WriteCfgData = controls::Button(this, "WriteCfgData", "Write");
    cmdExit = controls::Button(this, "cmdExit", "Close");
    connect(ReadCfgData, &QPushButton::clicked, this, &frmMain::ReadCfgData_Click);
    connect(WriteCfgData, &QPushButton::clicked, this, &frmMain::WriteCfgData_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    // Only Td gets the parameter file buttons; for Tdh both pointers stay unset and the loop below
    // skips them.
    if (program_ == Program::Td) {
        OpenParam = controls::Button(this, "OpenParam", "Open");
        SaveParam = controls::Button(this, "SaveParam", "Save");
        connect(OpenParam, &QPushButton::clicked, this, &frmMain::OpenParam_Click);
        connect(SaveParam, &QPushButton::clicked, this, &frmMain::SaveParam_Click);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ReadCfgData, WriteCfgData, OpenParam, SaveParam, cmdExit}) {
        if (b)
            buttons->addWidget(b);
    }
    top->addLayout(buttons);
}

// An entry's position is the number exchanged with the driver, or that number less one for
// currents and idle time. Inserting or reordering entries therefore changes what is written and
// how a read value is shown.
void frmMain::FillLists() {
    const bool tdh = program_ == Program::Tdh;
    // Entry k stands for k + 1 tenths: 45 entries run from 0.1 to 4.5 A, 25 from 0.1 to 2.5 A. The
    // same offset is taken off in ShowRead and added back in WriteCfgData_Click.
    for (int k = 0; k < (tdh ? 45 : 25); ++k) {
        RunCurrentSelect->addItem(Tenths(k + 1));
        IdleCurrentSelect->addItem(Tenths(k + 1));
    }
    for (int k = 0; k < 100; ++k)
        IdleTimeSelect->addItem(Tenths(k + 1));
    // The same position means different steps in the two programs: position 1 is 1/8 for Tdh and
    // 1/2 for Td.
    if (tdh)
        MicrostepSelect->addItems({"1/2", "1/8", "1/10", "1/16", "1/20", "1/32", "1/40", "1/64"});
    else
        MicrostepSelect->addItems({"Full", "1/2", "1/4", "1/16"});
    DirPolSelect->addItems({"CW", "CCW"});
    ClockModeSelect->addItems({"One Clk", "Two Clk"});
    DriverMode->addItems({"Driver", "Controller"});
    // Position 2 exists only for Td. If a Tdh read returns mode 2, Select finds no entry for it
    // and shows the mode as not read.
    if (!tdh)
        DriverMode->addItem("Auto Run");
    AlarmDisable->addItems({"ON", "OFF"});
    if (PFDSelect)
        PFDSelect->addItems({"Slow", "Mixed", "Fast"});
    for (int r = 0; r < 4; ++r) {
        MoveType[r]->addItems({"JOG-", "JOG+", "INC", "ABS"});
        AccelType[r]->addItems({"Lowest", "Low", "Medium", "High", "Highest"});
    }
    for (QComboBox* list : findChildren<QComboBox*>())
        list->setCurrentIndex(0);
}

// The order is part of the parameter file handling: ParameterFileText and OpenParam_Click both
// match list i with lists[i] of the file's values, so moving an entry here would give saved
// numbers to another setting.
std::array<QComboBox*, 8> frmMain::SettingLists() const {
    return {MicrostepSelect, RunCurrentSelect, IdleCurrentSelect, IdleTimeSelect,
            DirPolSelect,    ClockModeSelect,  DriverMode,        AlarmDisable};
}

// Switches only what depends on the driver version; the six header lists and PFD stay as they are.
// Accel types need both flags, so they are never enabled while the rest of the row is disabled.
void frmMain::SetDioEnabled(bool enabled, bool accel) {
    DriverMode->setEnabled(enabled);
    AlarmDisable->setEnabled(enabled);
    for (int r = 0; r < 4; ++r) {
        MoveType[r]->setEnabled(enabled);
        HighSpeed[r]->setEnabled(enabled);
        TargetPos[r]->setEnabled(enabled);
        AccelType[r]->setEnabled(enabled && accel);
    }
}

// This and the next two methods are the DioControlSets calls; the window hands itself to
// StatusForm as that interface, so a transfer can switch the controls while it runs.
void frmMain::EnableDioControls() {
    SetDioEnabled(true, true);
}

void frmMain::EnableDioControlsNoAccel() {
    SetDioEnabled(true, false);
}

void frmMain::DisableDioControls() {
    SetDioEnabled(false, false);
}

// Selects the entry read; a value with no entry (or one the read replaced by its default) shows the list
// as not read and is named in `unknown`.
bool frmMain::Select(QComboBox* list, int index, std::vector<std::string>& unknown, bool defaulted) {
    // The range test also catches numbers lowered by one: a current read as 0 arrives as -1 and
    // counts as not read. A defaulted value is refused even if it has an entry, since it did not
    // come from the driver.
    if (!defaulted && index >= 0 && index < list->count()) {
        list->setCurrentIndex(index);
        settings_.Mark(list, setting::Origin::Read);
        return true;
    }
    // The list must be marked as not read before its name is asked for: NotRead has to return one
    // name here, because front() on an empty vector is undefined.
    settings_.MarkNotRead(list);
    unknown.push_back(settings_.NotRead({list}).front());
    return false;
}

// Runs a read and takes over its results only if operationResult has become 1. After any other
// end, the shown values and readDone_ stay as they were, so an earlier good read still counts.
void frmMain::ReadCfgData_Click() {
    StatusForm status(program_, this, this);
    status.writingPar = false;
    status.operationType = 1;
    status.operationResult = 0;
    status.setWindowTitle("Reading Configuration Data");
    platform::ShowModal(status);
    if (status.operationResult != 1)
        return;
    // Set even if ShowRead then finds values without an entry: the version is known by then, and
    // those settings are held back by their own not-read mark.
    readDone_ = true;
    ShowRead(status);
}

// Puts the results of a good read into the controls. Values that cannot be shown are gathered
// along the way and reported in one message at the end, so one bad value does not stop the others
// from appearing.
void frmMain::ShowRead(const StatusForm& s) {
    std::vector<std::string> unknown;
    Select(MicrostepSelect, s.MicroStepSetting, unknown, s.MicroStepDefaulted);
    // The driver's count starts at 1 and the list at 0: a run current of 15 selects position 14,
    // shown as 1.5 A.
    Select(RunCurrentSelect, s.RunCurrentSetting - 1, unknown, s.RunCurrentDefaulted);
    Select(IdleCurrentSelect, s.IdleCurrentSetting - 1, unknown, s.IdleCurrentDefaulted);
    Select(IdleTimeSelect, s.IdleTimeSetting - 1, unknown, s.IdleTimeDefaulted);
    Select(ClockModeSelect, s.ClockModeSetting, unknown);
    Select(DirPolSelect, s.DirPolSetting, unknown, s.DirPolDefaulted);
    VER->setText(QString::number(s.VersionSetting));
    Temperature->setText(QString::number(s.Temperature));
    const int version = s.VersionSetting;
    const bool tdh = program_ == Program::Tdh;
    if (tdh)
        Select(PFDSelect, s.PFDSetting, unknown);
    // A Td driver below version 20 gives no mode, alarm or rows, so these controls keep what they
    // had and are not marked as read. From 20 to 27 the same holds for the accel types alone.
    if (tdh || version >= 20) {
        Select(DriverMode, s.DriverMode, unknown);
        Select(AlarmDisable, s.AlarmDisable, unknown);
        // The rows are taken from the shared array, not from the form, so they must be shown
        // before another transfer or write changes it.
        const auto& rows = byteTransfer::DioMotionRows();
        for (int r = 0; r < 4; ++r) {
            Select(MoveType[r], rows[r].MoveType, unknown);
            settings_.ShowText(TargetPos[r], platform::fromQString(QString::number(rows[r].TargetPos)));
            settings_.ShowText(HighSpeed[r], platform::fromQString(QString::number(rows[r].HighSpeed)));
            if (tdh || version >= configurator::kAccelVersion)
                Select(AccelType[r], rows[r].AccelType, unknown);
        }
    }
    if (!unknown.empty())
        platform::MsgBox(setting::NotReadMessage(unknown, ""));
}

// Checks everything before the transfer window is created: all needed settings known, a Td driver
// read, then each row's numbers. The first failure shows a message and returns, with nothing sent
// and the shared rows untouched.
void frmMain::WriteCfgData_Click() {
    const std::vector<const QWidget*> written = WrittenSettings();
    if (!settings_.AllKnown(written, "writing"))
        return;
    // Past this point a Td write has a real version in the box, so TakesFrom below no longer
    // answers true just because no read was done.
    if (program_ == Program::Td && !readDone_) {
        platform::MsgBox(
            "Please read the driver's settings first: the driver version decides what is written.");
        return;
    }
    // When the driver takes no rows, the loop is skipped: the text boxes are not checked, and
    // speeds and positions keep their initial zeros.
    const bool rowsWritten = TakesFrom(20);
    std::array<std::int32_t, 4> speeds{}, positions{};
    for (int r = 0; rowsWritten && r < 4; ++r) {
        numbers::WholeNumber speed = numbers::toInt32(platform::fromQString(HighSpeed[r]->text()));
        // Overflow is tested before the general failure so that a number too big to hold gets the
        // limit message, not "must be a number". Together the three tests let 1 to 20000 through:
        // 20001 fails here and 0 fails at the last one.
        if (speed.failure == numbers::Failure::Overflow || (speed && speed.value > 20000)) {
            platform::MsgBox("High Speed must be <= 20000.");
            return;
        }
        if (!speed) {
            platform::MsgBox("High Speed must be a number.");
            return;
        }
        if (speed.value < 1) {
            platform::MsgBox("High Speed must be > 0.");
            return;
        }
        // Any 32-bit whole number is accepted, negative ones included; only text that does not
        // convert is refused.
        numbers::WholeNumber pos = numbers::toInt32(platform::fromQString(TargetPos[r]->text()));
        if (!pos) {
            platform::MsgBox("Target Pos must be a whole number from -2147483648 to 2147483647.");
            return;
        }
        speeds[r] = speed.value;
        positions[r] = pos.value;
    }
    StatusForm status(program_, this, this);
    status.writingPar = true;
    status.operationType = 2;
    status.operationResult = 0;
    // Every setting written is known; one this driver does not take (not read from it) goes as 0.
    auto at = [](const QComboBox* list) {
        // A list with no entry chosen has index -1, which becomes 0 here. This can be an accel
        // type on a version 22 driver, which WrittenSettings does not ask for.
        return static_cast<std::int16_t>(std::max(list->currentIndex(), 0));
    };
    status.MicroStepSetting = at(MicrostepSelect);
    // The driver counts currents in tenths of an ampere, as the lists show them from 0.1 A.
    status.RunCurrentSetting = static_cast<std::int16_t>(at(RunCurrentSelect) + 1);
    status.IdleCurrentSetting = static_cast<std::int16_t>(at(IdleCurrentSelect) + 1);
    status.ClockModeSetting = at(ClockModeSelect);
    status.DirPolSetting = at(DirPolSelect);
    status.DriverMode = at(DriverMode);
    status.AlarmDisable = at(AlarmDisable);
    if (PFDSelect)
        status.PFDSetting = at(PFDSelect);
    status.IdleTimeSetting = static_cast<std::int16_t>(at(IdleTimeSelect) + 1);
    // The version comes back from the box the last read filled, as the form of that read no longer
    // exists.
    status.VersionSetting =
        static_cast<std::int16_t>(numbers::toInt16(platform::fromQString(VER->text())).value);
    // This is the same array a read fills, so the values of the last read are overwritten. It must
    // be filled before ShowModal, because the form has no fields for the rows.
    auto& rows = byteTransfer::DioMotionRows();
    for (int r = 0; r < 4; ++r) {
        rows[r].MoveType = at(MoveType[r]);
        rows[r].AccelType = at(AccelType[r]);
        rows[r].TargetPos = positions[r];
        rows[r].HighSpeed = speeds[r];
    }
    status.setWindowTitle("Writing Configuration Data");
    platform::ShowModal(status);
    // On failure the controls keep the user's choices, so the write can be tried again without
    // entering them anew.
    if (status.operationResult != 1) {
        platform::MsgBox("Error Writing Parameters!");
        return;
    }
    // The run may have written another driver mode than chosen (Auto Run on an older driver); a driver
    // that takes the header alone was given none.
    if (rowsWritten)
        DriverMode->setCurrentIndex(status.DriverMode);
}

void frmMain::cmdExit_Click() {
    close();
}

// Lists are stored by position and the two numbers of each row as the text in their boxes, without
// conversion or a range check. SaveParam_Click calls this only after AllKnown has passed.
std::string frmMain::ParameterFileText() const {
    parameterFile::Values v;
    auto lists = SettingLists();
    for (std::size_t i = 0; i < lists.size(); ++i)
        v.lists[i] = lists[i]->currentIndex();
    for (int r = 0; r < 4; ++r) {
        v.rows[r].moveType = MoveType[r]->currentIndex();
        v.rows[r].accelType = AccelType[r]->currentIndex();
        v.rows[r].targetPos = platform::fromQString(TargetPos[r]->text());
        v.rows[r].highSpeed = platform::fromQString(HighSpeed[r]->text());
    }
    return parameterFile::FormatParameterFile(v);
}

// Loads a parameter file into the controls without contacting the driver. The file is parsed in
// full before any control changes, so a bad line leaves the window as it was.
void frmMain::OpenParam_Click() {
    std::optional<parameterFileButtons::OpenedFile> file = parameterFileButtons::OpenParameters(
        {"Open ZRN-TD Parameter File", "ZRN-TD Parameter Files (*.par)|*.par", "*.par"});
    if (!file)
        return;
    // The lists' lengths go to the parser with the bytes, so they must be in SettingLists order,
    // the same order in which the parsed positions are applied below.
    std::array<int, 8> sizes{};
    auto lists = SettingLists();
    for (std::size_t i = 0; i < lists.size(); ++i)
        sizes[i] = lists[i]->count();
    parameterFile::Parsed parsed = parameterFile::ParseParameterFile(file->bytes, sizes);
    if (parsed.badLine != 0) {
        parameterFileButtons::ReportBadLine(file->name, parsed.badLine);
        return;
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
        lists[i]->setCurrentIndex(parsed.values.lists[i]);
    for (int r = 0; r < 4; ++r) {
        MoveType[r]->setCurrentIndex(parsed.values.rows[r].moveType);
        AccelType[r]->setCurrentIndex(parsed.values.rows[r].accelType);
        TargetPos[r]->setText(platform::toQString(parsed.values.rows[r].targetPos));
        HighSpeed[r]->setText(platform::toQString(parsed.values.rows[r].highSpeed));
    }
    // Marks the settings as coming from the file, which does not touch readDone_: after opening a
    // file, a Td write still asks for a read if none was done.
    settings_.MarkAll(setting::Origin::File);
}

// Refuses to save while any saved setting is not known, so the file does not get the -1 position
// of a list with no choice.
void frmMain::SaveParam_Click() {
    if (!settings_.AllKnown(SavedSettings(), "saving"))
        return;
    parameterFileButtons::SaveParameters({"Save Setup Parameters As", "Parameter Files (*.par)|*.par", ""},
                                         ParameterFileText());
}
