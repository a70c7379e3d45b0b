/*
 * Shared helpers for document lines and headers: article lookup, package counts, merging of equal
 * lines, header text search, due-date and credit-note texts, file names and paths of attached
 * PDFs, status and output marks, the additional-question map, and reading of the VAT table with
 * its nature codes. Most helpers read the current document's globals (CurrentDocumentHeader,
 * CurrentDocumentLines, CurrentDocumentType and Year) rather than taking them as arguments. The
 * payment, the built e-invoice notice and the corrected invoices come from other modules through
 * hooks, called by CallRequiredHook with the hook's name. The VAT table is the table file named by
 * the articles archive's predefined field 5, and a code's nature is read from the bracketed part
 * of its row comment.
 */
#include "documents/line_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>

#include "archives/archive_model.h"
#include "archives/element_index.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/required_hooks.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_articles.h"
#include "documents/type_parameters.h"
#include "documents/document_records.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace documents {

// QuestionAtPosition maps a shown position to its question slot and PositionOfQuestion maps a slot
// back to its position. BuildQuestionMap fills unused entries with QuestionSlots; before its first
// call both arrays are all zero.
std::array<int, QuestionSlots + 1> QuestionAtPosition{};
std::array<int, QuestionSlots + 1> PositionOfQuestion{};
int ActiveQuestionCount = 0;

// Without an articles archive nothing is found.
archives::ELEM* FindArticleByInternalCode(int32_t code) {
    if (!archives::ArticlesArchive) return nullptr;
    return archives::FindElementByCode(*archives::ArticlesArchive, code);
}

// Rounds quantity/per-package to the nearest whole number, then adds one when that many packages
// fall short by more than 0.01. Example: 9 and 4 give 2.25, rounded to 2; 8.99 > 8, so 3. 10 and 4
// give 2.5, rounded to 3; 9.99 > 12 is false, so 3. Both texts blank give 0.
double CountPackages(const std::string& quantityText, const std::string& perPackageText) {
    if (core::IsBlank(quantityText + perPackageText)) return 0;
    const double q = core::TextToFloatDef(quantityText, core::QuantityFormatCode);
    const double p = core::TextToFloatDef(perPackageText, core::QuantityFormatCode);
    double n = std::round(core::SafeDiv(q, p));
    if (q - 0.01 > n * p) n += 1;
    return n;
}

// PackagesMode 1 copies the quantity text, modes 2 and 4 count packages and format them with
// format code 17, and any other mode gives "1".
std::string GetPackagesText(const std::string& quantityText, const std::string& perPackageText) {
    switch (PackagesMode) {
    case 1: return quantityText;
    case 2:
    case 4: return core::FormatNumber(17, true, CountPackages(quantityText, perPackageText));
    default: return "1";
    }
}

// The quantity is formatted with the quantity format, the decimal point is dropped, and each digit
// d becomes the letter at index d of kLetters; other characters pass unchanged. Since the point is
// dropped, the position of the decimals is not kept in the result.
std::string EncodeQuantityAsLetters(double quantity) {
    static const char kLetters[] = "ZAEGHMPSTK";
    std::string out;
    for (char c : core::FormatNumber(core::QuantityFormatCode, false, quantity)) {
        if (c == '.') continue;
        out += (c >= '0' && c <= '9') ? kLetters[c - '0'] : c;
    }
    return out;
}

bool IsValidRecordNumber(int32_t n) { return n != 0 && n < NoRecord; }

std::string CopyText(const std::string& text) { return text; }

namespace {

// With LineMergeKeyLength in 1..34 only that many leading characters are compared (substr stops at
// a shorter code's end); any other length compares whole codes. Example: length 5 matches
// "ABCDE01" with "ABCDE02".
bool CodesMatch(const std::string& a, const std::string& b) {
    if (LineMergeKeyLength >= 1 && LineMergeKeyLength <= 34) {
        return a.substr(0, static_cast<size_t>(LineMergeKeyLength)) == b.substr(0, static_cast<size_t>(LineMergeKeyLength));
    }
    return a == b;
}

}  // namespace

