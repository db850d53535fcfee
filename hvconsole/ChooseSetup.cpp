#include "ChooseSetup.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/controls/Controls.h"
#include "common/windows/WindowKeys.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/Setup.h"
#include "platform/Ui.h"

ChooseSetup::ChooseSetup(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      Command1(controls::Button(this, "Command1", "Basic")),
      Command2(controls::Button(this, "Command2", "Advanced")),
      Command3(controls::Button(this, "Command3", "Close")) {
    setWindowTitle("Setup");
    windowKeys::EscapeRuns(*this, [this] { Command3_Click(); });

    auto* layout = new QVBoxLayout(this);
    for (QPushButton* b : {Command1, Command2, Command3}) {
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
