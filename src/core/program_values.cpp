/*
 * Gathers program-wide values and helpers: currency and VAT conversions, names read from settings
 * with fallbacks, country codes, and per-company and per-workstation file name suffixes. It also
 * lays out grid column widths through a shared running total, checks I/O results against
 * LastIoResult, and writes the error, debug and activity logs. BeginColumnWidths must precede
 * TakeColumnWidth and TakeRemainingColumnWidth, because all three share one width budget. While an
 * ArchiveErrorLinesGathered object owns the global buffer, archive error lines collect in memory
 * and are written in one append when it is destroyed. ResetProgramValues returns the module state,
 * the debug switch and the I/O code to their starting values.
 */
#include "core/program_values.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <cstdlib>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/info_documents.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/translation.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {

std::string ProgramName = "Brevoria";
std::string ProgramVersion = "1.0";
bool DebugLogging = false;
// Holds the code of the last I/O operation, stored by SetIoResult and checked by the overloads of
// CheckReadResult and CheckWriteResult that take no code.
int LastIoResult = IoOk;

namespace {
// Both values are set by BeginColumnWidths. Used width starts at 2, and each column taken adds its
// width plus one for its grid line.
int g_shareWidth = 0;
int g_usedWidth = 2;

std::string DigitsOrBlank(int n) { return IntToTextBlankZero(n); }

std::string NowText() { return platform::FromQt(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss")); }

bool StartsWithRelativeMark(const std::string& folder) {
    // Unlike ResolveFolder, leading blanks are trimmed before looking for the ".".
    const std::string t = TrimBlanks(folder);
    return !t.empty() && t[0] == '.';
}
}  // namespace

double ConvertEuroToLire(double amount) { return amount * EuroLiraRate; }
double ConvertLireToEuro(double amount) { return SafeDiv(amount, EuroLiraRate); }
std::string GetLireCurrencyName() { return "Lire"; }
std::string GetEuroCurrencyName() { return "Euro"; }

double GetVatRateOfCode(double code) {
    // Codes of 100 and more carry the rate in their last two digits. A code read from a damaged record can be
    // any number, so the hundreds are taken as a double: an integer cast of it would be undefined.
    if (code >= 100) return code - std::floor((code + 0.49) / 100) * 100;
    // Codes from 1 up to 100 are the rate itself, and zero or negative codes mean no VAT.
    if (code > 0) return code;
    return 0;
}
double GetVatFactorOfCode(double code) { return 1 + GetVatRateOfCode(code) / 100; }
double GetVatFactorOfCodeText(const std::string& text) {
    return GetVatFactorOfCode(TextToFloatDef(text, PositivePercentFormatCode));
}
double ConvertPercentToFactor(double percent) { return 1 + percent / 100; }
double RemoveIncludedVat(bool pricesIncludeVat, double amount, double vatCode) {
    // Example: with VAT-inclusive prices, amount 122 and code 22 give 122 / 1.22 = 100.
    return pricesIncludeVat ? amount / GetVatFactorOfCode(vatCode) : amount;
}

// A configured name replaces the singular and the plural defaults alike, so both getters return
// the same text.
std::string GetQuoteKindNameOrDefault(const std::string& d) { return TrimBlanks(QuoteKindName).empty() ? d : QuoteKindName; }
std::string GetOrderKindNameOrDefault(const std::string& d) { return TrimBlanks(OrderKindName).empty() ? d : OrderKindName; }
std::string GetQuoteKindName() { return GetQuoteKindNameOrDefault("Preventivo"); }
std::string GetQuoteKindPluralName() { return GetQuoteKindNameOrDefault("Preventivi"); }
std::string GetOrderKindName() { return GetOrderKindNameOrDefault("Ordine"); }
std::string GetOrderKindPluralName() { return GetOrderKindNameOrDefault("Ordini"); }

bool PassesFlagFilter(int mode, bool flag) {
    // Mode 0 passes everything, 1 only set flags, 2 only clear flags, and any other mode passes
    // nothing.
    switch (mode) {
        case 0: return true;
        case 1: return flag;
        case 2: return !flag;
        default: return false;
    }
}

std::string ConvertOperationTextCase(const std::string& text) {
    // Setting 0 gives upper case and 2 title case; any other value leaves the text as typed.
    if (TextCaseConversion == 0) return UpperCase(text);
    if (TextCaseConversion == 2) return TitleCaseWords(text);
    return text;
}

// Without a '+', find returns npos and the whole text is trimmed.
std::string StripFromPlusSign(const std::string& text) { return TrimBlanks(text.substr(0, text.find('+'))); }
std::span<const VatPrefixRule> VatPrefixRules() {
    static constexpr VatPrefixRule kRules[] = {
        {"EL", "GR", false, true},
        {"XI", "GB", false, false},
        {"CHE", "CH", true, true},
    };
    return kRules;
}

// Blank input means Italy. Prefixes in the rule table are mapped to their country code ("el" gives
// "GR"); any other code is returned in upper case.
std::string ResolveCountryCode(const std::string& code) {
    const std::string country = UpperText(TrimBlanks(code));
    if (country.empty()) return "IT";
    for (const VatPrefixRule& rule : VatPrefixRules())
        if (country == rule.prefix) return std::string(rule.country);
    return country;
}

std::string ItalianCountryName(const std::string& code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"AT", "Austria"}, {"BE", "Belgio"}, {"BG", "Bulgaria"}, {"CY", "Cipro"}, {"CZ", "Repubblica Ceca"},
        {"DE", "Germania"}, {"DK", "Danimarca"}, {"EE", "Estonia"}, {"ES", "Spagna"}, {"FI", "Finlandia"},
        {"FR", "Francia"}, {"GR", "Grecia"}, {"HR", "Croazia"}, {"HU", "Ungheria"}, {"IE", "Irlanda"},
        {"LT", "Lituania"}, {"LU", "Lussemburgo"}, {"LV", "Lettonia"}, {"MT", "Malta"}, {"NL", "Paesi Bassi"},
        {"PL", "Polonia"}, {"PT", "Portogallo"}, {"RO", "Romania"}, {"SE", "Svezia"}, {"SI", "Slovenia"},
        {"SK", "Slovacchia"}, {"GB", "Regno Unito"}, {"CH", "Svizzera"}, {"NO", "Norvegia"}, {"IS", "Islanda"},
        {"LI", "Liechtenstein"}, {"SM", "San Marino"}, {"VA", "Citt\xE0 del Vaticano"}, {"MC", "Principato di Monaco"},
        {"AL", "Albania"}, {"RS", "Serbia"}, {"ME", "Montenegro"}, {"BA", "Bosnia ed Erzegovina"},
        {"MK", "Macedonia del Nord"}, {"TR", "Turchia"}, {"UA", "Ucraina"}, {"MD", "Moldavia"}, {"RU", "Russia"},
        {"US", "Stati Uniti"}, {"CA", "Canada"}, {"MX", "Messico"}, {"BR", "Brasile"}, {"AR", "Argentina"},
        {"CN", "Cina"}, {"JP", "Giappone"}, {"KR", "Corea del Sud"}, {"IN", "India"}, {"AU", "Australia"},
        {"NZ", "Nuova Zelanda"}, {"IL", "Israele"}, {"AE", "Emirati Arabi Uniti"}, {"SA", "Arabia Saudita"},
        {"EG", "Egitto"}, {"MA", "Marocco"}, {"TN", "Tunisia"}, {"DZ", "Algeria"}, {"ZA", "Sudafrica"}};
    // The code is resolved first, so "EL" finds "Grecia". A code missing from the table is
    // returned as its resolved code rather than as empty.
    const std::string iso = ResolveCountryCode(code);
    for (const auto& [key, name] : kNames)
        if (iso == key) return name;
    return iso;
}

