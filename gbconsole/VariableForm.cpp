#include "VariableForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

VariableForm::VariableForm(QWidget* parent) : QDialog(parent) {
    setObjectName("VariableForm");
    setWindowTitle("Variables");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    auto* top = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    for (const auto& [caption, first] :
         {std::pair{"Volatile Variables", 0}, {"Non-Volatile Variables", 25}}) {
        auto* frame = new QGroupBox(caption, this);
        auto* grid = new QGridLayout(frame);
        for (int n = first; n < first + 25; ++n) {
            const std::string name = "V" + std::to_string(n);
            V[static_cast<std::size_t>(n)] = controls::TextBox(frame, name.c_str(), "0");
            const int k = n - first;
            grid->addWidget(controls::Caption(frame, name.c_str()), k % 13, (k / 13) * 2);
            grid->addWidget(V[static_cast<std::size_t>(n)], k % 13, (k / 13) * 2 + 1);
        }
        frames->addWidget(frame);
    }
    top->addLayout(frames);
    auto* bottom = new QHBoxLayout;
    Text2 = controls::TextBox(this, "Text2");
    Close = controls::Button(this, "Close", "Close");
    bottom->addWidget(controls::Caption(this, "Command:"));
    bottom->addWidget(Text2, 1);
    bottom->addWidget(Close);
    top->addLayout(bottom);
    Text2->installEventFilter(this);
    Text2->setFocus();
    connect(Timer1, &QTimer::timeout, this, &VariableForm::Timer1_Timer);
    connect(Close, &QPushButton::clicked, this, &VariableForm::Close_Click);
    Form_Load();
}

void VariableForm::Form_Load() {
    Timer1->start();
}

// Every variable in turn. An empty reply (the link lost or its handle closed) ends the tick there, so
// a lost link costs one time-out a tick, not fifty.
void VariableForm::Timer1_Timer() {
    if (modVeltrunic::ExchangeUnderWay())
        return;
    for (int n = 0; n < kVariables; ++n) {
        std::string reply;
        modVeltrunic::UsbSendReceive("V" + std::to_string(n), reply);
        V[static_cast<std::size_t>(n)]->setText(platform::toQString(reply));
        if (reply.empty())
            return;
    }
}

void VariableForm::Text2_KeyPress(int keyCode) {
    if (keyCode != 13)
        return;
    std::string reply;
    modVeltrunic::UsbSendReceive(platform::fromQString(Text2->text()), reply);
    Text2->clear();
}

bool VariableForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Text2_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void VariableForm::Close_Click() {
    Timer1->stop();
    close();
}
