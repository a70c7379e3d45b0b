/*
 * Evaluates a typed arithmetic expression in two stages. EvaluateExpression first rewrites the
 * text: euro signs and blanks, capitals, ':' and 'X' as operators, percentages into factors, every
 * kind of bracket into round ones, and ',' into '.'. It then checks bracket balance and the
 * allowed characters, and only after that runs the recursive-descent Parser. The parser keeps the
 * first error code it meets and its position, and the caller turns any error or non-finite result
 * into 0.
 */
#include "core/evaluator.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/number_format.h"
#include "core/text_lists.h"

namespace core {
namespace {

// IsAllowed refuses this character, so it never stays in the text that is parsed and reading it
// always means the end.
constexpr char kEnd = 13;  // what the parser reads past the end of the text

// The comma counts because percentages are replaced while the typed decimal commas are still in
// the text.
bool IsExpressionNumberChar(char c) { return IsDigit(c) || c == '.' || c == ','; }

// Besides digits and operators, the letters are those of the function names and the exponent 'E';
// '\0' is excluded because strchr would otherwise match the string's terminator.
bool IsAllowed(char c) {
    if (IsDigit(c)) return true;
    return c != '\0' && std::strchr("%()*+-./^ABCDEFGILMNOPQRSTUXZ", c) != nullptr;
}

// The first "%" preceded by a number and by "+", "-" or "*" becomes a factor: 100+22% is 100*1,22.
bool ReplaceOnePercentage(std::string& s) {
    // Only the first '%' of the text is looked at. Example "100+22%": q steps back over "22", op
    // is '+', n is 22, factor is 1.22, and the replacement covers '+', "22" and '%', giving "100*"
    // plus the factor. A '%' with no operator before its number is left, and the parser later
    // refuses it.
    const size_t p = s.find('%');
    if (p == std::string::npos) return false;
    size_t q = p;
    while (q > 0 && IsExpressionNumberChar(s[q - 1])) --q;
    if (q == p || q == 0) return false;
    const char op = s[q - 1];
    if (op != '+' && op != '-' && op != '*') return false;
    double n = 0;
    if (!ParseNumberWithoutExpression(s.substr(q, p - q), n, 17)) return false;
    const double factor = op == '+' ? 1 + n / 100 : op == '-' ? 1 - n / 100 : n / 100;
    // Written without thousands separators, which would otherwise read as decimal points or blanks.
    std::string text;
    for (char c : FormatNumber(17, false, factor))
        if (c != '.' && c != ' ') text.push_back(c);
    s.replace(q - 1, p - q + 2, "*" + text);
    return true;
}

bool ReplaceFirst(std::string& s, std::string_view what, std::string_view with) {
    const size_t p = s.find(what);
    if (p == std::string::npos) return false;
    s.replace(p, what.size(), with);
    return true;
}

// Counts nesting depth. ")1(" goes below zero and ends at 0, giving the unexpected-close code.
// "1)" ends at -1 (missing '('), and "(1" ends at 1 (missing ')'); an empty pair is reported
// before any counting.
int32_t CheckBrackets(const std::string& s) {
    if (s.find("()") != std::string::npos) return ExprEmptyBrackets;
    int count = 0;
    int32_t code = ExprOk;
    for (char c : s) {
        if (c == '(') ++count;
        if (c == ')' && --count < 0) code = ExprUnexpectedClose;
    }
    if (count > 0) return ExprMissingClose;
    if (count < 0) return ExprMissingOpen;
    return code;
}

// Precedence runs from lowest to highest: Expression adds and subtracts Terms, Term multiplies and
// divides Powers, and Power chains '^' over Unary. Unary takes one leading minus before a Factor.
// A Factor is a number, a bracketed Expression, or a function applied to the Factor that follows
// it. The constructor reads the first character, so m_ch always holds the current one.
class Parser {
public:
    explicit Parser(std::string text) : m_s(std::move(text)) { Next(); }

    double Run() {
        const double v = Expression();
        // A whole Expression must reach the end; in "2(3)" parsing stops at '(' and the
        // trailing-text code is set.
        if (m_ch != kEnd) SetError(ExprTrailingText);
        return v;
    }
    int32_t Code() const { return m_code; }
    int32_t Position() const { return static_cast<int32_t>(m_pos); }

private:
    void Next() {
        // After the constructor m_pos is 1 and m_ch is m_s[0]. Past the last character m_ch stays
        // kEnd while m_pos keeps growing.
        ++m_pos;
        m_ch = m_pos <= m_s.size() ? m_s[m_pos - 1] : kEnd;
    }
    void SetError(int32_t code) {
        // Parsing goes on after an error, but only the first code and the position where parsing
        // finally stopped are kept.
        if (m_code == ExprOk) m_code = code;
    }

