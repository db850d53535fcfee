// A setting's origin: what a setting not read shows, what makes it known, and that a write never
// takes its value.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "common/controls/SettingControls.h"
#include "common/controls/SetupControls.h"
#include "common/core/SettingOrigin.h"
#include "tests/support/ScriptedUi.h"

using setting::Origin;

namespace {

TEST(SettingOrigin, TheMessageNamesTheSettingsNotReadInTheirOrder) {
    // One name takes "it" and several take "them"; without a second argument the advice ends in
    // "downloading".
    EXPECT_EQ(setting::NotReadMessage({"POL"}),
              "POL could not be read from the device; read it again or set it before downloading.");
    EXPECT_EQ(setting::NotReadMessage({"POL", "RZ", "RT"}, "saving"),
              "POL, RZ and RT could not be read from the device; read them again or set them before saving.");
    // A long list is cut after eight names; nine are all named.
    std::vector<std::string> names;
    // A to J makes ten names, so eight are spelled out and the rest becomes "2 more".
    for (char c = 'A'; c <= 'J'; ++c)
        names.emplace_back(1, c);
    EXPECT_EQ(setting::NotReadMessage(names, "writing"),
              "A, B, C, D, E, F, G, H and 2 more could not be read from the device; read them again or set them "
              "before writing.");
    // An empty action drops the whole advice after the semicolon, not just its last word.
    EXPECT_EQ(setting::NotReadMessage({"POL"}, ""), "POL could not be read from the device.");
    names.pop_back();
    EXPECT_EQ(setting::NotReadMessage(names, "writing"),
              "A, B, C, D, E, F, G, H and I could not be read from the device; read them again or set them before "
              "writing.");
}

// One of each kind of control, registered.
struct Window {
    // Declared first because the initializers below use its address. Members are destroyed in
    // reverse order, so the settings go before the parent deletes its child controls.
    QWidget parent;
    QLineEdit* box = new QLineEdit("0", &parent);
    QLineEdit* unknown = new QLineEdit("1", &parent);
    QComboBox* list = new QComboBox(&parent);
    QCheckBox* check = new QCheckBox(&parent);
    QWidget* polarity = new QWidget(&parent);
    QRadioButton *dirHigh = new QRadioButton(polarity), *dirLow = new QRadioButton(polarity);
    QRadioButton *limHigh = new QRadioButton(polarity), *limLow = new QRadioButton(polarity);
    setting::Controls settings;

