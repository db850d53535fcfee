// The main window's command line, Close button, child-window launchers and program thread buttons.
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "common/windows/ChildWindow.h"
#include "common/link/LinkState.h"
#include "frmMain.h"
#include "hvconsole/ChooseSetup.h"
#include "hvconsole/MultiThread.h"
#include "hvconsole/TerminalForm.h"
#include "hvconsole/VariableForm.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using platform::fromQString;
using platform::toQString;

namespace {
constexpr int kFirstThreadFirmware = 226;  // the thread window needs the second program thread
}  // namespace

void frmMain::ConnectCommandsAndChildWindows() {
    connect(Send, &QPushButton::clicked, this, [this] { Send_Click(); });
    connect(SendText, &QLineEdit::returnPressed, this, [this] { Send_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
    connect(ManualTerminal, &QPushButton::clicked, this, [this] { ManualTerminal_Click(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButton_Click(); });
    connect(Command23, &QPushButton::clicked, this, [this] { Command23_Click(); });
    connect(RunProg, &QPushButton::clicked, this, [this] { RunProg_Click(); });
    connect(StopProg, &QPushButton::clicked, this, [this] { StopProg_Click(); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { PauseProg_Click(); });
    connect(ContProg, &QPushButton::clicked, this, [this] { ContProg_Click(); });
}

// The command line: the text goes out exactly as typed, also when it is empty.
void frmMain::Send_Click() {
    ReentryScope busy(busy_);
    std::string reply;
    if (!CheckedExchange(fromQString(SendText->text()), reply))
        return;
    ReplyText->setText(toQString(reply));
}

void frmMain::Command8_Click() {
    reject();
}

// Hands the serial port to a child window and back, with polling paused meanwhile. `load` creates the
// child, whose load takes the port for itself. However the child is closed, the port comes back to this
// window and polling resumes; a port that cannot be taken back marks the link unusable.
void frmMain::ShowChildWindow(const std::function<std::unique_ptr<QDialog>()>& load) {
    childWindow::ShowChild(link_, PausePolling, load, [this](const std::string& text) { Message(text); });
}

void frmMain::Command22_Click() {
    if (!LinkUsable())
        return;
    ShowChildWindow([this] { return std::make_unique<VariableForm>(link_, this); });
}

void frmMain::ManualTerminal_Click() {
    ReentryScope busy(busy_);
    std::string reply;
    SendReceive("DN", reply);
    ShowChildWindow([this, &reply] {
        auto terminal = std::make_unique<TerminalForm>(link_, this);
        if (!link_.FramesCarryAddress()) {
            // The device's own address, not one to change: the reply is the model tag and the address.
            terminal->DeviceID->setText(toQString(reply.size() > 3 ? reply.substr(3, 5) : std::string()));
            terminal->DeviceID->setEnabled(false);
        }
        return terminal;
    });
}

// Setup wants the program and the axis idle; it offers to stop them and goes on at once.
void frmMain::SetupButton_Click() {
    ReentryScope busy(busy_);
    std::string reply;
    if (fromQString(ProgStatus->text()) != "Idle") {
        if (!platform::AskYesNo("Program must be idle for setup.  Abort program?", platform::appTitle()))
            return;
        SendReceive("SR=0", reply);
    }
    const std::string posicheck = fromQString(PosicheckStatus->text());
    const bool axisBusy = posicheck == "NA" ? fromQString(Stat->text()) != "IDLE" : posicheck != "IDLE";
    if (axisBusy) {
        if (!platform::AskYesNo("Axis must be idle for setup.  Abort axis?", platform::appTitle()))
            return;
        // A stop goes out at once, without the move profile in front of it.
        CheckedExchange("ABORT", reply);
    }
    ShowChildWindow([this] { return std::make_unique<ChooseSetup>(link_, this); });
}

void frmMain::Command23_Click() {
    if (!LinkUsable() || state.FirmwareVersion < kFirstThreadFirmware)
        return;
    ShowChildWindow([this] {
        auto threads = std::make_unique<MultiThread>(link_, this);
        threads->ComPortStatus = false;
        threads->ComStatus = state.Open();
        threads->ComAddress = state.DeviceAddress;
        threads->ComPortNumber = static_cast<std::int16_t>(state.SerialPortNumber);
        threads->Baudrate = state.SerialBaud;
        return threads;
    });
}

// The program buttons act on the device's program with "SR="; only their exchanges' own messages show.
void frmMain::SendProgramCommand(const std::string& command) {
    ReentryScope busy(busy_);
    std::string reply;
    SendReceive(command, reply);
}

void frmMain::RunProg_Click() {
    PausePolling = true;
    SendProgramCommand("SR=1");
    PausePolling = false;
}

void frmMain::StopProg_Click() {
    SendProgramCommand("SR=0");
}

void frmMain::PauseProg_Click() {
    SendProgramCommand("SR=2");
}

void frmMain::ContProg_Click() {
    SendProgramCommand("SR=3");
}
