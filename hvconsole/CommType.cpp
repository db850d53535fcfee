/*
 * Lets the user choose how the ZRN-HV is reached and starts the console on that link. The
 * constructor builds the controls and loads the saved serial settings; "USB" leads to the device
 * choice, "RS-485" puts the serial settings into the shared link state and opens the main window.
 * The same three lists feed the settings file, the link state and the serial search, so they are
 * passed around in one order: port, baud rate, address.
 */
#include "CommType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/windows/ProgramEnd.h"
#include "common/windows/SearchCom.h"
#include "common/windows/StartWindow.h"
#include "common/windows/WindowKeys.h"
#include "common/core/SerialSettingsFile.h"
#include "common/core/SerialSettingsText.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using platform::fromQString;
using platform::toQString;
namespace sst = serialSettingsText;

namespace {
// Used both for a setting the file does not hold and, for port and address, for one that fails its
// check.
const char* const kDefaultPort = "COM1";
const char* const kDefaultBaud = "9600";
const char* const kDefaultAddress = "01";
}  // namespace

CommType::CommType(modVeltrunic::MainLink& link, QWidget* parent)
    : QWidget(parent), main_(link), state(link.state) {
    setObjectName("CommType");
    setWindowTitle("ZRN-HV GUI");
    windowKeys::IgnoreEscape(*this);
    Command1 = controls::Button(this, "Command1", "USB");
    Command25 = controls::Button(this, "Command25", "RS-485");
    Close = controls::Button(this, "Close", "Exit");
    SearchZRN = controls::Button(this, "SearchZRN", "Search");
    SearchAllZRN = controls::Button(this, "SearchAllZRN", "Search All");
    combo = controls::Combo(this, "combo", true);
    baudCom = controls::Combo(this, "baudCom", true);
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", true);
    Label2 = controls::Label(this, "Label2", "Version XXX");
    Label4 = controls::Label(this, "Label4", "ZRN-HV Software");
    Label1 = controls::Label(this, "Label1", "Serial Settings");
    Comport[0] = controls::Label(this, "Comport", "COM Port:");
    Comport[1] = controls::Label(this, "Comport", "Baud Rate:");
    Label3 = controls::Label(this, "Label3", "Device ID:");
    Image1 = controls::Label(this, "Image1", "ZRN");
    Label1->setStyleSheet("font-weight: bold;");

    auto* top = new QVBoxLayout(this);
    top->addLayout(startWindow::Head(Image1, Label4, Label2));
    auto* links = new QHBoxLayout;
    links->addWidget(Command1);
    links->addWidget(Command25);
    top->addLayout(links);
    top->addWidget(Label1);
    auto* grid = new QGridLayout;
    startWindow::AddSerialRows(grid, {Comport[0], Comport[1], Label3}, {combo, baudCom, DeviceIDCombo});
    top->addLayout(grid);
    auto* search = new QHBoxLayout;
    search->addWidget(SearchZRN);
    search->addWidget(SearchAllZRN);
    top->addLayout(search);
    top->addWidget(Close);

    connect(Command1, &QPushButton::clicked, this, &CommType::Command1_Click);
    connect(Command25, &QPushButton::clicked, this, &CommType::Command25_Click);
    connect(Close, &QPushButton::clicked, this, &CommType::Close_Click);
    connect(SearchZRN, &QPushButton::clicked, this, &CommType::SearchZRN_Click);
    connect(SearchAllZRN, &QPushButton::clicked, this, &CommType::SearchAllZRN_Click);
    // Comes last, because it writes into the label and lists created above.
    Form_Load();
}

void CommType::Form_Load() {
    state.GuiVersion = "236";
    Label2->setText(toQString("Version " + state.GuiVersion));
    // The lists are filled before the saved settings are shown, since a list that is not editable
    // can select just a text it already holds.
    serialSearch::FillSerialLists({combo, baudCom, DeviceIDCombo});
    LoadCommSettings();
}

std::string CommType::CommSettingsPath() {
    return platform::ExeFolder() + "/commsetup.ini";
}

void CommType::LoadCommSettings() {
    const auto saved = serialSettingsFile::Read(CommSettingsPath());
    combo->setCurrentText(saved.port.empty() ? kDefaultPort : toQString(saved.port));
    baudCom->setCurrentText(saved.baud.empty() ? kDefaultBaud : toQString(saved.baud));
    DeviceIDCombo->setCurrentText(saved.address.empty() ? kDefaultAddress : toQString(saved.address));
    // The file may hold a port or address that cannot be used, so what was read goes through the
    // same check as the user's entries.
    CheckSerialBoxes();
}

void CommType::SaveCommSettings() {
    serialSettingsFile::Write(CommSettingsPath(), startWindow::ListTexts({combo, baudCom, DeviceIDCombo}));
}

// A port or address that cannot be used falls back to the first-run default.
void CommType::CheckSerialBoxes() {
    if (!sst::IsPortNumber(sst::PortNumberOfText(fromQString(combo->currentText()))))
        combo->setCurrentText(kDefaultPort);
    if (!sst::IsDeviceAddress(fromQString(DeviceIDCombo->currentText())))
        DeviceIDCombo->setCurrentText(kDefaultAddress);
}

void CommType::Command1_Click() {
    // The link type is set before the choice window is built on the same link. When Form_Load
    // returns false the window is not shown and the user stays here.
    modVeltrunic::SetLinkType(main_, commLink::kLinkUsb);
    frmSelect select(main_, this);
    if (select.Form_Load())
        platform::ShowModal(select);
}

void CommType::Command25_Click() {
    // Checked first, so that the file and the link state both get the corrected port and address.
    // The state must be complete before the main window opens on it; the number passed on is taken
    // from the port's text.
    CheckSerialBoxes();
    SaveCommSettings();
    modVeltrunic::SetLinkType(main_, commLink::kLinkSerial);
    state.SerialBaud = fromQString(baudCom->currentText());
    state.DeviceAddress = fromQString(DeviceIDCombo->currentText());
    state.SerialPortNumber = sst::PortNumberOfText(fromQString(combo->currentText()));
    frmMain::ShowModalFrom(this, main_);
}

void CommType::Close_Click() {
    // Saved before the program ends, and without the check: an unusable port or address is
    // replaced when LoadCommSettings reads the file at the next start.
    SaveCommSettings();
    programEnd::EndProgram();
}

void CommType::SearchZRN_Click() {
    RunSearch(false);
}

void CommType::SearchAllZRN_Click() {
    RunSearch(true);
}

void CommType::RunSearch(bool searchAll) {
    // Both search buttons come here and differ just in searchAll. The search works on this
    // window's link state and lists, not on copies made here.
    serialSearch::Search_Click(this, state, SearchSettings(), {combo, baudCom, DeviceIDCombo}, searchAll);
}

serialSearch::SearchSettings CommType::SearchSettings() {
    serialSearch::SearchSettings settings;
    settings.title = "Search Device";
    // The tag and the message are what make the shared search look for this model.
    settings.modelTag = modVeltrunic::kModelTag;
    settings.foundMessage = "ZRN-HV Found on Port:";
    return settings;
}
