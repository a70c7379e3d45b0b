/*
 * Holds the system settings in globals and moves them to and from tbSys.dat and, in
 * multi-workstation mode, its shared part tbSysMul.dat. SystemSettingsLine ties each line number
 * to its global or reserved entry and its default, and the same routine serves for the defaults,
 * for reading and for writing, depending on the SettingsLines it is given. Loading starts from the
 * defaults, reads the file, applies the range corrections, then in multi-workstation mode picks
 * the server workstation and lays the shared file over the values. Saving writes the settings, the
 * folder list and the shared file under one SettingsSave, which is committed only when all of them
 * were written.
 */
#include "core/command_failure.h"
#include "core/system_settings.h"

#include <algorithm>

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/settings_lines.h"
#include "core/settings_save.h"
#include "core/slot_file.h"
#include "core/text_lists.h"

namespace core {

int ThousandsSeparatorMode;
bool TruncateHiddenDecimals;
double DefaultVatRate;
bool SalesPricesIncludeVat;
bool PurchasePricesIncludeVat;
int ArticleColorMode;
int SalePriceFormatCode;
int DocumentTotalsFormatCode;
int EuroAmountFormatCode;
int DueAmountFormatCode;
int QuantityFormatCode;
int PositivePercentFormatCode;
bool AccountStatementSign;
int PrintFontSize;
int TextPrintFontSize;
bool AddHeaderDiscountsToLines;
bool NotifyArchiveInsert;
int WorkstationNumber;
std::string WorkstationUserName;
int TextCaseConversion;
bool PeriodicBackupEnabled;
bool ConfirmBeforeBackup;
bool BackupNewerFilesOnly;
bool BackupFolder1Enabled;
bool BackupFolder2Enabled;
bool BackupFolder3Enabled;
bool BackupAtStart;
bool BackupAtExit;
bool TimedBackupEnabled;
int TimedBackupHour;
int TimedBackupMinute;
int BackupFolder1IntervalDays;
int BackupFolder2IntervalDays;
int BackupFolder3IntervalDays;
std::string BackupFolder1Path;
std::string BackupFolder2Path;
std::string BackupFolder3Path;
bool BackupFolder3Monthly;
bool BackupIncludesPhotos;
bool ShowCurrencyConversionCommands;
int AmountFormatCode;
int StartPageChoice;
std::string QuoteKindName;
bool PrintTodayDate;
int IntegrityCheckIntervalDays;
bool IntegrityCheckEnabled;
int PurchasePriceFormatCode;
double PurchasePriceAlertPercent;
int AgentLevels;
bool BomLinkByCode;
int LineMergeKeyLength;
bool TwoDigitYearDates;
bool ThirdCodeFromUser;
bool CommittedStockEnabled;
bool CashVatEnabled;
bool AddExemptVatToTaxable;
int NegativePercentFormatCode;
int GridRowHeight;
std::string SignatureLine1;
std::string SignatureLine2;
std::string SignatureLine3;
bool GiftVatEnabled;
bool AppendCategoryNumber;
int ClientGridColor;
int GridFontSizeIncrease;
int SupplierGridColor;
bool CarryVatRoundingCent;
bool PromotionalPricesEnabled;
int SearchGroupMode;
bool ShowPdfAfterCreation;
int GridCellLeftMargin;
int GridCellTextIndent;
bool LineEditorOption;
bool SortAlphanumericOnly;
int WindowPlacementMode;
bool HighlightActiveGridRow;
bool KeepArticleLinksOnCopy;
bool CustomColumnOrderEnabled;
std::string CustomColumnOrder;
bool UseExchangeFolderForCopies;
bool PerUserFieldActivation;
std::array<std::string, 7> ExtraLineColumnNames;
bool SharedQuestionTables;
double PdfScaleFactor;

// None of these three is read from a file. ReloadSystemSettings saves and restores them, so they
// keep their values for the whole run.
bool ReservedCommandsEnabled;
std::string OrderKindName;
bool FillMissingDatePartsFromToday;

// Null until something points it at the stop request, so IsQuitRequested is false until then.
const bool* QuitRequestFlag = nullptr;
bool IsQuitRequested() { return QuitRequestFlag && *QuitRequestFlag; }

// Set by OpenParameterFile. They also decide whether a save makes safety copies and whether number
// errors are reported.
bool SystemSettingsReadOk = false;
bool SharedSettingsReadOk = false;
bool SettingsNumberError = false;
bool IsServerWorkstation;
double EuroLiraRate;

// Indexed by line number, with index 0 unused. It holds the lines that have no named global, so
// they are written back as they were read.
std::array<StoredSettingValue, kSystemSettingsLines + 1> SystemSettingsReserved;
// Called at the end of every LoadSystemSettings when it is set.
void (*ApplyLineColumnOrderHook)() = nullptr;

namespace {

// A colour below 10 read from the file is replaced by these defaults.
constexpr int kDefaultClientGridColor = 15269887;    // 0x00E8FFFF
constexpr int kDefaultSupplierGridColor = 16510950;  // 0x00FBEFE6
constexpr double kDefaultPdfScaleFactor = 1.332;
constexpr double kEuroLiraRate = 1936.27;

// One line of tbSys.dat: the value it holds and its default, written here and nowhere else (the globals
// take their defaults from here). tbSysMul.dat is a selection of these same lines (kSharedLines), so a
// value and its default are the same in both files.
void SystemSettingsLine(SettingsLines& l, int line, bool sharedFile) {
    // r is short for SystemSettingsReserved, the store of the lines that have no named global.
    auto& r = SystemSettingsReserved;
    switch (line) {
    // "10.000,00", as Italian writes amounts; a file that holds another choice keeps it.
    case 1: l.Int(ThousandsSeparatorMode, 0); break;
    case 2: l.Bool(TruncateHiddenDecimals, true); break;
    case 3: l.Real(DefaultVatRate, 22.0); break;
    case 4: l.Bool(SalesPricesIncludeVat, false); break;
    case 5: l.Bool(PurchasePricesIncludeVat, false); break;
    case 6: l.Int(ArticleColorMode, 0); break;
    case 7: l.Int(SalePriceFormatCode, 12); break;
    case 8: l.Int(DocumentTotalsFormatCode, 12); break;
    case 9: l.Int(r[9].integer, 12); break;
    case 10: l.Int(EuroAmountFormatCode, 1); break;
    case 11: l.Int(r[11].integer, 12); break;
    case 12: l.Int(DueAmountFormatCode, 12); break;
    case 13: l.Int(QuantityFormatCode, 14); break;
    case 14: l.Int(PositivePercentFormatCode, 14); break;
    case 15: l.Bool(r[15].flag, false); break;
    case 16: l.Real(r[16].real, kEuroLiraRate); break;
    case 17: l.Bool(AccountStatementSign, true); break;
    case 18: l.Int(r[18].integer, 1); break;
    case 19: l.Int(PrintFontSize, 9); break;
    case 20: l.Bool(r[20].flag, true); break;
    case 21: l.Bool(AddHeaderDiscountsToLines, false); break;
    case 22: l.Int(r[22].integer, 0); break;
    case 23:  // tbSysMul.dat keeps this text as it stands
        sharedFile ? l.RawText(r[23].text, "EIF01") : l.Text(r[23].text, "EIF01");
        break;
    case 24: l.Text(r[24].text, "UPF01"); break;
    case 25: l.Text(r[25].text, ""); break;
    case 26: l.Text(r[26].text, ""); break;
    case 27: l.Bool(NotifyArchiveInsert, false); break;
    case 28: l.Int(WorkstationNumber, 1); break;
    case 36: l.Text(WorkstationUserName, ""); break;
    case 37: l.Int(TextCaseConversion, 1); break;
    case 38: l.Bool(PeriodicBackupEnabled, true); break;
    case 39: l.Bool(ConfirmBeforeBackup, false); break;
    case 40: l.Bool(BackupNewerFilesOnly, true); break;
    case 41: l.Bool(BackupFolder1Enabled, true); break;
    case 42: l.Bool(BackupFolder2Enabled, true); break;
    case 43: l.Bool(BackupFolder3Enabled, true); break;
    case 44: l.Bool(BackupAtStart, false); break;
    case 45: l.Bool(BackupAtExit, true); break;
    case 46: l.Bool(TimedBackupEnabled, false); break;
    case 47: l.Int(TimedBackupHour, 13); break;
    case 48: l.Int(TimedBackupMinute, 30); break;
    case 49: l.Int(BackupFolder1IntervalDays, 7); break;
    case 50: l.Int(BackupFolder2IntervalDays, 19); break;
    case 51: l.Int(BackupFolder3IntervalDays, 2); break;
    case 52: l.Text(BackupFolder1Path, ".Salva1"); break;
    case 53: l.Text(BackupFolder2Path, ".Salva2"); break;
    case 54: l.Text(BackupFolder3Path, ".Salva3"); break;
    case 55: l.Bool(ShowCurrencyConversionCommands, false); break;
    case 56: l.Int(AmountFormatCode, 12); break;
    case 57: l.Int(StartPageChoice, 2); break;
    case 58: l.Bool(r[58].flag, true); break;
    case 59: l.Text(QuoteKindName, ""); break;
    case 60: l.Bool(PrintTodayDate, true); break;
    case 61: l.Int(IntegrityCheckIntervalDays, 15); break;
    // The default follows MultiWorkstationEnabled as it stands when the layout runs.
    case 62: l.Bool(IntegrityCheckEnabled, MultiWorkstationEnabled); break;
    case 63: l.Int(PurchasePriceFormatCode, 24); break;
    case 64: l.Real(PurchasePriceAlertPercent, 3.0); break;
    case 65: l.Int(r[65].integer, 8); break;
    case 66: l.Bool(r[66].flag, true); break;
    case 67: l.Int(AgentLevels, 0); break;
    case 68: l.Bool(BomLinkByCode, false); break;
    case 70: l.Int(LineMergeKeyLength, 0); break;
    case 71: l.Int(r[71].integer, 1); break;
    case 72: l.Int(r[72].integer, 1); break;
    case 73: l.Int(r[73].integer, 0); break;
    case 74: l.Int(r[74].integer, 0); break;
    case 75: l.Int(r[75].integer, 0); break;
    case 76: l.Int(r[76].integer, 0); break;
    case 77: l.Bool(r[77].flag, false); break;
    case 78: l.Bool(TwoDigitYearDates, false); break;
    case 79: l.Bool(ThirdCodeFromUser, false); break;
    case 80: l.Bool(CommittedStockEnabled, false); break;
    case 81: l.Int(r[81].integer, 5); break;
    case 82: l.Text(r[82].text, "UPF01"); break;
    case 83: l.Text(r[83].text, "EIF01"); break;
    case 84: l.Bool(CashVatEnabled, false); break;
    case 85: l.Bool(r[85].flag, false); break;
    case 86: l.Int(r[86].integer, 0); break;
    case 87: l.Bool(r[87].flag, true); break;
    case 88: l.Int(r[88].integer, 0); break;
    case 89: l.Bool(r[89].flag, false); break;
    case 90: l.Bool(AddExemptVatToTaxable, false); break;
    case 91: l.Int(r[91].integer, 6); break;
    case 92: l.InvertedBool(r[92].flag, false); break;
    case 93: l.InvertedBool(r[93].flag, true); break;
    case 94: l.Int(NegativePercentFormatCode, 22); break;
    case 95: l.Int(r[95].integer, 0); break;
    case 96: l.Int(GridRowHeight, 0); break;
    case 97: l.Text(SignatureLine1, ""); break;
    case 98: l.Text(SignatureLine2, ""); break;
    case 99: l.Text(SignatureLine3, ""); break;
    case 100: l.Bool(r[100].flag, false); break;
    case 101: l.Bool(GiftVatEnabled, false); break;
    case 102: l.Bool(BackupFolder3Monthly, true); break;
    case 103: l.Bool(r[103].flag, true); break;
    case 104: l.Bool(AppendCategoryNumber, false); break;
    case 105: l.Int(ClientGridColor, kDefaultClientGridColor); break;
    case 106: l.Int(GridFontSizeIncrease, 0); break;
    case 107: l.Int(SupplierGridColor, kDefaultSupplierGridColor); break;
    case 108: l.InvertedBool(BackupIncludesPhotos, true); break;
    case 109: l.Bool(r[109].flag, false); break;
    case 110: l.Bool(r[110].flag, false); break;
    case 111: l.Bool(CarryVatRoundingCent, false); break;
    case 112: l.Bool(PromotionalPricesEnabled, false); break;
    case 113: l.Int(SearchGroupMode, 0); break;
    case 114: l.Bool(ShowPdfAfterCreation, false); break;
    case 115: l.Bool(r[115].flag, false); break;
    case 116: l.Bool(r[116].flag, false); break;
    case 117: l.Int(GridCellLeftMargin, 0); break;
    case 118: l.Bool(LineEditorOption, false); break;
    case 119: l.Bool(r[119].flag, true); break;
    case 120: l.Bool(SortAlphanumericOnly, true); break;
    case 121: l.Int(WindowPlacementMode, 0); break;
    case 122: l.InvertedBool(HighlightActiveGridRow, true); break;
    case 123: l.Bool(r[123].flag, false); break;
    case 124: l.InvertedBool(KeepArticleLinksOnCopy, true); break;
    case 125: l.Bool(CustomColumnOrderEnabled, true); break;
    case 126: l.Text(CustomColumnOrder, "BCEFGHDAIJKLMNOPQRSTUVWXYZ"); break;
    case 127: l.Int(r[127].integer, 0); break;
    case 128: l.Bool(UseExchangeFolderForCopies, false); break;
    case 129: l.Bool(PerUserFieldActivation, false); break;
    case 130: l.Text(ExtraLineColumnNames[1], ""); break;
    case 131: l.Text(ExtraLineColumnNames[2], ""); break;
    case 132: l.Text(ExtraLineColumnNames[3], ""); break;
    case 133: l.Text(ExtraLineColumnNames[4], ""); break;
    case 134: l.Text(ExtraLineColumnNames[5], ""); break;
    case 135: l.Text(ExtraLineColumnNames[6], ""); break;
    case 136: l.Bool(SharedQuestionTables, true); break;
    case 137: l.Real(PdfScaleFactor, kDefaultPdfScaleFactor); break;
    case 138: l.InvertedBool(r[138].flag, true); break;
    // Every line number from 1 to 138 that no case above names falls here. Ignoring these lines
    // keeps the positions of the lines that follow them.
    default:  // 29, 30, 31, 32, 33, 34, 35, 69: read and ignored, written empty
        l.Ignored();
        break;
    }
}

// The tbSys.dat lines that tbSysMul.dat holds, in its order.
constexpr std::array<int, kSharedSystemSettingsLines> kSharedLines = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 21, 22, 23, 24, 37, 58, 59, 63, 64, 65, 56, 66,
    67, 70, 78, 79, 80, 81, 82, 83, 84, 86, 87, 89, 90, 100, 101, 94, 103, 104, 68, 110, 111, 112, 113, 118,
    119, 120, 123, 124, 125, 126, 129, 130, 131, 132, 133, 134, 135, 136
};

// tbSys.dat, 138 lines in order.
void SystemSettingsLayout(SettingsLines& l) {
    // Calls each line once, in file order, so the same loop gives the defaults, the reading and
    // the writing of tbSys.dat.
    for (int line = 1; line <= kSystemSettingsLines; ++line) SystemSettingsLine(l, line, false);
}

// tbSysMul.dat, 67 lines: the shared part, each value the same as its tbSys.dat line.
void SharedSystemSettingsLayout(SettingsLines& l) {
    // Goes through kSharedLines in the order of the array, which is not ascending (56 comes after
    // 65, 94 after 101, 68 after 104). Line i of tbSysMul.dat is therefore the i-th entry of the
    // array.
    for (int line : kSharedLines) SystemSettingsLine(l, line, true);
}

std::string SystemSettingsPath() { return BuildSystemFolderPath(kSystemSettingsFile); }

// A number another running program holds on the server folder: a copy that brings it stops the start.
std::string NumberInUseNote(const std::string& value) {
    const int number = TextToIntDef(TrimBlanks(value));
    // Single-workstation mode, or a number no other running program holds, gives no note. A copy
    // holding "2" while another program runs workstation 2 on ServerFolder gets the note.
    if (!MultiWorkstationEnabled || !IsWorkstationNumberRunningElsewhere(ServerFolder, number)) return {};
    return " (numero gi\xE0 usato da un'altra postazione in esecuzione)";
}

// The workstation's number and name say how it works with the others.
const SettingsShape kSystemSettingsShape{
    SystemSettingsLayout, {}, {{28, "postazione N\xB0", &NumberInUseNote}, {36, "nome"}}};
// The shared file names no lines of its own in its messages.
const SettingsShape kSharedSystemSettingsShape{SharedSystemSettingsLayout, {}, {}};

// The values that depend on others or must stay in range after any reading.
void ApplyReadCorrections() {
    SystemSettingsReserved[15].flag = false;
    TextPrintFontSize = PrintFontSize;
    // 0 becomes 1, and 15 with MaxWorkstations 10 becomes 10. std::max keeps the upper bound at
    // least 1, so the clamp range stays valid when MaxWorkstations is below 1.
    WorkstationNumber = std::clamp(WorkstationNumber, 1, std::max(1, MaxWorkstations));
    SystemSettingsReserved[72].integer = std::clamp(SystemSettingsReserved[72].integer, 1, 99);
    if (SystemSettingsReserved[91].integer < 1) SystemSettingsReserved[91].integer = 6;
    if (ClientGridColor < 10) ClientGridColor = kDefaultClientGridColor;
    if (SupplierGridColor < 10) SupplierGridColor = kDefaultSupplierGridColor;
    // Derived from the margin rather than read: a margin of 0 gives an indent of 3, and a margin
    // of 2 gives 1.
    GridCellTextIndent = 3 - GridCellLeftMargin;
    if (PdfScaleFactor < 0.01) PdfScaleFactor = kDefaultPdfScaleFactor;
}

}  // namespace

