#include "tcsconsole/TerminalForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/CommandLineKeys.h"
#include "common/Controls.h"
#include "common/LinkFrame.h"
#include "common/TerminalWindow.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

std::string TerminalForm::PreviousCommand;

TerminalForm::TerminalForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TerminalForm");
    setWindowTitle("Terminal");
    Label1 = controls::Label(this, "Label1", "ID:");
    DeviceID = controls::TextBox(this, "DeviceID", "Text1");
    DeviceID->setMaximumWidth(50);
    SendText = controls::TextBox(this, "SendText", "");
    Pad = new QPlainTextEdit(this);
    Pad->setObjectName("Pad");
    Pad->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Pad->setReadOnly(true);
    Command2 = controls::Button(this, "Command2", "Save");
    Close = controls::Button(this, "Close", "Close");
    auto* top = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(Label1);
    line->addWidget(DeviceID);
    line->addWidget(SendText);
    top->addLayout(line);
    top->addWidget(Pad);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Close);
    top->addLayout(buttons);
    resize(480, 420);
    commandLineKeys::Install(*SendText, [this](int key) { SendText_KeyDown(key); });
    terminalWindow::FocusOnActivate(*this, *SendText);
    connect(Command2, &QPushButton::clicked, this, &TerminalForm::Command2_Click);
    connect(Close, &QPushButton::clicked, this, &TerminalForm::Close_Click);
}

TerminalForm::~TerminalForm() {
    Unload();
}

void TerminalForm::Form_Load() {
    DeviceID->setText(platform::toQString(ComAddress));
    SendText->clear();
    Pad->clear();
    if (!ComPortStatus) {
        platform::MsgBox("Communication port not open!");
        return;
    }
    tcsChild::OpenPort(MSComm1, *this);
}

void TerminalForm::SendText_KeyDown(int key) {
    if (key == Qt::Key_F1) {
        SendText->setText(platform::toQString(PreviousCommand));
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    try {
        PreviousCommand = platform::fromQString(SendText->text());
        const std::string command = commandText::RemoveControlCharacters(PreviousCommand);
        if (command.empty())
            return;
        SendText->clear();
        Send(command);
    } catch (const std::exception& e) {
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

// One command and its reply into the transcript: the reply as it comes, prefix and all.
void TerminalForm::Send(const std::string& command) {
    const std::string address = tcsChild::CommandLineAddress(platform::fromQString(DeviceID->text()));
    terminalWindow::AppendPadText(*Pad, ">@" + address + command + "\r\n");
    if (!ComPortStatus) {
        terminalWindow::AppendPadText(*Pad, "<Com Port Error\r\n");
    } else {
        linkFrame::WriteFrame(MSComm1, address, command);
        linkFrame::WaitAfter(linkFrame::StandardWaits(1000), command);
        terminalWindow::AppendPadText(*Pad, "<");
        if (address == "00") {
            terminalWindow::AppendPadText(*Pad, "BROADCAST SENT!\r\n");
        } else {
            linkFrame::SerialRules rules;
            rules.stripPrefix = false;
            const linkFrame::Reply r =
                linkFrame::ReadReply(MSComm1, rules, [this](char c, const std::string&) {
                    if (c != '\r')
                        terminalWindow::AppendPadText(*Pad, std::string(1, c));
                    return true;
                });
            if (r.status == linkFrame::ReplyStatus::Failed)
                throw std::runtime_error(r.failure);
            terminalWindow::AppendPadText(*Pad, r.answered() ? "\r\n" : "NO REPLY!\r\n");
        }
    }
    QTextCursor end = Pad->textCursor();
    end.movePosition(QTextCursor::End);
    Pad->setTextCursor(end);
    Pad->ensureCursorVisible();
    SendText->setFocus();
}

void TerminalForm::Command2_Click() {
    terminalWindow::SaveTranscript(*Pad);
}

void TerminalForm::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    tcsChild::ClosePort(MSComm1, *this);
}

void TerminalForm::done(int result) {
    Unload();
    QDialog::done(result);
}

void TerminalForm::Close_Click() {
    reject();
}
