/*
 * Tests number text by type code. It covers FormatNumber across codes and the three
 * thousands-separator modes, the long and non-finite limits, and the fast paths (integer digits,
 * grouped digits, the decimal-mark writer, RoundNearest) checked against the general ones over
 * many generated values. It also covers ParseNumber with its expression fallback, rounding of
 * hidden decimals, and the integer, padding, reformatting and caption helpers. The fixture resets
 * program and number-text state, routes messages to a recording backend, then sets separator mode
 * 0 and hidden-decimal rounding off. Tests that need other settings change those globals
 * themselves, and failures that show a box are checked by the end of the message text.
 */
#include "core/number_text.h"

#include <cmath>
#include <iomanip>
#include <vector>

#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

namespace {

// Settings as the cases below assume them: "." separators, hidden decimals kept.
class NumberTextTest : public ::testing::Test {
protected:
    // ResetProgramState runs first, so the two settings assigned afterwards are not undone. The
    // backend collects every box the functions under test show.
    void SetUp() override {
        testing_support::ResetProgramState();
        ResetNumberTextState();
        SetMessageBackend(&messages);
        ThousandsSeparatorMode = 0;
        TruncateHiddenDecimals = false;
    }
    void TearDown() override {
        // The backend is detached before the reset, so no later message reaches the member that is
        // being destroyed with the fixture.
        SetMessageBackend(nullptr);
        testing_support::ResetProgramState();
    }
    RecordingMessageBackend messages;
};

// The message window puts its own heading before the text.
bool EndsWith(const std::string& text, const std::string& tail) {
    // Compares the last tail.size() bytes. The size check comes first so the offset cannot
    // underflow when text is shorter than tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One row per call: blank is passed to FormatNumber as given, and dot, space and none are the
// texts expected under ThousandsSeparatorMode 0, 1 and 2.
struct FormatCase {
    int code;
    bool blank;
    double value;
    const char* dot;    // mode 0
    const char* space;  // mode 1
    const char* none;   // mode 2
};

}  // namespace

TEST_F(NumberTextTest, FormatNumberEveryTypeCodeAndSeparatorMode) {
    // From the rows: code 0 gives a plain integer that is never grouped. Code 1 gives a grouped
    // integer, codes 2 to 4 round to tens, hundreds and thousands, and 5 to 8 round the same way
    // and add ",00". Code 20 writes hours:minutes, -5 rounds to fives and -1000 to thousands.
    // Blank gives empty text for a value that rounds to zero, as 0.3 with code 5.
    const FormatCase cases[] = {
        {0, false, 1234567, "1234567", "1234567", "1234567"},
        {0, false, -1234567.4, "-1234567", "-1234567", "-1234567"},
        {0, true, 0, "", "", ""},
        {0, false, 0, "0", "0", "0"},
        {1, false, 1234567.89, "1.234.568", "1 234 568", "1234568"},
        {1, false, 999999.6, "1.000.000", "1 000 000", "1000000"},
        {1, false, -1234567, "-1.234.567", "-1 234 567", "-1234567"},
        {1, false, -0.4, "0", "0", "0"},
        {1, false, 123, "123", "123", "123"},
        {2, false, 1234, "1.230", "1 230", "1230"},
        {2, false, 1235, "1.240", "1 240", "1240"},
        {2, false, -1235, "-1.240", "-1 240", "-1240"},
        {3, false, 1250, "1.300", "1 300", "1300"},
        {4, false, 1500, "2.000", "2 000", "2000"},
        {4, false, 499, "0", "0", "0"},
        {5, false, 1234, "1.234,00", "1 234,00", "1234,00"},
        {5, false, 0, "0,00", "0,00", "0,00"},
        {5, true, 0.3, "", "", ""},
        {5, false, -3, "-3,00", "-3,00", "-3,00"},
        {6, false, 1234, "1.230,00", "1 230,00", "1230,00"},
        {7, false, 1234, "1.200,00", "1 200,00", "1200,00"},
        {8, false, 1234, "1.000,00", "1 000,00", "1000,00"},
        {9, false, 1234.4, "1.234", "1 234", "1234"},
        {19, false, 1234.4, "1.234", "1 234", "1234"},
        {33, false, 1234.4, "1.234", "1 234", "1234"},
        {10, false, 1234.5, "1.234,50", "1 234,50", "1234,50"},
        {10, false, 1234.999, "1.235", "1 235", "1235"},
        {10, false, 1234, "1.234", "1 234", "1234"},
        {10, false, 0.005, "0,01", "0,01", "0,01"},
        {11, false, 1234.5, "1.234,5", "1 234,5", "1234,5"},
        {11, false, 1234, "1.234", "1 234", "1234"},
        {12, false, 1234.5, "1.234,50", "1 234,50", "1234,50"},
        {12, false, -1234567.89, "-1.234.567,89", "-1 234 567,89", "-1234567,89"},
        {12, true, 0, "", "", ""},
        {12, false, 0, "0,00", "0,00", "0,00"},
        {12, false, 0.004, "0,00", "0,00", "0,00"},
        {12, false, -0.004, "-0,00", "-0,00", "-0,00"},
        {12, false, 2.675, "2,68", "2,68", "2,68"},
        {13, false, 1.5, "1,500", "1,500", "1,500"},
        {13, false, 2, "2", "2", "2"},
        {14, false, 1.5, "1,5", "1,5", "1,5"},
        {15, false, 2, "2,000", "2,000", "2,000"},
        {16, false, 1.23456, "1,2346", "1,2346", "1,2346"},
        {17, false, 1.5, "1,5", "1,5", "1,5"},
        {18, false, 0, "0,0000", "0,0000", "0,0000"},
        {20, false, 1.5, "01:30", "01:30", "01:30"},
        {20, false, 9.999, "10:00", "10:00", "10:00"},
        {20, false, 0.25, "00:15", "00:15", "00:15"},
        {20, false, 12.75, "12:45", "12:45", "12:45"},
        {20, false, 8, "08:00", "08:00", "08:00"},
        {20, false, -1.5, "-01:30", "-01:30", "-01:30"},
        {20, false, 1234.5, "1.234:30", "1 234:30", "1234:30"},
        {21, false, 2.45, "2,5", "2,5", "2,5"},
        {21, false, 2.04, "2", "2", "2"},
        {21, false, 2.96, "3", "3", "3"},
        {22, false, 2, "2,0", "2,0", "2,0"},
        {23, false, 1.5, "1,50", "1,50", "1,50"},
        {23, false, 1.1234, "1,123", "1,123", "1,123"},
        {23, false, 2, "2,00", "2,00", "2,00"},
        {24, false, 1.125, "1,125", "1,125", "1,125"},
        {25, false, 1.5, "1,500000", "1,500000", "1,500000"},
        {26, false, 0.123456789, "0,123457", "0,123457", "0,123457"},
        {26, false, 1.5, "1,5", "1,5", "1,5"},
        {27, false, 1, "1,000000", "1,000000", "1,000000"},
        {28, false, 1.5, "1,50", "1,50", "1,50"},
        {29, false, 1.5, "1,50000000", "1,50000000", "1,50000000"},
        {30, false, 0.125, "0,125", "0,125", "0,125"},
        {31, false, 0, "0,00000000", "0,00000000", "0,00000000"},
        {32, false, 3, "3,00", "3,00", "3,00"},
        {-5, false, 12, "10", "10", "10"},
        {-5, false, 12.5, "15", "15", "15"},
        {-5, false, -12, "-10", "-10", "-10"},
        {-1000, false, 1234567, "1.235.000", "1 235 000", "1235000"},
        // Halfway values of the integer codes go away from zero.
        {1, false, 2.5, "3", "3", "3"},
        {1, false, -2.5, "-3", "-3", "-3"},
        {1, false, 0.5, "1", "1", "1"},
        {12, false, 0.125, "0,13", "0,13", "0,13"},
        {12, false, 2.345, "2,35", "2,35", "2,35"},
        {12, false, -2.345, "-2,35", "-2,35", "-2,35"},
        {21, false, 0.25, "0,3", "0,3", "0,3"},
        {16, false, 1.00005, "1,0001", "1,0001", "1,0001"},
    };
    // Each row runs in all three modes by setting the global before each call, and the streamed
    // text names the code, value and mode of a failing call.
    for (const auto& c : cases) {
        const char* expected[] = {c.dot, c.space, c.none};
        for (int mode = 0; mode < 3; ++mode) {
            ThousandsSeparatorMode = mode;
            // Example: code 1 with 1234567.89 rounds to 1234568, grouped as 1.234.568, 1 234 568
            // or 1234568. Code 1 drops the sign of -0.4, while code 12 keeps it in "-0,00".
            EXPECT_EQ(FormatNumber(c.code, c.blank, c.value), expected[mode])
                << "code " << c.code << " value " << c.value << " mode " << mode;
        }
    }
}

TEST_F(NumberTextTest, FormatNumberLongValues) {
    // 24 characters with separators: the separators are dropped; still too long gives the error text.
    EXPECT_EQ(FormatNumber(1, false, 1e15), "1.000.000.000.000.000");
    // Grouped with dots, 1e18 would take 25 characters, so the separators are dropped and its 19
    // digits remain; 1e15 grouped takes 21 and keeps them.
    EXPECT_EQ(FormatNumber(1, false, 1e18), "1000000000000000000");
    ThousandsSeparatorMode = 2;
    // 1e24 has 25 digits even with no separators, so code 1 gives the error text.
    EXPECT_EQ(FormatNumber(1, false, 1e24), "Errore...");
    // Plain integers have no length limit; values beyond the 64-bit range still give digits.
    EXPECT_EQ(FormatNumber(0, false, 1e24).size(), 25u);
    EXPECT_EQ(FormatNumber(0, false, 1e300).size(), 301u);
    // Infinity and NaN give the error text rather than digits.
    EXPECT_EQ(FormatNumber(12, false, INFINITY), "Errore...");
    EXPECT_EQ(FormatNumber(12, false, NAN), "Errore...");
}

// Without separators the digits of values below 10^15 come from an integer, above it from the
// general loop: both sides of that edge give the exact digits, with and without decimals, and the
// text written into a caller's buffer is FormatNumber's whatever the setting says.
TEST_F(NumberTextTest, FormatNumberTextDigitsOnBothSidesOfTheIntegerPath) {
    struct Case {
        int32_t code;
        double value;
        const char* text;
    };
    // 999999999999999 is the last value below 10^15 and 1e15 the first at it, so one path each.
    // 4e15 + 40 checks that the final digits stay exact on the general side.
    const Case cases[] = {
        {0, 999999999999999, "999999999999999"},
        {0, 1e15, "1000000000000000"},
        {0, -123456789012345, "-123456789012345"},
        {0, 4e15 + 40, "4000000000000040"},
        {32, 1234.5, "1234,50"},
        {32, 999999999999999, "999999999999999,00"},
        {12, 0.004, "0,00"},
        {1, 0, "0"},
        {6, 123456, "123460,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NumberText text;
        ThousandsSeparatorMode = 0;  // the buffer's form ignores the setting
        // The last argument is the separator mode, passed directly. 2 means none, so this text
        // must equal FormatNumber's under global mode 2.
        FormatNumberText(text, c.code, false, c.value, 2);
        EXPECT_EQ(text.View(), c.text);
        ThousandsSeparatorMode = 2;
        EXPECT_EQ(FormatNumber(c.code, false, c.value), c.text);
    }
    NumberText blank;
    // Blank with a value that rounds to 0,00 still gives empty text in the buffer form.
    FormatNumberText(blank, 12, true, 0.0000001, 2);
    EXPECT_EQ(blank.View(), "");
}

// With separators, the digits below 2^48 come from an integer too: for every type code the text is the
// one without separators, grouped by three from the right (on both sides of 2^48, on halves and wholes,
// negative too), for every text shorter than the 24 bytes where the general loop has a rule of its own.
TEST_F(NumberTextTest, SeparatedDigitsAreTheDigitsWithoutSeparatorsGrouped) {
    const int32_t codes[] = {0, 1, 2, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21,
                             22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -5, 99};
    // 281474976710655 and 281474976710656 are 2^48 - 1 and 2^48, the two sides of the integer
    // path. 1e15 + 2 and the 18-digit value lie well past it.
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.995, 999, 1000, -1000, 999999.995, 1234567.891,
                                  281474976710655.0, 281474976710656.0, -281474976710657.0, 999999999999999.0,
                                  99999999999999.99, 1e15 + 2, 123456789012345678.0};
    // A xorshift generator with a fixed seed, so every run tries the same values.
    uint64_t seed = 2463534242ull;
    auto next = [&] {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        // Up to 15 digits divided by 10^0 to 10^9. Each value is also tried negated, plus a half,
        // and as the double just below that half, to reach the rounding boundary from both sides.
        const double v = double(next() % 1000000000000000ull) / PowerOfTen(int(next() % 10));
        values.insert(values.end(), {v, -v, v + 0.5, std::nextafter(v + 0.5, 0.0)});
    }
    // Codes 5 to 8 add ",00" after the digits are written: those bytes do not count toward the 24.
    auto grouped = [](std::string_view plain, char separator, bool addedCents) {
        const bool negative = !plain.empty() && plain[0] == '-';
        if (negative) plain.remove_prefix(1);
        // The whole part ends at the first ',' or ':' (the hours:minutes codes), or at the end of
        // the text when there is neither.
        const size_t whole = std::min(plain.find_first_of(",:"), plain.size());
        std::string out;
        for (size_t i = 0; i < whole; ++i) {
            // A separator goes before each digit whose count of remaining whole digits is a
            // multiple of three. For 1234567 that is before the 2 and the 5, giving 1.234.567.
            if (i > 0 && (whole - i) % 3 == 0) out += separator;
            out += plain[i];
        }
        out += plain.substr(whole);
        // The sign is left out of both the grouping and the length. The flag marks texts over 23
        // bytes, less the three of ",00" for codes 5 to 8, and those rows are skipped.
        return std::make_pair(negative ? "-" + out : out, out.size() - (addedCents ? 3 : 0) > 23);
    };
    NumberText plain, separated;
    int mismatches = 0;
    // Only modes 0 and 1 are compared, since mode 2 is the plain text itself.
    for (int mode : {0, 1}) {
        for (int32_t code : codes) {
            for (double value : values) {
                FormatNumberText(plain, code, false, value, 2);
                FormatNumberText(separated, code, false, value, mode);
                auto [expected, tooLong] = grouped(plain.View(), mode == 1 ? ' ' : '.', code >= 5 && code <= 8);
                if (tooLong || plain.View() == "Errore...") continue;  // the general loop's own rules
                // Code 0 never groups its digits, so its separated text must equal the plain one.
                if (code == 0) expected = plain.View();
                // Only the first five mismatches are reported in detail. The final count still
                // covers all of them.
                if (separated.View() != expected && ++mismatches <= 5)
                    ADD_FAILURE() << "code " << code << ", mode " << mode << ", value " << std::setprecision(17)
                                  << value << ": " << separated.View() << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The decimal-mark writer takes its own way for the decimal codes below 1e14: its text must be the
// general one's, with the mark swapped, for every type code, on halves of the last digit (and one
// step either side), whole and negative values, zero and minus zero, and either side of 1e14.
TEST_F(NumberTextTest, FormatDecimalNumberTextMatchesTheGeneralText) {
    const int32_t codes[] = {0, 1, 2, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21,
                             22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -5, 99};
    // Fixed values cover 1e14 on both sides, tiny values that round to nothing, values just under
    // a carry such as 0.999999995, large magnitudes, and NaN and infinity.
    std::vector<double> values = {0.0, -0.0, 1e-9, -1e-9, 4.9e-9, 5e-9, 0.005, -0.005, 0.995, 0.9999999,
                                  0.99999999, 0.999999995, 1, -1, 99.995, 1e14, -1e14, 99999999999999.99,
                                  123456789012.345678, 1e15, 5e17, 1e300, -1e300, std::nan(""), INFINITY};
    // Halves of the last digit for every count of decimals, with the neighbouring doubles.
    uint64_t seed = 88172645463325252ull;
    auto next = [&] {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    // For k decimals, a half of the last digit is whole + (n + 0.5) / 10^k. Example: k = 2 and n =
    // 37 gives whole + 0.375. It is added with its two neighbouring doubles, each also negated.
    for (int k = 1; k <= 8; ++k) {
        const double unit = 1 / PowerOfTen(k);
        for (int i = 0; i < 3000; ++i) {
            // Small wholes keep the half's bits fine enough to land a hair below the digit.
            const double whole = i % 3 == 1 ? double(i % 10) : double(next() % 1000000) * (i % 3 == 0 ? 1e6 : 1);
            const double half = whole + (double(next() % uint64_t(PowerOfTen(k))) + 0.5) * unit;
            for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)})
                values.insert(values.end(), {v, -v});
        }
    }
    for (int i = 0; i < 20000; ++i) {
        // Up to 11 digits, divided by up to 10^8 and multiplied by up to 10^5, spreading the
        // values across magnitudes.
        const double v = double(next() % 100000000000ull) / PowerOfTen(int(next() % 9)) *
                         PowerOfTen(int(next() % 6));
        values.insert(values.end(), {v, -v});
    }
    NumberText general, decimal;
    int mismatches = 0;
    for (int32_t code : codes) {
        for (double value : values) {
            // The general text is built without separators, and its ',' is swapped for the '.'
            // that FormatDecimalNumberText is asked to write.
            FormatNumberText(general, code, false, value, 2);
            std::string expected(general.View());
            for (char& c : expected)
                if (c == ',') c = '.';
            FormatDecimalNumberText(decimal, code, value, '.');
            if (decimal.View() != expected && ++mismatches <= 5)
                ADD_FAILURE() << "code " << code << ", value " << std::setprecision(17) << value << ": "
                              << decimal.View() << " instead of " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The mark is the one asked for.
    FormatDecimalNumberText(decimal, 32, -1234.5, ',');
    EXPECT_EQ(decimal.View(), "-1234,50");
}

// Rounding to the nearest integer is done without the library: it must give the library's integer
// (ties to even after the small addition, minus zero kept) on halves, their neighbours, small and
// large values of either sign and the edges of the integer ranges.
TEST_F(NumberTextTest, RoundNearestIsTheLibrarysNearestInteger) {
    // Values cover halves and their neighbours, the ends of the 32-bit range, values past what a
    // 64-bit integer holds, the infinities and NaN.
    std::vector<double> values = {0.0, -0.0, -0.00001, 0.49999, -0.49999, 0.5, -0.5, 1.5, 2.5, -2.5,
                                  2147483647.5, -2147483646.5, 2147483647.9, -2147483646.9, std::nan(""),
                                  // Far from nought, up to and past what a 64-bit integer holds.
                                  3000000000.5, -3000000000.5, 4503599627370497.0, 8.99e18, -8.99e18, 9.5e18,
                                  -9.5e18, 1e300, -1e300, HUGE_VAL, -HUGE_VAL};
    for (int i = -2000; i <= 2000; ++i) {
        const double half = i + 0.5 - 0.00001;  // an exact half once the small addition is made
        for (double v : {half, std::nextafter(half, -1e9), std::nextafter(half, 1e9), i + 0.5, i * 1.0,
                         i * 1234.567891, i * 1073741.3})
            values.push_back(v);
    }
    for (double value : values) {
        SCOPED_TRACE(value);
        // The expected integer depends on the range. At 2^31 and above it is trunc(value +
        // 0.49999); at -2147483647 and below it is trunc(value - 0.49999); between them nearbyint
        // follows 0.00001 added. In that middle range 2.5 becomes 2.50001 and gives 3, while
        // 2.49999 becomes a tie and goes to the even 2.
        const double expected = value >= 2147483648.0    ? std::trunc(value + 0.49999)
                                : value <= -2147483647.0 ? std::trunc(value - 0.49999)
                                                         : std::nearbyint(value + 0.00001);
        const double got = RoundNearest(value);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, expected);
            // The sign bit is compared on its own because EXPECT_EQ treats 0 and -0 as equal.
            EXPECT_EQ(std::signbit(got), std::signbit(expected));
        }
    }
}

TEST_F(NumberTextTest, ParseNumberPlainTexts) {
    struct Case {
        const char* text;
        int code;
        double dot, space, none;  // expected value in each separator mode
    } cases[] = {
        {"1.234,56", 12, 1234.56, 1234.56, 1234.56},
        {"1 234,56", 12, 1234.56, 1234.56, 1234.56},
        {"1.234", 12, 1234, 1.234, 1.234},
        {"3.14159", 26, 314159, 3.14159, 3.14159},
        {"1.5", 12, 1.5, 1.5, 1.5},
        {"1.25", 12, 1.25, 1.25, 1.25},
        {"0.001", 26, 0.001, 0.001, 0.001},
        {"1,1234567", 26, 1.1234567, 1.1234567, 1.1234567},
        {"1.234.567,891", 26, 1234567.891, 1234567.891, 1234567.891},
        {"-,5", 12, -0.5, -0.5, -0.5},
        {".5", 12, 0.5, 0.5, 0.5},
        {"5+", 0, 5000, 5000, 5000},
        {"2++", 0, 2000000, 2000000, 2000000},
        {"-12", 0, -12, -12, -12},
        {"-1.234,56", 12, -1234.56, -1234.56, -1234.56},
        {"-1.234", 12, -1234, -1.234, -1.234},
        {"-1.234.567,8", 26, -1234567.8, -1234567.8, -1234567.8},
        {"  42\t", 0, 42, 42, 42},
        {"3:15", 20, 3.25, 3.25, 3.25},
        {"", 12, 0, 0, 0},
        {"   ", 12, 0, 0, 0},
    };
    // In mode 0, "1.234" and "3.14159" read with the dot dropped, while "1.5", "1.25" and "0.001"
    // keep it as a decimal mark; in modes 1 and 2 these dots are all decimal marks. Each trailing
    // '+' multiplies by 1000, and blank text reads as 0.
    for (const auto& c : cases) {
        const double expected[] = {c.dot, c.space, c.none};
        for (int mode = 0; mode < 3; ++mode) {
            ThousandsSeparatorMode = mode;
            // Starts at -99, so the expected 0 of the blank rows shows the value was written.
            double v = -99;
            EXPECT_TRUE(ParseNumber(c.text, v, c.code)) << c.text << " mode " << mode;
            EXPECT_NEAR(v, expected[mode], 1e-9) << c.text << " mode " << mode;
        }
    }
}

TEST_F(NumberTextTest, ParseNumberFallsBackToTheEvaluator) {
    struct Case {
        const char* text;
        int code;
        double value;
    } cases[] = {
        {"1,12345678", 12, 1.12345678},  // the mark is too far from the end for a plain number
        {"10%", 12, 0.1},
        {"2*3", 12, 6},
        {"10+5%", 12, 10.5},
        {"8:30-12:45", 12, 4.25},
        {"22:00-2:30", 12, 4.5},
        {"3*(2+1)", 12, 9},
        {"1.234,5", 12, 1234.5},
    };
    // The evaluator reads percentages, products, brackets and time ranges. 8:30-12:45 gives 4.25
    // hours, and 22:00-2:30 crosses midnight to give 4.5.
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_TRUE(ParseNumber(c.text, v, c.code)) << c.text;
        EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
    double v = 5;
    EXPECT_FALSE(ParseNumber("abc", v, 12));
    EXPECT_EQ(TextToFloatDef("abc", 12), 0);
    // Inside an evaluation no second evaluation starts.
    ExpressionFallbackAllowed = false;
    EXPECT_FALSE(ParseNumber("2*3", v, 12));
    // The flag is left as the caller set it.
    EXPECT_TRUE(ExpressionFallbackAllowed == false);
    // Texts read in place (sign, digits, groups and one mark) fail as the general reading fails.
    for (const char* bad : {"1.23,45", "--5", "1,2,3", "12,3a", "1.2345,6", "-1.23,45"}) {
        v = -99;
        EXPECT_FALSE(ParseNumberWithoutExpression(bad, v, 12)) << bad;
        // A failed in-place reading sets the value to 0, overwriting the -99 set before the call.
        EXPECT_EQ(v, 0) << bad;
    }
}

TEST_F(NumberTextTest, HiddenDecimalsAreRoundedOnlyWhenTheSettingIsOn) {
    struct Case {
        const char* text;
        int code;
        double off, on;
    } cases[] = {
        {"1,23456", 12, 1.23456, 1.23},
        {"1,005", 12, 1.005, 1.01},
        {"2,5", 0, 2.5, 3},
        {"1234", 2, 1234, 1230},
        {"1,0000005", 26, 1.0000005, 1.000001},
        {"7,777", 9, 7.777, 7.777},
    };
    // With the setting off, the value comes back as typed. With it on, the value is rounded to the
    // code's decimals: 1,005 becomes 1.01 for code 12 and 1234 becomes 1230 for code 2, while code
    // 9 keeps 7.777 either way.
    for (const auto& c : cases) {
        TruncateHiddenDecimals = false;
        EXPECT_NEAR(TextToFloatDef(c.text, c.code), c.off, 1e-12) << c.text;
        TruncateHiddenDecimals = true;
        EXPECT_NEAR(TextToFloatDef(c.text, c.code), c.on, 1e-12) << c.text;
    }
    // The default settings turn rounding on. RoundByTypeCode with false follows the global, so
    // 1.005 becomes 1.01 only while the setting is on.
    SetDefaultSystemSettings();
    EXPECT_TRUE(TruncateHiddenDecimals);
    EXPECT_EQ(RoundByTypeCode(12, false, 1.005), 1.01);
    TruncateHiddenDecimals = false;
    EXPECT_EQ(RoundByTypeCode(12, false, 1.005), 1.005);
}

TEST_F(NumberTextTest, RoundingOnHalves) {
    struct Case {
        double value, expected;
    } nearest[] = {
        {2.5, 3},  {-2.5, -2}, {3.5, 4},   {0.5, 1},      {-0.5, 0},
        {1.4999, 1}, {2.49999, 2}, {2147483648.5, 2147483648}, {-2147483647.5, -2147483647},
        {3000000000.6, 3000000001}, {-3000000000.6, -3000000001},
    };
    // -2.5 and -0.5 go up to -2 and 0, while 2.5 goes to 3. Past the 32-bit range 0.49999 is added
    // and the result truncated, so 2147483648.5 gives 2147483648 and 3000000000.6 gives
    // 3000000001.
    for (const auto& c : nearest) EXPECT_EQ(RoundNearest(c.value), c.expected) << c.value;

    struct ByCode {
        int code;
        double value, expected;
    } byCode[] = {
        {12, 2.675, 2.68}, {12, 1.005, 1.01}, {0, 2.5, 3},   {0, -2.5, -2},   {2, 15, 20},
        {3, 1249.99, 1200}, {4, 1500, 2000}, {6, 25, 30},   {-5, 12.5, 15},  {9, 1.2345, 1.2345},
        {21, 2.25, 2.3},   {20, 1.255, 1.26}, {26, 1.0000005, 1.000001}, {33, 2.5, 2.5},
    };
    // With true as the second argument the values are rounded although the fixture turned the
    // setting off. Halves follow RoundNearest, so -2.5 gives -2 with code 0.
    for (const auto& c : byCode)
        EXPECT_NEAR(RoundByTypeCode(c.code, true, c.value), c.expected, 1e-12) << c.code << " " << c.value;

    double v = 1.236;
    EXPECT_EQ(RoundAndFormatNumber(v, 12, false), "1,24");
    EXPECT_EQ(v, 1.236);  // setting off: the value itself is not rounded
    // Once the setting is on, the variable passed by reference is also replaced by its rounded
    // value.
    TruncateHiddenDecimals = true;
    EXPECT_EQ(RoundAndFormatNumber(v, 12, false), "1,24");
    EXPECT_EQ(v, 1.24);
}

TEST_F(NumberTextTest, SmallArithmeticHelpers) {
    // A zero divisor gives 0, and integer division truncates toward zero (-7 / 2 = -3). IsZero
    // holds for sizes below 1e-6, DecimalPart gives 0 for a value a hair below the next whole such
    // as 1.99999999, and a negative power of ten gives 1.
    EXPECT_EQ(SafeDiv(1, 0), 0);
    EXPECT_EQ(SafeDiv(1, 4), 0.25);
    EXPECT_EQ(SafeIntDiv(-7, 2), -3);
    EXPECT_EQ(SafeIntDiv(7, 0), 0);
    EXPECT_TRUE(IsZero(9e-7));
    EXPECT_TRUE(IsZero(-9e-7));
    EXPECT_FALSE(IsZero(1e-6));
    EXPECT_TRUE(IsNonZero(-1e-6));
    EXPECT_DOUBLE_EQ(DecimalPart(2.75), 0.75);
    EXPECT_DOUBLE_EQ(DecimalPart(-2.75), -0.75);
    EXPECT_EQ(DecimalPart(1.99999999), 0);
    EXPECT_EQ(PowerOfTen(3), 1000);
    EXPECT_EQ(PowerOfTen(-1), 1);
}

TEST_F(NumberTextTest, TextToIntegerWrappers) {
    bool failed = false;
    EXPECT_EQ(TextToIntChecked("2,5", failed), 2);  // ties to even
    EXPECT_EQ(TextToIntChecked("3,5", failed), 4);
    EXPECT_EQ(TextToIntChecked("1.234", failed), 1234);
    EXPECT_FALSE(failed);
    EXPECT_EQ(TextToIntChecked("x", failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(TextToIntChecked("12", failed), 12);
    EXPECT_TRUE(failed);  // never cleared
    failed = false;
    EXPECT_EQ(TextToIntChecked("99999999999", failed), 0);  // beyond the integer range
    EXPECT_TRUE(failed);
    // TextToIntDef returns 0 for bad text without showing a box.
    EXPECT_EQ(TextToIntDef("abc"), 0);
    EXPECT_TRUE(messages.shown.empty());

    // The OrWarn forms return 0 and show a message that ends with the bad text in brackets.
    EXPECT_EQ(TextToIntOrWarn("1x"), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(EndsWith(messages.shown[0].text, "Valore numerico errato (1x)")) << messages.shown[0].text;
    EXPECT_EQ(TextToFloatOrWarn("2y", 12), 0);
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "Valore numerico errato (2y)")) << messages.shown.back().text;

    failed = false;
    EXPECT_EQ(TextToFloatChecked("1,5", 12, failed), 1.5);
    EXPECT_FALSE(failed);
    // Only the true calls are checked: the context text follows an arrow, and an empty context
    // leaves the message ending at "errati".
    ReportNumberError(false, "niente");
    ReportNumberError(true, "riga 3");
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "Dati numerici errati -> riga 3")) << messages.shown.back().text;
    ReportNumberError(true, "");
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "Dati numerici errati")) << messages.shown.back().text;
}

