#include "VariableForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/ReentryScope.h"
#include "common/core/Numbers.h"
#include "nwconsole/Netbridge.h"
#include "platform/WidgetText.h"

std::string VariableForm::PreviousCommand;

VariableForm::VariableForm(QWidget* parent)
    : QDialog(parent),
      SendText(controls::TextBox(this, "SendText")),
      Close(controls::Button(this, "Close", "Close")),
      Timer1(new QTimer(this)),
      Timer2(new QTimer(this)) {
    setWindowTitle("Variables");
    auto* frames = new QHBoxLayout;
    for (int half = 0; half < 2; ++half) {
        auto* frame = new QGroupBox("Volatile Variables", this);
        auto* grid = new QGridLayout(frame);
        for (int i = 0; i < 50; ++i) {
            const int k = half * 50 + i;
            V0[k] = controls::TextBox(this, "", "0");
            V0[k]->setObjectName(QString("V0_%1").arg(k));
            V0[k]->setMaximumWidth(90);
            grid->addWidget(new QLabel(QString("V%1").arg(k + 1), frame), i % 25, (i / 25) * 2);
            grid->addWidget(V0[k], i % 25, (i / 25) * 2 + 1);
        }
        frames->addWidget(frame);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Command:", this));
    bottom->addWidget(SendText, 1);
    bottom->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(bottom);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(Close, &QPushButton::clicked, this, [this] { Close_Click(); });
    SendText->installEventFilter(this);
    Form_Load();
}

void VariableForm::Form_Load() {
    Timer1->start();
    VariableIndex = 1;
}

void VariableForm::Timer1_Timer() {
    if (busy_)
        return;
    ReentryScope busy(busy_);
    std::string reply;
    Netbridge::SendReceive("V" + numbers::blankText(VariableIndex), reply);
    // Close may have come while the message of a failed read was open.
    if (!Timer1->isActive())
        return;
    V0[static_cast<std::size_t>(VariableIndex - 1)]->setText(platform::toQString(reply));
    VariableIndex = VariableIndex >= 100 ? 1 : VariableIndex + 1;
}

bool VariableForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SendText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendText_KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void VariableForm::SendText_KeyDown(int qtKey) {
    if (qtKey == Qt::Key_F1) {
        SendText->setText(platform::toQString(PreviousCommand));
        return;
    }
    PreviousCommand = platform::fromQString(SendText->text());
    if (PreviousCommand.empty())
        return;
    SendText->clear();
    ReentryScope busy(busy_);
    std::string reply;
    Netbridge::SendReceive(PreviousCommand, reply);
}

void VariableForm::Close_Click() {
    Timer1->stop();
    Timer2->start();
}

void VariableForm::Timer2_Timer() {
    Timer2->stop();
    accept();
}
