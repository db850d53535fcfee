#include "TerminalForm.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTextCursor>

#include "common/Controls.h"
#include "common/LinkFrame.h"
#include "common/TerminalWindow.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/modTcl.h"

using modTcl::state;
using platform::fromQString;
using platform::toQString;

std::string TerminalForm::PreviousCommand;

TerminalForm::TerminalForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TerminalForm");
    setWindowTitle("Terminal");
    DeviceID = controls::TextBox(this, "DeviceID", "Text1");
    SendText = controls::TextBox(this, "SendText");
    Pad = new QPlainTextEdit(this);
    Pad->setObjectName("Pad");
    Pad->setReadOnly(true);
    Pad->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Command2 = controls::Button(this, "Command2", "Save");
    Close = controls::Button(this, "Close", "Close");
    auto* grid = new QGridLayout(this);
    grid->addWidget(controls::Label(this, "Label1", "ID:"), 0, 0);
    grid->addWidget(DeviceID, 0, 1);
    grid->addWidget(SendText, 0, 2, 1, 2);
    grid->addWidget(Pad, 1, 0, 1, 4);
    grid->addWidget(Command2, 2, 2);
    grid->addWidget(Close, 2, 3);
    resize(560, 420);
    SendText->installEventFilter(this);
    terminalWindow::FocusOnActivate(*this, *SendText);
    connect(Command2, &QPushButton::clicked, this, [this] { terminalWindow::SaveTranscript(*Pad); });
    connect(Close, &QPushButton::clicked, this, &TerminalForm::Close_Click);
}

void TerminalForm::Form_Load() {
    DeviceID->setText(toQString(state.DeviceAddress));
    SendText->clear();
    Pad->clear();
    if (!state.LinkOpen) {
        platform::MsgBox("Communication port not open!");
        return;
    }
    try {
        modTcl::OpenPort();
    } catch (const std::exception& e) {
        state.LinkOpen = false;
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

bool TerminalForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendText_KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TerminalForm::SendText_KeyDown(int qtKey) {
    if (qtKey == Qt::Key_F1)
        SendText->setText(toQString(PreviousCommand));
    else if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        SendCommandLine();
}

std::string TerminalForm::MakeAddress(const std::string& text) {
    const std::string address = numbers::plainText(numbers::requireInt16(text));
    return address.size() < 2 ? "0" + address : address;
}

void TerminalForm::SendCommandLine() {
    try {
        const std::string command = commandText::RemoveControlCharacters(fromQString(SendText->text()));
        PreviousCommand = command;
        if (command.empty())
            return;
        SendText->clear();
        const std::string address = MakeAddress(fromQString(DeviceID->text()));
        terminalWindow::AppendPadText(*Pad, ">@" + address + command + "\r\n");
        if (!state.LinkOpen) {
            terminalWindow::AppendPadText(*Pad, "<Com Port Error\r\n");
        } else {
            if (state.SerialPort == nullptr)
                throw platform::ControlError("no serial control");
            static const std::vector<linkFrame::CommandWait> waits = [] {
                auto w = linkFrame::StandardWaits(1000);
                w.insert(w.begin() + 1, linkFrame::CommandWait{500, {}, {"GS"}, {}});
                return w;
            }();
            linkFrame::WriteFrame(*state.SerialPort, address, command);
            linkFrame::WaitAfter(waits, command);
            terminalWindow::AppendPadText(*Pad, "<");
            if (address == "00") {
                terminalWindow::AppendPadText(*Pad, "BROADCAST SENT!\r\n");
            } else {
                linkFrame::SerialRules rules;
                rules.stripPrefix = false;  // shown as it came
                const linkFrame::Reply r =
                    linkFrame::ReadReply(*state.SerialPort, rules, [this](char c, const std::string&) {
                        if (c != '\r')
                            terminalWindow::AppendPadText(*Pad, std::string(1, c));
                        return true;
                    });
                if (r.status == linkFrame::ReplyStatus::Failed)
                    throw platform::ControlError(r.failure);
                terminalWindow::AppendPadText(*Pad, r.answered() ? "\r\n" : "NO REPLY!\r\n");
            }
        }
        SelectTranscriptEnd();
    } catch (const std::exception& e) {
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

// Two characters before the end, one long: the box shows its end; the command line keeps the focus.
void TerminalForm::SelectTranscriptEnd() {
    QTextCursor cursor(Pad->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    Pad->setTextCursor(cursor);
    Pad->setFocus();
    SendText->setFocus();
}

void TerminalForm::Close_Click() {
    reject();
}

// The Close button and the title bar alike hand the port back.
void TerminalForm::done(int result) {
    if (!released_) {
        released_ = true;
        modTcl::ClosePort();
    }
    QDialog::done(result);
}
