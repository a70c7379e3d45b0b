// Weak stand-ins for routines of the core and archive engines (see interim_services.h). Each one does
// the least its real counterpart promises, so the document store can be built and tested now (number
// text has two decimals). Delete each one when the real routine lands.
#include "documents/interim_services.h"

#include <QDate>
#include <cmath>
#include <cstdio>

#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"

// Marks definitions as weak symbols. Any non-weak definition of the same name linked into the
// program takes precedence over the one here.
#define BREVORIA_WEAK __attribute__((weak))

namespace core {

// Example: DateKey(5, 3, 2024) = 5 + 93 + 752928 = 753026. A zero day or month gives key 0.
BREVORIA_WEAK int DateKey(int day, int month, int year) {
    if (day == 0 || month == 0) return 0;
    return day + 31 * month + 372 * year;
}
// Uses multipliers 35 and 500, so its keys differ from DateKey's and the two must not be mixed.
BREVORIA_WEAK int DateKey35(int day, int month, int year) { return day + 35 * month + 500 * year; }
// Zero and negative numbers give "00". Numbers of 10 and above are written without a pad, so 2024
// gives "2024".
BREVORIA_WEAK std::string TwoDigits(int n) {
    if (n <= 0) return "00";
    if (n < 10) return "0" + std::to_string(n);
    return std::to_string(n);
}
BREVORIA_WEAK std::string TwoDigitYear(int n) { return TwoDigits(n % 100); }
// Reverses DateKey. Example: 753026 / 372 = 2024 with remainder 98, and 98 gives month 3 and day
// 5, so the result is "05/03/2024". Keys of 0 or below give empty text.
BREVORIA_WEAK std::string DateKeyToText(int key) {
    if (key <= 0) return {};
    const int year = key / 372, month = (key % 372) / 31, day = (key % 372) % 31;
    return TwoDigits(day) + "/" + TwoDigits(month) + "/" + TwoDigits(year);
}
// Evaluated during static initialization, so these hold the date at program start until something
// assigns them.
BREVORIA_WEAK int TodayDay = QDate::currentDate().day();
BREVORIA_WEAK int TodayMonth = QDate::currentDate().month();
BREVORIA_WEAK int TodayYear = QDate::currentDate().year();

// The text is cleaned and cut to maxLen (300 when maxLen is not positive), and tildes inside it
// become blanks so the terminating "~" stays the only separator. For example, "a~b" gives "a b~".
BREVORIA_WEAK std::string EncodeTildeFieldMax(const std::string& text, int maxLen) {
    if (maxLen <= 0) maxLen = 300;
    std::string s = CleanText(text);
    if (static_cast<int>(s.size()) > maxLen) s = TrimBlanks(s.substr(0, static_cast<size_t>(maxLen)));
    for (char& c : s)
        if (c == '~') c = ' ';
    return s + "~";
}
BREVORIA_WEAK std::string EncodeTildeField(const std::string& text) { return EncodeTildeFieldMax(text, 300); }
// Removes the first field and its "~" from list. For example, "a ~b~" returns "a" and leaves "b~".
// Text with no tilde is returned whole and leaves list empty.
BREVORIA_WEAK std::string PopTildeField(std::string& list) {
    const size_t p = list.find('~');
    std::string field;
    if (p == std::string::npos) {
        field.swap(list);
    } else {
        field = list.substr(0, p);
        list.erase(0, p + 1);
    }
    return TrimBlanks(field);
}

namespace {
// Codes not listed here, such as 9, 19 or above 32, give -1.
int DecimalsOf(int code) {
    if (code >= 10 && code <= 12) return 2;
    if (code >= 13 && code <= 15) return 3;
    if (code >= 16 && code <= 18) return 4;
    if (code == 20) return 2;
    if (code == 21 || code == 22) return 1;
    if (code == 23) return 3;
    if (code == 24) return 4;
    if (code >= 25 && code <= 28) return 6;
    if (code >= 29 && code <= 32) return 8;
    if (code >= 0 && code <= 8) return 0;
    return -1;
}
}  // namespace

// Formats with the code's decimals, using 0 decimals for unknown codes, and a comma as the decimal
// point. The six listed codes then drop trailing zeros: code 14 turns 2.5 into "2,5" and 3 into
// "3", while code 12 keeps "2,50".
BREVORIA_WEAK std::string FormatNumber(int typeCode, bool blankIfZero, double value) {
    if (blankIfZero && IsZero(value)) return {};
    const int decimals = std::max(0, DecimalsOf(typeCode));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string s = buffer;
    for (char& c : s)
        if (c == '.') c = ',';
    if (typeCode == 10 || typeCode == 11 || typeCode == 13 || typeCode == 14 || typeCode == 16 || typeCode == 17) {
        if (s.find(',') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == ',') s.pop_back();
        }
    }
    return s;
}
// The type code is ignored. A blank text parses as 0 and succeeds. A comma is read as the decimal
// point, so a text containing both "." and "," fails.
BREVORIA_WEAK bool ParseNumber(const std::string& text, double& value, int) {
    std::string s = TrimBlanks(text);
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) {
        value = 0;
        return true;
    }
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}
// Example: code 12 with 2.345 gives nearbyint(234.50001) = 235, so the result is 2.35. The small
// addend pushes exact halves upward. Unknown codes, and calls where neither force nor
// TruncateHiddenDecimals is set, return the value unchanged.
BREVORIA_WEAK double RoundByTypeCode(int typeCode, bool force, double value) {
    if (!force && !TruncateHiddenDecimals) return value;
    const int decimals = DecimalsOf(typeCode);
    if (decimals < 0) return value;
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale + 0.00001) / scale;
}
// Values within 9e-7 of zero count as zero. IsNonZero and FormatNumber's blank option use the same
// tolerance.
BREVORIA_WEAK bool IsZero(double value) { return std::fabs(value) <= 9e-7; }
BREVORIA_WEAK bool IsNonZero(double value) { return !IsZero(value); }
BREVORIA_WEAK double SafeDiv(double dividend, double divisor) { return divisor == 0 ? 0 : dividend / divisor; }