// Each line with a code and a non-zero quantity absorbs every later line whose code matches:
// quantities and package counts are added, price and the three discounts are taken from the later
// line, and the later line is deleted. With comparePrices, a later line of non-zero quantity
// merges only when price, discounts, VAT code and gift mark all match; a later zero-quantity line
// merges on its code alone. ArtcRaggrOk is cleared on every line and set only on lines that
// absorbed another.
void MergeEqualDocumentLines(bool comparePrices, bool dropTextLines) {
    const TotalsSettings settings = CurrentTotalsSettings();
    ARTC* l = CurrentDocumentLines;
    while (l) {
        l->ArtcRaggrOk = false;
        if (!core::IsBlank(l->REC.CODART) && core::IsNonZero(l->REC.QTA1)) {
            ARTC* m = l->Pasucc;
            while (m) {
                // m may be deleted below, so its successor is read first.
                ARTC* next = m->Pasucc;
                bool merge = CodesMatch(l->REC.CODART, m->REC.CODART);
                if (merge && comparePrices && core::IsNonZero(m->REC.QTA1)) {
                    merge = l->REC.PRZ == m->REC.PRZ && l->REC.SC1 == m->REC.SC1 && l->REC.SC2 == m->REC.SC2 &&
                            l->REC.SC_3 == m->REC.SC_3 && l->REC.IVA3 == m->REC.IVA3 &&
                            IsGiftLine(l->REC.DSCR, settings) == IsGiftLine(m->REC.DSCR, settings);
                }
                if (merge) {
                    l->ArtcRaggrOk = true;
                    l->REC.QTA1 += m->REC.QTA1;
                    l->REC.Ncolli += m->REC.Ncolli;
                    l->REC.PRZ = m->REC.PRZ;
                    l->REC.SC1 = m->REC.SC1;
                    l->REC.SC2 = m->REC.SC2;
                    l->REC.SC_3 = m->REC.SC_3;
                    DeleteDocumentLine(m);
                }
                m = next;
            }
        }
        // Read after the inner pass, which may have deleted the lines that followed l.
        ARTC* next = l->Pasucc;
        // A merged line can end at zero (5 plus -5). A zero-quantity line goes when it has a code,
        // when dropTextLines is set, or when its description is blank too; a text line with a
        // description is otherwise kept.
        if (core::IsZero(l->REC.QTA1)) {
            const bool hasCode = !core::IsBlank(l->REC.CODART);
            if (hasCode || dropTextLines || core::IsBlank(l->REC.DSCR)) DeleteDocumentLine(l);
        }
        l = next;
    }
}

// Warns only when asked, for document type 1, after year 2008, and when both the VAT number and
// the tax code are blank; the message names the invoice recipient.
void WarnMissingTaxIds(bool check) {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    if (check && CurrentDocumentType == 1 && CurrentDocumentYear > 2008 && core::IsBlank(h.PartitaIva) &&
        core::IsBlank(h.CodiceFisc)) {
        core::ShowWarning("Cliente (" + h.DestFattNom1 + ") senza Partita IVA e/o Codice Fiscale");
    }
}

// Case-insensitive substring search of text in the header's fields, numbered in a fixed order: 1-7
// recipient address, 8-10 goods destination, 11-14 payment type, VAT number, tax code and
// ALFN_FATT2, then the answers from 15. Position 0 tests every field, any other only the field of
// that number (12 is the VAT number). A blank text always matches; a blank field never does.
bool MatchHeaderText(const std::string& text, int answerCount, int position) {
    if (core::IsBlank(text)) return true;
    const std::string wanted = core::UpperText(text);
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    int number = 0;
    auto test = [&](const std::string& field) {
        ++number;
        if (core::IsBlank(field) || (position != 0 && position != number)) return false;
        return core::UpperText(field).find(wanted) != std::string::npos;
    };
    for (const std::string* f : {&h.DestFattNom1, &h.DestFattNom2, &h.DestFattInd, &h.DestFattCit, &h.Zona, &h.Prov,
                                 &h.Cap}) {
        if (test(*f)) return true;
    }
    if (HasGoodsDestination()) {
        for (const std::string* f : {&h.DestMercNom, &h.DestMercInd, &h.DestMercCit})
            if (test(*f)) return true;
    } else {
        // Without a goods destination the numbering skips 8-10, so the later fields keep their
        // numbers.
        number = 10;
    }
    for (const std::string* f : {&h.TipoIncasso, &h.PartitaIva, &h.CodiceFisc, &h.ALFN_FATT2})
        if (test(*f)) return true;
    // Answers are bounded both by answerCount and by HeaderQuestionCount.
    for (int i = 0; i < answerCount && i < HeaderQuestionCount; ++i)
        if (test(h.RISPOSTE3[static_cast<size_t>(i)])) return true;
    return false;
}

