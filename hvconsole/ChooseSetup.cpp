#include "ChooseSetup.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "hvconsole/Setup.h"
#include "platform/Ui.h"

ChooseSetup::ChooseSetup(QWidget* parent)
    : QDialog(parent),
      Command1(new QPushButton("Basic", this)),
      Command2(new QPushButton("Advanced", this)),
      Command3(new QPushButton("Close", this)) {
    setWindowTitle("Setup");
    Command1->setObjectName("Command1");
    Command2->setObjectName("Command2");
    Command3->setObjectName("Command3");

    auto* layout = new QVBoxLayout(this);
    for (QPushButton* b : {Command1, Command2, Command3}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(160);
        layout->addWidget(b);
    }

    // The basic setup window comes later; until then its button stays disabled.
    Command1->setEnabled(false);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// "Basic": the basic setup window is shown modally here once it exists (a failure while it is being
// shown closes the chooser). Until then the button is disabled.
void ChooseSetup::Command1_Click() {}

// "Advanced": the advanced setup window, modally; the chooser stays open after it has closed.
void ChooseSetup::Command2_Click() {
    Setup window(this);
    platform::ShowModal(window);
}

void ChooseSetup::Command3_Click() {
    reject();
}
