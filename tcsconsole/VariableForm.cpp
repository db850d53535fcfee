#include "tcsconsole/VariableForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/CommandLineKeys.h"
#include "common/Controls.h"
#include "common/LinkFrame.h"
#include "common/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
const tcsChild::ExchangeRules kPollRules{{}, true, true};  // no waits
}  // namespace

VariableForm::VariableForm(QWidget* parent) : QDialog(parent) {
    setObjectName("VariableForm");
    setWindowTitle("Standalone Variables");
    DeviceID = controls::TextBox(this, "DeviceID", "01");
    DeviceID->setMaximumWidth(50);
    SendText = controls::TextBox(this, "SendText", "");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    Close = controls::Button(this, "Close", "Close");
    auto* top = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(controls::Label(this, "Label62", "ID:"));
    line->addWidget(DeviceID);
    line->addWidget(SendText);
    top->addLayout(line);
    auto* frame = new QGroupBox("Variables", this);
    frame->setObjectName("Variables");
    auto* grid = new QGridLayout(frame);
    for (int n = 0; n < kVariables; ++n) {
        const std::string name = "V0_" + std::to_string(n);
        V0[static_cast<std::size_t>(n)] = controls::TextBox(frame, name.c_str(), "0");
        const std::string caption = "V" + std::to_string(n);
        grid->addWidget(controls::Caption(frame, caption.c_str()), n % 16, (n / 16) * 2);
        grid->addWidget(V0[static_cast<std::size_t>(n)], n % 16, (n / 16) * 2 + 1);
    }
    top->addWidget(frame);
    top->addWidget(controls::Label(this, "Label3", "Note: V16-V31 are stored to flash memory"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Close);
    top->addLayout(buttons);
    commandLineKeys::Install(
        *SendText, [this](int key) { SendText_KeyDown(key); }, false);
    connect(Timer1, &QTimer::timeout, this, &VariableForm::Timer1_Timer);
    connect(Close, &QPushButton::clicked, this, &VariableForm::Close_Click);
}

VariableForm::~VariableForm() {
    Unload();
}

std::string VariableForm::SendReceive(const std::string& command) {
    return tcsChild::SendReceive(MSComm1, *this, command, kPollRules);
}

void VariableForm::Form_Load() {
    tcsChild::OpenPort(MSComm1, *this);
    DeviceID->setText(platform::toQString(ComAddress));
    SendText->clear();
    Timer1->start();
}

void VariableForm::Timer1_Timer() {
    if (busy_)
        return;
    ReentryScope busy(busy_);
    for (int n = 0; n < kVariables; ++n)
        V0[static_cast<std::size_t>(n)]->setText(platform::toQString(SendReceive("V" + std::to_string(n))));
}

// A command line: sent to the address box's device, its reply read and dropped; the poll shows the
// new value when it next reaches its box.
void VariableForm::SendText_KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    ReentryScope busy(busy_);
    try {
        const std::string command =
            commandText::RemoveControlCharacters(platform::fromQString(SendText->text()));
        if (command.empty())
            return;
        SendText->clear();
        const std::string address = tcsChild::CommandLineAddress(platform::fromQString(DeviceID->text()));
        tcsChild::WriteCommandLine(MSComm1, address, command);
        const linkFrame::Reply r = linkFrame::ReadReply(MSComm1, linkFrame::SerialRules{});
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
    } catch (const std::exception& e) {
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

void VariableForm::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    tcsChild::ClosePort(MSComm1, *this);
}

void VariableForm::done(int result) {
    Unload();
    QDialog::done(result);
}

void VariableForm::Close_Click() {
    reject();
}
