// The child windows of the main panel: each gets the link fields and owns a serial port of its own
// while it is open; the main window's port is closed meanwhile and polling paused.
#include "common/windows/ChildWindow.h"
#include "common/link/ConsoleLink.h"
#include "common/controls/ProgramText.h"
#include "platform/SerialControl.h"
#include "tcsconsole/MainControlForm.h"
#include "tcsconsole/ProgramEditForm2.h"
#include "tcsconsole/SetupParameters.h"
#include "tcsconsole/TerminalForm.h"
#include "tcsconsole/VariableForm.h"
#include "tcsconsole/XThreadForm.h"

void MainControlForm::ConnectChildWindows() {
    OnClick(Setup, &MainControlForm::Setup_Click);
    OnClick(Variable, &MainControlForm::Variable_Click);
    OnClick(XThread, &MainControlForm::XThread_Click);
    OnClick(ManualTerminal, &MainControlForm::ManualTerminal_Click);
    OnClick(OpenText, &MainControlForm::OpenText_Click);
}

void MainControlForm::ShowChildWindow(const std::function<std::unique_ptr<QDialog>()>& load) {
    // A port that cannot be taken back counts as failed: the poll opens it again quietly.
    const auto openPort = [this] {
        if (!ComPortStatus || MSComm1.PortOpen())
            return;
        try {
            MSComm1.setPortOpen(true);
        } catch (const platform::ControlError& e) {
            PortFailed(e.what());
        }
    };
    const auto closePort = [this] {
        if (ComPortStatus && MSComm1.PortOpen())
            MSComm1.setPortOpen(false);
    };
    // The hand-over only: the child window exchanges on its own port.
    const commLink::ConsoleLink link = commLink::MakeConsoleLink(link_, {}, openPort, closePort);
    childWindow::ShowChild(link, PausePolling, load, [this](const std::string& text) { Message(text); });
}

namespace {
// The opener's link fields, copied into a child before it loads.
template <typename Child>
void HandFields(Child& child, MainControlForm& main, bool linkOpen) {
    if constexpr (requires { child.MainLink; })
        child.MainLink = &main.Link();
    child.ComPortStatus = main.ComPortStatus;
    child.ComStatus = linkOpen;
    child.ComAddress = main.ComAddress;
    child.ComPortNumber = main.ComPortNumber;
    child.Baudrate = main.Baudrate;
}
}  // namespace

void MainControlForm::Setup_Click() {
    ShowChildWindow([this]() -> std::unique_ptr<QDialog> {
        auto setup = std::make_unique<SetupParameters>(this);
        HandFields(*setup, *this, link_.Open());
        setup->Form_Load();
        return setup;
    });
}

void MainControlForm::Variable_Click() {
    ShowChildWindow([this]() -> std::unique_ptr<QDialog> {
        auto variables = std::make_unique<VariableForm>(this);
        HandFields(*variables, *this, link_.Open());
        variables->Form_Load();
        return variables;
    });
}

void MainControlForm::XThread_Click() {
    if (link_.FirmwareVersion < 322)
        return;
    ShowChildWindow([this]() -> std::unique_ptr<QDialog> {
        auto threads = std::make_unique<XThreadForm>(this);
        HandFields(*threads, *this, link_.Open());
        threads->Form_Load();
        return threads;
    });
}

// The terminal gets no link flag: it sends whenever its port is open.
void MainControlForm::ManualTerminal_Click() {
    ShowChildWindow([this]() -> std::unique_ptr<QDialog> {
        auto terminal = std::make_unique<TerminalForm>(this);
        HandFields(*terminal, *this, true);
        terminal->Form_Load();
        return terminal;
    });
}

void MainControlForm::OpenText_Click() {
    ShowChildWindow([this]() -> std::unique_ptr<QDialog> {
        auto editor = std::make_unique<ProgramEditForm2>(this);
        HandFields(*editor, *this, link_.Open());
        programText::SetBoxText(*editor->OrgProgram, programText::BoxText(*OrgProgram));
        editor->Form_Load();
        return editor;
    });
}
