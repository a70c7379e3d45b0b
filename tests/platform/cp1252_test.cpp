#include <gtest/gtest.h>

#include <QString>

#include "platform/cp1252.h"

using namespace platform;

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(FromQt(ToQt(one)), one) << "byte " << b;
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, HighControlRangeMapsToItsOwnCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{0x80, 0x20AC}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9F, 0x0178}, {0xE0, 0x00E0}, {0x41, 'A'}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.unicode);
        EXPECT_EQ(UnicodeToCp1252(c.unicode), c.byte);
    }
    EXPECT_EQ(Cp1252ToUtf8("\x80 \xE8"), "\xE2\x82\xAC \xC3\xA8");  // "€ è"
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("\xE2\x98\x83"), "?");        // snowman
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");    // a character beyond the basic plane
}
