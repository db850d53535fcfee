// A ZRN-NW in the test process behind the Ethernet library, the scripted dialogs, the fake clock and a
// fresh program folder, with the start window and, after "Ethernet", the main window.
#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "nwconsole/Form1.h"
#include "nwconsole/Form2.h"
#include "nwconsole/Netbridge.h"
#include "sim/InProcessNet.h"
#include "sim/NwDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace nwtest {

struct Rig {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::NwDevice> nw = std::make_shared<sim::NwDevice>(clock);
    sim::InProcessNet net{{{"127.0.0.1", 5001, nw}}};
    testsupport::FakeClock sleeps;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::unique_ptr<Form2> start = std::make_unique<Form2>();

    // "Ethernet" with the address and port given: the main window loads and opens the link.
    Form1* connect(const char* ip = "127.0.0.1", const char* port = "5001") {
        start->txtIP->setText(ip);
        start->txtPort->setText(port);
        start->cmdCon_Click();
        Form1* main = start->mainWindow();
        if (main)
            main->Timer1->stop();  // the tests run the ticks themselves
        return main;
    }
    std::vector<std::string> commands() const { return net.log().commandsIn(); }
    void clearLog() const { net.log().clear(); }
    ~Rig() {
        if (start->mainWindow())
            delete start->mainWindow();
    }
};

}  // namespace nwtest