std::string SharedSystemSettingsPath() { return BuildPath(SharedDataFolder, kSharedSystemSettingsFile); }

void SetDefaultSystemSettings() {
    SettingsLines defaults;
    SystemSettingsLayout(defaults);
    // The layout sets only values that have lines, so the values derived from them are worked out
    // again here.
    TextPrintFontSize = PrintFontSize;
    GridCellTextIndent = 3 - GridCellLeftMargin;
    // Server until LoadSystemSettings decides from the mode and the workstation number.
    IsServerWorkstation = true;
    WorkstationUserName.clear();
    ReservedCommandsEnabled = false;
    OrderKindName.clear();
    FillMissingDatePartsFromToday = true;
    EuroLiraRate = kEuroLiraRate;
}

namespace {
// The globals have no initial values of their own: they start from the defaults above, as after a reset.
[[maybe_unused]] const bool kSettingsDefaultsAssigned = (SetDefaultSystemSettings(), true);
}  // namespace

// An empty path means the standard file, together with the folder list and the shared file. Any
// other path reads only that file.
bool LoadSystemSettings(const std::string& path) {
    SetDefaultSystemSettings();
    const bool standard = path.empty();
    const std::string file = standard ? SystemSettingsPath() : path;
    // The folders first: the question about a damaged file's safety copy tells whether the number the copy
    // brings is held on the server folder.
    if (standard) ReadFolderListFile();
    platform::TextReader reader;
    // Returns whether the file opened, and sets SystemSettingsReadOk to say whether it read whole.
    const bool opened = OpenParameterFile(reader, SystemSettingsReadOk, file, standard, &kSystemSettingsShape);
    if (opened) {
        // tbSys.dat is read and written with ZeroStyle::Blank, and tbSysMul.dat with
        // ZeroStyle::Digit, each style the same both ways.
        SettingsLines lines(reader, ZeroStyle::Blank);
        SystemSettingsLayout(lines);
        reader.Close();
        // Replaced by the shared file's result when the shared file is read afterwards.
        SettingsNumberError = lines.NumberError();
        ApplyReadCorrections();
        // A file that did not read whole was named with its fault already.
        if (standard && SystemSettingsReadOk) ReportSettingsNumberError(SettingsNumberError, kSystemSettingsFile);
    }
    // A blank or missing folder path falls back to its default name, even when the file did not
    // open.
    if (TrimBlanks(BackupFolder1Path).empty()) BackupFolder1Path = ".Salva1";
    if (TrimBlanks(BackupFolder2Path).empty()) BackupFolder2Path = ".Salva2";
    if (TrimBlanks(BackupFolder3Path).empty()) BackupFolder3Path = ".Salva3";
    if (MultiWorkstationEnabled) {
        // Only workstation 1 is the server; in single-workstation mode there is no server.
        IsServerWorkstation = WorkstationNumber == 1;
        // The shared lines overwrite the values just read from tbSys.dat, and the corrections are
        // applied again afterwards.
        if (standard) LoadSharedSystemSettings();
    } else {
        IsServerWorkstation = false;
    }
    EuroLiraRate = kEuroLiraRate;
    // Runs after every value is final, including the column order and the extra column names.
    if (ApplyLineColumnOrderHook) ApplyLineColumnOrderHook();
    // True when the file opened, even if some lines did not read.
    return opened;
}