std::string GetCompanyTitlePart() {
    return TrimBlanks(CurrentCompanyName).empty() ? std::string() : "Azienda: " + CurrentCompanyName;
}
std::string GetCompanyFileSuffix() {
    // Company index 0 has no suffix; index n is numbered n + 1 in the suffix.
    return CurrentCompanyIndex > 0 ? "_" + IntToTextLeadingZero(CurrentCompanyIndex + 1) : std::string();
}
std::string GetWorkstationFileSuffix() {
    // The workstation number is clamped to 1..MaxWorkstations, so the suffix always has a number.
    return "_" + IntToTextLeadingZero(ClampInt(WorkstationNumber, 1, MaxWorkstations));
}
std::string BuildCompanySysFilePath(const std::string& base, const std::string& ext) {
    // The extension may be given with or without its dot.
    const std::string dotted = (!ext.empty() && ext[0] == '.') ? ext : "." + ext;
    return BuildSystemFolderPath(base + GetCompanyFileSuffix() + dotted);
}
std::string GetLogUserName() { return TrimBlanks(LoggedUserName).empty() ? WorkstationUserName : LoggedUserName; }
std::string GetStatusBarNote() { return {}; }
std::string GetDocumentLogTail() { return {}; }
std::string FormatIntOrEmpty(long long n) { return n == 0 ? std::string() : std::to_string(n); }
std::string FormatRealUpToSixDecimals(double value) { return FormatNumber(26, true, value); }

