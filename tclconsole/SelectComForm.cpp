/*
 * Turns three list selections, port, baud rate and device address, into the LinkState the main
 * window starts from. The constructor builds the controls, then Form_Load fills the lists and
 * restores the saved choices. Connect and Exit both write the choices back before going on. The
 * two searches share the same lists, settings and search_ state.
 */
#include "SelectComForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/controls/SetupControls.h"
#include "common/core/SerialSettingsFile.h"
#include "common/core/SerialSettingsText.h"
#include "common/windows/ProgramEnd.h"
#include "common/windows/StartWindow.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/modTcl.h"

using platform::fromQString;
using platform::toQString;
namespace sst = serialSettingsText;

namespace {
// Shows the text when the list holds it; false when it does not.
bool Select(QComboBox* list, const std::string& text) {
    return setupControls::SelectItem(list, text);
}
}  // namespace

SelectComForm::SelectComForm(QWidget* parent) : QWidget(parent) {
    setObjectName("SelectComForm");
    setWindowTitle("ZRN-TC-L GUI");
    combo = controls::Combo(this, "combo", false);
    baudCom = controls::Combo(this, "baudCom", false);
    DeviceIDCombo = controls::Combo(this, "DeviceIDCombo", false);
    Connect = controls::Button(this, "Connect", "RS-232 / RS-485");
    SearchZRN = controls::Button(this, "SearchZRN", "Search");
    SearchAllZRN = controls::Button(this, "SearchAllZRN", "Search All");
    Close = controls::Button(this, "Close", "Exit");
    Label2 = controls::Label(this, "Label2", "Version XXX");
    auto* heading = controls::Caption(this, "Serial Settings");
    heading->setStyleSheet("font-weight: bold;");

    auto* top = new QVBoxLayout(this);
    top->addLayout(startWindow::Head(controls::Caption(this, "ZRN"),
                                     controls::Caption(this, "ZRN-TC Software"), Label2));
    top->addWidget(heading);
    auto* grid = new QGridLayout;
    startWindow::AddSerialRows(grid, startWindow::SerialCaptions(this), {combo, baudCom, DeviceIDCombo});
    top->addLayout(grid);
    auto* search = new QHBoxLayout;
    search->addWidget(SearchZRN);
    search->addWidget(SearchAllZRN);
    top->addLayout(search);
    top->addWidget(Connect);
    top->addWidget(Close);

    connect(Connect, &QPushButton::clicked, this, &SelectComForm::Connect_Click);
    connect(Close, &QPushButton::clicked, this, &SelectComForm::Close_Click);
    connect(SearchZRN, &QPushButton::clicked, this, &SelectComForm::SearchZRN_Click);
    connect(SearchAllZRN, &QPushButton::clicked, this, &SelectComForm::SearchAllZRN_Click);
    // Connect_Click reads this member at each click, so a replacement assigned after construction
    // takes effect.
    ShowMainWindow = [](QWidget* owner, const commLink::LinkState& start) {
        MainControlForm::ShowModalFrom(owner, start);
    };
    // Runs last because it needs the three lists and the version label to exist.
    Form_Load();
}

void SelectComForm::Form_Load() {
    Label2->setText(toQString(std::string("Version ") + modTcl::kGuiVersion));
    // The lists need their entries before ReadSettings runs, since a saved text can be selected
    // only when its list holds it.
    serialSearch::FillSerialLists({combo, baudCom, DeviceIDCombo});
    Select(baudCom, "9600");
    ReadSettings();
}

std::string SelectComForm::SettingsPath() {
    return platform::ExeFolder() + "/zrn-t-485.ini";
}

// A line that is not one of its list's entries (or a missing line) gives that list its default.
void SelectComForm::ReadSettings() {
    const auto saved = serialSettingsFile::Read(SettingsPath());
    // Each list falls back on its own: saved values of COM3, an unknown baud text and 07 give
    // COM3, 9600 and 07.
    if (!Select(combo, saved.port))
        Select(combo, "COM1");
    if (!Select(baudCom, saved.baud))
        Select(baudCom, "9600");
    if (!Select(DeviceIDCombo, saved.address))
        Select(DeviceIDCombo, "01");
}

// A failed write only shows a message; Connect and Exit still go on, and the choices stay in the
// lists. The lists are passed in the order port, baud rate, address.
void SelectComForm::WriteSettings() {
    if (!serialSettingsFile::Write(SettingsPath(), startWindow::ListTexts({combo, baudCom, DeviceIDCombo})))
        platform::MsgBox("The serial settings could not be written to " + SettingsPath());
}

void SelectComForm::Connect_Click() {
    // Saved before the main window opens: that window is modal, so a write placed after it would
    // wait until it closes.
    WriteSettings();
    ShowMainWindow(this, Chosen());
}

// Built anew from the lists at each connect, so what a search leaves in search_ does not reach the
// main window directly. Address and baud rate stay text, which keeps the leading zero of 01; the
// port entry is converted to a number.
commLink::LinkState SelectComForm::Chosen() const {
    commLink::LinkState start;
    start.GuiVersion = modTcl::kGuiVersion;
    start.SetLinkType(commLink::kLinkSerial);
    start.DeviceAddress = fromQString(DeviceIDCombo->currentText());
    start.SerialBaud = fromQString(baudCom->currentText());
    start.SerialPortNumber = sst::PortNumberOfText(fromQString(combo->currentText()));
    return start;
}

void SelectComForm::Close_Click() {
    // The choices must be written before the program is told to end.
    WriteSettings();
    programEnd::EndProgram();
}

// Both search buttons take their settings from here, so a change to the model tag or the read
// limit affects Search and Search All alike.
serialSearch::SearchSettings SelectComForm::SearchSettings() {
    serialSearch::SearchSettings settings;
    settings.title = "Search ZRN Device";
    settings.modelTag = modTcl::kModelTag;
    settings.maxEmptyReads = 30;
    settings.foundMessage = "ZRN-TC Found on Port:";
    settings.listDeviceOnce = true;
    return settings;
}

void SelectComForm::SearchZRN_Click() {
    // The last argument is what separates the two searches: false for Search, true for Search All.
    // Both pass the same search_ member, so its state carries over from one search to the next.
    serialSearch::Search_Click(this, search_, SearchSettings(), {combo, baudCom, DeviceIDCombo}, false);
}

void SelectComForm::SearchAllZRN_Click() {
    serialSearch::Search_Click(this, search_, SearchSettings(), {combo, baudCom, DeviceIDCombo}, true);
}
