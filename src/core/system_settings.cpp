#include "core/system_settings.h"

#include <algorithm>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/settings_lines.h"
#include "core/text_lists.h"

namespace core {

int ThousandsSeparatorMode = 1;
bool TruncateHiddenDecimals = true;
double DefaultVatRate = 22.0;
bool SalesPricesIncludeVat = false;
bool PurchasePricesIncludeVat = false;
int ArticleColorMode = 0;
int SalePriceFormatCode = 12;
int DocumentTotalsFormatCode = 12;
int EuroAmountFormatCode = 1;
int DueAmountFormatCode = 12;
int QuantityFormatCode = 14;
int PositivePercentFormatCode = 14;
bool AccountStatementSign = true;
int PrintFontSize = 9;
int TextPrintFontSize = 9;
bool AddHeaderDiscountsToLines = false;
bool NotifyArchiveInsert = false;
int WorkstationNumber = 1;
std::string WorkstationUserName;
int TextCaseConversion = 1;
bool PeriodicBackupEnabled = true;
bool ConfirmBeforeBackup = false;
bool BackupNewerFilesOnly = true;
bool BackupFolder1Enabled = true;
bool BackupFolder2Enabled = true;
bool BackupFolder3Enabled = true;
bool BackupAtStart = false;
bool BackupAtExit = true;
bool TimedBackupEnabled = false;
int TimedBackupHour = 13;
int TimedBackupMinute = 30;
int BackupFolder1IntervalDays = 7;
int BackupFolder2IntervalDays = 19;
int BackupFolder3IntervalDays = 2;
std::string BackupFolder1Path = ".Salva1";
std::string BackupFolder2Path = ".Salva2";
std::string BackupFolder3Path = ".Salva3";
bool BackupFolder3Monthly = true;
bool BackupIncludesPhotos = true;
bool ShowCurrencyConversionCommands = false;
int AmountFormatCode = 12;
int StartPageChoice = 2;
std::string QuoteKindName;
bool PrintTodayDate = true;
int IntegrityCheckIntervalDays = 15;
bool IntegrityCheckEnabled = false;
int PurchasePriceFormatCode = 24;
double PurchasePriceAlertPercent = 3.0;
int AgentLevels = 0;
bool BomLinkByCode = false;
int LineMergeKeyLength = 0;
bool TwoDigitYearDates = false;
bool ThirdCodeFromUser = false;
bool CommittedStockEnabled = false;
bool CashVatEnabled = false;
bool AddExemptVatToTaxable = false;
int NegativePercentFormatCode = 22;
int GridRowHeight = 0;
std::string SignatureLine1;
std::string SignatureLine2;
std::string SignatureLine3;
bool GiftVatEnabled = false;
bool AppendCategoryNumber = false;
int ClientGridColor = 15269887;
int GridFontSizeIncrease = 0;
int SupplierGridColor = 16510950;
bool CarryVatRoundingCent = false;
bool PromotionalPricesEnabled = false;
int SearchGroupMode = 0;
bool ShowPdfAfterCreation = false;
int GridCellLeftMargin = 0;
int GridCellTextIndent = 3;
bool LineEditorOption = false;
bool SortAlphanumericOnly = true;
int WindowPlacementMode = 0;
bool HighlightActiveGridRow = true;
bool KeepArticleLinksOnCopy = true;
bool CustomColumnOrderEnabled = true;
std::string CustomColumnOrder = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";
bool UseExchangeFolderForCopies = false;
bool PerUserFieldActivation = false;
std::array<std::string, 7> ExtraLineColumnNames;
bool SharedQuestionTables = true;
double PdfScaleFactor = 1.332;

bool ReservedCommandsEnabled = false;
std::string OrderKindName;
bool FillMissingDatePartsFromToday = true;

const bool* QuitRequestFlag = nullptr;
// IsQuitRequested lives with the slot file, which also honours the flag the slot routines set.

bool SystemSettingsReadOk = false;
bool SharedSettingsReadOk = false;
bool SettingsNumberError = false;
bool IsServerWorkstation = true;
double EuroLiraRate = 1936.27;

std::array<StoredSettingValue, kSystemSettingsLines + 1> SystemSettingsReserved;
void (*ApplyLineColumnOrderHook)() = nullptr;

namespace {

constexpr int kDefaultClientGridColor = 15269887;    // 0x00E8FFFF
constexpr int kDefaultSupplierGridColor = 16510950;  // 0x00FBEFE6
constexpr double kDefaultPdfScaleFactor = 1.332;
constexpr double kEuroLiraRate = 1936.27;

// tbSys.dat, 138 lines in order.
void SystemSettingsLayout(SettingsLines& l) {
    auto& r = SystemSettingsReserved;
    l.Int(ThousandsSeparatorMode, 1);                  // 1
    l.Bool(TruncateHiddenDecimals, true);
    l.Real(DefaultVatRate, 22.0);
    l.Bool(SalesPricesIncludeVat, false);
    l.Bool(PurchasePricesIncludeVat, false);           // 5
    l.Int(ArticleColorMode, 0);
    l.Int(SalePriceFormatCode, 12);
    l.Int(DocumentTotalsFormatCode, 12);
    l.Int(r[9].integer, 12);
    l.Int(EuroAmountFormatCode, 1);                    // 10
    l.Int(r[11].integer, 12);
    l.Int(DueAmountFormatCode, 12);
    l.Int(QuantityFormatCode, 14);
    l.Int(PositivePercentFormatCode, 14);
    l.Bool(r[15].flag, false);                         // 15
    l.Real(r[16].real, kEuroLiraRate);
    l.Bool(AccountStatementSign, true);
    l.Int(r[18].integer, 1);
    l.Int(PrintFontSize, 9);
    l.Bool(r[20].flag, true);                          // 20
    l.Bool(AddHeaderDiscountsToLines, false);
    l.Int(r[22].integer, 0);
    l.Text(r[23].text, "EIF01");
    l.Text(r[24].text, "UPF01");
    l.Text(r[25].text, "");                            // 25
    l.Text(r[26].text, "");
    l.Bool(NotifyArchiveInsert, false);
    l.Int(WorkstationNumber, 1);
    for (int line = 29; line <= 35; ++line) l.Ignored();
    l.Text(WorkstationUserName, "");                   // 36
    l.Int(TextCaseConversion, 1);
    l.Bool(PeriodicBackupEnabled, true);
    l.Bool(ConfirmBeforeBackup, false);
    l.Bool(BackupNewerFilesOnly, true);                // 40
    l.Bool(BackupFolder1Enabled, true);
    l.Bool(BackupFolder2Enabled, true);
    l.Bool(BackupFolder3Enabled, true);
    l.Bool(BackupAtStart, false);
    l.Bool(BackupAtExit, true);                        // 45
    l.Bool(TimedBackupEnabled, false);
    l.Int(TimedBackupHour, 13);
    l.Int(TimedBackupMinute, 30);
    l.Int(BackupFolder1IntervalDays, 7);
    l.Int(BackupFolder2IntervalDays, 19);              // 50
    l.Int(BackupFolder3IntervalDays, 2);
    l.Text(BackupFolder1Path, ".Salva1");
    l.Text(BackupFolder2Path, ".Salva2");
    l.Text(BackupFolder3Path, ".Salva3");
    l.Bool(ShowCurrencyConversionCommands, false);     // 55
    l.Int(AmountFormatCode, 12);
    l.Int(StartPageChoice, 2);
    l.Bool(r[58].flag, true);
    l.Text(QuoteKindName, "");
    l.Bool(PrintTodayDate, true);                      // 60
    l.Int(IntegrityCheckIntervalDays, 15);
    l.Bool(IntegrityCheckEnabled, MultiWorkstationEnabled);
    l.Int(PurchasePriceFormatCode, 24);
    l.Real(PurchasePriceAlertPercent, 3.0);
    l.Int(r[65].integer, 8);                           // 65
    l.Bool(r[66].flag, true);
    l.Int(AgentLevels, 0);
    l.Bool(BomLinkByCode, false);
    l.Ignored();                                       // 69
    l.Int(LineMergeKeyLength, 0);                      // 70
    l.Int(r[71].integer, 1);
    l.Int(r[72].integer, 1);
    for (int line = 73; line <= 76; ++line) l.Int(r[line].integer, 0);
    l.Bool(r[77].flag, false);
    l.Bool(TwoDigitYearDates, false);
    l.Bool(ThirdCodeFromUser, false);
    l.Bool(CommittedStockEnabled, false);              // 80
    l.Int(r[81].integer, 5);
    l.Text(r[82].text, "UPF01");
    l.Text(r[83].text, "EIF01");
    l.Bool(CashVatEnabled, false);
    l.Bool(r[85].flag, false);                         // 85
    l.Int(r[86].integer, 0);
    l.Bool(r[87].flag, true);
    l.Int(r[88].integer, 0);
    l.Bool(r[89].flag, false);
    l.Bool(AddExemptVatToTaxable, false);              // 90
    l.Int(r[91].integer, 6);
    l.InvertedBool(r[92].flag, false);
    l.InvertedBool(r[93].flag, true);
    l.Int(NegativePercentFormatCode, 22);
    l.Int(r[95].integer, 0);                           // 95
    l.Int(GridRowHeight, 0);
    l.Text(SignatureLine1, "");
    l.Text(SignatureLine2, "");
    l.Text(SignatureLine3, "");
    l.Bool(r[100].flag, false);                        // 100
    l.Bool(GiftVatEnabled, false);
    l.Bool(BackupFolder3Monthly, true);
    l.Bool(r[103].flag, true);
    l.Bool(AppendCategoryNumber, false);
    l.Int(ClientGridColor, kDefaultClientGridColor);   // 105
    l.Int(GridFontSizeIncrease, 0);
    l.Int(SupplierGridColor, kDefaultSupplierGridColor);
    l.InvertedBool(BackupIncludesPhotos, true);
    l.Bool(r[109].flag, false);
    l.Bool(r[110].flag, false);                        // 110
    l.Bool(CarryVatRoundingCent, false);
    l.Bool(PromotionalPricesEnabled, false);
    l.Int(SearchGroupMode, 0);
    l.Bool(ShowPdfAfterCreation, false);
    l.Bool(r[115].flag, false);                        // 115
    l.Bool(r[116].flag, false);
    l.Int(GridCellLeftMargin, 0);
    l.Bool(LineEditorOption, false);
    l.Bool(r[119].flag, true);
    l.Bool(SortAlphanumericOnly, true);                // 120
    l.Int(WindowPlacementMode, 0);
    l.InvertedBool(HighlightActiveGridRow, true);
    l.Bool(r[123].flag, false);
    l.InvertedBool(KeepArticleLinksOnCopy, true);
    l.Bool(CustomColumnOrderEnabled, true);            // 125
    l.Text(CustomColumnOrder, "BCEFGHDAIJKLMNOPQRSTUVWXYZ");
    l.Int(r[127].integer, 0);
    l.Bool(UseExchangeFolderForCopies, false);
    l.Bool(PerUserFieldActivation, false);
    for (int i = 1; i <= 6; ++i) l.Text(ExtraLineColumnNames[i], "");  // 130-135
    l.Bool(SharedQuestionTables, true);
    l.Real(PdfScaleFactor, kDefaultPdfScaleFactor);
    l.InvertedBool(r[138].flag, true);                 // 138
}

// tbSysMul.dat, 67 lines: the shared part, each value the same as its tbSys.dat line.
void SharedSystemSettingsLayout(SettingsLines& l) {
    auto& r = SystemSettingsReserved;
    l.Int(ThousandsSeparatorMode, 1);                  // 1
    l.Bool(TruncateHiddenDecimals, true);
    l.Real(DefaultVatRate, 22.0);
    l.Bool(SalesPricesIncludeVat, false);
    l.Bool(PurchasePricesIncludeVat, false);           // 5
    l.Int(ArticleColorMode, 0);
    l.Int(SalePriceFormatCode, 12);
    l.Int(DocumentTotalsFormatCode, 12);
    l.Int(r[9].integer, 12);
    l.Int(EuroAmountFormatCode, 1);                    // 10
    l.Int(r[11].integer, 12);
    l.Int(DueAmountFormatCode, 12);
    l.Int(QuantityFormatCode, 14);
    l.Int(PositivePercentFormatCode, 14);
    l.Real(r[16].real, kEuroLiraRate);                 // 15
    l.Bool(AccountStatementSign, true);
    l.Int(r[18].integer, 1);
    l.Bool(AddHeaderDiscountsToLines, false);
    l.Int(r[22].integer, 0);
    l.RawText(r[23].text, "EIF01");                    // 20: written unchanged
    l.Text(r[24].text, "UPF01");
    l.Int(TextCaseConversion, 1);
    l.Bool(r[58].flag, true);
    l.Text(QuoteKindName, "");
    l.Int(PurchasePriceFormatCode, 24);                // 25
    l.Real(PurchasePriceAlertPercent, 3.0);
    l.Int(r[65].integer, 8);
    l.Int(AmountFormatCode, 12);
    l.Bool(r[66].flag, true);
    l.Int(AgentLevels, 0);                             // 30
    l.Int(LineMergeKeyLength, 0);
    l.Bool(TwoDigitYearDates, false);
    l.Bool(ThirdCodeFromUser, false);
    l.Bool(CommittedStockEnabled, false);
    l.Int(r[81].integer, 5);                           // 35
    l.Text(r[82].text, "UPF01");
    l.Text(r[83].text, "EIF01");
    l.Bool(CashVatEnabled, false);
    l.Int(r[86].integer, 0);
    l.Bool(r[87].flag, true);                          // 40
    l.Bool(r[89].flag, false);
    l.Bool(AddExemptVatToTaxable, false);
    l.Bool(r[100].flag, false);
    l.Bool(GiftVatEnabled, false);
    l.Int(NegativePercentFormatCode, 22);              // 45
    l.Bool(r[103].flag, true);
    l.Bool(AppendCategoryNumber, false);
    l.Bool(BomLinkByCode, false);
    l.Bool(r[110].flag, false);
    l.Bool(CarryVatRoundingCent, false);               // 50
    l.Bool(PromotionalPricesEnabled, false);
    l.Int(SearchGroupMode, 0);
    l.Bool(LineEditorOption, false);
    l.Bool(r[119].flag, true);
    l.Bool(SortAlphanumericOnly, true);                // 55
    l.Bool(r[123].flag, false);
    l.InvertedBool(KeepArticleLinksOnCopy, true);
    l.Bool(CustomColumnOrderEnabled, true);
    l.Text(CustomColumnOrder, "BCEFGHDAIJKLMNOPQRSTUVWXYZ");
    l.Bool(PerUserFieldActivation, false);             // 60
    for (int i = 1; i <= 6; ++i) l.Text(ExtraLineColumnNames[i], "");  // 61-66
    l.Bool(SharedQuestionTables, true);                // 67
}

std::string SystemSettingsPath() { return BuildSystemFolderPath("tbSys.dat"); }
std::string SharedSystemSettingsPath() { return BuildPath(SharedDataFolder, "tbSysMul.dat"); }

// The values that depend on others or must stay in range after any reading.
void ApplyReadCorrections() {
    SystemSettingsReserved[15].flag = false;
    TextPrintFontSize = PrintFontSize;
    WorkstationNumber = std::clamp(WorkstationNumber, 1, std::max(1, MaxWorkstations));
    SystemSettingsReserved[72].integer = std::clamp(SystemSettingsReserved[72].integer, 1, 99);
    if (SystemSettingsReserved[91].integer < 1) SystemSettingsReserved[91].integer = 6;
    if (ClientGridColor < 10) ClientGridColor = kDefaultClientGridColor;
    if (SupplierGridColor < 10) SupplierGridColor = kDefaultSupplierGridColor;
    GridCellTextIndent = 3 - GridCellLeftMargin;
    if (PdfScaleFactor < 0.01) PdfScaleFactor = kDefaultPdfScaleFactor;
}

}  // namespace

void SetDefaultSystemSettings() {
    SettingsLines defaults;
    SystemSettingsLayout(defaults);
    TextPrintFontSize = PrintFontSize;
    GridCellTextIndent = 3 - GridCellLeftMargin;
    IsServerWorkstation = true;
    WorkstationUserName.clear();
    ReservedCommandsEnabled = false;
    OrderKindName.clear();
    FillMissingDatePartsFromToday = true;
    EuroLiraRate = kEuroLiraRate;
}

bool LoadSystemSettings(const std::string& path) {
    SetDefaultSystemSettings();
    const bool standard = path.empty();
    const std::string file = standard ? SystemSettingsPath() : path;
    platform::TextReader reader;
    const bool opened = OpenParameterFile(reader, SystemSettingsReadOk, file, standard);
    if (opened) {
        SettingsLines lines(reader, ZeroStyle::Blank);
        SystemSettingsLayout(lines);
        reader.Close();
        SettingsNumberError = lines.NumberError();
        ApplyReadCorrections();
        if (standard) ReportSettingsNumberError(SettingsNumberError, "tbSys.dat");
    }
    if (TrimBlanks(BackupFolder1Path).empty()) BackupFolder1Path = ".Salva1";
    if (TrimBlanks(BackupFolder2Path).empty()) BackupFolder2Path = ".Salva2";
    if (TrimBlanks(BackupFolder3Path).empty()) BackupFolder3Path = ".Salva3";
    if (standard) ReadFolderListFile();
    if (MultiWorkstationEnabled) {
        IsServerWorkstation = WorkstationNumber == 1;
        if (standard) LoadSharedSystemSettings();
    } else {
        IsServerWorkstation = false;
    }
    EuroLiraRate = kEuroLiraRate;
    if (ApplyLineColumnOrderHook) ApplyLineColumnOrderHook();
    return opened;
}

void LoadSharedSystemSettings() {
    if (IsQuitRequested()) return;
    platform::TextReader reader;
    if (!OpenParameterFile(reader, SharedSettingsReadOk, SharedSystemSettingsPath(), false)) return;
    SettingsLines lines(reader, ZeroStyle::Digit);
    SharedSystemSettingsLayout(lines);
    reader.Close();
    SettingsNumberError = lines.NumberError();
    ApplyReadCorrections();
    ReportSettingsNumberError(SettingsNumberError, "tbSysMul.dat");
}

namespace {
bool WriteSettingsFile(const std::string& path, bool makeBackups, ZeroStyle style, void (*layout)(SettingsLines&)) {
    platform::TextWriter writer;
    if (!SaveParameterFile(writer, makeBackups, path)) {
        ShowErrorWith("Nel salvataggio del file ", path);
        return false;
    }
    SettingsLines lines(writer, style);
    layout(lines);
    if (!writer.Commit()) {
        ShowErrorWith("Nel salvataggio del file ", path);
        return false;
    }
    return true;
}
}  // namespace

bool SaveSystemSettings() {
    bool ok = WriteSettingsFile(SystemSettingsPath(), SystemSettingsReadOk, ZeroStyle::Blank, SystemSettingsLayout);
    ok = WriteFolderListFile(SystemSettingsReadOk) && ok;
    if (MultiWorkstationEnabled) ok = SaveSharedSystemSettings() && ok;
    return ok;
}

bool SaveSharedSystemSettings() {
    if (IsQuitRequested()) return true;
    return WriteSettingsFile(SharedSystemSettingsPath(), SharedSettingsReadOk, ZeroStyle::Digit,
                             SharedSystemSettingsLayout);
}

}  // namespace core