TEST_F(NumberTextTest, IntegerToTextPaddings) {
    struct Case {
        const char* got;
        const char* expected;
    };
    // Results and expectations are paired by position, and the static_assert keeps both arrays the
    // same length. For example, TwoDigits turns -1 into "00" and leaves 123 whole, and both the
    // padded form and PadZerosAndCut keep only the first three characters of a longer text.
    const std::string r[] = {
        IntToText(1234),          IntToText(0),           IntToTextBlankZero(0),   IntToPlainTextBlankZero(1234),
        IntToTextLeadingZero(0),  IntToTextLeadingZero(5), IntToTextLeadingZero(1234), IntToPlainTextLeadingZero(7),
        IntToPlainTextLeadingZero(1234), IntToTextLeadingSpace(0), IntToTextLeadingSpace(7),
        IntToZeroPaddedText(42, 5), IntToZeroPaddedText(123456, 3), TwoDigits(-1), TwoDigits(0), TwoDigits(7),
        TwoDigits(123),           TwoDigitYear(2024),      TwoDigitYear(2000),      PadLeftZeros("abc", 2),
        PadLeftZeros("7", 3),     PadZerosAndCut("12345", 3),
    };
    const char* expected[] = {
        "1.234", "0",  "",    "1234", "00", "05",  "1.234", "07", "1234", " ",  " 7",
        "00042", "123", "00", "00",  "07", "123", "24",    "00", "abc",  "007", "123",
    };
    static_assert(std::size(r) == std::size(expected));
    for (size_t i = 0; i < std::size(r); ++i) EXPECT_EQ(r[i], expected[i]) << "case " << i;
}