double ParseStoredReal(const std::string& text, bool& failed) {
    failed = false;
    // Exponent notation is used only when an 'E' or 'e' sits at index 10 or later, as in
    // "1.23456789E+15". Shorter texts such as "1E5" go to TextToFloatChecked.
    const size_t e = text.find_first_of("Ee");
    if (e != std::string::npos && e + 1 >= 11) {
        // Exponent notation written by the platform's own conversion.
        const std::string t = TrimBlanks(text);
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        // Any character left after the number, or an empty text, marks the parse as failed and
        // yields 0.
        failed = t.empty() || end == nullptr || *end != '\0';
        return failed ? 0 : v;
    }
    return TextToFloatChecked(text, 26, failed);
}
std::string GetInfoPagePrefix() { return "X_"; }

std::uint8_t GetColumnPositionInOrder(std::uint8_t defaultPosition, std::uint8_t column, std::uint8_t count,
                                      const std::string& orderText) {
    if (!CustomColumnOrderEnabled) return defaultPosition;
    // Column 1 is letter 'A'. Its 1-based place in orderText is the position: with "CAB", column 1
    // goes to position 2. A letter that is missing, or placed beyond count, keeps the default.
    const char letter = static_cast<char>('A' + column - 1);
    const size_t at = orderText.find(letter);
    if (at == std::string::npos || at + 1 > count) return defaultPosition;
    return static_cast<std::uint8_t>(at + 1);
}
std::uint8_t GetLineColumnPosition(std::uint8_t defaultPosition, std::uint8_t column, std::uint8_t count) {
    return GetColumnPositionInOrder(defaultPosition, column, count, CustomColumnOrder);
}

void BeginColumnWidths(int width) {
    g_shareWidth = width;
    g_usedWidth = 2;
}
int TakeColumnWidth(double fraction) {
    // Example: BeginColumnWidths(100), then fractions 0.3 and 0.5 take 30 and 50, used width
    // becomes 2 + 31 + 51 = 84, and 16 remains.
    const int w = static_cast<int>(std::lround(g_shareWidth * fraction));
    g_usedWidth += w + 1;  // the grid line
    return w;
}
int TakeRemainingColumnWidth() { return g_shareWidth - g_usedWidth; }

bool IsColumnSelected(const std::string& selection, int index) {
    // An empty selection selects every column; otherwise column index is selected only by an 'S'
    // at that index.
    if (selection.empty()) return true;
    return index >= 0 && static_cast<size_t>(index) < selection.size() && selection[index] == 'S';
}

bool AskSkipLongSort(int rowCount) {
    // Below 1500 rows the sort never asks. The result is true when the user declines to continue.
    if (rowCount < 1500) return false;
    return !AskYesNo(TranslateText("L'ordinamento pu\xF2 richiedere alcuni minuti. Continuo ?"));
}

std::string BuildSortButtonCaption(const std::string& title, int maxLen) {
    std::string t = title;
    // Long titles are cut to maxLen - 1 characters plus "."; with maxLen 5, "Quantita" shows as
    // "Ordina x Quan.".
    if (maxLen > 0 && static_cast<int>(t.size()) > maxLen) t = t.substr(0, maxLen - 1) + ".";
    return "Ordina x " + t;
}
std::string BuildSortButtonHint(const std::string& title) { return "Ordina rispetto alla colonna \"" + title + "\""; }

std::string BuildHelpFolderPath(const std::string& name) { return BuildProgramFolderPath("Help/" + name); }
std::string BuildHelpRtfPath(const std::string& prefix, int n) {
    // A page the user enlarged and saved is kept under the base folder and shown from there.
    // Page numbers are file names: never a thousands separator ("FormDocXml_T2425.rtf").
    return ReadableProgramFilePath(BuildHelpFolderPath(prefix + IntToPlainTextLeadingZero(n) + ".rtf"));
}
// A blank server setting falls back to DataFolder; otherwise "." texts are resolved like any
// folder.
std::string GetServerFolder() { return TrimBlanks(ServerFolder).empty() ? DataFolder : ResolveFolder(ServerFolder); }