// From 100 upward, whole hundreds are removed, so 122 gives 22. Codes from 0 up to 100 are
// returned as the rate, and 0 or negative codes give 0.
BREVORIA_WEAK double GetVatRateOfCode(double code) {
    if (code >= 100) return code - static_cast<int>(std::trunc(code + 0.49) / 100) * 100;
    if (code > 0) return code;
    return 0;
}
// Example: 122 with code 22 becomes 122 / 1.22 = 100.
BREVORIA_WEAK double RemoveIncludedVat(bool pricesIncludeVat, double amount, double vatCode) {
    return pricesIncludeVat ? amount / (1 + GetVatRateOfCode(vatCode) / 100) : amount;
}
// Mode 0 passes everything, mode 1 passes only set flags, and mode 2 passes only clear flags. Any
// other mode passes nothing.
BREVORIA_WEAK bool PassesFlagFilter(int mode, bool flag) {
    if (mode == 0) return true;
    if (mode == 1) return flag;
    if (mode == 2) return !flag;
    return false;
}
// Creation is allowed on a single workstation, or for I/O code 2 when several workstations are
// enabled.
BREVORIA_WEAK bool CanCreateMissingArchive(int ioCode, const std::string&, const std::string&, bool) {
    return !MultiWorkstationEnabled || ioCode == 2;
}
BREVORIA_WEAK void WriteActivityLog(int, const std::string&) {}
BREVORIA_WEAK void AppendDebugMessage(const std::string&) {}
BREVORIA_WEAK void AppendArchiveErrorLine(const std::string&) {}
BREVORIA_WEAK void GetProgramFileDate(std::string& result) { result.clear(); }
BREVORIA_WEAK std::string GetOrderKindNameOrDefault(const std::string& defaultName) { return defaultName; }
BREVORIA_WEAK std::string GetQuoteKindName() { return "Preventivo"; }
BREVORIA_WEAK std::string GetQuoteKindPluralName() { return "Preventivi"; }
BREVORIA_WEAK std::string GetOrderKindName() { return "Ordine"; }
BREVORIA_WEAK std::string GetOrderKindPluralName() { return "Ordini"; }

BREVORIA_WEAK double DefaultVatRate = 22.0;
BREVORIA_WEAK bool CarryVatRoundingCent = false;
BREVORIA_WEAK bool AddHeaderDiscountsToLines = false;
BREVORIA_WEAK bool GiftVatEnabled = false;
BREVORIA_WEAK int AmountFormatCode = 12;
BREVORIA_WEAK int DocumentTotalsFormatCode = 12;
BREVORIA_WEAK int QuantityFormatCode = 14;
BREVORIA_WEAK int SalePriceFormatCode = 12;
BREVORIA_WEAK int PurchasePriceFormatCode = 24;
BREVORIA_WEAK int PositivePercentFormatCode = 14;
BREVORIA_WEAK bool SalesPricesIncludeVat = false;
BREVORIA_WEAK bool PurchasePricesIncludeVat = false;
BREVORIA_WEAK int EInvoiceFormatVersion = 2;

}  // namespace core

namespace core {
BREVORIA_WEAK void ListArchiveFieldTableValues(archives::RecArchivio*, int, std::string& result) { result.clear(); }
}  // namespace core

namespace archives {
BREVORIA_WEAK int MapPredefinedField(RecArchivio*, int) { return 0; }
BREVORIA_WEAK void GetElementPredefinedFieldText(RecArchivio*, ELEM*, int, std::string& text) { text.clear(); }
}  // namespace archives

namespace documents {
BREVORIA_WEAK archives::ELEM* ResolveLineArticle(ARTC& node) { return node.PArtc3; }
// Defined without BREVORIA_WEAK, so a second definition linked elsewhere would be a duplicate
// symbol.
int ArchiveNumberOf(const archives::RecArchivio*) { return 1; }
}  // namespace documents
