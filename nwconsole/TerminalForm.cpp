#include "TerminalForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/TerminalWindow.h"
#include "nwconsole/Netbridge.h"
#include "platform/WidgetText.h"

std::string TerminalForm::PreviousCommand;

TerminalForm::TerminalForm(const std::string& deviceIp, QWidget* parent)
    : QDialog(parent),
      DeviceID(controls::TextBox(this, "DeviceID")),
      SendText(controls::TextBox(this, "SendText")),
      Pad(new QPlainTextEdit(this)),
      Command2(controls::Button(this, "Command2", "Save")),
      Close(controls::Button(this, "Close", "Close")) {
    setWindowTitle("Terminal");
    Pad->setObjectName("Pad");
    QFont fixed("Courier");
    fixed.setStyleHint(QFont::TypeWriter);
    Pad->setFont(fixed);
    Pad->setMinimumSize(480, 300);
    DeviceID->setText(platform::toQString(deviceIp));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("IP:", this));
    top->addWidget(DeviceID);
    top->addWidget(new QLabel("Cmd:", this));
    top->addWidget(SendText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Pad, 1);
    layout->addLayout(buttons);
    SendText->installEventFilter(this);
    terminalWindow::FocusOnActivate(*this, *SendText);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Close, &QPushButton::clicked, this, [this] { reject(); });
    Form_Load();
}

void TerminalForm::Form_Load() {
    SendText->clear();
    Pad->clear();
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
    if (qtKey == Qt::Key_F1) {
        SendText->setText(platform::toQString(PreviousCommand));
        return;
    }
    PreviousCommand = platform::fromQString(SendText->text());
    if (PreviousCommand.empty())
        return;
    const std::string command = PreviousCommand;
    SendText->clear();
    terminalWindow::AppendPadText(*Pad, ">" + command + "\r\n");
    std::string reply;
    Netbridge::SendReceive(command, reply);
    terminalWindow::AppendPadText(*Pad, "<" + reply + "\r\n");
}

void TerminalForm::Command2_Click() {
    terminalWindow::SaveTranscript(*Pad);
}
