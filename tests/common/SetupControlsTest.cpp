// The setup windows' check-box and list rules, each console's way of reading a stored number.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "common/controls/SetupControls.h"

using setupControls::EmptyText;
using setupControls::OtherValue;

namespace {

TEST(SetupControls, ACheckBoxTakesEachNumberByItsConsolesRule) {
    struct Case {
        int value;
        OtherValue other;
        bool taken;
        Qt::CheckState shown;  // what the box shows afterwards; it starts checked
    };
    // 0 and 2 give unchecked and grayed under all three rules. The rules part on other numbers: 3
    // clears the box under Clears, 5 checks it under Checks, and 3 under Refused returns false.
    const Case cases[] = {
        {0, OtherValue::Clears, true, Qt::Unchecked},         {1, OtherValue::Clears, true, Qt::Checked},
        {2, OtherValue::Clears, true, Qt::PartiallyChecked},  {3, OtherValue::Clears, true, Qt::Unchecked},
        {-1, OtherValue::Clears, true, Qt::Unchecked},        {0, OtherValue::Checks, true, Qt::Unchecked},
        {2, OtherValue::Checks, true, Qt::PartiallyChecked},  {5, OtherValue::Checks, true, Qt::Checked},
        {-1, OtherValue::Checks, true, Qt::Checked},          {0, OtherValue::Refused, true, Qt::Unchecked},
        {2, OtherValue::Refused, true, Qt::PartiallyChecked}, {3, OtherValue::Refused, false, Qt::Checked},
        {-1, OtherValue::Refused, false, Qt::Checked},
    };
    for (const Case& c : cases) {
        QCheckBox box;
        // Starting checked makes a refusal visible: the box must still be checked after a refused
        // 3 or -1.
        box.setCheckState(Qt::Checked);
        EXPECT_EQ(setupControls::SetCheckValue(&box, c.value, c.other), c.taken) << c.value;
        EXPECT_EQ(box.checkState(), c.shown) << c.value;
        if (c.shown == Qt::PartiallyChecked) {
            EXPECT_TRUE(box.isTristate()) << c.value;  // a grayed box can be clicked back to grayed
        }
        // Only 0 to 2 can be read back as they were stored; a 3 taken under Clears shows as
        // unchecked, so its number is lost.
        if (c.taken && c.value >= 0 && c.value <= 2) {
            EXPECT_EQ(setupControls::CheckValue(&box), c.value) << c.value;
        }
    }
}

TEST(SetupControls, AnEmptyTextIsNoItemOrSelectsNothing) {
    QComboBox list;
    setupControls::FillList(&list, {"9600", "19200"});
    // A QComboBox selects its first item when an empty list is filled, so FillList has to leave it
    // without a selection.
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(setupControls::SelectItem(&list, "19200"));
    // The whole text must match; "192" is only the start of an entry. Refusals leave the selection
    // alone, as ListText shows below.
    EXPECT_FALSE(setupControls::SelectItem(&list, "192"));
    EXPECT_FALSE(setupControls::SelectItem(&list, ""));
    EXPECT_EQ(setupControls::ListText(&list), "19200");
    EXPECT_TRUE(setupControls::SelectItem(&list, "", EmptyText::SelectsNothing));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(setupControls::ListText(&list), "");
    // The option changes only the empty text; an unknown text is still refused.
    EXPECT_FALSE(setupControls::SelectItem(&list, "4800", EmptyText::SelectsNothing));
    EXPECT_EQ(list.currentIndex(), -1);
}

}  // namespace
