/*
 * All 256 byte values must survive the trip to QString and back; characters outside them become
 * "?".
 */
#include <gtest/gtest.h>

#include "platform/WidgetText.h"

TEST(WidgetText, CodePageBytesRoundTripThroughLatin1) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString shown = platform::toQString(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(shown[0xB0], QChar(0xB0));
    EXPECT_EQ(platform::fromQString(shown), all);
    EXPECT_EQ(platform::fromQString(QString::fromUtf8("A\u20ACB")), "A?B");
    // QString holds this character as two UTF-16 units, a surrogate pair.
    EXPECT_EQ(platform::fromQString(QString::fromUtf8("A\U0001F600B")), "A?B");  // one character, one "?"
}
