/*
 * Tests EvaluateExpression: operator precedence and the Italian number conventions, the euro
 * symbol as a fixed rate, error codes with their texts, the error position, and how it works with
 * ParseNumber. The fixture resets program and number-text state and fixes thousands separator mode
 * 0, so dots and commas read the same in every test.
 */
#include "core/evaluator.h"

#include <cmath>

#include "core/number_text.h"
#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

namespace {

class EvaluatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetProgramState();
        ResetNumberTextState();
        ThousandsSeparatorMode = 0;
    }
    void TearDown() override { testing_support::ResetProgramState(); }

    // The error position is discarded; only the value and the code matter to most tests.
    double Eval(const char* text, int32_t& code) {
        int32_t position = -1;
        return EvaluateExpression(text, position, code);
    }
};

}  // namespace

// The table relies on these rules. Comma is the decimal mark, X multiplies and : divides. ^ groups
// from the left, so 2^3^2 = 8^2 = 64. Spaces are dropped, so "2 3" is 23. % is taken of the left
// operand (100+22% = 122, 80-25% = 60). In "1.234.56" the last dot is read as the decimal.
TEST_F(EvaluatorTest, ValuesPrecedenceAndItalianConventions) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12,5 X 2", 25},     {"10:4", 2.5},      {"2^3^2", 64},       {"-2*3", -6},       {"+5", 5},
        {".5*2", 1},          {"2+3*4", 14},      {"2*3+4", 10},       {"10-4-3", 3},      {"2^3*2", 16},
        {"3*(2+1)", 9},       {"[1+2]*{3}", 9},   {"2 3", 23},         {"1,5E3", 1500},    {"1E-3", 0.001},
        {"PI*2", 6.2831853072}, {"100+22%", 122}, {"80-25%", 60},      {"50*10%", 5},      {"100+1,5%", 101.5},
        {"1.234.56*2", 2469.12}, {"", 0},         {"SQRT16", 4},       {"SQRT(16)", 4},    {"ARS(2,1)", 3},
        {"TRN(-2,7)", -2},    {"FATT(5)", 120},   {"FATT(0)", 1},      {"FATT(-3)", 1},    {"SSIN(30)", 0.5},
        {"SCOS(60)", 0.5},    {"UZ(0,0000001)", 0}, {"UZ(2)", 1},      {"ARR(2,5)", 2},    {"ARR(3,5)", 4},
        {"DCM(3,25)", 0.25},  {"POS(0-3)", 0},    {"POS(3)", 3},       {"ABS(0-3)", 3},    {"SQR(3)", 9},
        {"COS(0)", 1},        {"SIN(0)", 0},      {"ARCTAN(1)", M_PI / 4}, {"LN(ESP(2))", 2}, {"exp(0)", 1},
        {"LOG(1000)", 3},     {"2*SQRT(SQR(3))", 6}, {"12,75-8,50", 4.25},
    };
    for (const auto& c : cases) {
        int32_t code = -1;
        EXPECT_NEAR(Eval(c.text, code), c.value, 1e-9) << c.text;
        EXPECT_EQ(code, 0) << c.text;
    }
}

TEST_F(EvaluatorTest, EuroSymbolReadsTheLiraRateInEverySeparatorMode) {
    for (int mode = 0; mode < 3; ++mode) {
        ThousandsSeparatorMode = mode;
        int32_t code = -1;
        // Both the 0x80 byte and "euro" give 1936.27 (3872.54 / 2) in each separator mode.
        EXPECT_NEAR(Eval("\x80*2", code), 3872.54, 1e-9) << mode;
        EXPECT_EQ(code, 0);
        EXPECT_NEAR(Eval("euro/2", code), 968.135, 1e-9) << mode;
    }
}

TEST_F(EvaluatorTest, ErrorCodesAndTexts) {
    struct Case {
        const char* text;
        int32_t code;
        const char* message;
    } cases[] = {
        {"2*()", 1, "coppia di parentesi nulla \"()\""},
        {")1+2(", 2, " \")\" inattesa"},
        {"(1+2", 3, "manca \")\""},
        {"1+2)", 4, "manca \"(\""},
        {"2#3", 5, "carattere non riconosciuto"},
        {"2..3.4E", 6, "valore numerico non corretto"},
        {"2/0", 8, "divisione per 0"},
        {"2/(1-1)", 8, "divisione per 0"},
        {"Q5", 10, "nell'espressione"},
        {"5%", 10, "nell'espressione"},
        {"2*", 10, "nell'espressione"},
        {"2*+3", 10, "nell'espressione"},
        // Values that have none: a clear error instead of a wrong number or a hang.
        {"FATT(171)", 6, "valore numerico non corretto"},
        {"FATT(1E9)", 6, "valore numerico non corretto"},
        {"SQRT(0-1)", 6, "valore numerico non corretto"},
        {"LN(0)", 6, "valore numerico non corretto"},
        {"LOG(0-5)", 6, "valore numerico non corretto"},
        {"(0-2)^2", 6, "valore numerico non corretto"},
        {"ESP(1000)", 6, "valore numerico non corretto"},
    };
    for (const auto& c : cases) {
        int32_t code = -1;
        // Every error returns 0 with its code. FATT(170) below is the largest factorial still
        // accepted, and 171 gives code 6.
        EXPECT_EQ(Eval(c.text, code), 0) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(ExpressionErrorText(code), c.message) << c.text;
    }
    // Codes with no text of their own get the generic text, and 0 gets none.
    EXPECT_EQ(ExpressionErrorText(7), "espressione errata");
    EXPECT_EQ(ExpressionErrorText(9), "espressione errata");
    EXPECT_EQ(ExpressionErrorText(0), "");
    int32_t code = 0;
    EXPECT_NEAR(Eval("FATT(170)", code), 7.257415615307994e306, 1e293);
    EXPECT_EQ(code, 0);
}

TEST_F(EvaluatorTest, ErrorPositionShowsWhereParsingStopped) {
    int32_t position = -1, code = -1;
    EvaluateExpression("(1+2", position, code);
    EXPECT_EQ(position, 0);  // the checks before parsing failed
    // Positions count from 1: Q is the third character, and the end of the three-character "2+3"
    // reads as 4.
    EvaluateExpression("2+Q", position, code);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(position, 3);
    EvaluateExpression("2+3", position, code);
    EXPECT_EQ(position, 4);  // past the end
}

TEST_F(EvaluatorTest, NumbersInsideNeverStartASecondEvaluation) {
    EXPECT_TRUE(ExpressionFallbackAllowed);
    int32_t position = 0, code = 0;
    // "2*3" inside the number would be an expression for ParseNumber; here it must stay a bad number.
    EvaluateExpression("1.2.3*2", position, code);
    EXPECT_TRUE(ExpressionFallbackAllowed);
    double v = 0;
    EXPECT_TRUE(ParseNumber("2*3", v, 12));
    EXPECT_EQ(v, 6);
}
