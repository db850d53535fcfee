/*
 * Runs the shared variables window on a serial port of its own. The base polls through a link
 * whose exchange is SendReceive, which passes each command to tcsChild::PollSendReceive together
 * with the state that remembers a reported loss. A typed command line takes another path:
 * SendCommandLine writes it and reads the reply directly on the same MSComm1. Form_Load has to set
 * up the link before the base's load runs.
 */
#include "tcsconsole/VariableForm.h"

#include "common/link/LinkFrame.h"

VariableForm::VariableForm(QWidget* parent)
    : consoleWindows::VariableForm(
          tcsChild::OwnPortLink(port_, this,
                                [this](const std::string& command, std::string& reply) {
                                    bool answered = false;
                                    reply = SendReceive(command, &answered);
                                    // Success is told by the flag and not by the text: 0 for an
                                    // answered command, -1 for a failed one.
                                    return answered ? 0 : -1;
                                }),
          [this] {
              consoleWindows::VariableSettings s;
              s.reading = consoleWindows::WholeTableATick{};
              s.commandLine = consoleWindows::AddressedCommandLine{
                  .send = [this](const std::string& addressText,
                                 const std::string& command) { SendCommandLine(addressText, command); },
                  .cleanFirst = true};
              s.firstVariable = 0;
              s.intervalMs = kIntervalMs;
              s.count = kVariables;
              // 32 / 2 gives 16 rows for the one frame.
              s.rowsPerFrame = kVariables / 2;
              s.frames = {"Variables"};
              s.note = "Note: V16-V31 are stored to flash memory";
              s.commandBoxName = "SendText";
              s.loadAtCreation = false;
              return s;
          }(),
          parent),
      SendText(CommandText) {
    setObjectName("VariableForm");
    setWindowTitle("Standalone Variables");
}

std::string VariableForm::SendReceive(const std::string& command, bool* answered) {
    tcsChild::Outcome outcome = tcsChild::Outcome::NotSent;
    // The opener's loss state is used when there is one, so a loss is remembered in one place for
    // both windows.
    const std::string reply = tcsChild::PollSendReceive(MSComm1, *this, port_, MainLink ? *MainLink : loss_,
                                                        command, true, outcome);
    const bool ok = outcome == tcsChild::Outcome::Answered;
    if (answered)
        *answered = ok;
    return ok ? reply : std::string();
}

void VariableForm::Form_Load() {
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
    consoleWindows::VariableForm::Form_Load();
}

// A command line: sent to the address box's device, its reply read and dropped; the poll shows the
// new value when it next reaches its box.
void VariableForm::SendCommandLine(const std::string& addressText, const std::string& command) {
    const std::string address = tcsChild::CommandLineAddress(addressText);
    tcsChild::WriteCommandLine(MSComm1, address, command);
    // Reading the reply takes it off the port, so the next poll does not find it in place of its
    // own answer. Only a failed read is raised.
    const linkFrame::Reply r = linkFrame::ReadReply(MSComm1, linkFrame::SerialRules{});
    if (r.status == linkFrame::ReplyStatus::Failed)
        throw platform::ControlError(r.failure);
}