std::function<DocumentPayment()> DocumentPaymentHook;
DocumentPayment GetDocumentPayment() { return core::CallRequiredHook(DocumentPaymentHook, "DocumentPaymentHook"); }

// The due dates the built payment carries take precedence; when it carries none, the header's
// sScadDoc is formatted.
std::string PrintedDueDatesText(int limit) {
    const std::string built = GetDocumentPayment().builtDueDates;
    return built.empty() ? FormatDueDatesText(limit) : FormatDueDatesTextOf(built, limit);
}

namespace {
// The built file's summary a VAT code's figures went to: of the code's rate, stating the nature the table gives
// the code now (`nature`), or the only one of that rate; none when the file names no nature at that rate.
const DocumentPayment::StatedNature* StatedNatureOf(double vatCode, const std::string& nature,
                                                    const std::vector<DocumentPayment::StatedNature>& natures) {
    const double rate = core::GetVatRateOfCode(vatCode);
    const DocumentPayment::StatedNature* found = nullptr;
    int sameRate = 0;
    for (const DocumentPayment::StatedNature& n : natures) {
        // Rates within 0.005 of the code's rate count as the same rate.
        if (std::fabs(n.rate - rate) >= 0.005) continue;
        if (n.nature == nature) return &n;
        ++sameRate;
        found = &n;
    }
    // Two or more natures at the rate, none equal to the table's, give nothing: the file's nature
    // cannot be chosen between them.
    return sameRate == 1 ? found : nullptr;
}
}  // namespace

// Starts from today's table description; when the table gives the code a nature and the built file
// states one for it, the stated nature and its reference replace that description.
std::string PrintedVatCodeDescription(double vatCode, const std::vector<DocumentPayment::StatedNature>& natures) {
    const std::string today = GetVatCodeDescription(vatCode);
    std::string nature, reference;
    SplitNatureDescription(core::TrimBlanks(today), nature, reference);
    // Only a code the table gives a nature: the file states none for the others.
    const DocumentPayment::StatedNature* stated = nature.empty() ? nullptr : StatedNatureOf(vatCode, nature, natures);
    if (!stated) return today;
    return stated->reference.empty() ? stated->nature : stated->nature + " " + stated->reference;
}

std::string PrintedVatCodeLabel(double vatCode, const std::vector<DocumentPayment::StatedNature>& natures) {
    const std::string today = GetVatCodeLabel(vatCode);
    // The label stands for the nature where the table's code is one ("[N4]").
    std::string nature, rest;
    // The nature is taken from the code's bracket text here, not from its description as in
    // PrintedVatCodeDescription.
    SplitNatureDescription(GetVatCodeBracketText(vatCode), nature, rest);
    const DocumentPayment::StatedNature* stated = nature.empty() ? nullptr : StatedNatureOf(vatCode, nature, natures);
    return stated ? stated->nature : today;
}

std::function<std::string(BuiltEInvoiceNoticeAt)> BuiltEInvoiceNoticeHook;
std::string BuiltEInvoiceNotice(BuiltEInvoiceNoticeAt at) {
    return core::CallRequiredHook(BuiltEInvoiceNoticeHook, "BuiltEInvoiceNoticeHook", at);
}

std::function<std::string()> CorrectedInvoicesHook;
std::string GetCorrectedInvoicesText() {
    return core::CallRequiredHook(CorrectedInvoicesHook, "CorrectedInvoicesHook");
}

std::string CorrectedInvoicesPhrase() {
    // Only credit notes (NotaCreditoOk) of types 1 and 5 get a phrase.
    if (!CurrentDocumentHeader.REC.NotaCreditoOk || !DocTypeInSet({1, 5})) return {};
    const std::string invoices = GetCorrectedInvoicesText();
    if (invoices.empty()) return {};
    // The plural form is chosen when the list holds the ", N. " separator, which a single invoice
    // lacks.
    const bool several = invoices.find(", N. ") != std::string::npos;
    return (several ? "alle fatture " : "alla fattura ") + invoices;
}

std::string CorrectedInvoicesNote() {
    const std::string phrase = CorrectedInvoicesPhrase();
    return phrase.empty() ? phrase : "Nota di credito relativa " + phrase;
}

