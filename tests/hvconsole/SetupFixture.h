// The setup windows' tests: a ZRN-HV on the in-process bus with the link as the setup chooser gets it.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sleep.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/ChildWindowFixture.h"

namespace hvtest {

using Commands = std::vector<std::string>;

inline std::string text(const QLineEdit* field) {
    return platform::fromQString(field->text());
}
inline std::string text(const QComboBox* list) {
    return platform::fromQString(list->currentText());
}
// The user picks the entry of that text from the list.
inline void choose(QComboBox* list, const std::string& entry) {
    const int index = list->findText(platform::toQString(entry));
    ASSERT_GE(index, 0) << entry;
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The link as the main window hands it to the setup chooser: serial, usable, port closed. Waits
// pass on the device's clock, so the driver's transfer time goes by.
class SetupWindowTest : public ChildWindowTest {
  public:
    std::vector<int> waits;

    void SetUp() override {
        openSerial();
        hvLink.state.ClosePort();
        hvLink.state.FirmwareVersion = 226;
        platform::setSleepHook([this](int ms) {
            waits.push_back(ms);
            clock->advance(ms);
        });
    }

    void device(const Commands& commands) {
        for (const auto& c : commands)
            ASSERT_EQ(hv->command(c), "OK") << c;
    }
    Commands sent() const { return bus.log().commandsIn(); }
    // A window after its load, shown, with the log and the waits cleared.
    template <class Window>
    std::unique_ptr<Window> loadedWindow() {
        auto w = std::make_unique<Window>(modVeltrunic::Link(hvLink));
        w->show();
        bus.log().clear();
        waits.clear();
        return w;
    }
};

}  // namespace hvtest