    double Expression() {
        double v = Term();
        while (m_ch == '+' || m_ch == '-') {
            const char op = m_ch;
            Next();
            const double r = Term();
            v = op == '+' ? v + r : v - r;
        }
        return v;
    }

    double Term() {
        double v = Power();
        while (m_ch == '*' || m_ch == '/') {
            const char op = m_ch;
            Next();
            const double r = Power();
            if (op == '*')
                v *= r;
            else if (r == 0)
                SetError(ExprDivisionByZero);
            else
                v /= r;
        }
        return v;
    }

    // Evaluated left to right, so 2^3^2 is (2^3)^2 = 64. Because Unary takes the minus first, -2^2
    // is (-2)^2 and is refused as a base below 0.
    double Power() {
        double v = Unary();
        while (m_ch == '^') {
            Next();
            const double exponent = Unary();
            // Computed through the logarithm, which has no value for a base of 0 or less.
            if (v <= 0)
                SetError(ExprBadNumber);
            else
                v = std::exp(exponent * std::log(v));
        }
        return v;
    }

    double Unary() {
        if (m_ch == '-') {
            Next();
            // The minus is followed by a Factor, not another Unary, so "--2" reaches Function and
            // fails there.
            return -Factor();
        }
        return Factor();
    }

    double Factor() {
        if (IsDigit(m_ch) || m_ch == '.') return Number();
        if (m_ch == '(') {
            Next();
            const double v = Expression();
            if (m_ch == ')')
                Next();
            else
                SetError(ExprMissingClose);
            return v;
        }
        return Function();
    }

    // Reads digits and dots; after 'E' it takes one more character of any kind (the exponent's
    // sign) and then further digits, so "1.5E-3" becomes one token.
    double Number() {
        std::string token;
        while (IsDigit(m_ch) || m_ch == '.') {
            token.push_back(m_ch);
            Next();
        }
        if (m_ch == 'E') {
            token.push_back(m_ch);
            Next();
            if (m_ch != kEnd) {
                token.push_back(m_ch);
                Next();
            }
            while (IsDigit(m_ch) || m_ch == '.') {
                token.push_back(m_ch);
                Next();
            }
        }
        double v = 0;
        const char* first = token.data();
        const char* last = first + token.size();
        const auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && ptr == last) return v;
        // Not a plain decimal: perhaps a number with thousands dots ("1.234.56").
        if (ParseNumberWithoutExpression(token, v, 16)) return v;
        SetError(ExprBadNumber);
        return 0;
    }

    double Function() {
        static constexpr const char* kNames[] = {"ARR", "UZ",  "DCM",    "ARS", "TRN", "POS",  "ABS", "SQRT", "SQR",
                                                 "SIN", "COS", "ARCTAN", "LN",  "ESP", "FATT", "LOG", "SSIN", "SCOS"};
        for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
            const size_t len = std::strlen(kNames[i]);
            // Names are tried in table order and the first match wins, so SQRT must come before
            // SQR. The index i is what Apply switches on, so this table and the cases there must
            // stay in step.
            if (m_pos > m_s.size() || m_s.compare(m_pos - 1, len, kNames[i]) != 0) continue;
            // Example: at "SQR(4)" m_pos is 1 and len is 3, so m_pos becomes 3 and Next moves to
            // '('. The argument is only the next Factor, so "SQR3+1" is 9+1 = 10.
            m_pos += len - 1;
            Next();
            return Apply(i, Factor());
        }
        // Nothing that can stand as an operand here («2*», «Q5», «2*+3»).
        SetError(ExprTrailingText);
        return 0;
    }