std::string FormatDueDatesText(int limit) { return FormatDueDatesTextOf(CurrentDocumentHeader.REC.sScadDoc, limit); }

std::string FormatDueDatesTextOf(const std::string& dueDates, int limit) {
    // No dates (no count in front): nothing to copy and cut, for every row of a list without them.
    if (core::IsBlank(dueDates)) return {};
    // The stored text is bar-separated: the count, then date and amount of each row; PopBarField
    // takes fields off the front of the copy.
    std::string list = dueDates;
    const int n = core::TextToIntDef(core::TrimBlanks(core::PopBarField(list)));
    std::string text;
    // Stops at the count or when the fields run out, whichever comes first.
    for (int i = 0; i < n && !list.empty(); ++i) {
        const std::string date = core::PopBarField(list);
        const std::string amount = core::PopBarField(list);
        text += date + " - " + amount + "; ";
    }
    // Over the limit, the " - " separators are shortened to one blank first.
    if (static_cast<int>(text.size()) > limit) text = core::ReplaceAllText(text, " - ", " ");
    // Still over, the text is cut to limit-4 characters and " ..." is added, so it is exactly
    // limit long: limit 20 keeps 16 characters. Below 4, only " ..." remains.
    if (static_cast<int>(text.size()) > limit) text = text.substr(0, static_cast<size_t>(std::max(0, limit - 4))) + " ...";
    return text;
}

std::string GetDocumentDateText() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    return core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
}

std::string BuildDocumentFileName(int copyNumber) {
    // One blank between the parts: a name proposed to the user never makes him count blanks (the number
    // is not padded, and a sign taken out of the recipient's name leaves no double blank).
    std::string name = CurrentDocumentHeader.REC.NomeDoc + " " + core::TwoDigits(CurrentDocumentYear) + " " +
                       std::string(1, GetSeriesLetter()) + " " + core::TrimBlanks(GetDocumentNumberText());
    // A positive copy number adds "-m" and the number, e.g. "-m2".
    if (copyNumber > 0) name += "-m" + std::to_string(copyNumber);
    name += " " + CurrentDocumentHeader.REC.DestFattNom1;
    // The clean-up runs on the whole name, so a blank recipient leaves no trailing blank.
    return core::TrimBlanks(core::CollapseSpaces(core::SafeNameChars(name)));
}

// Path of the attached file made for a document not yet saved; SettleAttachedFileOfSession reads
// and clears it.
std::string AttachedFileOfNewDocument;

// The folder setting is a folder text (".Archivi/DocPdf", relative to the data folder, with or without its
// separator): the paths are built from it, never by gluing a name to it.
std::string DocumentAttachedFilePath() {
    // The name joins the type prefix, "_", the year's last two digits, the series letter, the
    // party's archive number, "-" and the document number.
    return core::BuildPath(core::DocPdfFolder, GetDocumentTypePrefix() + "_" +
                                                   core::TwoDigits(CurrentDocumentYear % 100) + GetSeriesLetter() +
                                                   GetPartyArchiveNumberText() + "-" +
                                                   std::to_string(CurrentDocumentNumber) + ".pdf");
}

std::string DocumentPdfCopyPath() { return core::BuildPath(core::DocPdfFolder, BuildDocumentFileName(0) + ".pdf"); }

void SettleAttachedFileOfSession(bool saved) {
    const std::string made = AttachedFileOfNewDocument;
    // Cleared before anything else, so each made file is settled once, whatever the outcome.
    AttachedFileOfNewDocument.clear();
    if (made.empty() || !core::FileExistsAt(made)) return;
    // A document not saved loses its file; a failed removal is only reported.
    if (!saved) {
        const platform::FileResult removed = platform::RemoveFile(platform::FindPathCaseInsensitive(made));
        if (!removed) core::ReportError(removed.Text());
        return;
    }
    const std::string now = DocumentAttachedFilePath();
    if (core::SameFileName(made, now)) return;
    // Another file already under the new number's name is kept: the document's own copy is then told.
    const platform::FileResult moved = platform::RenameToFreeName(platform::FindPathCaseInsensitive(made), now);
    if (!moved) core::ReportError("Nel collegamento del file al documento: " + made + " -> " + now);
}

