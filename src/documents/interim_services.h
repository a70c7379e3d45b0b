#pragma once
// Routines of the core and archive engines that the document store calls, declared here with their
// final names and signatures while their own branches are still being written. The definitions in
// interim_services.cpp are weak: as soon as the real routine is linked in, it replaces the stand-in.
// When those branches are merged, delete this file and its .cpp and include the real headers.
#include <string>

namespace archives {
struct RecArchivio;
}

namespace core {

// Dates.
int DateKey(int day, int month, int year);
int DateKey35(int day, int month, int year);
std::string DateKeyToText(int key);
std::string TwoDigits(int n);
std::string TwoDigitYear(int n);
extern int TodayDay;
extern int TodayMonth;
extern int TodayYear;

// "~"-lists.
std::string EncodeTildeFieldMax(const std::string& text, int maxLen);
std::string EncodeTildeField(const std::string& text);
std::string PopTildeField(std::string& list);

// Number text.
std::string FormatNumber(int typeCode, bool blankIfZero, double value);
bool ParseNumber(const std::string& text, double& value, int typeCode);
double RoundByTypeCode(int typeCode, bool force, double value);
bool IsZero(double value);
bool IsNonZero(double value);
double SafeDiv(double dividend, double divisor);

// Program-wide helpers.
double GetVatRateOfCode(double code);
double RemoveIncludedVat(bool pricesIncludeVat, double amount, double vatCode);
bool PassesFlagFilter(int mode, bool flag);
bool CanCreateMissingArchive(int ioCode, const std::string& fileName, const std::string& label, bool silent);
void WriteActivityLog(int area, const std::string& text);
void AppendDebugMessage(const std::string& text);
void AppendArchiveErrorLine(const std::string& text);
void GetProgramFileDate(std::string& result);
std::string GetOrderKindNameOrDefault(const std::string& defaultName);
std::string GetQuoteKindName();
std::string GetQuoteKindPluralName();
std::string GetOrderKindName();
std::string GetOrderKindPluralName();

// Settings.
extern double DefaultVatRate;
extern bool CarryVatRoundingCent;
extern bool AddHeaderDiscountsToLines;
extern bool GiftVatEnabled;
extern int AmountFormatCode;
extern int DocumentTotalsFormatCode;
extern int QuantityFormatCode;
extern int SalePriceFormatCode;
extern int PurchasePriceFormatCode;
extern int PositivePercentFormatCode;
extern bool SalesPricesIncludeVat;
extern bool PurchasePricesIncludeVat;
extern int EInvoiceFormatVersion;

}  // namespace core

namespace core {
void ListArchiveFieldTableValues(archives::RecArchivio* archive, int predefinedField, std::string& result);
}  // namespace core

namespace archives {
struct ELEM;
int MapPredefinedField(RecArchivio* archive, int predefined);
void GetElementPredefinedFieldText(RecArchivio* archive, ELEM* element, int predefined, std::string& text);

}  // namespace archives

namespace documents {
struct ARTC;
// The line's article, looked up once and cached in the node.
archives::ELEM* ResolveLineArticle(ARTC& node);

// The counterpart archive's number (`NUMARCH`), 1 until the archive model carries it.
int ArchiveNumberOf(const archives::RecArchivio* archive);

}  // namespace documents
