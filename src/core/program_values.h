#pragma once
// Small routines that several subsystems share and that read the program-wide settings and state:
// lire/euro, the renameable document-kind names, VAT codes, per-area activity logs, the checks after
// every file operation, folders chosen by settings, grid column widths and a check character.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

extern std::string ProgramName;
extern std::string ProgramVersion;
// Debug traces of failed file operations and messages; off.
extern bool DebugLogging;

// Money and VAT. A VAT code of 1 to 99 is the rate; from 100 it is class x 100 + rate (100 itself,
// not subject, has rate 0); 0 and negative codes (exempt) have rate 0.
double ConvertEuroToLire(double amount);
double ConvertLireToEuro(double amount);
std::string GetLireCurrencyName();
std::string GetEuroCurrencyName();
double GetVatRateOfCode(double code);
double GetVatFactorOfCode(double code);
// The factor of a VAT code typed as text (read with the positive-percent type code).
double GetVatFactorOfCodeText(const std::string& text);
double ConvertPercentToFactor(double percent);
double RemoveIncludedVat(bool pricesIncludeVat, double amount, double vatCode);

// Names and small choices.
std::string GetQuoteKindNameOrDefault(const std::string& defaultName);
std::string GetOrderKindNameOrDefault(const std::string& defaultName);
std::string GetQuoteKindName();
std::string GetQuoteKindPluralName();
std::string GetOrderKindName();
std::string GetOrderKindPluralName();
bool PassesFlagFilter(int mode, bool flag);
std::string ConvertOperationTextCase(const std::string& text);
std::string StripFromPlusSign(const std::string& text);
// Where a country's VAT numbers do not simply begin with its ISO 3166 code: Greece writes "EL" and Northern
// Ireland "XI", which stand for GR and GB wherever a country is named (an e-invoice's IdPaese and Nazione); a
// Swiss UID begins with "CHE", which is part of the number itself.
struct VatPrefixRule {
    std::string_view prefix;   // as the numbers are written
    std::string_view country;  // the ISO country
    bool partOfNumber;         // the number keeps its prefix
    bool everyNumber;          // every number of the country is written so (not only some: "XI" of GB)
};
std::span<const VatPrefixRule> VatPrefixRules();
// The ISO country of a typed country code or VAT prefix, in capitals: a blank one is Italy, "EL" is GR and "XI" is
// GB (VatPrefixRules); any other as typed.
std::string ResolveCountryCode(const std::string& code);
// A country's Italian name, as an address abroad is printed ("DE" -> "Germania"); the code itself for a
// country the table does not name.
std::string ItalianCountryName(const std::string& code);
std::string GetCompanyTitlePart();
std::string GetCompanyFileSuffix();
std::string GetWorkstationFileSuffix();
std::string BuildCompanySysFilePath(const std::string& base, const std::string& ext);
// The logged-in user's name, else the workstation's.
std::string GetLogUserName();
std::string GetStatusBarNote();
std::string GetDocumentLogTail();
std::string FormatIntOrEmpty(long long n);
// Up to six decimals, empty for zero (grid print layout files).
std::string FormatRealUpToSixDecimals(double value);
// A real stored as text: exponent notation ("E" at position 11 or later) through the standard
// conversion, otherwise the program's number text; failed tells whether the text was unreadable.
double ParseStoredReal(const std::string& text, bool& failed);
std::string GetInfoPagePrefix();
std::uint8_t GetColumnPositionInOrder(std::uint8_t defaultPosition, std::uint8_t column, std::uint8_t count,
                                      const std::string& orderText);
std::uint8_t GetLineColumnPosition(std::uint8_t defaultPosition, std::uint8_t column, std::uint8_t count);

