// The main window loaded over RS-485 from a simulated ZRN-HV, with helpers to click its controls and
// read what reached the device since the last look.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/Rig.h"

namespace hvtest {

class LoadedMainWindow : public rig::Fixture {
  protected:
    void load(int firmware = 226) {
        device = addSerialDevice(1, "01");
        device->setFirmware(firmware);
        rig::ChooseSerial(hvLink);
        w = std::make_unique<frmMain>(hvLink);
        w->Form_Load();
        ASSERT_TRUE(hvLink.state.Open());
        sent();
    }
    // The device answers `command` with `reply` (and does not carry it out).
    void answer(const std::string& command, const std::string& reply) {
        device->faults().add({sim::FaultKind::ErrorReply, command, 0, 0, reply});
    }
    void silence(const std::string& command) {
        device->faults().add({sim::FaultKind::Silence, command, 0, 0, ""});
    }
    // The commands sent since the last call.
    std::vector<std::string> sent() {
        const auto all = serialCommands();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(logged), all.end());
        logged = all.size();
        return fresh;
    }
    void click(const char* button) {
        auto* b = w->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    static std::string text(const QLineEdit* box) { return platform::fromQString(box->text()); }
    static void type(QLineEdit* box, const std::string& text) { box->setText(platform::toQString(text)); }
    // Status ticks up to and including the one that polls `phase`'s group.
    void tickThroughPhase(int phase) {
        for (int i = 0; i < 4; ++i) {
            const bool last = w->AuxPhase() == phase;
            w->Timer1_Timer();
            if (last)
                return;
        }
        ADD_FAILURE() << "no tick polled group " << phase;
    }

    std::shared_ptr<sim::HvDevice> device;
    std::unique_ptr<frmMain> w;
    size_t logged = 0;
};

}  // namespace hvtest