    // The controls get ordinary defaults before they are registered, so a test can see that Add
    // replaces them with the not-read look.
    Window() {
        setupControls::FillList(list, {"100", "200"});
        list->setCurrentIndex(0);
        check->setChecked(true);
        for (auto [high, low] : {std::pair{dirHigh, dirLow}, std::pair{limHigh, limLow}}) {
            // Radio buttons under one parent exclude each other unless grouped. Without a group
            // for each row, only one of the four could be checked and the two rows could never
            // both have a choice.
            auto* group = new QButtonGroup(polarity);
            group->addButton(high);
            group->addButton(low);
            low->setChecked(true);
        }
        settings.Add(box, "LCA");
        // The third argument is the text this box shows while its setting is not read; the other
        // line edit, added without one, is left empty.
        settings.Add(unknown, "Clk", "???");
        settings.Add(list, "Run Curr");
        settings.Add(check, "IERR");
        // Each inner pair is one row of alternatives, and the whole widget counts as a single
        // setting.
        settings.Add(polarity, {{dirHigh, dirLow}, {limHigh, limLow}}, "Polarity");
    }
    // Keeps the order of registration, which is also the order the refusal message is expected to
    // use.
    std::vector<const QWidget*> all() const { return {box, unknown, list, check, polarity}; }
    bool noOptionChosen() const {
        return !dirHigh->isChecked() && !dirLow->isChecked() && !limHigh->isChecked() && !limLow->isChecked();
    }
};

TEST(SettingControls, ASettingStartsNotReadAndShowsSoNeverItsDefault) {
    Window w;
    // The box was built with "0", so an empty text proves that the default was taken away.
    EXPECT_EQ(w.box->text(), "");
    EXPECT_EQ(w.unknown->text(), "???");
    EXPECT_EQ(w.list->currentIndex(), -1);
    EXPECT_EQ(w.check->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.noOptionChosen());
    for (const QWidget* c : w.all())
        EXPECT_EQ(w.settings.origin(c), Origin::NotRead);
    EXPECT_FALSE(w.settings.Text(w.box));
    EXPECT_FALSE(w.settings.Entry(w.list));
    EXPECT_FALSE(w.settings.Checked(w.check));
}

// A reply of its field's form makes the setting read; anything else leaves it not read, also after a
// value read before.
TEST(SettingControls, OnlyAValueOfItsFormIsShownAsRead) {
    Window w;
    w.settings.ShowText(w.box, "250");
    w.settings.ShowEntry(w.list, "200");
    w.settings.ShowCheck(w.check, false);
    // The options are set by hand and the widget is marked afterwards, since setChecked does not
    // emit the clicked signal a user's choice would.
    w.dirHigh->setChecked(true);
    w.limLow->setChecked(true);
    w.settings.Mark(w.polarity, Origin::Read);
    for (const QWidget* c : w.all()) {
        // This box has been given no reply yet, so it is still not read.
        if (c != w.unknown) {
            EXPECT_EQ(w.settings.origin(c), Origin::Read) << c->metaObject()->className();
        }
    }
    EXPECT_EQ(w.settings.Text(w.box), "250");
    EXPECT_EQ(w.settings.Entry(w.list), "200");
    // An optional holding false equals false, while an empty optional does not; this separates an
    // unchecked box from an unknown one.
    EXPECT_EQ(w.settings.Checked(w.check), false);
    EXPECT_FALSE(w.check->isTristate());
    w.list->setCurrentIndex(-1);  // a list the program left without entry holds no value
    // The origin depends on what the control holds as well as on its mark: the list was marked
    // read, yet without an entry it counts as not read.
    EXPECT_EQ(w.settings.origin(w.list), Origin::NotRead);
    EXPECT_FALSE(w.settings.Entry(w.list));
    // Puts a value back, so the refused reply below has something to take away.
    w.settings.ShowEntry(w.list, "200");

    w.settings.ShowText(w.box, std::nullopt);
    // A reply that matches no entry returns false and also clears the "200" selected before.
    EXPECT_FALSE(w.settings.ShowEntry(w.list, "?DRVRC"));
    w.settings.ShowCheck(w.check, std::nullopt);
    w.settings.MarkNotRead(w.polarity);
    w.settings.ShowText(w.unknown, "");  // an empty reply is no value
    for (const QWidget* c : w.all())
        EXPECT_EQ(w.settings.origin(c), Origin::NotRead) << c->metaObject()->className();
    EXPECT_EQ(w.box->text(), "");
    EXPECT_EQ(w.unknown->text(), "???");
    EXPECT_EQ(w.list->currentIndex(), -1);
    EXPECT_EQ(w.check->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.noOptionChosen());
}

TEST(SettingControls, TheUsersEditSetsASetting) {
    Window w;
    // Key events make this a user's edit. The not-read box is empty, so typing gives "42" with no
    // old default in front.
    QTest::keyClicks(w.box, "42");
    EXPECT_EQ(w.settings.origin(w.box), Origin::User);
    EXPECT_EQ(w.settings.Text(w.box), "42");
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    EXPECT_EQ(w.settings.origin(w.box), Origin::NotRead) << "an emptied box holds no value";

    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits the signal itself.
    w.list->setCurrentIndex(1);  // the user's choice
    emit w.list->activated(1);
    EXPECT_EQ(w.settings.origin(w.list), Origin::User);

    // From the partial state one click checks the box; the next clears it, never partial again.
    w.parent.show();
    QTest::mouseClick(w.check, Qt::LeftButton);
    EXPECT_EQ(w.check->checkState(), Qt::Checked);
    EXPECT_EQ(w.settings.Checked(w.check), true);
    QTest::mouseClick(w.check, Qt::LeftButton);
    EXPECT_EQ(w.check->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.settings.origin(w.check), Origin::User);

    // A set of options is set once every row has a choice.
    w.dirHigh->click();
    // Only the first row has a choice, so the setting is still unknown; the check below shows that
    // the half-made choice is kept and not cleared.
    EXPECT_EQ(w.settings.origin(w.polarity), Origin::NotRead);
    EXPECT_TRUE(w.dirHigh->isChecked());
    w.limLow->click();
    EXPECT_EQ(w.settings.origin(w.polarity), Origin::User);
}

TEST(SettingControls, AFilesGrayedBoxIsAValue) {
    Window w;
    // The number 2 sets the partial state, the same look a setting not read has. Only the mark
    // tells them apart: with File it is a value, with Read it is not.
    setupControls::SetCheckValue(w.check, 2);
    w.settings.Mark(w.check, Origin::File);
    EXPECT_EQ(w.settings.origin(w.check), Origin::File);
    setupControls::SetCheckValue(w.check, 2);
    w.settings.Mark(w.check, Origin::Read);
    EXPECT_EQ(w.settings.origin(w.check), Origin::NotRead) << "no device reply shows as grayed";
}

TEST(SettingControls, AWriteWithASettingNotReadIsRefusedWithOneMessage) {
    testsupport::ScriptedUiScope ui;
    Window w;
    w.settings.ShowText(w.box, "250");
    w.settings.ShowEntry(w.list, "100");
    // Never added to the settings, which makes it a control they do not know.
    QLineEdit stranger;
    stranger.setObjectName("stranger");
    ui->expectMessage(
        "Clk, IERR and Polarity could not be read from the device; read them again or set them before "
        "downloading.");
    EXPECT_FALSE(w.settings.AllKnown(w.all()));
    // A control that is no setting is a fault of the window, not a setting not read.
    EXPECT_THROW(w.settings.AllKnown({w.box, &stranger}, "saving"), std::logic_error);
    // With every listed setting known the call returns true, and no message is queued for it.
    EXPECT_TRUE(w.settings.AllKnown({w.box, w.list}));
}

}  // namespace