    double Apply(int function, double a) {
        constexpr double kDegree = 3.14159265358979323846 / 180;
        switch (function) {
        // Rounds to nearest in the default rounding mode, where halves go to the even value: 2.5
        // gives 2.
        case 0: return std::nearbyint(a);
        case 1: return a > 0 && !IsZero(a) ? 1 : 0;
        case 2: return DecimalPart(a);
        // Any fraction above about 0.000001 rounds up: 2.1 gives 3, while 2.0 stays 2.
        case 3: return std::nearbyint(a + 0.499999);
        case 4: return std::trunc(a);
        case 5: return a < 0 ? 0 : a;
        case 6: return std::fabs(a);
        case 7:
            if (a < 0) SetError(ExprBadNumber);
            return a < 0 ? 0 : std::sqrt(a);
        case 8: return a * a;
        case 9: return std::sin(a);
        case 10: return std::cos(a);
        case 11: return std::atan(a);
        case 12:
        case 15:
            if (a <= 0) {
                SetError(ExprBadNumber);
                return 0;
            }
            return function == 12 ? std::log(a) : std::log(a) / std::log(10.0);
        case 13: return std::exp(a);
        case 14: {
            // Beyond 170! a double overflows; a huge argument must not keep the window busy.
            const double n = std::trunc(a);
            if (n > 170) {
                SetError(ExprBadNumber);
                return 0;
            }
            double f = 1;
            // A value below 2, negative ones included, gives 1; 3.7 is truncated to 3, giving 6.
            for (int k = 2; k <= static_cast<int>(n); ++k) f *= k;
            return f;
        }
        // These two take degrees: SSIN(30) gives 0.5.
        case 16: return std::sin(a * kDegree);
        case 17: return std::cos(a * kDegree);
        default: return 0;
        }
    }

    std::string m_s;
    size_t m_pos = 0;  // 1-based position of m_ch
    char m_ch = kEnd;
    int32_t m_code = ExprOk;
};

}  // namespace

double EvaluateExpression(std::string_view text, int32_t& errorPosition, int32_t& errorCode) {
    std::string s = ReplaceEuroSymbols(text);
    errorCode = ExprOk;
    errorPosition = 0;
    s = ReplaceAllText(TrimBlanks(s), " ", "");
    if (s.empty()) return 0;
    // Capitals first, so lowercase names work. EXP must become ESP before 'X' turns into '*', or
    // its X would be taken for a multiplication.
    s = ReplaceAllText(UpperText(s), "EXP", "ESP");
    for (char& c : s) {
        if (c == ':') c = '/';
        if (c == 'X') c = '*';
    }
    // Each pass replaces at most one occurrence of each pattern; the loop repeats until a pass
    // changes nothing.
    for (bool changed = true; changed;) {
        // The percentage first, so that its number is read as typed (before "," turns into ".").
        changed = ReplaceOnePercentage(s);
        changed |= ReplaceFirst(s, "PI", "3.1415926536");
        changed |= ReplaceFirst(s, "[", "(");
        changed |= ReplaceFirst(s, "{", "(");
        changed |= ReplaceFirst(s, "]", ")");
        changed |= ReplaceFirst(s, "}", ")");
        changed |= ReplaceFirst(s, ",", ".");
    }
    if (const int32_t code = CheckBrackets(s); code != ExprOk) {
        errorCode = code;
        return 0;
    }
    for (char c : s) {
        if (!IsAllowed(c)) {
            errorCode = ExprBadCharacter;
            return 0;
        }
    }
    // The text cannot be empty here: it was checked above, and no replacement shortens it to
    // nothing.
    if (s[0] == '.') s.insert(0, 1, '0');
    // Unary handles only '-', so a leading '+' is dropped rather than failing as an operand.
    if (s[0] == '+') s.erase(0, 1);

    Parser parser(s);
    double value = parser.Run();
    errorCode = parser.Code();
    errorPosition = parser.Position();
    // An overflow such as ESP(1000) yields infinity, which is reported as a bad number.
    if (errorCode == ExprOk && !std::isfinite(value)) errorCode = ExprBadNumber;
    return errorCode == ExprOk ? value : 0;
}

// Codes 7 and 9 share one text; ExprOk and unknown codes give an empty text.
std::string ExpressionErrorText(int32_t code) {
    switch (code) {
    case ExprEmptyBrackets: return "coppia di parentesi nulla \"()\"";
    case ExprUnexpectedClose: return " \")\" inattesa";
    case ExprMissingClose: return "manca \")\"";
    case ExprMissingOpen: return "manca \"(\"";
    case ExprBadCharacter: return "carattere non riconosciuto";
    case ExprBadNumber: return "valore numerico non corretto";
    case ExprWrongExpression:
    case ExprWrongExpression9: return "espressione errata";
    case ExprDivisionByZero: return "divisione per 0";
    case ExprTrailingText: return "nell'espressione";
    default: return {};
    }
}

}  // namespace core
