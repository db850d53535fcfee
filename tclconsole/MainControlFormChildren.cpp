// The main window's child windows (setup, terminal, variables, program threads), About, Close and the
// device switch's list.
#include "MainControlForm.h"
#include "common/controls/ProgramText.h"
#include "common/windows/ChildWindow.h"
#include "tclconsole/MultiThread.h"
#include "tclconsole/SetupParameters.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/VariableForm.h"
#include "tclconsole/modTcl.h"
#include "platform/Ui.h"

void MainControlForm::ConnectWindowButtons() {
    connect(SetupButton, &QPushButton::clicked, this, &MainControlForm::SetupButton_Click);
    connect(ManualTerminal, &QPushButton::clicked, this, [this] { ShowChildWindow<TerminalForm>(); });
    connect(Command7, &QPushButton::clicked, this, [this] { ShowChildWindow<VariableForm>(); });
    connect(Command23, &QPushButton::clicked, this, &MainControlForm::Command23_Click);
    connect(Help, &QPushButton::clicked, this, [this] {
        motionButtons::About_Click([this] { return state.Open(); }, [this] { ShowAboutInfo(); });
    });
    connect(Command2, &QPushButton::clicked, this, [this] { panelCommands::ClosePanel_Click(*this); });
    connect(SelectedDeviceID, &QComboBox::currentIndexChanged, this, [this] { SelectedDeviceID_Click(); });
}

commLink::ConsoleLink MainControlForm::ChildLink() {
    return commLink::MakeConsoleLink(
        state,
        [this](const std::string& command, std::string& reply) {
            reply = SendReceive(command);
            return state.Open() ? 0 : -1;
        },
        [this] { modTcl::OpenPort(state); }, [this] { state.ClosePort(); });
}

// The port could not be taken back after a child window.
void MainControlForm::LoseChildPort(const std::string& message) {
    state.PortLost();
    state.ReportLost(message);
}

void MainControlForm::SetupButton_Click() {
    childWindow::ShowChild(
        ChildLink(), PausePolling,
        [this] {
            auto setup = std::make_unique<SetupParameters>(ChildLink(), this);
            setup->Form_Load();
            return std::unique_ptr<QDialog>(std::move(setup));
        },
        [this](const std::string& text) { LoseChildPort(text); });
}

// A child window that talks to the device: the port handed over, polling paused, both back after it.
template <class Window>
void MainControlForm::ShowChildWindow() {
    childWindow::ShowChild(
        ChildLink(), PausePolling,
        [this] { return std::unique_ptr<QDialog>(std::make_unique<Window>(ChildLink(), this)); },
        [this](const std::string& text) { LoseChildPort(text); });
}

// The program threads need firmware 332.
void MainControlForm::Command23_Click() {
    if (state.Open() && state.FirmwareVersion >= 332)
        ShowChildWindow<MultiThread>();
}

void MainControlForm::reject() {
    if (!programText::DiscardAllowed(*OrgProgram, platform::appTitle()))
        return;
    Timer1->stop();
    if (poll_)
        poll_->Stop(state);  // a tick under way ends with the window
    QDialog::reject();
}
