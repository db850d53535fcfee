// Test rig of the ZRN-GB console: the console rig with ZRN-GB devices on USB, and the main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/windows/ProgramEnd.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/frmSelect.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "sim/GbDevice.h"
#include "sim/InProcessUsb.h"
#include "tests/support/ConsoleRig.h"

namespace gbtest {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, int times = 0,
                            const std::string& text = "") {
    sim::Fault f = testsupport::MakeFault(kind, command, times);
    f.text = text;
    return f;
}

// A device of another model on the same library.
using OtherDevice = testsupport::Named<sim::GbDevice>;

class Fixture : public testsupport::ConsoleRig<sim::GbDevice> {
  protected:
    ~Fixture() override { window.reset(); }

    // The link state of the main window's run.
    commLink::LinkState& state() const { return window->Link().link(); }

    std::shared_ptr<sim::GbDevice> gb(const std::string& address = "01") const { return device(address); }
    std::shared_ptr<OtherDevice> other(const std::string& product) const {
        return std::make_shared<OtherDevice>(clock, "09", product);
    }
    // The commands from the n-th on.
    std::vector<std::string> commandsSince(std::size_t n) const {
        auto all = usbCommands();
        return n < all.size() ? std::vector<std::string>(all.begin() + static_cast<long>(n), all.end())
                              : std::vector<std::string>{};
    }

    // Creates the main window and runs its load; `row` is the line chosen in the device choice
    // (negative: no device is listed, so no choice window is shown).
    MainControlForm& load(int row = 0) {
        window = std::make_unique<MainControlForm>();
        if (row >= 0) {
            ui->onModal([row](QDialog& w) {
                auto& select = dynamic_cast<frmSelect&>(w);
                select.DeviceList->setCurrentRow(row);
                select.cmdOK->click();
            });
        }
        window->Form_Load();
        return *window;
    }
    // The main window loaded and polling on one ZRN-GB (firmware as given), its load's commands gone.
    MainControlForm& polling(int firmware = 316) {
        gbDevice = gb();
        gbDevice->setFirmware(firmware);
        setUsbDevices({gbDevice});
        load();
        EXPECT_TRUE(window->Timer1->isActive());
        loadCommands = usbCommands().size();
        return *window;
    }
    std::vector<std::string> tick() {
        const std::size_t before = usbCommands().size();
        window->Timer1_Timer();
        return commandsSince(before);
    }

    std::shared_ptr<sim::GbDevice> gbDevice;
    std::unique_ptr<MainControlForm> window;
    std::size_t loadCommands = 0;
};

}  // namespace gbtest