// Types 1 and 5 with flags 1..14, or any positive flags without a text, get one letter for each of
// bits 0-3: flags 5 give "mp". Otherwise flags of 0 or less give nothing, and flags above 6 with a
// text give the text. Types 3, 4 and 7 get letters for bits 0-2 only, so flags 9 without a text
// give "o"; any other type gives the text.
std::string GetStatusLettersText(int flags, const std::string& text) {
    std::string out;
    if (DocTypeInSet({1, 5}) && flags > 0 && (flags <= 14 || text.empty())) {
        const char* letters[] = {"m", "e", "p", "s"};
        for (int b = 0; b < 4; ++b)
            if (flags & (1 << b)) out += letters[b];
        return out;
    }
    if (flags <= 0 || (flags > 6 && !text.empty())) return flags > 0 ? text : std::string();
    if (DocTypeInSet({3, 4, 7})) {
        const char* letters[] = {"o", "d", "f"};
        for (int b = 0; b < 3; ++b)
            if (flags & (1 << b)) out += letters[b];
        return out;
    }
    return flags > 0 ? text : std::string();
}

// Flags outside 1..7 give nothing; 3 gives "st pdf", 7 gives "st pdf @".
std::string GetOutputMarksText(int flags) {
    if (flags < 1 || flags > 7) return {};
    std::string out;
    if (flags & 1) out += "st ";
    if (flags & 2) out += "pdf ";
    if (flags & 4) out += "@";
    return core::TrimBlanks(out);
}

// first takes precedence and gives 1; second without both gives 0.
int32_t TriStateOf(bool first, bool both, bool second) {
    if (first) return 1;
    if (both && second) return 2;
    if (both) return 3;
    return 0;
}

// Values outside 1..9999 give the default.
int32_t ValueOrDefault(int32_t value, int32_t defaultValue) {
    return value >= 1 && value <= 9999 ? value : defaultValue;
}

int32_t GetDefaultInstalmentCount(bool single) { return single ? 1 : ValueOrDefault(DefaultInstalmentCount, 2); }

// Only mode 3 changes: a price list of -1 switches to mode 1, and the price list always goes up by
// one, so -1 becomes 0 and 2 becomes 3.
void AdjustPriceListChoice(int& mode, int& priceList) {
    if (mode != 3) return;
    if (priceList == -1) mode = 1;
    ++priceList;
}

std::string TextIf(bool flag, const std::string& text) { return flag ? text : std::string(); }

std::string VatAmountCaption(bool inclusive) { return inclusive ? "Importo iva c." : "Importo iva e."; }

std::string PriceVatBasisText(bool inclusive) { return inclusive ? "Prezzi IVA compresa" : "Prezzi IVA esclusa"; }

std::string PriceVatBasisHint() {
    return "Un documento nuovo legge i prezzi come scelto in Utilit\xE0 > Dati Azienda, pagina \"Parametri "
           "Programma\"; un documento salvato tiene il modo con cui \xE8 stato scritto, anche riaperto per "
           "modificarlo.";
}

// Index 0..4; the labels are bar fields of the sales or purchase setting, and a blank or missing
// field falls back to the default caption.
std::string ChargeCaption(int index) {
    static const char* const defaults[] = {"Spese Trasporto", "Spese varie", "Bolli", "Ritenuta Acc.", "Contributi %"};
    if (index < 0 || index >= int(std::size(defaults))) return {};
    const std::string& stored = IsSalesDocType() ? core::SalesChargeLabels : core::PurchaseChargeLabels;
    const std::string caption = core::TrimBlanks(core::GetBarField(stored, index));
    return caption.empty() ? defaults[index] : caption;
}

// Numbers the non-blank labels, from the parameters or from the document's own DOMANDE3, in slot
// order. Example: labels at slots 2 and 5 give QuestionAtPosition[1]=2, [2]=5 and
// PositionOfQuestion[2]=1, [5]=2; the count returned and kept in ActiveQuestionCount is 2.
int BuildQuestionMap(bool fromParameters) {
    QuestionAtPosition.fill(QuestionSlots);
    PositionOfQuestion.fill(QuestionSlots);
    int j = 0;
    for (int i = 1; i <= QuestionSlots; ++i) {
        const std::string& label = fromParameters ? AdditionalQuestionLabels[static_cast<size_t>(i - 1)]
                                                  : CurrentDocumentHeader.REC.DOMANDE3[static_cast<size_t>(i - 1)];
        if (core::IsBlank(label)) continue;
        ++j;
        QuestionAtPosition[static_cast<size_t>(j)] = i;
        PositionOfQuestion[static_cast<size_t>(i)] = j;
    }
    ActiveQuestionCount = j;
    return j;
}

