#include <gtest/gtest.h>

#include <set>
#include <string>

#include "printing/barcodes.h"

using namespace printing;

namespace {

std::string Modules(std::initializer_list<const char*> patterns) {
    std::string out;
    for (const char* p : patterns) out += WidthsToModules(p);
    return out;
}

}  // namespace

TEST(Code128Test, StartFnc1AndStopModules) {
    EXPECT_EQ(WidthsToModules(Code128StartBPattern), "11010010000");
    EXPECT_EQ(WidthsToModules(Code128Pattern(Code128Fnc1)), "11110101110");
    EXPECT_EQ(WidthsToModules(Code128StopPattern), "1100011101011");
    EXPECT_EQ(Code128Pattern(0), "212222");
    EXPECT_EQ(Code128Pattern(102), "411131");
    // "0" of set B (value 16).
    EXPECT_EQ(WidthsToModules(Code128Pattern(Code128SymbolValue('0'))), "10011101100");
}

// Every symbol is 11 modules of three bars and three spaces, its bars an even number of modules, and
// no two symbols alike.
TEST(Code128Test, PatternTableIsAValidSymbolSet) {
    std::set<std::string> seen = {Code128StartBPattern};
    for (int v = 0; v <= 102; ++v) {
        const std::string p = Code128Pattern(v);
        ASSERT_EQ(p.size(), 6u) << v;
        int total = 0, bars = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            total += p[i] - '0';
            if (i % 2 == 0) bars += p[i] - '0';
        }
        EXPECT_EQ(total, 11) << v;
        EXPECT_EQ(bars % 2, 0) << v;
        EXPECT_TRUE(seen.insert(p).second) << v;
    }
}

TEST(Code128Test, ValuesEncodeWithStartFnc1CheckAndStop) {
    ClearBarcodeErrorMarks();
    EXPECT_EQ(Code128CheckValue("A1"), 14);
    EXPECT_EQ(Code128Modules("A1", 0), Modules({"211214", "411131", Code128Pattern(33).c_str(),
                                                Code128Pattern(17).c_str(), Code128Pattern(14).c_str(), "2331112"}));
    // A letter outside 32..126 is a "?".
    EXPECT_EQ(Code128Modules("\xE8", 0), Code128Modules("?", 0));
    // The value is cut to the longest allowed; a blank one prints nothing.
    EXPECT_EQ(Code128Modules("ABCDEFG", 5), Code128Modules("ABCDE", 0));
    EXPECT_EQ(Code128Modules("  ", 0), "");
    EXPECT_EQ(Code128Modules("", 3), "");
    EXPECT_FALSE(BarcodeCodeMark || BarcodeNumberMark);
}

TEST(Code128Test, DamagedPatternsSetTheErrorMarks) {
    ClearBarcodeErrorMarks();
    EXPECT_EQ(Code128Pattern(103), "");
    EXPECT_TRUE(BarcodeCodeMark);
    EXPECT_FALSE(BarcodeNumberMark);
    // The bad width counts no modules and the next one is a bar again.
    EXPECT_EQ(WidthsToModules("2x1"), "111");
    EXPECT_TRUE(BarcodeNumberMark);
    ClearBarcodeErrorMarks();
    EXPECT_FALSE(BarcodeCodeMark || BarcodeNumberMark);
}

TEST(EanTest, KindFollowsTheDigitCount) {
    struct Case {
        const char* text;
        EanKind kind;
        const char* digits;
    };
    const Case cases[] = {
        {"8001234567890", EanKind::Ean13, "8001234567890"},
        {"96385074", EanKind::Ean8, "96385074"},
        {"123456", EanKind::None, ""},
        {"80012345678A", EanKind::None, ""},
        {"800123456789", EanKind::Ean13, "0800123456789"},  // 12 digits: a leading 0
        {"1234567", EanKind::Ean8, "12345670"},            // missing digits count as 0
        {"123456789", EanKind::Ean13, "1234567890000"},
        {"", EanKind::None, ""},
    };
    for (const Case& c : cases) {
        EanKind kind;
        std::string digits;
        const std::string modules = EanModules(c.text, kind, digits);
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
        EXPECT_EQ(modules.size(), c.kind == EanKind::Ean13 ? 95u : c.kind == EanKind::Ean8 ? 67u : 0u) << c.text;
    }
}

TEST(EanTest, SymbolsUseTheParityOfTheFirstDigit) {
    EanKind kind;
    std::string digits;
    // First digit 0: every left digit in the L code; the right digits are the L codes inverted.
    const std::string zero = EanModules("0000000000000", kind, digits);
    EXPECT_EQ(zero.substr(0, 3), "101");
    EXPECT_EQ(zero.substr(3, 7), "0001101");
    EXPECT_EQ(zero.substr(45, 5), "01010");
    EXPECT_EQ(zero.substr(50, 7), "1110010");
    EXPECT_EQ(zero.substr(92, 3), "101");
    // First digit 9 ("ABBABA"): digit 2 in L, digit 3 in G (the R code reversed).
    const std::string nine = EanModules("9111111111111", kind, digits);
    EXPECT_EQ(nine.substr(3, 7), "0011001");
    EXPECT_EQ(nine.substr(10, 7), "0110011");
    // EAN-8: L codes on the left, R codes on the right.
    const std::string eight = EanModules("96385074", kind, digits);
    EXPECT_EQ(eight, "101" "0001011" "0101111" "0111101" "0110111" "01010" "1001110" "1110010" "1000100" "1011100" "101");
}
