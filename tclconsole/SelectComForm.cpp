#include "SelectComForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/ProgramEnd.h"
#include "common/core/SerialSettingsFile.h"
#include "common/core/SerialSettingsText.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/modTcl.h"

using modTcl::state;
using platform::fromQString;
using platform::toQString;
namespace sst = serialSettingsText;

namespace {
// Shows the text when the list holds it; false when it does not.
bool Select(QComboBox* list, const std::string& text) {
    const int at = list->findText(toQString(text));
    if (at < 0 || text.empty())
        return false;
    list->setCurrentIndex(at);
    return true;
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
    auto* image = controls::Caption(this, "ZRN");
    image->setAlignment(Qt::AlignCenter);
    image->setStyleSheet("font: bold 28px; color: white; background: #1d4f91; padding: 8px;");
    auto* software = controls::Caption(this, "ZRN-TC Software");
    software->setStyleSheet("font: bold 16px;");
    auto* heading = controls::Caption(this, "Serial Settings");
    heading->setStyleSheet("font-weight: bold;");

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(image);
    auto* titles = new QVBoxLayout;
    titles->addWidget(software);
    titles->addWidget(Label2);
    head->addLayout(titles, 1);
    top->addLayout(head);
    top->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->addWidget(controls::Caption(this, "COM Port:"), 0, 0);
    grid->addWidget(combo, 0, 1);
    grid->addWidget(controls::Caption(this, "Baud Rate:"), 1, 0);
    grid->addWidget(baudCom, 1, 1);
    grid->addWidget(controls::Caption(this, "Device ID:"), 2, 0);
    grid->addWidget(DeviceIDCombo, 2, 1);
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
    ShowMainWindow = [](QWidget* owner) { MainControlForm::ShowModalFrom(owner); };
    Form_Load();
}

void SelectComForm::Form_Load() {
    state.GuiVersion = "343";
    Label2->setText(toQString("Version " + state.GuiVersion));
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
    if (!Select(combo, saved.port))
        Select(combo, "COM1");
    if (!Select(baudCom, saved.baud))
        Select(baudCom, "9600");
    if (!Select(DeviceIDCombo, saved.address))
        Select(DeviceIDCombo, "01");
}

void SelectComForm::WriteSettings() {
    if (!serialSettingsFile::Write(SettingsPath(),
                                   {fromQString(combo->currentText()), fromQString(baudCom->currentText()),
                                    fromQString(DeviceIDCombo->currentText())}))
        platform::MsgBox("The serial settings could not be written to " + SettingsPath());
}

void SelectComForm::Connect_Click() {
    WriteSettings();
    state.LinkType = commLink::kLinkSerial;
    state.DeviceAddress = fromQString(DeviceIDCombo->currentText());
    state.SerialBaud = fromQString(baudCom->currentText());
    state.SerialPortNumber = sst::PortNumberOfText(fromQString(combo->currentText()));
    ShowMainWindow(this);
}

void SelectComForm::Close_Click() {
    WriteSettings();
    programEnd::EndProgram();
}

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
    serialSearch::Search_Click(this, state, SearchSettings(), {combo, baudCom, DeviceIDCombo}, false);
}

void SelectComForm::SearchAllZRN_Click() {
    serialSearch::Search_Click(this, state, SearchSettings(), {combo, baudCom, DeviceIDCombo}, true);
}