int GetQuestionAtPosition(int position) {
    // An out-of-range position gives QuestionSlots, the same as an unused one.
    if (position < 1 || position > QuestionSlots) return QuestionSlots;
    return QuestionAtPosition[static_cast<size_t>(position)];
}

// Gives the highest slot holding a label, not the number of labels: labels at slots 2 and 5 give
// 5.
int CountQuestionLabels() {
    for (int i = QuestionSlots; i >= 1; --i)
        if (!core::IsBlank(AdditionalQuestionLabels[static_cast<size_t>(i - 1)])) return i;
    return 0;
}

std::string GetSelectedPrintModuleName() { return PrintModelFileOfModule(SelectedPrintModule); }

bool IsProductionOrder() { return false; }

}  // namespace documents

namespace documents {
// Any missing step (no articles archive, field 5 not mapped, no table name, unreadable file) gives
// no rows; a failed read drops any rows read so far.
VatTableRows ReadVatTableRows() {
    std::vector<core::TableRow> rows;
    const archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles) return rows;
    const int field = archives::MapPredefinedField(*articles, 5);
    if (field <= 0 || field > archives::MaxArchiveFields) return rows;
    const std::string table = core::TrimBlanks(articles->DatiCampi[static_cast<size_t>(field)].NFTAB);
    if (table.empty()) return rows;
    if (!core::ReadTableFile(core::TableFilePath(table), rows)) rows.clear();
    return rows;
}

// Same lookup, but a read failure is returned, except a table file that does not exist (open
// failing with ENOENT), which counts as an empty table.
platform::FileResult ReadVatTableRowsOrFail(VatTableRows& rows) {
    rows.clear();
    const archives::RecArchivio* articles = archives::ArticlesArchive;
    if (!articles) return {};
    const int field = archives::MapPredefinedField(*articles, 5);
    if (field <= 0 || field > archives::MaxArchiveFields) return {};
    const std::string table = core::TrimBlanks(articles->DatiCampi[static_cast<size_t>(field)].NFTAB);
    if (table.empty()) return {};
    const platform::FileResult read = core::ReadTableFileOrFail(core::TableFilePath(table), rows);
    if (!read && read.Step() == platform::FileStep::Open && read.Error() == ENOENT) return {};
    return read;
}

namespace {
// Table rows are keyed by the code formatted with the positive-percent format, so lookups and
// checks format the code the same way.
std::string VatTableValue(double vatCode) {
    return core::FormatNumber(core::PositivePercentFormatCode, false, vatCode);
}
}  // namespace

// When the comment has a "[" followed by a "]", the trimmed text inside is the code and the rest,
// untrimmed, is the description: "Exempt [N4]" gives "N4" and "Exempt ". Otherwise the whole
// comment is the description and the code stays empty.
void GetVatTableEntry(const VatTableRows& rows, double vatCode, std::string& code, std::string& description) {
    code.clear();
    description.clear();
    if (rows.empty()) return;
    // Code 0 is the row "0" a user adds to the table; a table that keeps code 0 in a row of blank value,
    // as tables used to, still gives it.
    std::string comment = core::FindTableComment(rows, VatTableValue(vatCode));
    if (comment.empty() && vatCode == 0) comment = core::FindTableComment(rows, "");
    const size_t open = comment.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : comment.find(']', open + 1);
    if (close == std::string::npos) {
        description = comment;
        return;
    }
    code = core::TrimBlanks(comment.substr(open + 1, close - open - 1));
    description = comment.substr(0, open) + comment.substr(close + 1);
}

bool HasVatTableRow(const VatTableRows& rows, double vatCode) {
    const std::string value = core::TrimBlanks(VatTableValue(vatCode));
    return std::any_of(rows.begin(), rows.end(), [&](const core::TableRow& r) {
        const std::string rowValue = core::TrimBlanks(r.first);
        // Values are compared trimmed; for code 0 a blank-valued row also counts.
        return rowValue == value || (vatCode == 0 && rowValue.empty());
    });
}

