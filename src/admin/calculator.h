#pragma once
// The calculator's rules: the result format by the decimals chosen, a value put into the expression,
// one evaluation with the lines it leaves on the paper tape, and the tape file that survives the run.
#include <cstdint>
#include <string>
#include <vector>

namespace admin {

// The entries of the decimals list (" nessuna" ... " 8 cifre").
const std::vector<std::string>& CalculatorDecimalsEntries();
// The entries of the function list: a name, blanks and a description.
const std::vector<std::string>& CalculatorFunctionEntries();
// The number format of the result: an integer when the decimals are not ticked, else by the entry.
int CalculatorResultFormat(bool decimalsTicked, int decimalsIndex);

// A value (the result or the memory as shown) put into the expression: dots and blanks dropped, then
// appended after an operator or an opening bracket, or else taking the whole expression's place.
std::string PutValueIntoExpression(const std::string& expression, const std::string& value);

struct CalculatorEvaluation {
    double value = 0;
    int32_t errorCode = 0;
    std::string errorText;  // empty without an error
};
CalculatorEvaluation EvaluateCalculatorExpression(const std::string& expression);
// The tape's lines for one computation: "expression=result", and after a failed evaluation
// ">>> Errore >>> " and the error's text.
std::vector<std::string> CalculatorTapeLines(const std::string& expression, const std::string& shownResult,
                                             const CalculatorEvaluation& evaluation);

// "RotoloCalcolatrice.txt" in the temporary folder.
std::string CalculatorTapePath();
// The tape's lines; empty when there is no tape yet.
std::vector<std::string> LoadCalculatorTape();
// The whole tape written back (an empty tape too); false when it could not be written (reported).
bool SaveCalculatorTape(const std::vector<std::string>& lines);

}  // namespace admin
