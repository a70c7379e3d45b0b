#pragma once
// Last values: per-workstation choices and preferences of the windows, kept in "tbultima.dat" of the
// system folder (506 lines), and the values common to every workstation in "tbuMulti.dat" of the
// shared data folder (122 lines). The comment after each global gives its line; the initial value is
// the default that SetDefaultLastValues / SetDefaultSharedLastValues assign.
//
// Values the other subsystems expect among the last values but no line holds are kept for the run only (reset by
// SetDefaultLastValues): the archive, grid and text print choices, EmailHandOverMode, SigningConfigured,
// PecSendingConfigured, ShowSlotFrames, GridExportSettings and the like, marked below. ShowCompanyMasterDataPanel
// and ShowCompanyExtraPanel are declared with the company data and also stored (the first inverted) in lines
// 469-470; AccessControlActive (tbuMulti.dat line 25) is declared here. The names used for values that other code
// calls otherwise are listed in system_settings.h.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/system_settings.h"
#include "platform/text_file.h"

namespace core {

constexpr int kLastValuesLines = 506;
constexpr int kSharedLastValuesLines = 122;
constexpr int kDocumentTypeSlots = 7;   // 0 quotes .. 6 customer orders
constexpr int kSeriesPerType = 12;

// tbultima.dat
extern bool CalculatorOption;               // 2: true
extern int CalculatorDecimalsChoice;        // 23: 2
extern bool SearchSelectSingle;             // 40: true
extern std::string ActiveAccountCode;       // 43: "01" (first 5 characters kept)
extern std::string ActiveAccountName;       // 44: "Cassa"
extern char ActiveAccountKind;              // 46: 'C' (first character of the line)
extern int TextPrintLandscapeWidth;         // 47: 297
extern bool TextPrintOption1;               // 48
extern int ArchivePrintSetting;             // 58: 10
extern bool ArchiveSaveNotice;              // 70: true
extern bool ClearAfterInsert;               // 71: true
extern bool InsertInSuccession;             // 74
extern int MainPageHeight;                  // 75
extern bool ArchivePrintOption;             // 110: true
extern int BackupFolder1LastDate;           // 125: today's DateKey35
extern int BackupFolder2LastDate;           // 126: today's DateKey35
extern int BackupFolder3LastDate;           // 127: today's DateKey35
extern std::string LoggedUserName;          // 139 (emptied when RememberLoginUserName is off)
extern int IntegrityCheckLastDate;          // 145
extern double IntegrityCheckLastTime;       // 150
extern bool PrintModelSlotOption;           // 151
extern bool LinesWindowOption1;             // 152: true
extern bool LinesWindowOption2;             // 153
extern int TextPrintSheetWidth;             // 155: 210
extern bool IntegrityCheckArmed;            // 170
extern int MainStartTab;                    // 178: 2
extern bool SummaryAllDocuments;            // 187 (inverted): true
extern bool ShowHelpPane;                   // 190: true
extern bool TextPrintOption3;               // 226
extern bool TextPrintOption4;               // 227
extern int TextPrintExtraLines;             // 228: 1
extern bool TextPrintOption5;               // 229
extern bool ElementEditorOption;            // 239
extern int SummaryDetailHeight;             // 251: 150
extern bool SearchGoToTop;                  // 258 (inverted): true
extern bool SearchGroupsExpanded;           // 259: true
extern int LinesWindowSetting;              // 261
extern int MainStartPageIndex;              // 267: 1
extern double RestoreLastValue;             // 273
extern std::string PrintPreviewText;        // 276
extern std::string RestoreFolder1;          // 281
extern std::string LinesWindowText;         // 287
extern std::string ElementEditorText;       // 288
extern std::string SummaryPrintColumns;     // 293
extern std::string DetailSummaryText;       // 294
extern std::string ArchivePrintText1;       // 297
extern std::string ArchivePrintText2;       // 298
extern std::string ArchivePrintText3;       // 299
extern std::string RestoreFolder2;          // 309
extern std::string LastVersionSeen;         // 312
// 313-326: for each type slot, its series count (0 read becomes 6) then its default series index.
extern std::array<int, kDocumentTypeSlots> SeriesCountByType;    // 1 each
extern std::array<int, kDocumentTypeSlots> DefaultSeriesByType;  // 0 each
extern std::string ContactsArchiveName;     // 327: "CONTATTI"
extern std::string ArchivePrintText4;       // 328
extern std::string RestoreText;             // 350
extern int DetailFilterSetting;             // 351: 1
extern std::string ExportText1;             // 353
extern bool ExportOption1;                  // 354
extern bool ExportOption2;                  // 355
extern int ExportSetting1;                  // 356
extern int ExportSetting2;                  // 357
extern std::string ExportText2;             // 358
extern std::string ExportText3;             // 374
extern bool ExportOption3;                  // 375
extern int LetterTemplateSetting;           // 377
extern bool FileDialogOption;               // 381
extern bool TotalAdjustOption;              // 383
extern bool LongDescriptionOption;          // 391 (inverted): true
extern bool ProductionPhasesEnabled;        // 396
extern std::string SummaryAnalysisPrintColumns;  // 397
extern bool OptimiseSearchColumns;          // 408: true
extern bool SummaryHideExtraColumns;        // 420
extern int LetterWriterSetting;             // 423
extern bool SummaryAutoColumnWidths;        // 433 (inverted): true
extern int ChooserFontSize;                 // 434
extern bool LinesWindowOption3;             // 436
extern bool LinesWindowOption4;             // 437
extern int SummaryParameterValue1;          // 443: 0
extern int SummaryParameterValue2;          // 444: 0
extern int SummaryParameterValue3;          // 445: 1
extern int SummaryParameterValue4;          // 446: 1
extern bool DateCalculatorOption;           // 451 (inverted): true
extern double DateCalculatorValue;          // 452: 5
extern bool EInvoiceOtherDocumentsOption;   // 465: true
extern bool KeepEInvoiceTables;             // 466: true
extern bool KeepEInvoicePaymentTable;       // 467: true
extern bool EInvoiceWindowOption;           // 468 (inverted): true
// 469 ShowCompanyMasterDataPanel (inverted) and 470 ShowCompanyExtraPanel: declared with the company
// data, whose file holds them too.
extern bool VatOnFirstInstalmentSales;      // 471
extern bool VatOnFirstInstalmentPurchase;   // 472
extern bool IncludeDescriptionOnlyLines;    // 475
extern bool MergeDescriptionOnlyLines;      // 491 (inverted): true
extern int DateCalculatorSetting1;          // 492: 2
extern int DateCalculatorSetting2;          // 493: 5
extern bool OpenToolsPageForCheck;          // 494
extern bool EInvoiceHtmlCopy;               // 496
extern bool EInvoiceXmlPrintOption;         // 497
extern bool EInvoiceWindowOption2;          // 498
extern int ExportSetting3;                  // 501
extern bool ExportOption4;                  // 502: true
extern bool DiscountAsPercentInXml;         // 503
extern bool RememberLoginUserName;          // 504: true

// Last values the other subsystems name that no line of tbultima.dat holds: kept for the run, reset
// with the other last values.
extern int ArchivePrintFontSize;            // 10
extern bool ArchivePrintTabular;
extern std::string ClientsPrintColumns;
extern std::string SuppliersPrintColumns;
extern std::string ArticlesPrintColumns;
extern std::string ElementsPrintColumns;
extern int EmailHandOverMode;               // 0 "Mail", 1 "Shell", 2 "Mapi"
extern bool HideWeightsInPrint;
extern bool SigningConfigured;
extern bool PecSendingConfigured;
extern bool ShowSlotFrames;
extern bool GridPrintTabular;
extern std::string GridPrintKindByScreen;
extern bool TextPrintLandscape;
extern int TextPrintInterline;              // 1
extern bool TextPrintTruncateWords;
extern bool TextPrintHorizontalRules;
extern bool TextPrintVerticalRules;
extern bool TextPrintMultiLine;
struct GridExportSettingsRecord {
    bool fixedWidth = false;
    bool namesRow = false;
    int fieldSeparator = 2;
    int textQualifier = 0;
    int numberConversion = 0;
    bool standardExport = true;
    bool sameFileName = false;
    std::string fileName;
    std::string folder;
    std::string columnMask;
};
extern GridExportSettingsRecord GridExportSettings;

// tbuMulti.dat
// SeriesNamesByType[slot][series], series 1..12 (0 unused). An empty name shows as "Bollettario" + letter.
extern std::array<std::array<std::string, kSeriesPerType + 1>, kDocumentTypeSlots> SeriesNamesByType;
extern bool AccessControlActive;            // 25: access control on for every workstation
extern int LongDescriptionLineLengthSales;  // 27: 60, brought into 15..160 (outside: 160)
extern bool DueDateDecemberShift;           // 28
extern bool DueDateAugustShift;             // 29
extern int DueDateDecemberFromDay;          // 30: 23
extern int DueDateDecemberNewDay;           // 31: 10
extern int DueDateAugustFromDay;            // 32: 10
extern int DueDateAugustToDay;              // 33: 31
extern int DueDateAugustNewDay;             // 34: 10
extern int DueDateAugustToSeptember;        // 35: 1 (used as a flag)
extern std::string SummaryUserText1;        // 57
extern std::string SummaryUserText2;        // 58
extern std::string SummaryUserText3;        // 60
extern std::string SummaryUserText4;        // 61
extern bool DueDatePeriodsAsDays;           // 63
extern std::string SalesChargeLabels;       // 71
extern std::string PurchaseChargeLabels;    // 72
extern int LongDescriptionLineLengthPurchase;  // 73: 60, brought into 15..160 (outside: 160)
extern int EInvoiceSeriesIndex;             // 117: 100
extern std::string ConservationAgentSurname;    // 118
extern std::string ConservationAgentFirstName;  // 119
extern std::string ConservationAgentEntity;     // 120
extern bool ConservationAgentIsPerson;      // 121 (inverted): true
extern bool ConservationIndexAsXml;         // 122 (inverted): true

// State of the files.
extern bool LastValuesReadOk;         // tbultima.dat last read from its main file
extern bool SharedLastValuesReadOk;   // the same for tbuMulti.dat
extern bool SharedLastValuesLoaded;   // tbuMulti.dat was opened once in this run

// Reserved lines, indexed by line number: read, kept and written back.
extern std::array<StoredSettingValue, kLastValuesLines + 1> LastValuesReserved;
extern std::array<StoredSettingValue, kSharedLastValuesLines + 1> SharedLastValuesReserved;

void SetDefaultLastValues();
// Reads tbultima.dat (path blank) or the file at path; the defaults stay where nothing was read.
bool LoadLastValues(const std::string& path);
// False (after an error message) when the file could not be written.
bool SaveLastValues();
// The last values in use written to another file, without safety copies.
bool SaveLastValuesAs(const std::string& path);
// The last values in use as the lines tbultima.dat would hold, and back: a window that edits some of them
// keeps them at its opening, and gives them back when it is cancelled or its save failed, with no file
// read or written. Values kept for the run only are not among them and stay as they are.
std::vector<std::string> KeptLastValues();
void TakeBackLastValues(const std::vector<std::string>& lines);
// Why a file at `path` does not hold tbultima.dat's lines whole (empty when it does).
std::string LastValuesFileDamage(const std::string& path);
void SetDefaultSharedLastValues();
void LoadSharedLastValues();
bool SaveSharedLastValues();
// A change of some shared last values: the file read afresh (what another workstation saved meanwhile is
// kept), `change` applied and the file saved. When the save fails (told, once by the caller's CommandFailure
// when there is one) the values in use are read from the disk again. False then.
[[nodiscard]] bool ChangeSharedLastValues(const std::function<void()>& change);
// tbuMulti.dat of the shared data folder.
std::string SharedLastValuesFilePath();

// Line readers of the shared file: one line read as an integer (a bad number sets SettingsNumberError
// and reads 0), as a flag (integer > 0) or as an inverted flag (integer <= 0).
int ReadIntegerLine(platform::TextReader& file);
void ReadBooleanLine(platform::TextReader& file, bool& value);
void ReadInvertedBooleanLine(platform::TextReader& file, bool& value);

// The default name of field 1..83 of the articles archive; empty for any other number.
void GetDefaultArticleFieldName(int field, std::string& name);

}  // namespace core