std::string MissingVatCodeText(double vatCode) {
    return "Valore IVA [" + core::FormatNumber(10, false, vatCode) + "] non presente nella Tabella IVA.";
}

std::string VatTableMenuText() {
    return core::EInvoiceFormatVersion > 0 ? "Tabelle > IVA" : "Articoli > Aliquote IVA";
}

void GetVatTableEntry(double vatCode, std::string& code, std::string& description) {
    GetVatTableEntry(ReadVatTableRows(), vatCode, code, description);
}

std::string GetVatCodeDescription(double vatCode) {
    std::string code, description;
    GetVatTableEntry(vatCode, code, description);
    return description;
}

void SplitNatureDescription(const std::string& description, std::string& nature, std::string& reference) {
    nature.clear();
    reference.clear();
    const std::string& d = description;
    // N7 (VAT paid in another EU state) came with the 1.2 schemas.
    const char lastFamily = core::EInvoiceFormatVersion >= 2 ? '7' : '6';
    // Accepts N1 to N6, and N7 from format version 2; anything else leaves both outputs empty.
    if (d.size() < 2 || d[0] != 'N' || d[1] < '1' || d[1] > lastFamily) return;
    size_t end = 2;
    // N2, N3 and N6 have sub-codes ("N6.7"); the schemas before 1.2 know the families only.
    const bool family = d[1] == '2' || d[1] == '3' || d[1] == '6';
    // The ".d" sub-code counts only after N2, N3 or N6 and only for a digit 1-9.
    if (family && d.size() >= 4 && d[2] == '.' && d[3] >= '1' && d[3] <= '9') end = 4;
    // Before version 2 the nature keeps the family only, while the reference still starts after
    // the sub-code: "N6.7 text" gives "N6" and "text" there, "N6.7" and "text" from version 2.
    nature = d.substr(0, core::EInvoiceFormatVersion >= 2 ? end : 2);
    reference = core::TrimBlanks(d.substr(end));
}

// The first of codes 0 and 100 whose table description carries a nature; 0 when neither does.
double StampDutyVatCode(const VatTableRows& rows) {
    for (const double code : {0.0, 100.0}) {
        std::string tableCode, description, nature, reference;
        GetVatTableEntry(rows, code, tableCode, description);
        SplitNatureDescription(core::TrimBlanks(description), nature, reference);
        if (!nature.empty()) return code;
    }
    return 0;
}

double StampDutyVatCode() { return StampDutyVatCode(ReadVatTableRows()); }

// Notes which of codes 0 and 100 carry a non-zero amount: line prices, transport (only when
// TrasportoDoc is set), sundry charges, the contribution (when its rate is positive) and last the
// stamp duty under its own code. Every used code must have the same bracket text, which becomes
// the label; a code without one, two different ones, or no used code give "Non soggetto".
std::string NotSubjectLabel(const Rec_TestFatt2v& h, const TotalsSettings& s) {
    bool used[2] = {};  // codes 0 and 100
    bool besidesStampDuty = false;
    const auto note = [&](double code, double amount) {
        if (core::IsZero(amount) || (code != 0 && code != 100)) return;
        used[code == 100] = true;
        besidesStampDuty = true;
    };
    for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) note(n->REC.IVA3, n->REC.PRZ);
    if (core::IsNonZero(h.TrasportoDoc)) note(h.IVATRASP, RoundedCharge(h.TotTrasportoDoc, s));
    note(h.IVAVARIE, RoundedCharge(h.SPEVARIE, s));
    if (h.PercContrb3 > 0) note(h.IvaContrb3, h.TotaleContrb);
    // Taken before the stamp duty is noted, so it is true only when no other charge or line used
    // code 0 or 100.
    const bool onlyStampDuty = !besidesStampDuty;
    note(StampDutyVatCode(), RoundedCharge(h.SPEBOLLI, s));
    std::string nature;
    for (const double code : {0.0, 100.0}) {
        if (!used[code == 100]) continue;
        const std::string own = GetVatCodeBracketText(code);
        if (own.empty() || (!nature.empty() && own != nature)) return "Non soggetto";
        nature = own;
    }
    if (nature.empty()) return "Non soggetto";
    // The stamp duty alone is labelled as the page's list of charges labels it.
    return onlyStampDuty ? ChargeCaption(2) + " (" + nature + ")" : nature;
}

}  // namespace documents
