#pragma once
// System settings: program-wide values kept in "tbSys.dat" of the system folder (138 lines) and, in
// multi-workstation mode, the part shared by every workstation in "tbSysMul.dat" of the shared data
// folder (67 lines), read after tbSys.dat and overriding it. The comment after each global gives its
// tbSys.dat line; its default is written once, in the file's layout (system_settings.cpp), and assigned
// by SetDefaultSystemSettings at start-up and at every reset.
//
// One name per value: where the services of e-invoicing, printing and administration name a value differently, the
// code uses the first name; never add a second global for the other. CalculatorOption (CalculatorScientific),
// CalculatorDecimalsChoice (CalculatorDecimalsIndex), DateCalculatorSetting1 (DateCalcUnitIndex),
// DateCalculatorSetting2 (DateCalcQuickAmountIndex), DateCalculatorOption line 451 (InterestCapitalised),
// DateCalculatorValue line 452 (InterestRatePercent), LetterWriterSetting line 423 (LetterBinderIndex),
// IntegrityCheckLastDate (LastIntegrityCheckDate), IntegrityCheckLastTime (LastIntegrityCheckDuration),
// BackupIncludesPhotos (BackupPhotosEnabled), QuoteKindName (QuoteKindCustomName), RestoreFolder1, RestoreFolder2,
// RestoreText (the restore's source folder, system data folder and options text); most are in last_values.h.
// ReservedCommandsEnabled, OrderKindName and FillMissingDatePartsFromToday are kept for the run only.
// WorkstationNumber, WorkstationUserName and IsServerWorkstation are declared here.
#include <array>
#include <functional>
#include <string>