TEST_F(NumberTextTest, ReformattersKeepBadTextAndReportIt) {
    // Good text is rewritten in the code's form. The range forms clamp 150 to 99 and 0 to 1, and
    // the field form empties a zero except under code 10.
    EXPECT_EQ(ReformatNumberText("1234,5", 12, false), "1.234,50");
    EXPECT_EQ(ReformatNumberText("0", 12, true), "");
    EXPECT_EQ(ReformatIntTextInRange("150", 1, 99), "99");
    EXPECT_EQ(ReformatIntTextInRange("0", 1, 99), "1");
    EXPECT_EQ(ReformatIntTextInRange("1.500", 1, 9999), "1500");
    EXPECT_EQ(ReformatNumberTextBlankZero("0", 12), "");
    EXPECT_EQ(ReformatNumberTextBlankZero("3", 12), "3,00");
    EXPECT_EQ(ReformatNumberFieldText("  ", 12), "");
    EXPECT_EQ(ReformatNumberFieldText("0", 12), "");
    EXPECT_EQ(ReformatNumberFieldText("0", 10), "0");
    EXPECT_EQ(ReformatNumberFieldText("0", -5), "");
    EXPECT_EQ(ReformatNumberFieldText(" 1234,5 ", 12), "1.234,50");
    EXPECT_EQ(AddToNumberText("1,5", 12, 1), "2,50");
    // 1 - 1 is zero, and code 12 writes it here as empty text.
    EXPECT_EQ(AddToNumberText("1", 12, -1), "");
    bool failed = false;
    EXPECT_EQ(AddNumberTexts("1,5", "2", 12, failed), "3,50");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(messages.shown.empty());

    // Bad text comes back as given, trimmed only by the field form, with a message. AddNumberTexts
    // keeps the good operand's value and sets failed.
    EXPECT_EQ(ReformatNumberText("abc", 12, false), "abc");
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "dati numerici errati")) << messages.shown.back().text;
    EXPECT_EQ(ReformatNumberTextBlankZero("x1", 12), "x1");
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "Valore numerico errato (x1)")) << messages.shown.back().text;
    EXPECT_EQ(ReformatNumberFieldText(" q ", 12), "q");
    EXPECT_TRUE(EndsWith(messages.shown.back().text, "Numero \"q\" errato")) << messages.shown.back().text;
    EXPECT_EQ(AddNumberTexts("1", "z", 12, failed), "1,00");
    EXPECT_TRUE(failed);
}

