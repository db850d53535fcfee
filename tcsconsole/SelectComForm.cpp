/*
 * Shows the start window, where the port, baud rate and device address are chosen, searched for or
 * restored from the settings file. The three combo boxes are the only store of the choice while
 * the window is open: Form_Load fills them, the searches are handed them, and connecting or
 * closing reads them back. The file is written at those last two points, so a choice survives to
 * the next start.
 */
#include "tcsconsole/SelectComForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/windows/ProgramEnd.h"
#include "common/windows/SearchCom.h"
#include "common/controls/SetupControls.h"
#include "common/windows/StartWindow.h"
#include "common/windows/WindowKeys.h"
#include "common/core/SerialSettingsFile.h"
#include "common/core/SerialSettingsText.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/MainControlForm.h"

namespace {
const serialSearch::SearchSettings kSearch{"Search ZRN Device", "TCQ", 30, "ZRN-TC Found on Port:"};

// Selects the entry with the text; false when there is none.
bool Select(QComboBox* box, const std::string& text) {
    return setupControls::SelectItem(box, text);
}

std::string TextOf(const QComboBox* box) {
    return platform::fromQString(box->currentText());
}
}  // namespace

SelectComForm::SelectComForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SelectComForm");
    setWindowTitle("ZRN-TC-S");
    combo = controls::Combo(this, "combo", false);
    baudCom = controls::Combo(this, "baudCom", false);
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", false);
    Command25 = controls::Button(this, "Command25", "RS-485");
    SearchZRN = controls::Button(this, "SearchZRN", "Search");
    SearchAllZRN = controls::Button(this, "SearchAllZRN", "Search All");
    ProgramEdit = controls::Button(this, "ProgramEdit", "Program Edit");
    Close = controls::Button(this, "Close", "Close");

    auto* top = new QVBoxLayout(this);
    auto* title = controls::Caption(this, "ZRN-TC-S GUI");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    top->addWidget(title);
    top->addWidget(controls::Caption(this, "Version 315"));
    auto* frame = new QGroupBox("Serial Settings", this);
    auto* grid = new QGridLayout(frame);
    startWindow::AddSerialRows(grid, startWindow::SerialCaptions(frame), {combo, baudCom, DeviceIDCombo});
    top->addWidget(frame);
    auto* buttons = new QGridLayout;
    buttons->addWidget(Command25, 0, 0);
    buttons->addWidget(SearchZRN, 0, 1);
    buttons->addWidget(SearchAllZRN, 0, 2);
    buttons->addWidget(ProgramEdit, 1, 0);
    buttons->addWidget(Close, 1, 2);
    top->addLayout(buttons);

    connect(Command25, &QPushButton::clicked, this, &SelectComForm::Command25_Click);
    connect(SearchZRN, &QPushButton::clicked, this, &SelectComForm::SearchZRN_Click);
    connect(SearchAllZRN, &QPushButton::clicked, this, &SelectComForm::SearchAllZRN_Click);
    connect(Close, &QPushButton::clicked, this, &SelectComForm::Close_Click);
    // QDialog would close on Escape, and that would bypass Close_Click, which saves the settings
    // and ends the program.
    windowKeys::IgnoreEscape(*this);
    // Runs last because it fills the combo boxes created above.
    Form_Load();
}

void SelectComForm::Form_Load() {
    combo->clear();
    baudCom->clear();
    DeviceIDCombo->clear();
    serialSearch::FillSerialLists({combo, baudCom, DeviceIDCombo});
    // Set before the file is read, so that 9600 stands when there is no file.
    Select(baudCom, "9600");
    const bool exists = platform::fileExists(kSettingsFile);
    const serialSettingsFile::SerialSettings s =
        exists ? serialSettingsFile::Read(kSettingsFile) : serialSettingsFile::SerialSettings{};
    // Lines in their order; the first that is missing or no entry of its list ends the reading.
    const bool read = exists && Select(combo, s.port) && Select(baudCom, s.baud) &&
                      Select(DeviceIDCombo, s.address) && s.lines >= 3;
    // Port and address fall back together, but the baud rate is left alone: a file with a valid
    // port and baud rate but an unknown address gives COM1, the file's baud rate and 01.
    if (!read) {
        Select(combo, "COM1");
        Select(DeviceIDCombo, "01");
    }
}

// A failed write is only reported; the callers go on to connect or to end the program.
void SelectComForm::WriteSettings() {
    if (!serialSettingsFile::Write(kSettingsFile, startWindow::ListTexts({combo, baudCom, DeviceIDCombo})))
        platform::MsgBox(std::string("Cannot write ") + kSettingsFile + ": the settings are not kept.");
}

// The link fields are set before Form_Load, so the main window loads with the chosen settings. It
// lives on the stack here, so ShowModal has to hold this function until the window closes.
void SelectComForm::Command25_Click() {
    WriteSettings();
    MainControlForm main;
    main.PausePolling = false;
    main.ComAddress = TextOf(DeviceIDCombo);
    main.Baudrate = TextOf(baudCom);
    main.ComPortNumber = static_cast<std::int16_t>(serialSettingsText::PortNumberOfText(TextOf(combo)));
    main.Form_Load();
    platform::ShowModal(main);
}

// Differs from SearchAllZRN_Click only in the last argument; both share search_, so what one
// search leaves there is what the next one starts with.
void SelectComForm::SearchZRN_Click() {
    serialSearch::Search_Click(this, search_, kSearch, {combo, baudCom, DeviceIDCombo}, false);
}

void SelectComForm::SearchAllZRN_Click() {
    serialSearch::Search_Click(this, search_, kSearch, {combo, baudCom, DeviceIDCombo}, true);
}

// The settings are written first, as EndProgram ends the program.
void SelectComForm::Close_Click() {
    WriteSettings();
    programEnd::EndProgram();
}