// Grid column widths shared out of one total (one sharing at a time).
void BeginColumnWidths(int width);
int TakeColumnWidth(double fraction);
int TakeRemainingColumnWidth();
// Column-choice text: "S"/"N" per column from column 0; an empty text takes every column.
bool IsColumnSelected(const std::string& selection, int index);
// True when the sort of rowCount rows is to be skipped (asked from 1500 rows on).
bool AskSkipLongSort(int rowCount);
std::string BuildSortButtonCaption(const std::string& title, int maxLen);
std::string BuildSortButtonHint(const std::string& title);

// Folders and fixed files.
std::string BuildHelpFolderPath(const std::string& name);
std::string BuildHelpRtfPath(const std::string& prefix, int n);
std::string GetServerFolder();
// Trimmed and resolved; false when blank or when it cannot be created.
bool EnsureFolder(const std::string& folder);
std::string BuildExchangeFolderPath(const std::string& name);
std::string GetExchangeFolder();
std::string GetItemListFolder();
std::string GetRemoteSupportProgramPath();
// A "." backup folder lies in the others folder under the current company's name for it: the name
// followed by CompanyBackupSuffix, so that no company writes into another's backups.
std::string ResolveBackupFolder(const std::string& folder);
// "_" and the two-digit number of the current company's position when it is not the first; empty otherwise.
std::string CompanyBackupSuffix();
std::string GetArchiveErrorListPath();
void AppendArchiveErrorLine(const std::string& text);
// While one lives, the archive error lines are gathered and appended to the list in one write when it ends:
// a check that finds thousands of faults opens the list once, not once a line. Nested ones join the outer.
class ArchiveErrorLinesGathered {
public:
    ArchiveErrorLinesGathered();
    ~ArchiveErrorLinesGathered();
    ArchiveErrorLinesGathered(const ArchiveErrorLinesGathered&) = delete;
    ArchiveErrorLinesGathered& operator=(const ArchiveErrorLinesGathered&) = delete;

private:
    std::string lines_;
    bool owner_ = false;
};

// Result codes of file operations, as the file routines report them.
enum : int {
    IoOk = 0,
    IoFileNotFound = 2,
    IoPathNotFound = 3,
    IoAccessDenied = 5,
    IoReadPastEnd = 100,
    IoDiskFull = 101,
    IoNotOpen = 103,
};
// The code of the last file operation; the shared file routines set it.
extern int LastIoResult;
void SetIoResult(int code);
// True when the code (by default the last one) means success; otherwise, with a context and the
// debug switch on, a trace line. A missing file is a failure for reading and for writing alike.
bool CheckReadResult(const std::string& context);
bool CheckReadResult(int code, const std::string& context);
bool CheckWriteResult(const std::string& context);
bool CheckWriteResult(int code, const std::string& context);
bool CanCreateMissingArchive(int ioCode, const std::string& fileName, const std::string& label, bool silent);
// Asks whether to quit because the network folder seems gone; true (quit) when the user says so.
// The caller stores the answer in the spine's QuitRequested.
bool AskQuitOnNetworkFailure();

// Activity logs of areas 1..8 ("Anag", "Vend", "EstC", "PnMg", "PnCn", "Scad", "RtzM", "QtAt").
constexpr int kActivityLogAreas = 8;
std::string GetActivityLogFileName(int area);
std::string GetActivityLogPath(int area);
// The line written for text now: "<date time> -> [ - [user] ]text".
std::string BuildActivityLogLine(const std::string& dateTime, const std::string& text);
void WriteActivityLog(int area, const std::string& text);
void AppendDebugErrorCode(const std::string& context, int code);
void AppendDebugTrace(const std::string& text);
void AppendDebugMessage(const std::string& text);

// The check digit of a text of capital letters and digits ("*" when blank or invalid).
std::string ComputeCheckChar(const std::string& text);

// Resets the column sharing and the debug and result-code state; tests call it.
void ResetProgramValues();

}  // namespace core

namespace core {
// The modification date of the program's own file as short date text; empty when it cannot be found.
void GetProgramFileDate(std::string& result);
}  // namespace core
