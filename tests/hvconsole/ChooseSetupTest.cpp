// The setup chooser as the main window sees it.
#include <QPushButton>

#include "hvconsole/ChooseSetup.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/support/ScriptedUi.h"

namespace {

// The link is freshly constructed, with no type set and nothing opened, so the enabled setup
// buttons do not depend on a connection.
TEST(ChooseSetup, ShowsItsButtonsAndCloses) {
    testsupport::ScriptedUiScope ui;
    modVeltrunic::MainLink hvLink;
    ChooseSetup c{modVeltrunic::Link(hvLink)};
    EXPECT_EQ(c.windowTitle(), "Setup");
    EXPECT_EQ(c.Command1->text(), "Basic");
    EXPECT_EQ(c.Command2->text(), "Advanced");
    EXPECT_EQ(c.Command3->text(), "Close");
    EXPECT_TRUE(c.Command1->isEnabled());
    EXPECT_TRUE(c.Command2->isEnabled());
    // Without this the last check would pass even if Command3 did nothing.
    c.show();
    c.Command3->click();
    EXPECT_FALSE(c.isVisible());
}

}  // namespace
