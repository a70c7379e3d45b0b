#pragma once
// Arithmetic expressions typed where a number is expected («12,50*3», «100+22%», «SQRT(2)»), with the
// Italian conventions: "," decimal mark, "X" multiplies, ":" divides, Italian function names.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Error codes of EvaluateExpression (ExpressionErrorText gives their texts).
enum : int32_t {
    ExprOk = 0,
    ExprEmptyBrackets = 1,
    ExprUnexpectedClose = 2,
    ExprMissingClose = 3,
    ExprMissingOpen = 4,
    ExprBadCharacter = 5,
    ExprBadNumber = 6,
    ExprWrongExpression = 7,
    ExprDivisionByZero = 8,
    ExprWrongExpression9 = 9,
    ExprTrailingText = 10,
};

// The value, 0 when errorCode is not 0; errorPosition is where parsing stopped (0 when the checks before
// parsing failed).
double EvaluateExpression(std::string_view text, int32_t& errorPosition, int32_t& errorCode);
// The Italian text of an error code; empty for codes that have none.
std::string ExpressionErrorText(int32_t code);

}  // namespace core
