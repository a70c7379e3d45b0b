/*
 * Backs the calculator window with its fixed list entries, the result format chosen by the
 * decimals list, and putting a shown value into the expression. Evaluation goes through the core
 * expression evaluator, and the error code it sets picks the error text. The tape is kept as
 * lines: each computation adds the lines from CalculatorTapeLines, and the whole list is loaded
 * from and saved to one file in the temporary folder.
 */
#include "admin/calculator.h"

#include "core/evaluator.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace admin {

const std::vector<std::string>& CalculatorDecimalsEntries() {
    static const std::vector<std::string> entries = {" nessuna", " 1 cifra", " 2 cifre", " 3 cifre",
                                                     " 4 cifre", " 6 cifre", " 8 cifre"};
    return entries;
}

const std::vector<std::string>& CalculatorFunctionEntries() {
    static const std::vector<std::string> entries = {
        "ARR    valore arrotondato all'intero pi\xF9 vicino",
        "ARS    valore arrotondato all'intero successivo",
        "DCM    restituisce solo i decimali",
        "POS    restituisce il valore positivo o zero",
        "TRN    restituisce solo il valore intero eliminando i decimali",
        "UZ     restituisce 1 se il valore \xE8 positivo, 0 altrimenti",
        "SIN    seno in radianti",
        "COS    coseno in radianti",
        "SSIN   seno in gradi sessagesimali",
        "SCOS   coseno in gradi sessagesimali",
        "ARCTAN arcotangente in radianti",
        "ABS    valore assoluto",
        "SQR    elevazione al quadrato",
        "SQRT   radice quadrata",
        "LOG    logaritmo in base dieci",
        "LN     logaritmo neperiano",
        "EXP    esponenziale",
        "FATT   fattoriale",
    };
    return entries;
}

int CalculatorResultFormat(bool decimalsTicked, int decimalsIndex) {
    // Indexed by the position in CalculatorDecimalsEntries, so both lists must keep seven entries
    // in the same order: index 2 (" 2 cifre") gives 10, while an unticked box or an index outside
    // 0..6 gives 1, as " nessuna" does.
    static constexpr int kCodes[] = {1, 21, 10, 13, 16, 25, 29};
    if (!decimalsTicked || decimalsIndex < 0 || decimalsIndex >= 7) return 1;
    return kCodes[decimalsIndex];
}

std::string PutValueIntoExpression(const std::string& expression, const std::string& value) {
    std::string clean;
    // Dots and blanks are removed wherever they are: "1.234,5" becomes "1234,5".
    for (char c : value)
        if (c != '.' && c != ' ') clean += c;
    // With expression "3*" and value "12" the result is "3*12". With "3+4", which ends in a digit,
    // or with an empty expression, the value "12" replaces everything.
    if (!expression.empty() && std::string("(*+-/[^{").find(expression.back()) != std::string::npos)
        return expression + clean;
    return clean;
}

CalculatorEvaluation EvaluateCalculatorExpression(const std::string& expression) {
    CalculatorEvaluation e;
    // Evaluation starts at the first character; the position the evaluator leaves is not used.
    int32_t position = 0;
    e.value = core::EvaluateExpression(expression, position, e.errorCode);
    if (e.errorCode != 0) e.errorText = core::ExpressionErrorText(e.errorCode);
    return e;
}

std::vector<std::string> CalculatorTapeLines(const std::string& expression, const std::string& shownResult,
                                             const CalculatorEvaluation& evaluation) {
    std::vector<std::string> lines = {expression + "=" + shownResult};
    if (evaluation.errorCode != 0) lines.push_back(">>> Errore >>> " + evaluation.errorText);
    return lines;
}

std::string CalculatorTapePath() {
    return platform::FindPathCaseInsensitive(core::BuildTempFolderPath("RotoloCalcolatrice.txt"));
}

std::vector<std::string> LoadCalculatorTape() {
    std::vector<std::string> lines;
    const std::string path = CalculatorTapePath();
    // A tape file that exists but cannot be read gives an empty tape, the same as no file, and
    // nothing is reported.
    if (platform::FileExists(path) && !platform::ReadTextLines(path, lines)) lines.clear();
    return lines;
}

bool SaveCalculatorTape(const std::vector<std::string>& lines) {
    platform::TextWriter writer;
    if (writer.Open(CalculatorTapePath())) {
        for (const std::string& line : lines) writer.WriteLine(line);
        if (writer.Commit()) return true;
    }
    // Reached when Open or Commit fails; the writer's last result supplies the reported text.
    core::ReportError(writer.LastResult().Text());
    return false;
}

}  // namespace admin
