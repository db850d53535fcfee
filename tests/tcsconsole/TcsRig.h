// Test rig of the ZRN-TC-S console: ZRN-TC-S devices on one in-process RS-485 line at COM1, the
// scripted dialogs, waits that advance the devices' clock, a fresh program folder that is also the
// current folder, and a recorded program end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "common/ProgramEnd.h"
#include "platform/Sleep.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "sim/TcsDevice.h"
#include "tcsconsole/MainControlForm.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace tcsrig {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, int times = 0) {
    sim::Fault f;
    f.kind = kind;
    f.command = command;
    f.times = times;
    return f;
}

class Fixture : public ::testing::Test {
  protected:
    Fixture() {
        char cwd[4096];
        previousFolder_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(chdir(folder.path().c_str()), 0);
        platform::setSleepHook([this](int ms) {
            waits.push_back(ms);
            clock->advance(ms);
        });
        programEnd::resetEndRequested();
        programEnd::setEndProgramHook([this] { ++programEnds; });
        tcsConsole::FirmwareVersion = 0;
    }
    ~Fixture() override {
        wire.reset();
        programEnd::setEndProgramHook({});
        platform::setSleepHook({});
        tcsConsole::FirmwareVersion = 0;
        EXPECT_EQ(chdir(previousFolder_.c_str()), 0);
    }

    std::shared_ptr<sim::TcsDevice> addDevice(const std::string& address = "01", int baud = 9600,
                                              int firmware = sim::TcsDevice::kFirmware) {
        auto device = std::make_shared<sim::TcsDevice>(clock, address, baud);
        device->setFirmware(firmware);
        bus.add(device);
        return device;
    }
    std::vector<std::string> frames() const { return bus.log().framesIn(); }
    std::vector<std::string> commands() const { return bus.log().commandsIn(); }
    void clearLog() { bus.log().clear(); }

    // A main window loaded on COM1 at 9600 baud for the address.
    std::unique_ptr<MainControlForm> loadMain(const std::string& address = "01") {
        auto main = std::make_unique<MainControlForm>();
        main->ComAddress = address;
        main->Baudrate = "9600";
        main->ComPortNumber = 1;
        main->Form_Load();
        return main;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    std::unique_ptr<sim::InProcessSerial> wire = std::make_unique<sim::InProcessSerial>(bus, 1);
    std::vector<int> waits;
    int programEnds = 0;

  private:
    std::string previousFolder_;
};

}  // namespace tcsrig
