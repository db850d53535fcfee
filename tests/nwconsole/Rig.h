// The console rig with a ZRN-NW behind the Ethernet library at 127.0.0.1:5001, and the start window;
// after "Ethernet", the main window.
#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "nwconsole/Form1.h"
#include "nwconsole/Form2.h"
#include "nwconsole/Netbridge.h"
#include "sim/NwDevice.h"
#include "tests/support/ConsoleRig.h"

namespace nwtest {

class Rig : public testsupport::ConsoleRig<sim::NwDevice> {
  protected:
    Rig()
        : ConsoleRig([](std::shared_ptr<sim::Clock> clock, const std::string& address, int) {
              return std::make_shared<sim::NwDevice>(std::move(clock), address);
          }) {}
    ~Rig() override {
        if (start->mainWindow())
            delete start->mainWindow();
    }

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
    std::vector<std::string> commands() const { return netCommands(); }
    const std::vector<std::string>& events() const { return net()->events(); }

    std::shared_ptr<sim::NwDevice> nw = addNetDevice("127.0.0.1", 5001);
    std::unique_ptr<Form2> start = std::make_unique<Form2>();
};

}  // namespace nwtest