TEST_F(NumberTextTest, TextPreparationSteps) {
    // A time range becomes decimal hours with the end written first, and an end before the start
    // gets 24 added: 22:00-2:30 gives 26,50-22,00.
    EXPECT_EQ(ConvertTimeRangeText("8:30-12:45"), "12,75-8,50");
    EXPECT_EQ(ConvertTimeRangeText("22:00-2:30"), "26,50-22,00");
    EXPECT_EQ(ConvertTimeRangeText("8:30-x"), "8:30-x");
    EXPECT_EQ(ConvertTimeRangeText("8:30"), "8:30");
    EXPECT_EQ(ConvertPercentText("15%"), "15/100");
    EXPECT_EQ(ConvertPercentText("10+5%"), "10+5%");
    EXPECT_EQ(StripNonTextChars("1\x01" "2\x80\x81"), "12\x80");
    // One dot becomes a decimal comma, with a leading 0 added when none precedes it, while several
    // dots are dropped as group marks. In separator mode 1 the text is left unchanged.
    EXPECT_EQ(NormalizeDecimalDot(".5"), "0,5");
    EXPECT_EQ(NormalizeDecimalDot("0.123"), "0,123");
    EXPECT_EQ(NormalizeDecimalDot("1.234.567"), "1234567");
    EXPECT_EQ(NormalizeDecimalDot("1,5"), "1,5");
    ThousandsSeparatorMode = 1;
    EXPECT_EQ(NormalizeDecimalDot("1.5"), "1.5");
}

TEST_F(NumberTextTest, CaptionAndEuroHelpers) {
    // Only the first ampersand is doubled.
    EXPECT_EQ(EscapeAmpersand("A&B&C"), "A&&B&C");
    EXPECT_EQ(EscapeAmpersand("AB"), "AB");
    EXPECT_EQ(RemoveAmpersands("&File&"), "File");
    // The lower-case word "euro" and the single euro byte are both replaced by the same amount
    // text, while "EURO" is left as it is.
    EXPECT_EQ(ReplaceEuroSymbols("2 euro e 3 EURO"), "2 1.936,27 e 3 EURO");
    EXPECT_EQ(ReplaceEuroSymbols("\x80*2"), "1.936,27*2");
}
