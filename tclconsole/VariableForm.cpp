#include "VariableForm.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "common/Controls.h"
#include "common/LinkFrame.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/modTcl.h"

using modTcl::state;
using platform::fromQString;
using platform::toQString;

VariableForm::VariableForm(QWidget* parent) : QDialog(parent) {
    setObjectName("VariableForm");
    setWindowTitle("Variables");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    auto* grid = new QGridLayout(this);
    for (int n = 0; n < 100; ++n) {
        V0[n] = controls::TextBox(this, "V0");
        V0[n]->setProperty("index", n);
        V0[n]->setReadOnly(true);
        grid->addWidget(controls::Caption(this, ("V" + std::to_string(n)).c_str()), n % 20, (n / 20) * 2);
        grid->addWidget(V0[n], n % 20, (n / 20) * 2 + 1);
    }
    DeviceID = controls::TextBox(this, "DeviceID");
    SendText = controls::TextBox(this, "SendText");
    Close = controls::Button(this, "Close", "Close");
    grid->addWidget(controls::Caption(this, "ID:"), 20, 0);
    grid->addWidget(DeviceID, 20, 1);
    grid->addWidget(SendText, 20, 2, 1, 6);
    grid->addWidget(Close, 20, 9);
    SendText->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &VariableForm::Timer1_Timer);
    connect(Close, &QPushButton::clicked, this, &VariableForm::Close_Click);
}

void VariableForm::Form_Load() {
    if (state.LinkOpen) {
        try {
            modTcl::OpenPort();
        } catch (const std::exception& e) {
            state.LinkOpen = false;
            platform::MsgBox(std::string("Communication Error! ") + e.what());
        }
    }
    DeviceID->setText(toQString(state.DeviceAddress));
    SendText->clear();
    VariableIndex = 1;
    Timer1->start();
}

std::string VariableForm::SendReceive(const std::string& command) {
    return modTcl::ChildSendReceive(command, {});
}

// One variable per tick; a tick that comes while an exchange or its message is open waits.
void VariableForm::Timer1_Timer() {
    if (modTcl::ExchangeUnderWay())
        return;
    const int n = VariableIndex - 1;
    const std::string query = "V " + std::to_string(n);
    std::string reply = SendReceive(query);
    while (!reply.empty() && reply[0] == '$')
        reply = SendReceive(query);
    V0[n]->setText(toQString(reply));
    VariableIndex = VariableIndex % 100 + 1;
}

bool VariableForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendText_KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A command of the command line goes out; its reply is read and dropped, a silence is not reported.
void VariableForm::SendText_KeyDown(int qtKey) {
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
        return;
    try {
        const std::string command = commandText::RemoveControlCharacters(fromQString(SendText->text()));
        if (command.empty())
            return;
        SendText->clear();
        const std::string address = TerminalForm::MakeAddress(fromQString(DeviceID->text()));
        if (state.SerialPort == nullptr)
            throw platform::ControlError("no serial control");
        linkFrame::SerialRules rules;
        rules.waits = linkFrame::StandardWaits(1000);
        const linkFrame::Reply r = linkFrame::SerialExchange(*state.SerialPort, address, command, rules);
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
    } catch (const std::exception& e) {
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

void VariableForm::Close_Click() {
    reject();
}

void VariableForm::done(int result) {
    Timer1->stop();
    if (!released_) {
        released_ = true;
        modTcl::ClosePort();
    }
    QDialog::done(result);
}