namespace core {

// Number formats and prices.
extern int ThousandsSeparatorMode;          // 1: 0 ".", 1 blank, 2 none
extern bool TruncateHiddenDecimals;         // 2
extern double DefaultVatRate;               // 3: 22
extern bool SalesPricesIncludeVat;          // 4
extern bool PurchasePricesIncludeVat;       // 5
extern int ArticleColorMode;                // 6
extern int SalePriceFormatCode;             // 7: 12
extern int DocumentTotalsFormatCode;        // 8: 12
extern int EuroAmountFormatCode;            // 10: 1
extern int DueAmountFormatCode;             // 12: 12
extern int QuantityFormatCode;              // 13: 14
extern int PositivePercentFormatCode;       // 14: 14
extern bool AccountStatementSign;           // 17: true
extern int PrintFontSize;                   // 19: 9
extern int TextPrintFontSize;               // takes the value of line 19 when read
extern bool AddHeaderDiscountsToLines;      // 21
extern bool NotifyArchiveInsert;            // 27

// Workstation identity.
extern int WorkstationNumber;               // 28: 1, clamped to 1..MaxWorkstations when read
extern std::string WorkstationUserName;     // 36
extern int TextCaseConversion;              // 37: 1

// Backups.
extern bool PeriodicBackupEnabled;          // 38: true
extern bool ConfirmBeforeBackup;            // 39
extern bool BackupNewerFilesOnly;           // 40: true
extern bool BackupFolder1Enabled;           // 41: true
extern bool BackupFolder2Enabled;           // 42: true
extern bool BackupFolder3Enabled;           // 43: true
extern bool BackupAtStart;                  // 44
extern bool BackupAtExit;                   // 45: true
extern bool TimedBackupEnabled;             // 46
extern int TimedBackupHour;                 // 47: 13
extern int TimedBackupMinute;               // 48: 30
extern int BackupFolder1IntervalDays;       // 49: 7
extern int BackupFolder2IntervalDays;       // 50: 19
extern int BackupFolder3IntervalDays;       // 51: 2
extern std::string BackupFolder1Path;       // 52: ".Salva1" (also when read blank)
extern std::string BackupFolder2Path;       // 53: ".Salva2"
extern std::string BackupFolder3Path;       // 54: ".Salva3"
extern bool BackupFolder3Monthly;           // 102: true
extern bool BackupIncludesPhotos;           // 108 (inverted): true

extern bool ShowCurrencyConversionCommands; // 55
extern int AmountFormatCode;                // 56: 12
extern int StartPageChoice;                 // 57: 2
extern std::string QuoteKindName;           // 59
extern bool PrintTodayDate;                 // 60: true
extern int IntegrityCheckIntervalDays;      // 61: 15
extern bool IntegrityCheckEnabled;          // 62: default MultiWorkstationEnabled
extern int PurchasePriceFormatCode;         // 63: 24
extern double PurchasePriceAlertPercent;    // 64: 3
extern int AgentLevels;                     // 67
extern bool BomLinkByCode;                  // 68
extern int LineMergeKeyLength;              // 70
extern bool TwoDigitYearDates;              // 78
extern bool ThirdCodeFromUser;              // 79
extern bool CommittedStockEnabled;          // 80
extern bool CashVatEnabled;                 // 84
extern bool AddExemptVatToTaxable;          // 90
extern int NegativePercentFormatCode;       // 94: 22
extern int GridRowHeight;                   // 96
extern std::string SignatureLine1;          // 97
extern std::string SignatureLine2;          // 98
extern std::string SignatureLine3;          // 99
extern bool GiftVatEnabled;                 // 101
extern bool AppendCategoryNumber;           // 104
extern int ClientGridColor;                 // 105: 0x00E8FFFF (values below 10 become it)
extern int GridFontSizeIncrease;            // 106
extern int SupplierGridColor;               // 107: 0x00FBEFE6 (values below 10 become it)
extern bool CarryVatRoundingCent;           // 111
extern bool PromotionalPricesEnabled;       // 112
extern int SearchGroupMode;                 // 113
extern bool ShowPdfAfterCreation;           // 114
extern int GridCellLeftMargin;              // 117
extern int GridCellTextIndent;              // 3 - GridCellLeftMargin, set when read
extern bool LineEditorOption;               // 118
extern bool SortAlphanumericOnly;           // 120: true
extern int WindowPlacementMode;             // 121
extern bool HighlightActiveGridRow;         // 122 (inverted): true
extern bool KeepArticleLinksOnCopy;         // 124 (inverted): true
extern bool CustomColumnOrderEnabled;       // 125: true
extern std::string CustomColumnOrder;       // 126: "BCEFGHDAIJKLMNOPQRSTUVWXYZ"
extern bool UseExchangeFolderForCopies;     // 128
extern bool PerUserFieldActivation;         // 129
extern std::array<std::string, 7> ExtraLineColumnNames;  // 130-135: entries 1..6 (0 unused)
extern bool SharedQuestionTables;           // 136: true
extern double PdfScaleFactor;               // 137: 1.332 (values below 0.01 become it)

// Values no settings line holds: kept for the run only.
extern bool ReservedCommandsEnabled;        // shows the reserved commands (logs, "Ripristina")
extern std::string OrderKindName;           // the user's name of the order kind; blank: the default
extern bool FillMissingDatePartsFromToday;  // a typed date without month or year takes today's

// The spine's stop request, which the readers and writers of the shared files respect: the spine
// points it at its flag at start-up (the core cannot see the spine).
extern const bool* QuitRequestFlag;
bool IsQuitRequested();

// State of the files.
extern bool SystemSettingsReadOk;   // tbSys.dat last read from its main file: saving may make backups
extern bool SharedSettingsReadOk;   // the same for tbSysMul.dat
extern bool SettingsNumberError;    // a bad number was read from the file being read
extern bool IsServerWorkstation;    // derived when read: multi-workstation mode and workstation 1
extern double EuroLiraRate;         // 1936.27, set by every load

// Reserved lines of tbSys.dat: read, kept and written back so the file keeps its layout. Indexed by
// line number; only the reserved lines are used.
struct StoredSettingValue {
    int integer = 0;
    bool flag = false;
    double real = 0;
    std::string text;
};
constexpr int kSystemSettingsLines = 138;
constexpr int kSharedSystemSettingsLines = 67;
extern std::array<StoredSettingValue, kSystemSettingsLines + 1> SystemSettingsReserved;

// Recomputes the document-line column positions from CustomColumnOrder after every load: the documents
// subsystem's routine, installed by `app::WireModules` (the core cannot call it directly). Optional: the
// editing session and the line history recompute the positions themselves before using them.
extern void (*ApplyLineColumnOrderHook)();

// Every default of tbSys.dat (reserved lines included), IsServerWorkstation true.
void SetDefaultSystemSettings();
// Reads tbSys.dat (path blank) or the settings set at path. True when the file or its ".Old" copy was
// opened. The standard file also brings the folder list "3Dir_Sys.dat" and, in multi-workstation
// mode, tbSysMul.dat.
bool LoadSystemSettings(const std::string& path);
// Writes tbSys.dat, then "3Dir_Sys.dat" and, in multi-workstation mode, tbSysMul.dat. False (after
// an error message) when a file could not be written.
bool SaveSystemSettings();
// The settings in use written to another file (no safety copies, no folder list, no shared file): the
// settings a restore brings, prepared before they replace the installation's own.
bool SaveSystemSettingsAs(const std::string& path);
// tbSys.dat (and its companions) read again; the values kept for the run only stay as they are.
void ReloadSystemSettings();
// A change of some settings outside their window: the files read afresh (what another workstation saved
// meanwhile is kept), `change` applied and the files saved. When the save fails (told, once by the caller's
// CommandFailure when there is one) the settings in use are read from the disk again: the program never goes
// on with a value it could not save. False then.
[[nodiscard]] bool ChangeSystemSettings(const std::function<void()>& change);
// Why a settings file at `path` does not hold tbSys.dat's lines whole (empty when it does).
std::string SystemSettingsFileDamage(const std::string& path);
void LoadSharedSystemSettings();
bool SaveSharedSystemSettings();
// tbSysMul.dat of the shared data folder.
std::string SharedSystemSettingsPath();

}  // namespace core
