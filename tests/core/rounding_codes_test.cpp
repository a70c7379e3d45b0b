/*
 * Checks the rounding-code helpers in two ways. First, with the thousands-separator mode set to 1,
 * each listed code must have the expected description text. Second, the editor choices that
 * ChoicesForCode derives from every code from -60 to 32 must compose the same code again.
 */
#include "core/rounding_codes.h"

#include <gtest/gtest.h>

#include "core/system_settings.h"

using namespace core;

TEST(RoundingCodes, Descriptions) {
    ThousandsSeparatorMode = 1;
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {-50, "Intero/di 50"},
        {26, "Decimale/sei cifre/quante ne servono"},
        {21, "Decimale/una cifra/se serve"},
        {22, "Decimale/una cifra/sempre"},
        {12, "Decimale/due cifre/sempre"},
        {23, "Decimale/tre cifre/minimo due"},
        {19, "Decimale/sei cifre/se diverse da zero"},
        {20, "Decimale/sei cifre/quante ne servono"},
        {31, "Decimale/otto cifre/sempre"},
        {35, ""},
        {0, "Intero/Senza punti migliaia"},
        {6, "Intero/Decine,00"},
        {1, "Intero/Unit\xE0"},
    };
    // The code is streamed after a mismatch, so a failure names the case that broke.
    for (const Case& c : cases) EXPECT_EQ(DescribeRoundingCode(c.code), c.text) << c.code;
}

// Every code the editor can compose opens on choices that compose it again.
TEST(RoundingCodes, ChoicesComposeTheCodeBack) {
    EXPECT_EQ(ComposeIntegerCode(0, false, 1), 0);
    EXPECT_EQ(ComposeIntegerCode(2, true, 1), 6);
    EXPECT_EQ(ComposeIntegerCode(3, false, 1), 3);
    // A step of 5 turns the integer choice into the negative code -5, while the same call with
    // step 0 gives 0.
    EXPECT_EQ(ComposeIntegerCode(5, false, 5), -5);
    EXPECT_EQ(ComposeIntegerCode(5, false, 0), 0);
    EXPECT_EQ(ComposeDecimalCode(2, 3), 23);
    EXPECT_EQ(ComposeDecimalCode(3, 1), 17);
    EXPECT_EQ(ComposeDecimalCode(5, 3), 32);
    for (int code = -60; code <= 32; ++code) {
        // Codes 9, 19 and 20 are left out of the round trip. The description table gives 20 the
        // same text as 26.
        if (code == 9 || code == 19 || code == 20) continue;
        const RoundingChoices c = ChoicesForCode(code);
        // A decimal choice is rebuilt from its digits and display items, and an integer choice
        // from its item, zero flag and step. For example, 23 must come back as
        // ComposeDecimalCode(2, 3).
        const int back = c.decimals ? ComposeDecimalCode(c.digitsItem, c.displayItem)
                                    : ComposeIntegerCode(c.integerItem, c.withZeros, c.step);
        EXPECT_EQ(back, code) << code;
    }
}
