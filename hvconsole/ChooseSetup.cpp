#include "ChooseSetup.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "hvconsole/EZSetup.h"
#include "hvconsole/Setup.h"
#include "platform/Ui.h"

ChooseSetup::ChooseSetup(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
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

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// "Basic": the basic setup window, modally. When the user cancels the driver read of its load, or
// showing it fails, the chooser closes too.
void ChooseSetup::Command1_Click() {
    try {
        EZSetup window(link_, this);
        if (window.canceledAtLoad) {
            reject();
            return;
        }
        platform::ShowModal(window);
    } catch (const std::exception&) {
        reject();
    }
}

// "Advanced": the advanced setup window, modally; the chooser stays open after it has closed.
void ChooseSetup::Command2_Click() {
    Setup window(link_, this);
    platform::ShowModal(window);
}

void ChooseSetup::Command3_Click() {
    reject();
}
