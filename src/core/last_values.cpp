/*
 * Keeps the program's remembered values as globals and maps them to two line-per-value files: the
 * last-values file in the system folder and the shared one in SharedDataFolder. Each file has one
 * layout function, a single ordered run of SettingsLines calls. Running it over a reading, writing
 * or default-constructed SettingsLines loads, saves or resets every value, so the call order is
 * the file format and inserting a call shifts every later line. Lines with no named global go to
 * the reserved arrays, indexed by line number, so their values survive a load-and-save round trip.
 * Loading starts from defaults and ends with fixups, and saving asks for backups only when the
 * last read was whole.
 */
#include "core/command_failure.h"
#include "core/last_values.h"

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/settings_lines.h"
#include "core/text_lists.h"

namespace core {

bool CalculatorOption;
int CalculatorDecimalsChoice;
bool SearchSelectSingle;
std::string ActiveAccountCode;
std::string ActiveAccountName;
char ActiveAccountKind;
int TextPrintLandscapeWidth;
bool TextPrintOption1;
int ArchivePrintSetting;
bool ArchiveSaveNotice;
bool ClearAfterInsert;
bool InsertInSuccession;
int MainPageHeight;
bool ArchivePrintOption;
// The three backup dates default to today's key, read once per layout run, so a reset gives all
// three the same day.
int BackupFolder1LastDate;
int BackupFolder2LastDate;
int BackupFolder3LastDate;
std::string LoggedUserName;
int IntegrityCheckLastDate;
double IntegrityCheckLastTime;
bool PrintModelSlotOption;
bool LinesWindowOption1;
bool LinesWindowOption2;
int TextPrintSheetWidth;
bool IntegrityCheckArmed;
int MainStartTab;
bool SummaryAllDocuments;
bool ShowHelpPane;
bool TextPrintOption3;
bool TextPrintOption4;
int TextPrintExtraLines;
bool TextPrintOption5;
bool ElementEditorOption;
int SummaryDetailHeight;
bool SearchGoToTop;
bool SearchGroupsExpanded;
int LinesWindowSetting;
int MainStartPageIndex;
double RestoreLastValue;
std::string PrintPreviewText;
std::string RestoreFolder1;
std::string LinesWindowText;
std::string ElementEditorText;
std::string SummaryPrintColumns;
std::string DetailSummaryText;
std::string ArchivePrintText1;
std::string ArchivePrintText2;
std::string ArchivePrintText3;
std::string RestoreFolder2;
std::string LastVersionSeen;
// One count and one default series per document-type slot. On load a count of 0 becomes 6, and a
// count of 1 forces default series 0.
std::array<int, kDocumentTypeSlots> SeriesCountByType;
std::array<int, kDocumentTypeSlots> DefaultSeriesByType;
std::string ContactsArchiveName;
std::string ArchivePrintText4;
std::string RestoreText;
int DetailFilterSetting;
std::string ExportText1;
bool ExportOption1;
bool ExportOption2;
int ExportSetting1;
int ExportSetting2;
std::string ExportText2;
std::string ExportText3;
bool ExportOption3;
int LetterTemplateSetting;
bool FileDialogOption;
bool TotalAdjustOption;
bool LongDescriptionOption;
bool ProductionPhasesEnabled;
std::string SummaryAnalysisPrintColumns;
bool OptimiseSearchColumns;
bool SummaryHideExtraColumns;
int LetterWriterSetting;
bool SummaryAutoColumnWidths;
int ChooserFontSize;
bool LinesWindowOption3;
bool LinesWindowOption4;
int SummaryParameterValue1;
int SummaryParameterValue2;
int SummaryParameterValue3;
int SummaryParameterValue4;
bool DateCalculatorOption;
double DateCalculatorValue;
bool EInvoiceOtherDocumentsOption;
bool KeepEInvoiceTables;
bool KeepEInvoicePaymentTable;
bool EInvoiceWindowOption;
bool VatOnFirstInstalmentSales;
bool VatOnFirstInstalmentPurchase;
bool IncludeDescriptionOnlyLines;
bool MergeDescriptionOnlyLines;
int DateCalculatorSetting1;
int DateCalculatorSetting2;
bool OpenToolsPageForCheck;
bool EInvoiceHtmlCopy;
bool EInvoiceXmlPrintOption;
bool EInvoiceWindowOption2;
int ExportSetting3;
bool ExportOption4;
bool DiscountAsPercentInXml;
bool RememberLoginUserName;

// From here on, the globals are outside both layouts: this file never reads or writes them, and
// SetDefaultLastValues resets them by hand.
int ArchivePrintFontSize;
bool ArchivePrintTabular;
std::string ClientsPrintColumns;
std::string SuppliersPrintColumns;
std::string ArticlesPrintColumns;
std::string ElementsPrintColumns;
int EmailHandOverMode;
bool HideWeightsInPrint;
bool SigningConfigured;
bool PecSendingConfigured;
bool ShowSlotFrames;
bool GridPrintTabular;
std::string GridPrintKindByScreen;
bool TextPrintLandscape;
int TextPrintInterline;
bool TextPrintTruncateWords;
bool TextPrintHorizontalRules;
bool TextPrintVerticalRules;
bool TextPrintMultiLine;
GridExportSettingsRecord GridExportSettings;

// The shared layout fills series 1 to 12 of slots 0 to 6; column 0 of each slot is not touched by
// this file.
std::array<std::array<std::string, kSeriesPerType + 1>, kDocumentTypeSlots> SeriesNamesByType;
bool AccessControlActive;
int LongDescriptionLineLengthSales;
bool DueDateDecemberShift;
bool DueDateAugustShift;
int DueDateDecemberFromDay;
int DueDateDecemberNewDay;
int DueDateAugustFromDay;
int DueDateAugustToDay;
int DueDateAugustNewDay;
int DueDateAugustToSeptember;
std::string SummaryUserText1;
std::string SummaryUserText2;
std::string SummaryUserText3;
std::string SummaryUserText4;
bool DueDatePeriodsAsDays;
std::string SalesChargeLabels;
std::string PurchaseChargeLabels;
int LongDescriptionLineLengthPurchase;
int EInvoiceSeriesIndex;
std::string ConservationAgentSurname;
std::string ConservationAgentFirstName;
std::string ConservationAgentEntity;
bool ConservationAgentIsPerson;
bool ConservationIndexAsXml;

// Set by OpenParameterFile. Both gate the number-error report after a load and are passed as
// makeBackups when saving.
bool LastValuesReadOk = false;
bool SharedLastValuesReadOk = false;
// True only after the shared file opened; each reset sets it back to false.
bool SharedLastValuesLoaded;

// Indexed by file line number, so index 0 is unused. Only lines without a named global are read or
// written through these.
std::array<StoredSettingValue, kLastValuesLines + 1> LastValuesReserved;
std::array<StoredSettingValue, kSharedLastValuesLines + 1> SharedLastValuesReserved;

namespace {

// Reserved lines of one kind over a range of lines, each with the same default.
struct Reserved {
    // Binds a SettingsLines to the last-values reserved array so a run of consecutive lines takes
    // one call. The from and to numbers only index the array and do not position the file: each
    // call must begin at the line the layout has reached. The member type fixes it to the
    // last-values array, which is why the shared layout indexes its own array directly.
    SettingsLines& l;
    std::array<StoredSettingValue, kLastValuesLines + 1>& r;
    void Ints(int from, int to, int def) {
        for (int i = from; i <= to; ++i) l.Int(r[i].integer, def);
    }
    void Bools(int from, int to, bool def) {
        for (int i = from; i <= to; ++i) l.Bool(r[i].flag, def);
    }
    void InvBools(int from, int to, bool def) {
        // For lines whose stored value is the opposite of the flag, through
        // SettingsLines::InvertedBool.
        for (int i = from; i <= to; ++i) l.InvertedBool(r[i].flag, def);
    }
    void Texts(int from, int to, const std::string& def = "") {
        for (int i = from; i <= to; ++i) l.Text(r[i].text, def);
    }
    void Reals(int from, int to, double def) {
        for (int i = from; i <= to; ++i) l.Real(r[i].real, def);
    }
};

// tbultima.dat, 506 lines in order.
void LastValuesLayout(SettingsLines& l) {
    // Line numbers in the trailing comments mark every fifth line. A run such as res.Texts(4, 13)
    // stands for ten lines, so a miscount here desynchronises every later value.
    auto& r = LastValuesReserved;
    Reserved res{l, r};
    int ignored = 0;
    l.Int(ignored, 0);                                 // 1: read and ignored, written as 0
    l.Bool(CalculatorOption, true);
    res.Bools(3, 3, true);
    res.Texts(4, 13);
    res.Ints(14, 17, 1);
    res.Texts(18, 18, "Vendita al dettaglio");
    res.Texts(19, 22);
    l.Int(CalculatorDecimalsChoice, 2);                // 23
    res.Ints(24, 25, 0);
    res.Ints(26, 29, 1);
    res.Texts(30, 30, "Carico Manuale");
    res.Texts(31, 34);
    res.Reals(35, 36, 0);
    res.Bools(37, 37, false);
    res.Bools(38, 39, true);
    l.Bool(SearchSelectSingle, true);                  // 40
    res.Texts(41, 41, "0001");
    res.Texts(42, 42, "Clienti");
    l.Text(ActiveAccountCode, "01");
    l.Text(ActiveAccountName, "Cassa");
    res.Bools(45, 45, false);                          // 45
    l.Char(ActiveAccountKind, 'C');
    l.Int(TextPrintLandscapeWidth, 297);
    l.Bool(TextPrintOption1, false);
    res.Bools(49, 49, true);
    res.Bools(50, 50, false);                          // 50
    res.Texts(51, 51, std::string(102, 'A'));
    res.Reals(52, 52, 0);
    res.Bools(53, 53, false);
    res.Ints(54, 54, 2);
    res.Ints(55, 55, 1);                               // 55
    res.Ints(56, 56, 15);
    res.Bools(57, 57, true);
    l.Int(ArchivePrintSetting, 10);
    res.Texts(59, 59, "Incasso Fattura");
    res.Ints(60, 60, 10);                              // 60
    res.Bools(61, 61, false);
    res.Bools(62, 62, true);
    res.Bools(63, 63, false);
    res.Bools(64, 65, true);
    res.Bools(66, 66, false);
    res.Ints(67, 67, 8);
    res.Bools(68, 68, true);
    res.Texts(69, 69);
    l.Bool(ArchiveSaveNotice, true);                   // 70
    l.Bool(ClearAfterInsert, true);
    res.Bools(72, 73, true);
    l.Bool(InsertInSuccession, false);
    l.Int(MainPageHeight, 0);                          // 75
    res.Bools(76, 78, true);
    res.Texts(79, 88);
    res.Texts(89, 89, "F24");
    res.Texts(90, 98);
    res.Texts(99, 108);
    res.Texts(109, 109);
    l.Bool(ArchivePrintOption, true);                  // 110
    res.Texts(111, 111);
    res.Bools(112, 112, true);
    res.Texts(113, 113);
    res.Bools(114, 114, false);
    res.Texts(115, 115);                               // 115
    res.Ints(116, 116, 1);
    res.Texts(117, 117);
    res.Ints(118, 118, 3);
    res.Texts(119, 119);
    res.Bools(120, 120, true);                         // 120
    res.Texts(121, 121);
    res.Bools(122, 124, true);
    // Read once, so the three backup dates below get the same value even if the run crosses
    // midnight.
    const int today = TodayDateKey35();
    l.Int(BackupFolder1LastDate, today);               // 125
    l.Int(BackupFolder2LastDate, today);
    l.Int(BackupFolder3LastDate, today);
    res.Texts(128, 128);
    res.Bools(129, 129, true);
    res.Texts(130, 130);                               // 130
    res.Bools(131, 131, true);
    res.Texts(132, 132);
    res.Ints(133, 133, 45);
    res.Bools(134, 135, true);
    res.Texts(136, 136, "Pagamento Fattura");
    res.Texts(137, 137);
    res.Ints(138, 138, 1);
    l.Text(LoggedUserName, "");
    res.Bools(140, 142, false);                        // 140
    res.Ints(143, 143, 0);
    res.Bools(144, 144, false);
    l.Int(IntegrityCheckLastDate, 0);                  // 145
    res.Bools(146, 146, true);
    res.Ints(147, 147, 3);
    res.Ints(148, 148, 21);
    res.Ints(149, 149, 2);
    l.Real(IntegrityCheckLastTime, 0);                 // 150
    l.Bool(PrintModelSlotOption, false);
    l.Bool(LinesWindowOption1, true);
    l.Bool(LinesWindowOption2, false);
    res.Ints(154, 154, 2);
    l.Int(TextPrintSheetWidth, 210);                   // 155
    res.Texts(156, 157);
    res.Texts(158, 169);
    l.Bool(IntegrityCheckArmed, false);                // 170
    res.Ints(171, 171, 1);
    res.Ints(172, 172, 16);
    res.Bools(173, 173, false);
    res.Bools(174, 175, true);
    res.Bools(176, 176, false);
    res.Bools(177, 177, true);
    l.Int(MainStartTab, 2);
    res.Ints(179, 180, 1);
    res.Texts(181, 182);
    res.Ints(183, 183, 0);
    res.Ints(184, 184, 2);
    res.Bools(185, 186, true);
    l.InvertedBool(SummaryAllDocuments, true);
    res.Ints(188, 188, 1);
    res.Bools(189, 189, false);
    l.Bool(ShowHelpPane, true);                        // 190
    res.Bools(191, 191, true);
    res.Bools(192, 192, false);
    res.Ints(193, 193, 1);
    res.Bools(194, 194, false);
    res.Texts(195, 204);
    res.Texts(205, 214);
    res.Texts(215, 224);
    res.Bools(225, 225, false);                        // 225
    l.Bool(TextPrintOption3, false);
    l.Bool(TextPrintOption4, false);
    l.Int(TextPrintExtraLines, 1);
    l.Bool(TextPrintOption5, false);
    res.Bools(230, 230, true);                         // 230
    res.Bools(231, 231, false);
    res.Bools(232, 232, true);
    res.Texts(233, 233);
    res.Texts(234, 234, "Buono1");
    res.Texts(235, 236);
    res.Ints(237, 237, 0);
    res.Bools(238, 238, true);
    l.Bool(ElementEditorOption, false);
    res.Bools(240, 240, false);                        // 240
    res.Bools(241, 241, true);
    res.Bools(242, 244, false);
    res.Ints(245, 245, 8);
    res.Texts(246, 246);
    res.Bools(247, 247, false);
    res.Ints(248, 248, 8);
    res.Texts(249, 249);
    res.Texts(250, 250, "-> ");
    l.Int(SummaryDetailHeight, 150);
    res.Texts(252, 252, "RiBaCost");
    res.Ints(253, 253, 115);
    res.Ints(254, 256, 1);
    res.Bools(257, 257, false);
    l.InvertedBool(SearchGoToTop, true);
    l.Bool(SearchGroupsExpanded, true);
    res.Bools(260, 260, true);                         // 260
    l.Int(LinesWindowSetting, 0);
    res.Texts(262, 262, "ParamImporta");
    res.Bools(263, 263, false);
    res.Texts(264, 264);
    res.Bools(265, 265, true);                         // 265
    res.InvBools(266, 266, false);
    l.Int(MainStartPageIndex, 1);
    res.Texts(268, 268, "DatiImportaArt");
    res.Bools(269, 269, true);
    res.Bools(270, 272, false);                        // 270
    l.Real(RestoreLastValue, 0);
    res.Texts(274, 275);
    l.Text(PrintPreviewText, "");
    res.Bools(277, 278, false);
    res.Texts(279, 279);
    res.Bools(280, 280, false);                        // 280
    l.Text(RestoreFolder1, "");
    res.Bools(282, 282, false);
    res.Texts(283, 285);
    res.Texts(286, 286, "SSSSSSNNN");
    l.Text(LinesWindowText, "");
    l.Text(ElementEditorText, "");
    res.Texts(289, 292);
    l.Text(SummaryPrintColumns, "");
    l.Text(DetailSummaryText, "");
    res.Texts(295, 296);
    l.Text(ArchivePrintText1, "");
    l.Text(ArchivePrintText2, "");
    l.Text(ArchivePrintText3, "");
    res.Texts(300, 308);                               // 300
    l.Text(RestoreFolder2, "");
    res.Texts(310, 310, "DatiImportaFor");             // 310
    res.Texts(311, 311, "DatiImportaCli");
    l.Text(LastVersionSeen, "");
    // Two lines per slot, interleaved as count then default series, so changing kDocumentTypeSlots
    // moves every line after this loop.
    for (int slot = 0; slot < kDocumentTypeSlots; ++slot) {  // 313-326
        l.Int(SeriesCountByType[slot], 1);
        l.Int(DefaultSeriesByType[slot], 0);
    }
    l.Text(ContactsArchiveName, "CONTATTI");
    l.Text(ArchivePrintText4, "");
    res.Texts(329, 348);
    res.Ints(349, 349, 0);
    l.Text(RestoreText, "");                           // 350
    l.Int(DetailFilterSetting, 1);
    res.Texts(352, 352);
    l.Text(ExportText1, "");
    l.Bool(ExportOption1, false);
    l.Bool(ExportOption2, false);                      // 355
    l.Int(ExportSetting1, 0);
    l.Int(ExportSetting2, 0);
    l.Text(ExportText2, "");
    res.Texts(359, 361);
    res.InvBools(362, 362, true);
    res.InvBools(363, 364, false);
    res.InvBools(365, 367, true);
    res.Ints(368, 368, 0);
    res.Ints(369, 369, 2);
    res.InvBools(370, 370, true);                      // 370
    res.Texts(371, 372);
    res.Reals(373, 373, 0);
    l.Text(ExportText3, "");
    l.Bool(ExportOption3, false);                      // 375
    res.Texts(376, 376);
    l.Int(LetterTemplateSetting, 0);
    res.InvBools(378, 379, true);
    res.Texts(380, 380);                               // 380
    l.Bool(FileDialogOption, false);
    res.Bools(382, 382, false);
    l.Bool(TotalAdjustOption, false);
    res.Texts(384, 385);
    res.Ints(386, 386, 0);
    res.Texts(387, 387);
    res.Bools(388, 388, false);
    res.InvBools(389, 390, true);
    l.InvertedBool(LongDescriptionOption, true);
    res.Bools(392, 392, false);
    res.Ints(393, 393, 2);
    res.Ints(394, 394, 12);
    res.Bools(395, 395, false);                        // 395
    l.Bool(ProductionPhasesEnabled, false);
    l.Text(SummaryAnalysisPrintColumns, "");
    res.Bools(398, 398, false);
    res.Ints(399, 399, 0);
    res.Texts(400, 400);                               // 400
    res.Bools(401, 401, true);
    res.Ints(402, 406, 0);
    res.Texts(407, 407, "Scarico merce invendibile");
    l.Bool(OptimiseSearchColumns, true);
    res.Ints(409, 410, 0);
    res.Bools(411, 411, false);
    res.Ints(412, 412, 1);
    res.InvBools(413, 415, true);
    res.Texts(416, 416, "0,01");
    res.Texts(417, 417);
    res.Bools(418, 419, false);
    l.Bool(SummaryHideExtraColumns, false);            // 420
    res.Bools(421, 422, false);
    l.Int(LetterWriterSetting, 0);
    res.InvBools(424, 425, true);
    res.Bools(426, 426, false);
    res.Ints(427, 428, 0);
    res.Texts(429, 429, "DatiImportaPrs");
    res.InvBools(430, 430, true);                      // 430
    res.Bools(431, 431, true);
    res.Texts(432, 432);
    l.InvertedBool(SummaryAutoColumnWidths, true);
    l.Int(ChooserFontSize, 0);
    res.InvBools(435, 435, true);                      // 435
    l.Bool(LinesWindowOption3, false);
    l.Bool(LinesWindowOption4, false);
    res.Texts(438, 438);
    res.Bools(439, 439, false);
    res.Texts(440, 441);                               // 440
    res.InvBools(442, 442, false);
    l.Int(SummaryParameterValue1, 0);
    l.Int(SummaryParameterValue2, 0);
    l.Int(SummaryParameterValue3, 1);                  // 445
    l.Int(SummaryParameterValue4, 1);
    res.Texts(447, 447);
    res.InvBools(448, 448, true);
    res.Texts(449, 450);
    l.InvertedBool(DateCalculatorOption, true);        // 451
    l.Real(DateCalculatorValue, 5);
    res.InvBools(453, 454, true);
    res.Bools(455, 459, false);
    res.Reals(460, 460, 1);                            // 460
    res.Bools(461, 461, false);
    res.Texts(462, 462);
    res.Bools(463, 463, false);
    res.InvBools(464, 464, true);
    l.Bool(EInvoiceOtherDocumentsOption, true);        // 465
    l.Bool(KeepEInvoiceTables, true);
    l.Bool(KeepEInvoicePaymentTable, true);
    l.InvertedBool(EInvoiceWindowOption, true);
    l.InvertedBool(ShowCompanyMasterDataPanel, true);
    l.Bool(ShowCompanyExtraPanel, false);              // 470
    l.Bool(VatOnFirstInstalmentSales, false);
    l.Bool(VatOnFirstInstalmentPurchase, false);
    res.Bools(473, 473, false);
    res.Ints(474, 474, 0);
    l.Bool(IncludeDescriptionOnlyLines, false);        // 475
    res.Ints(476, 476, 0);
    res.Bools(477, 477, false);
    res.Ints(478, 480, 0);
    res.Bools(481, 481, false);
    res.Bools(482, 482, true);
    res.Bools(483, 483, false);
    res.Texts(484, 484);
    res.Ints(485, 486, 4);
    res.Ints(487, 490, 1);
    l.InvertedBool(MergeDescriptionOnlyLines, true);   // 491
    l.Int(DateCalculatorSetting1, 2);
    l.Int(DateCalculatorSetting2, 5);
    l.Bool(OpenToolsPageForCheck, false);
    res.Texts(495, 495);                               // 495
    l.Bool(EInvoiceHtmlCopy, false);
    l.Bool(EInvoiceXmlPrintOption, false);
    l.Bool(EInvoiceWindowOption2, false);
    res.Texts(499, 499);
    res.InvBools(500, 500, true);                      // 500
    l.Int(ExportSetting3, 0);
    l.Bool(ExportOption4, true);
    l.Bool(DiscountAsPercentInXml, false);
    l.Bool(RememberLoginUserName, true);
    res.Ints(505, 506, 0);                             // 505-506
}

// tbuMulti.dat, 122 lines in order.
void SharedLastValuesLayout(SettingsLines& l) {
    auto& r = SharedLastValuesReserved;
    auto seriesNames = [&](int firstSlot, int lastSlot, int firstSeries) {
        for (int slot = firstSlot; slot <= lastSlot; ++slot) {
            for (int s = firstSeries; s < firstSeries + 6; ++s) {
                std::string def;
                // Only slot 2, series 1 to 4, has non-empty defaults, and only in the first call,
                // since the last call starts at series 7. For example, slot 2 series 3 takes
                // kInvoiceSeries[2].
                if (slot == 2 && s <= 4) {
                    static const char* const kInvoiceSeries[] = {"Fatture", "Note di Credito",
                                                                 "con Rit. d\222Acconto", "Fatture Elettroniche"};
                    def = kInvoiceSeries[s - 1];
                }
                l.Text(SeriesNamesByType[slot][s], def);
            }
        }
    };
    seriesNames(0, 3, 1);                              // 1-24
    l.Bool(AccessControlActive, false);                // 25
    // Shared lines without a named global use SharedLastValuesReserved by line number, because
    // Reserved is bound to the other array's type.
    l.Bool(r[26].flag, false);
    l.Int(LongDescriptionLineLengthSales, 60);
    l.Bool(DueDateDecemberShift, false);
    l.Bool(DueDateAugustShift, false);
    l.Int(DueDateDecemberFromDay, 23);                 // 30
    l.Int(DueDateDecemberNewDay, 10);
    l.Int(DueDateAugustFromDay, 10);
    l.Int(DueDateAugustToDay, 31);
    l.Int(DueDateAugustNewDay, 10);
    l.Int(DueDateAugustToSeptember, 1);                // 35
    l.Text(r[36].text, "");
    l.Bool(r[37].flag, false);
    seriesNames(4, 6, 1);                              // 38-55
    l.Int(r[56].integer, 0);
    l.Text(SummaryUserText1, "");
    l.Text(SummaryUserText2, "");
    l.Int(r[59].integer, 0);
    l.Text(SummaryUserText3, "");                      // 60
    l.Text(SummaryUserText4, "");
    l.Bool(r[62].flag, true);
    l.Bool(DueDatePeriodsAsDays, false);
    for (int i = 64; i <= 67; ++i) l.Text(r[i].text, "");
    l.InvertedBool(r[68].flag, true);
    l.Int(r[69].integer, 3);
    l.InvertedBool(r[70].flag, true);                  // 70
    l.Text(SalesChargeLabels, "");
    l.Text(PurchaseChargeLabels, "");
    l.Int(LongDescriptionLineLengthPurchase, 60);
    l.Bool(r[74].flag, true);
    seriesNames(0, 6, 7);                              // 75-116
    l.Int(EInvoiceSeriesIndex, 100);
    l.Text(ConservationAgentSurname, "");
    l.Text(ConservationAgentFirstName, "");
    l.Text(ConservationAgentEntity, "");               // 120
    l.InvertedBool(ConservationAgentIsPerson, true);
    l.InvertedBool(ConservationIndexAsXml, true);      // 122
}

// Each shape carries its layout function to OpenParameterFile and SettingsFileDamage.
const SettingsShape kLastValuesShape{LastValuesLayout, {}, {}};
const SettingsShape kSharedLastValuesShape{SharedLastValuesLayout, {}, {}};

// Values outside 15..160 become 160, not the nearer bound: 10 gives 160, 200 gives 160, and 15
// stays 15.
int ClampLineLength(int value) { return value < 15 || value > 160 ? 160 : value; }

bool WriteLinesFile(const std::string& path, bool makeBackups, void (*layout)(SettingsLines&)) {
    std::string text;
    {
        // The whole file is built in memory by running the layout over a writing SettingsLines.
        // The inner block ends that object's lifetime before SaveParameterText takes the text.
        SettingsLines lines(text, ZeroStyle::Digit);
        layout(lines);
    }
    return SaveParameterText(path, text, makeBackups, nullptr, "Impostazioni non salvate");
}

}  // namespace

// A default-constructed SettingsLines makes the layout assign every default, reserved lines
// included, and the backup dates become today.
void SetDefaultLastValues() {
    SettingsLines defaults;
    LastValuesLayout(defaults);
    ArchivePrintFontSize = 10;
    ArchivePrintTabular = false;
    ClientsPrintColumns.clear();
    SuppliersPrintColumns.clear();
    ArticlesPrintColumns.clear();
    ElementsPrintColumns.clear();
    EmailHandOverMode = 0;
    HideWeightsInPrint = false;
    SigningConfigured = false;
    PecSendingConfigured = false;
    ShowSlotFrames = false;
    GridPrintTabular = false;
    GridPrintKindByScreen.clear();
    TextPrintLandscape = false;
    TextPrintInterline = 1;
    TextPrintTruncateWords = false;
    TextPrintHorizontalRules = false;
    TextPrintVerticalRules = false;
    TextPrintMultiLine = false;
    GridExportSettings = GridExportSettingsRecord{};
}

bool LoadLastValues(const std::string& path) {
    SetDefaultLastValues();
    // An empty path means the standard file in the system folder; any other path is read as an
    // explicit file. Defaults are applied first, so a failed open returns false with every value
    // at its default.
    const bool standard = path.empty();
    platform::TextReader reader;
    if (!OpenParameterFile(reader, LastValuesReadOk, standard ? BuildSystemFolderPath(kLastValuesFile) : path, standard,
                           &kLastValuesShape)) {
        return false;
    }
    SettingsLines lines(reader, ZeroStyle::Digit);
    LastValuesLayout(lines);
    reader.Close();
    // SettingsNumberError holds the last load's number fault until the next read replaces it.
    SettingsNumberError = lines.NumberError();
    if (ActiveAccountCode.size() > 5) ActiveAccountCode.resize(5);
    if (TrimBlanks(LastValuesReserved[252].text).empty()) LastValuesReserved[252].text = "RiBaCost";
    // The logged user's name is kept only when RememberLoginUserName is set, so it is dropped here
    // even if the file holds one.
    if (!RememberLoginUserName) LoggedUserName.clear();
    for (int slot = 0; slot < kDocumentTypeSlots; ++slot) {
        if (SeriesCountByType[slot] == 0) SeriesCountByType[slot] = 6;
        if (SeriesCountByType[slot] == 1) DefaultSeriesByType[slot] = 0;
    }
    // A file that did not read whole was named with its fault already.
    if (standard && LastValuesReadOk) ReportSettingsNumberError(SettingsNumberError, kLastValuesFile);
    return true;
}

bool SaveLastValues() {
    // LastValuesReadOk is passed as makeBackups, so backups are requested only after a whole read
    // of the standard file.
    return WriteLinesFile(BuildSystemFolderPath(kLastValuesFile), LastValuesReadOk, LastValuesLayout);
}

// An explicit save never asks for backups and does not depend on how the last load went.
bool SaveLastValuesAs(const std::string& path) { return WriteLinesFile(path, false, LastValuesLayout); }

// Captures every layout value as lines in memory, in file order. TakeBackLastValues runs the same
// layout from such a vector to restore them, so both sides must use the same layout.
std::vector<std::string> KeptLastValues() {
    std::vector<std::string> lines;
    SettingsLines kept = SettingsLines::Into(lines, ZeroStyle::Digit);
    LastValuesLayout(kept);
    return lines;
}

void TakeBackLastValues(const std::vector<std::string>& lines) {
    SettingsLines kept = SettingsLines::From(lines, ZeroStyle::Digit);
    LastValuesLayout(kept);
}

std::string LastValuesFileDamage(const std::string& path) { return SettingsFileDamage(path, &kLastValuesShape); }

// Resets the values only; SharedLastValuesReadOk is cleared by LoadSharedLastValues, not here.
void SetDefaultSharedLastValues() {
    SettingsLines defaults;
    SharedLastValuesLayout(defaults);
    SharedLastValuesLoaded = false;
}

namespace {
// The globals have no initial values of their own: they start from the defaults above, as after a reset.
[[maybe_unused]] const bool kLastValuesDefaultsAssigned = (SetDefaultLastValues(), SetDefaultSharedLastValues(), true);
}  // namespace

void LoadSharedLastValues() {
    // Defaults and a cleared read flag come first, so a requested quit or a failed open leaves
    // defaults. The line lengths below are clamped in every case.
    SetDefaultSharedLastValues();
    SharedLastValuesReadOk = false;
    if (!IsQuitRequested()) {
        platform::TextReader reader;
        if (OpenParameterFile(reader, SharedLastValuesReadOk, SharedLastValuesFilePath(), false, &kSharedLastValuesShape)) {
            SharedLastValuesLoaded = true;
            SettingsLines lines(reader, ZeroStyle::Digit);
            SharedLastValuesLayout(lines);
            reader.Close();
            SettingsNumberError = lines.NumberError();
            // Number errors are reported only when the file read whole, since a partial read was
            // already reported.
            if (SharedLastValuesReadOk) ReportSettingsNumberError(SettingsNumberError, kSharedLastValuesFile);
        }
    }
    LongDescriptionLineLengthSales = ClampLineLength(LongDescriptionLineLengthSales);
    LongDescriptionLineLengthPurchase = ClampLineLength(LongDescriptionLineLengthPurchase);
}

bool SaveSharedLastValues() {
    return WriteLinesFile(SharedLastValuesFilePath(), SharedLastValuesReadOk, SharedLastValuesLayout);
}

// Reloads first so the change applies to the file's current contents rather than to values loaded
// earlier. On a failed save it reloads again, so memory matches the file instead of keeping the
// unsaved change.
bool ChangeSharedLastValues(const std::function<void()>& change) {
    LoadSharedLastValues();
    change();
    if (SaveSharedLastValues()) return true;
    LoadSharedLastValues();
    return false;
}

std::string SharedLastValuesFilePath() { return BuildPath(SharedDataFolder, kSharedLastValuesFile); }

// A bad number is recorded in SettingsNumberError by ReadStoredInt, and the function still returns
// whatever that call gives.
int ReadIntegerLine(platform::TextReader& file) {
    std::string line;
    file.ReadLine(line);
    return ReadStoredInt(line, SettingsNumberError);
}

// Any positive number is true; 0 and negatives are false.
void ReadBooleanLine(platform::TextReader& file, bool& value) { value = ReadIntegerLine(file) > 0; }

// The opposite mapping: 1 gives false, while 0 and -1 give true.
void ReadInvertedBooleanLine(platform::TextReader& file, bool& value) { value = ReadIntegerLine(file) <= 0; }

void GetDefaultArticleFieldName(int field, std::string& name) {
    static const char* const kNames[] = {
        "",
        "Codice Articolo", "Codice a Barre", "Descrizione", "Unit\xE0 di Misura", "IVA", "Prezzo 1",
        "Prezzo 2", "Prezzo 3", "Prezzo 4", "Prezzo 5", "Sconti sulle Vendite", "Scorta Minima",
        "Consegna Giorni", "Cod. Art. Fornitore", "Ricarico %", "Cat. Merceologica", "Categoria A", "Categoria B",
        "Cat. C o Magazzino", "No Inventario", "Quantit\xE0 Iniziale", "Quantit\xE0 Attuale", "Fornitori",
        "Data Ultima Fornitura", "Data Penultimo Costo", "Data Terzultimo Costo", "Quantit\xE0 Ultima Fornitura",
        "Costo Ultimo", "Costo Penultimo", "Costo Terzultimo", "Costo Medio Storico", "Carico Quantit\xE0",
        "Carico Valore", "Venduto Quantit\xE0", "Venduto Valore", "Prezzo Medio Vendita",
        "Venduto medio giornaliero", "Data Prima Vendita", "Data Ultima Vendita", "Quantit\xE0 Inventario",
        "Costo Medio Inventario", "Pezzi x Confezione", "Provvigione Agente %", "Provvig. Sub-Agente %", "Info",
        "Ultimi Clienti", "Quantit\xE0 Impegnata", "Peso Unitario", "Quantit\xE0 in Arrivo", "Taglia/Misura",
        "Colore", "Costo Medio Attuale", "Spese Varie / CONAI", "Attivo S/N", "Note ...", "Scadenza",
        "Colore sfondo", "Gruppi per la ricerca", "Articolo composto", "Costo senza Sconto",
        "Sconti sugli Acquisti", "Q.t\xE0 di default", "Lotto di Produzione", "Percorso cartella",
        "Rotazione Quantit\xE0 Mag.", "Giacenza media in gg", "Rotazione Valore Mag.", "Quantit\xE0 Disponibile",
        "Fattore di Conversione", "In promozione dal al", "Ricerca Rapida", "Tabella Prezzi x Quantit\xE0",
        "", "", "", "", "", "",  // 73-78: the extra line columns
        "Descrizione Breve", "Prezzo Minimo", "Sconto Max in %", "Codice Confezione",
        "Esportare su Ecommerce S/N"};
    // Entry 0 is empty so field numbers index the table directly; the assert keeps 83 names plus
    // that entry.
    static_assert(sizeof kNames / sizeof kNames[0] == 84, "fields 1..83");
    name.clear();
    // Out-of-range fields leave the name empty, because it was cleared first.
    if (field < 1 || field > 83) return;
    // Fields 73-78 map to extra columns 1-6, for example field 75 to column 3. A blank user name
    // gives a label with the column number, and otherwise the untrimmed user name is returned.
    if (field >= 73 && field <= 78) {
        const int column = field - 72;
        name = TrimBlanks(ExtraLineColumnNames[column]).empty()
                   ? "Colonna aggiuntiva dett. " + std::to_string(column)
                   : ExtraLineColumnNames[column];
        return;
    }
    name = kNames[field];
}

}  // namespace core