bool EnsureFolder(const std::string& folder) {
    const std::string f = TrimBlanks(folder);
    if (f.empty()) return false;
    // The text is resolved first, so ".Backup" checks or creates the folder inside DataFolder.
    const std::string resolved = ResolveFolder(f);
    if (platform::FolderExists(resolved)) return true;
    return platform::MakeFolder(resolved);
}

std::string BuildExchangeFolderPath(const std::string& name) { return BuildPath(ExchangeFolder, name); }
std::string GetExchangeFolder() { return ResolveFolderOrData(ExchangeFolder); }
// The setting text is returned as stored, not resolved.
std::string GetItemListFolder() { return UseExchangeFolderForCopies ? ExchangeFolder : SharedDataFolder; }
std::string GetRemoteSupportProgramPath() { return BuildHelpFolderPath("TeamViewerQS_it-Brevoria.exe"); }

std::string ResolveBackupFolder(const std::string& folder) {
    // Texts not starting with "." are returned unchanged. Example: ".Backup/" with company index 2
    // becomes BuildPath(OtherFolder, "Backup" + CompanyBackupSuffix()).
    if (!StartsWithRelativeMark(folder)) return folder;
    std::string rest = TrimBlanks(folder).substr(1);
    while (!rest.empty() && IsPathSeparator(rest.back())) rest.pop_back();
    return BuildPath(OtherFolder, rest + CompanyBackupSuffix());
}

std::string CompanyBackupSuffix() {
    // Unlike GetCompanyFileSuffix, this uses the company index without adding one.
    return CurrentCompanyIndex > 0 ? "_" + IntToTextLeadingZero(CurrentCompanyIndex) : std::string();
}

std::string GetArchiveErrorListPath() { return BuildTempFolderPath("ErrArch.txt"); }

namespace {
// Non-null only while an owning ArchiveErrorLinesGathered is alive, and points at its lines_.
std::string* g_gatheredErrorLines = nullptr;
}

void AppendArchiveErrorLine(const std::string& text) {
    if (g_gatheredErrorLines) {
        // Gathered lines are joined with CRLF and later written as one text.
        if (!g_gatheredErrorLines->empty()) *g_gatheredErrorLines += "\r\n";
        *g_gatheredErrorLines += text;
    } else {
        AppendLineToFile(text, GetArchiveErrorListPath(), false);
    }
    // The debug trace receives every line, gathered or not.
    AppendDebugTrace(text);
}

ArchiveErrorLinesGathered::ArchiveErrorLinesGathered() {
    // When a buffer is already installed, this object stays a non-owner, so nested scopes add to
    // the outermost buffer.
    if (g_gatheredErrorLines) return;
    g_gatheredErrorLines = &lines_;
    owner_ = true;
}

ArchiveErrorLinesGathered::~ArchiveErrorLinesGathered() {
    if (!owner_) return;
    // The pointer is cleared before the write, so lines arriving afterwards go straight to the
    // file.
    g_gatheredErrorLines = nullptr;
    if (!lines_.empty()) AppendLineToFile(lines_, GetArchiveErrorListPath(), false);
}

void SetIoResult(int code) { LastIoResult = code; }

bool CheckReadResult(const std::string& context) { return CheckReadResult(LastIoResult, context); }
bool CheckReadResult(int code, const std::string& context) {
    if (code == IoOk) return true;
    if (!context.empty()) AppendDebugErrorCode("Lettura " + context + " Errore IO ", code);
    return false;
}
bool CheckWriteResult(const std::string& context) { return CheckWriteResult(LastIoResult, context); }
bool CheckWriteResult(int code, const std::string& context) {
    // A write that reports "file not found" did not reach the disk: it is a failure, not a success.
    if (code == IoOk) return true;
    if (!context.empty()) AppendDebugErrorCode("Scrittura " + context + " Errore IO ", code);
    return false;
}