void LoadSharedSystemSettings() {
    // When a stop is requested, the values from tbSys.dat stay as they are.
    if (IsQuitRequested()) return;
    platform::TextReader reader;
    // A file that does not open leaves the values read from tbSys.dat.
    if (!OpenParameterFile(reader, SharedSettingsReadOk, SharedSystemSettingsPath(), false, &kSharedSystemSettingsShape))
        return;
    SettingsLines lines(reader, ZeroStyle::Digit);
    SharedSystemSettingsLayout(lines);
    reader.Close();
    SettingsNumberError = lines.NumberError();
    ApplyReadCorrections();
    if (SharedSettingsReadOk) ReportSettingsNumberError(SettingsNumberError, kSharedSystemSettingsFile);
}

namespace {
// The SettingsLines writes into text within the inner scope, and that scope ends before the text
// is saved.
bool WriteSettingsFile(const std::string& path, bool makeBackups, ZeroStyle style, const SettingsShape& shape) {
    std::string text;
    {
        SettingsLines lines(text, style);
        shape.layout(lines);
    }
    // makeBackups is the ReadOk flag of the file, so safety copies are made only of a file that
    // read whole.
    return SaveParameterText(path, text, makeBackups, &shape, "Impostazioni non salvate");
}
}  // namespace

bool SaveSystemSettings() {
    // The settings, the folder list and the shared lines: all of them or none.
    SettingsSave save;
    // The writes are tried in order, and the first one to fail returns false before Commit, so the
    // later ones are not attempted. The shared file is written only in multi-workstation mode.
    if (!WriteSettingsFile(SystemSettingsPath(), SystemSettingsReadOk, ZeroStyle::Blank, kSystemSettingsShape) ||
        !WriteFolderListFile(SystemSettingsReadOk) || (MultiWorkstationEnabled && !SaveSharedSystemSettings()))
        return false;
    return save.Commit();
}

