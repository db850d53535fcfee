// Escape in each window of the ZRN-TC-S console: a main window stays open, a child window does what
// its Close does.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "tcsconsole/ProgramEditForm2.h"
#include "tcsconsole/SelectComForm.h"
#include "tcsconsole/SetupParameters.h"
#include "tcsconsole/TerminalForm.h"
#include "tcsconsole/VariableForm.h"
#include "tcsconsole/XThreadForm.h"
#include "tests/tcsconsole/TcsRig.h"

namespace {

class TcsEscape : public tcsrig::Fixture {
  protected:
    // Sets the two link flags before Form_Load, as the main window does when it hands its port
    // over. The result is held as a QDialog, so windows of different types fit one table;
    // QDialog's virtual destructor makes deleting them through it valid.
    template <class W>
    std::unique_ptr<QDialog> child() {
        auto w = std::make_unique<W>();
        w->ComPortStatus = true;
        w->ComStatus = true;
        w->Form_Load();
        return w;
    }
    // Built with the fixture, so the device is on the line before a row loads its window.
    std::shared_ptr<sim::TcsDevice> device = addDevice("01", 9600, 322);
};

TEST_F(TcsEscape, MainWindowsStayOpenChildWindowsClose) {
    ui->allowAnyMessages();
    struct Row {
        const char* window;
        // A factory, not a window: each window is made only when its row runs, after the one
        // before it is destroyed, so no two rows hold port 1 together.
        std::function<std::unique_ptr<QDialog>()> make;
        bool staysOpen;
    } rows[] = {
        {"start", [] { return std::make_unique<SelectComForm>(); }, true},
        {"main", [this] { return std::unique_ptr<QDialog>(loadMain()); }, true},
        {"setup", [this] { return child<SetupParameters>(); }, false},
        {"editor", [this] { return child<ProgramEditForm2>(); }, false},
        {"variables", [this] { return child<VariableForm>(); }, false},
        {"threads", [this] { return child<XThreadForm>(); }, false},
        {"terminal", [this] { return child<TerminalForm>(); }, false},
    };
    for (const Row& row : rows) {
        std::unique_ptr<QDialog> w = row.make();
        // A window never shown is not visible either, so without this the child rows would pass
        // whatever Escape did.
        w->show();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), row.staysOpen) << row.window;
        // Hiding alone is not enough for a child: QDialog's own Escape handling would hide it too,
        // so the closed port shows that its Close ran.
        if (!row.staysOpen) {
            EXPECT_FALSE(portOpen(1)) << row.window << ": its port is handed back as by Close";
        }
        // Takes down a window that stayed open; for a child already closed it changes nothing.
        w->hide();
    }
}

}  // namespace