bool CanCreateMissingArchive(int ioCode, const std::string& fileName, const std::string& label, bool silent) {
    // With several workstations, only a file-not-found code allows creation. A file that exists is
    // never recreated, and silent mode skips the question.
    if (MultiWorkstationEnabled && ioCode != IoFileNotFound) return false;
    if (FileExistsAt(fileName)) return false;
    if (silent) return true;
    return AskYesNo(label + " vuoto, lo creo?");
}

bool AskQuitOnNetworkFailure() {
    return AskYesNo(TranslateText("La rete potrebbe essere non attiva. Vuoi uscire dal programma"));
}

std::string GetActivityLogFileName(int area) {
    static const char* const kParts[kActivityLogAreas] = {"Anag", "Vend", "EstC", "PnMg",
                                                           "PnCn", "Scad", "RtzM", "QtAt"};
    // Areas are 1-based; an area out of range gives an empty name, which WriteActivityLog uses to
    // skip.
    if (area < 1 || area > kActivityLogAreas) return {};
    // Example: area 2 gives SafeNameChars(ProgramName + ProgramVersion) + "_Vend.dat".
    return SafeNameChars(ProgramName + ProgramVersion) + "_" + kParts[area - 1] + ".dat";
}
std::string GetActivityLogPath(int area) { return BuildPath(ArchivesFolder, GetActivityLogFileName(area)); }

std::string BuildActivityLogLine(const std::string& dateTime, const std::string& text) {
    // The user part is the workstation number in multi-workstation mode, then "/" and the logged
    // user under access control. GetLogUserName fills in when both are blank, giving lines such as
    // "date ->  - [3/admin] text".
    std::string user = MultiWorkstationEnabled ? DigitsOrBlank(WorkstationNumber) : std::string();
    if (AccessControlEnabled) {
        if (!TrimBlanks(user).empty()) user += "/";
        user += LoggedUserName;
    }
    if (TrimBlanks(user).empty()) user = GetLogUserName();
    std::string line = dateTime + " -> ";
    if (!TrimBlanks(user).empty()) line += " - [" + user + "] ";
    return line + text;
}

void WriteActivityLog(int area, const std::string& text) {
    const std::string name = GetActivityLogFileName(area);
    if (name.empty()) return;
    // Appending never replaces an existing log: a log that cannot be opened loses this line only.
    (void)platform::AppendTextLine(GetActivityLogPath(area), BuildActivityLogLine(NowText(), text));
}

void AppendDebugErrorCode(const std::string& context, int code) {
    // Date-stamped error codes are written only when DebugLogging is on.
    if (!DebugLogging) return;
    AppendLineToFile(context + " = " + DigitsOrBlank(code), BuildSystemFolderPath("ErrDebug.dat"), true);
}
void AppendDebugTrace(const std::string& text) {
    if (!DebugLogging) return;
    AppendLineToFile(text, BuildSystemFolderPath("ErrDebug3.dat"), false);
}
void AppendDebugMessage(const std::string& text) {
    // Messages are always written to DebugMess.dat, and are shown as errors only in debug mode.
    AppendLineToFile(text, BuildSystemFolderPath("DebugMess.dat"), true);
    if (DebugLogging) ReportError(text);
}

std::string ComputeCheckChar(const std::string& text) {
    static const int kOdd[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18,
                                 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    // A blank text, or any character other than an upper-case letter or a digit, gives "*".
    if (TrimBlanks(text).empty()) return "*";
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int v;
        // Letters count 0 to 25 and digits 0 to 9. At even indexes the value is looked up in kOdd;
        // at odd indexes it is added as it is. Example: "A1" gives kOdd[0] + 1 = 2, so the result
        // is "2".
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= '0' && c <= '9') v = c - '0';
        else return "*";
        sum += (i % 2 == 0) ? kOdd[v] : v;  // positions 1, 3, 5... are the even indexes
    }
    return std::string(1, static_cast<char>('0' + sum % 10));
}

void ResetProgramValues() {
    // The program name, version and gathered-lines pointer are not touched here.
    g_shareWidth = 0;
    g_usedWidth = 2;
    DebugLogging = false;
    LastIoResult = IoOk;
}

}  // namespace core

namespace core {
void GetProgramFileDate(std::string& result) {
    // The result is cleared first, so it stays empty when the executable path is unknown or the
    // file is missing.
    result.clear();
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists()) return;
    result = info.lastModified().date().toString("dd/MM/yyyy").toStdString();
}
}  // namespace core
