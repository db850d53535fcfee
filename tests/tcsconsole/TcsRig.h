// Test rig of the ZRN-TC-S console: the shared console rig with ZRN-TC-S devices on one line (COM1
// unless a test says otherwise), and a fresh program folder that is also the current folder, where
// the console keeps its settings file.
#pragma once

#include <unistd.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "sim/TcsDevice.h"
#include "tcsconsole/MainControlForm.h"
#include "tests/support/ConsoleRig.h"

namespace tcsrig {

class Fixture : public testsupport::ConsoleRig<sim::TcsDevice> {
  protected:
    Fixture() {
        char cwd[4096];
        previousFolder_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(chdir(folder.path().c_str()), 0);
        addPort(linePort);
    }
    ~Fixture() override {
        EXPECT_EQ(chdir(previousFolder_.c_str()), 0);
    }

    std::shared_ptr<sim::TcsDevice> addDevice(const std::string& address = "01", int baud = 9600,
                                              int firmware = sim::TcsDevice::kFirmware) {
        auto d = addSerialDevice(linePort, address, baud);
        d->setFirmware(firmware);
        return d;
    }
    std::vector<std::string> frames() const { return serialFrames(linePort); }
    std::vector<std::string> commands() const { return serialCommands(linePort); }
    void clearLog() { clearLogs(); }

    // A main window loaded on the line at 9600 baud for the address.
    std::unique_ptr<MainControlForm> loadMain(const std::string& address = "01",
                                              const std::string& baud = "9600") {
        auto main = std::make_unique<MainControlForm>();
        main->ComAddress = address;
        main->Baudrate = baud;
        main->ComPortNumber = static_cast<std::int16_t>(linePort);
        main->Form_Load();
        return main;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    int linePort = 1;

  private:
    std::string previousFolder_;
};

}  // namespace tcsrig
