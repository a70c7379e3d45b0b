#pragma once
// State and engine rules of the lines window: where the 20 line columns stand in the line grids, the
// program-wide values the lines window keeps while a document is edited, the quick totals, the
// quantity discounts, instalment amounts and their stored text, the gift mark, and the item-list
// files (".Laa") that carry lines from one document to another. The window itself (documents/ui)
// only moves text between its cells and these routines.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/editing_state.h"  // LinesPageAction, LinesWindowShown, ExtraHeaderDataVisible

namespace archives {
struct ELEM;
}

namespace documents {

// ---- Line columns
// The 20 line columns, numbered as the column-order text counts them ("A" is the code).
enum LineColumn {
    LcCode = 1,
    LcDescription,
    LcQuantity,
    LcDiscount,
    LcPrice,
    LcAmount,
    LcVat,
    LcUnit,
    LcPackages,
    LcCategory1,  // category kind 6
    LcCategory2,  // kind 3
    LcCategory3,  // kind 4
    LcCategory4,  // kind 5
    LcCost,
    LcExtra1,
    LcExtra6 = LcExtra1 + 5,
};
constexpr int LineColumnMax = 20;
constexpr int LineGridColumns = 25;
// Where typing starts, on a new document and on each new row: the first column of the user's order (the
// description in the installed order), never the code column wherever it stands, so that a description
// typed at once is a description and not an article code.
constexpr int kFirstTypedColumn = 1;
constexpr int LineGridCopyColumn = 21;  // "Copia" mark
// Hidden: "+" on a row that the long description wrote under its line, which the long description takes
// back and replaces when the line's description is edited again. A row the user typed never has it, nor
// does a document read back (the line records keep no such mark).
constexpr int LineGridContinuationColumn = 22;
constexpr int LineGridBillColumn = 23;  // bill-of-materials reference
// Hidden: what the row's line took from its article (`Rec_DettFatt2v::ArticleTaken`), with the article it was
// taken for; a row whose article the user changed takes today's again.
constexpr int LineGridTakenColumn = 24;
struct Rec_DettFatt2v;
std::string ArticleTakenCellText(const Rec_DettFatt2v& line);
// What a row keeps of its article, when `cell` was written for the article the row names now.
void TakeArticleTakenCell(const std::string& cell, Rec_DettFatt2v& line);

// Position (1..20) of each line column in the document line grids; index 0 unused. The code column's
// position is `LineColumnCode`, the others follow it in the order of the enumeration.
extern std::array<int, LineColumnMax + 1> LineColumnPositions;
extern int& LineColumnCode;
extern int LineColumnTotal;
inline int LinePos(int column) { return LineColumnPositions[static_cast<size_t>(column)]; }
// Recomputes the positions from the custom column order (identity when it is off).
void ApplyLineColumnOrder();


// ---- Lines window state (program-wide)
extern int TypeUpToColumn;  // grid column up to which Enter moves (a line column's position)
extern bool LinesTotalsDirty;
extern int LineInfoRow;
extern bool CurrentLineArticleKnown;
extern std::string CurrentLineArticleRecord;
extern double CounterpartForcedVat;
extern bool CostColumnClear;
extern int LineTextWidth;
// Quick totals, zeroed at every quick computation.
extern double QuickTaxable, QuickVat, QuickDiscounts, QuickNotSubject, QuickWithholding;
// The document total on which the instalments were last computed.
extern double InstalmentBaseTotal;
// The last total assignment needed the one-cent VAT adjustment.
extern bool VatCentAdjust;
// Set by the long-description editor when it closes: each memo line goes into the rows on its own.
extern bool KeepLineBreaks;
void ResetLineEditingState();

// ---- The session's state the lines window works on. Whether the document may be edited, whether it
// was modified, the modify mode, the save variant and the header caption are the session's globals
// (editing_state.h), read and set directly; the header window's routines are called directly.
bool DocumentIsEditable();
bool IsDocumentModified();
void SetDocumentModified(bool modified);

// Article lookup of a typed text (`FindArticle` of the line helpers: mode 1 the code, 4 the start
// of the description); nothing for a blank text.
archives::ELEM* FindArticleForLine(const std::string& text, int mode);
// The trimmed text of an article's predefined field (empty without an articles archive).
std::string ArticleFieldText(archives::ELEM* article, int predefined);
// "n-name" label of a category value (`archives::GetCategoryValueLabel`); without a name the number.
std::string CategoryValueLabel(int kind, int number);

// ---- Rules
// Discount of a quantity bracket: q the quantity, b the package quantity (> 1), mode
// `QuantityBracketCount`, d the four bracket discounts.
double QuantityBracketDiscount(double q, double b, int mode, const std::array<double, 4>& d);
// The discount of the threshold pairs: thresholds and discounts are blank-separated lists.
std::string ThresholdDiscount(const std::string& discounts, const std::string& thresholds, double quantity);
// The gift mark on a description and its VAT text; false when the VAT text is not a number (the
// warning has been shown and the VAT is left).
struct GiftToggleResult {
    std::string description;
    std::string vatText;
    bool gift = false;
};
GiftToggleResult ToggleGiftDescription(const std::string& description, const std::string& vatText);

// Instalment rows of the due-date grid: date and amount texts.
struct InstalmentRow {
    std::string date;
    std::string amount;
};
// `sScadDoc`: count, then date and amount of each row whose date is not blank.
std::string SerializeDueDates(const std::vector<InstalmentRow>& rows);
// The rows of a stored text; false on a bad count (the rows read so far are kept).
bool ParseDueDates(const std::string& text, std::vector<InstalmentRow>& rows);
// The due dates of the document being edited follow its total once the totals were worked out again outside
// the lines window (a fund type chosen in the e-invoice window): the lines window computes them, as it
// would on its own page, and `sScadDoc` takes them. Installed by the wiring; without it (no lines window)
// nothing is recomputed.
extern std::function<void()> DueDatesFollowTotalsHook;
void DueDatesFollowTotals();
// The amounts of n instalments of base (the document total, VAT included): `one` the rounded amount
// of one instalment; with vatFirst all of the VAT goes onto the first. Each rounded to the document's totals
// decimals (`totalsFormatCode`).
std::vector<double> SpreadInstalments(int n, double one, double base, double vat, bool vatFirst, int totalsFormatCode);

// ---- Item-list files (".Laa"): one 380-byte stored line record per line, no header.
// Nothing when the line list is empty or holds a single line without description; a file that would
// hold no line is deleted. Nothing either, after the message naming the line and the text, when a line's
// texts do not fit its record (ReportLineTextExcess): no line is ever written cut. True when at least one
// record was written.
bool SaveLinesToFile(const std::string& path, bool append);
// Appends every record as a new line (bill reference cleared unless `KeepArticleLinksOnCopy`).
bool LoadLinesFromFile(const std::string& path);

}  // namespace documents