void ReloadSystemSettings() {
    // The loader starts from the defaults, which would also switch off the values kept for the run only.
    const bool reserved = ReservedCommandsEnabled;
    const std::string orderKind = OrderKindName;
    const bool fillDates = FillMissingDatePartsFromToday;
    // Reads the standard file together with the folder list and, in multi-workstation mode, the
    // shared file.
    LoadSystemSettings("");
    ReservedCommandsEnabled = reserved;
    OrderKindName = orderKind;
    FillMissingDatePartsFromToday = fillDates;
}

// Reloads from disk so the change applies to what the files hold now, then saves. If the save
// fails, it reloads again so the globals match the disk rather than the change that was not saved.
bool ChangeSystemSettings(const std::function<void()>& change) {
    const CommandFailure failure;  // the settings and the folder list refused by one disk: told once
    ReloadSystemSettings();
    change();
    if (SaveSystemSettings()) return true;
    ReloadSystemSettings();
    return false;
}

std::string SystemSettingsFileDamage(const std::string& path) { return SettingsFileDamage(path, &kSystemSettingsShape); }

// Writes only this file at the given path: no safety copies, no folder list and no shared file.
bool SaveSystemSettingsAs(const std::string& path) {
    return WriteSettingsFile(path, false, ZeroStyle::Blank, kSystemSettingsShape);
}

bool SaveSharedSystemSettings() {
    // When a stop is requested, reports success without writing, so SaveSystemSettings can go on
    // to its commit.
    if (IsQuitRequested()) return true;
    return WriteSettingsFile(SharedSystemSettingsPath(), SharedSettingsReadOk, ZeroStyle::Digit,
                             kSharedSystemSettingsShape);
}

}  // namespace core
