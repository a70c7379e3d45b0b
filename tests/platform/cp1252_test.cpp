#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <utility>
#include <vector>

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

// Letters the code page lacks keep their plain Latin letter; what has none is listed as refused, each
// character once, and the letters the code page holds (accented Italian and French ones) stay as they are.
TEST(Cp1252, LettersOutsideTheCodePageKeepTheirLatinLetter) {
    struct Case {
        const char* utf8;
        const char* cp1252;
        std::vector<char32_t> replaced, refused;
    };
    const Case cases[] = {
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA Sp. z o.o.",
         "L\xF3"
         "dz Sp. z o.o.",
         {0x0141, 0x017A},
         {}},                                                                                 // Łódź
        {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84",  // Zażółć gęślą jaźń
         "Zaz\xF3lc gesla jazn",
         {0x017C, 0x0142, 0x0107, 0x0119, 0x015B, 0x0105, 0x017A, 0x0144},
         {}},
        {"Erd\xC5\x91s", "Erdos", {0x0151}, {}},  // ő
        {"\xC3\x89\x63ole \xC3\xA0 c\xC3\xB4t\xC3\xA9",
         "\xC9"
         "cole \xE0 c\xF4t\xE9",
         {},
         {}},                                         // kept
        {"e\xCC\x81t\xC3\xA9", "\xE9t\xE9", {}, {}},  // a letter and its mark, composed
        {"\xEF\xAC\x81le", "file", {0xFB01}, {}},     // the ligature fi
        {"A\xE2\x80\x91"
         "B",
         "A-B",
         {0x2011},
         {}},                                                                    // a non-breaking hyphen
        {"caf\xC3\xA9 \xE2\x98\x83 \xE2\x98\x83", "caf\xE9 ? ?", {}, {0x2603}},  // a snowman, twice
        {"\xE4\xB8\xAD\xCE\xB1", "??", {}, {0x4E2D, 0x03B1}},                    // an ideograph, a Greek letter
        {"Ko\xC5\x9B"
         "ci\xC3\xB3\xC5\x82 \xF0\x9F\x98\x80",
         "Kosci\xF3l ?",
         {0x015B, 0x0142},
         {0x1F600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const Cp1252Conversion conversion = ConvertToCp1252(QString::fromUtf8(c.utf8));
        EXPECT_EQ(conversion.text, c.cp1252);
        EXPECT_EQ(conversion.replaced, c.replaced);
        EXPECT_EQ(conversion.refused, c.refused);
        EXPECT_EQ(FromQt(QString::fromUtf8(c.utf8)), c.cp1252);
        EXPECT_EQ(IsCp1252Text(QString::fromUtf8(c.utf8)),
                  c.replaced.empty() && c.refused.empty() && std::string(c.utf8).find("\xCC\x81") == std::string::npos);
    }
}

// The words a message uses for a character, in the code page itself.
TEST(Cp1252, CharactersAreDescribedInWords) {
    const std::pair<char32_t, const char*> cases[] = {
        {0x017A, "z con accento acuto"},
        {0x0141, "L barrata"},
        {0x0151, "o con doppio accento acuto"},
        {0x0119, "e con ogonek"},
        {0x010D, "c con caron"},
        {0x017C, "z con punto"},
        {0x1EA5, "a con accento circonflesso e accento acuto"},
        {0x4E2D, "U+4E2D"},
        {0x1F600, "U+1F600"},
    };
    for (const auto& [character, words] : cases) EXPECT_EQ(DescribeCharacter(character), words) << words;
}

// Text another program wrote in UTF-8 is told apart from the program's own Windows-1252: Italian text in the
// code page never forms well-formed UTF-8, plain ASCII is either and counts as the code page.
TEST(Cp1252, Utf8TextIsToldApartFromTheCodePage) {
    const std::pair<std::string, bool> cases[] = {
        {"Caff\xC3\xA8 \xC5\x81\xC3\xB3\x64\xC5\xBA", true},  // "Caffè Łódź" in UTF-8
        {"\xEF\xBB\xBFsolo ASCII", true},                     // a byte-order mark says so alone
        {"\xF0\x9F\x8D\x95", true},                           // a character beyond the first plane
        {"Caff\xE8 e perch\xE9", false},                      // the code page's own letters
        {"Citt\xE0\xE0", false},                              // two lead bytes without continuation
        {"solo ASCII", false},
        {"", false},
        {"\xC3", false},              // cut in the middle of a character
        {"\xC0\xAF", false},          // an overlong "/"
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80\x80", false},          // continuation bytes without a lead
    };
    for (const auto& [bytes, utf8] : cases) EXPECT_EQ(IsUtf8Text(bytes), utf8) << Cp1252ToUtf8(bytes);
}
