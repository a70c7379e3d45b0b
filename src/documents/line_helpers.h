#pragma once
// Small operations on the current document shared by the editing windows, the summaries, the print
// renderer and the e-invoice writer: package counts, quantity codes, texts built from the header,
// status marks, the map of active questions and the merging of equal lines.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/system_settings.h"
#include "platform/file_result.h"

namespace archives {
struct ELEM;
}

namespace documents {

struct Rec_TestFatt2v;
struct TotalsSettings;

constexpr int QuestionSlots = 33;

// Position -> question number (1..33; 33 where no question) and question -> position (33 inactive).
extern std::array<int, QuestionSlots + 1> QuestionAtPosition;  // index 1..33
extern std::array<int, QuestionSlots + 1> PositionOfQuestion;  // index 1..33
extern int ActiveQuestionCount;
// Merge key length of the lines (1..34; anything else compares whole codes): the system setting.
inline int& LineMergeKeyLength = core::LineMergeKeyLength;

// The first article, in list order, whose internal code is `code` (through the articles' index).
archives::ELEM* FindArticleByInternalCode(int32_t code);

double CountPackages(const std::string& quantityText, const std::string& perPackageText);
std::string GetPackagesText(const std::string& quantityText, const std::string& perPackageText);
std::string EncodeQuantityAsLetters(double quantity);

bool IsValidRecordNumber(int32_t n);
std::string CopyText(const std::string& text);
void MergeEqualDocumentLines(bool comparePrices, bool dropTextLines);

void WarnMissingTaxIds(bool check);
bool MatchHeaderText(const std::string& text, int answerCount, int position);
std::string FormatDueDatesText(int limit);
std::string FormatDueDatesTextOf(const std::string& dueDates, int limit);
// The payment of the current document as its e-invoice states it, for the print: the method ("Bonifico")
// and the bank account of the first payment row that has one; for a document whose e-invoice was built, as
// the built file states them, with its due dates in the form the header keeps them ("2|30/04/2026|61,00|...",
// empty when the file states none). The e-invoice engine knows them; it answers through the hook
// `app::WireModules` installs.
struct DocumentPayment {
    std::string method;
    std::string iban;
    std::string builtDueDates;
    // The built file's VAT summaries that state a nature: their rate and the nature with its text, which the
    // page prints for the VAT code of that rate and nature (empty when nothing was built).
    struct StatedNature {
        double rate = 0;
        std::string nature, reference;
    };
    std::vector<StatedNature> builtNatures;
};
extern std::function<DocumentPayment()> DocumentPaymentHook;
DocumentPayment GetDocumentPayment();
// The due dates the page prints: the built file's where it states them, else the document's (FormatDueDatesText).
std::string PrintedDueDatesText(int limit);
// What the page prints for a VAT code (`natures`: the built file's, DocumentPayment::builtNatures): its text (the VAT
// table's description, "N4 Esente art. 10") and its label (the table's code in brackets, "N4", else the rate). For a
// document whose e-invoice was built, the nature and text its file states for the code's rate, where the file
// names one nature at that rate or the nature the table gives the code now; else the table's as it stands.
std::string PrintedVatCodeDescription(double vatCode, const std::vector<DocumentPayment::StatedNature>& natures);
std::string PrintedVatCodeLabel(double vatCode, const std::vector<DocumentPayment::StatedNature>& natures);
// A document whose e-invoice was built is compared with that file as a whole (totals, lines, payments, parties)
// and with the sources the file took (the company's bank, the recipient's codes and way of paying): at the save,
// the print and the e-invoice window. What differs, in words for the user, with what to do as the state of the
// file's sending requires; empty when nothing does or nothing was built. The e-invoice engine answers through
// the hook `app::WireModules` installs.
enum class BuiltEInvoiceNoticeAt { Window, Print, Save };
extern std::function<std::string(BuiltEInvoiceNoticeAt)> BuiltEInvoiceNoticeHook;
std::string BuiltEInvoiceNotice(BuiltEInvoiceNoticeAt at);
// The invoices the current credit note corrects, as its e-invoice data name them ("Dati Fatture
// Collegate"): "N. 01 del 15/12/2026", several joined by ", "; empty when they name none. Through the
// hook the e-invoice engine answers (installed by `app::WireModules`).
extern std::function<std::string()> CorrectedInvoicesHook;
std::string GetCorrectedInvoicesText();
// What a credit note says of the invoices it corrects: "alla fattura N. 01 del 15/12/2026" ("alle fatture
// ..." for several); empty for any other document and for a credit note that names none. The print puts
// "Nota di credito relativa " before it (CorrectedInvoicesNote), the save's message "relativa ".
std::string CorrectedInvoicesPhrase();
std::string CorrectedInvoicesNote();
std::string GetDocumentDateText();
std::string BuildDocumentFileName(int copyNumber);
// The file linked to the current document ("Inserisci File Collegato al Documento"), in the documents' PDF
// folder: type prefix, "_", two-digit year, series letter, the counterparts' archive number, "-", the
// internal number, ".pdf".
std::string DocumentAttachedFilePath();
// The PDF copy the print window made of the current document (`BuildDocumentFileName`(0) + ".pdf"), in the
// same folder.
std::string DocumentPdfCopyPath();
// The linked file copied for a document not saved yet belongs to it, as its number does until the save:
// `AttachedFileOfNewDocument` notes the copy the session made. Left unsaved, the copy goes (the chosen
// file stays where it was chosen); saved under another internal number, the copy takes that number's name.
extern std::string AttachedFileOfNewDocument;
void SettleAttachedFileOfSession(bool saved);
std::string GetStatusLettersText(int flags, const std::string& text);
std::string GetOutputMarksText(int flags);
int32_t TriStateOf(bool first, bool both, bool second);
int32_t ValueOrDefault(int32_t value, int32_t defaultValue);
int32_t GetDefaultInstalmentCount(bool single);
void AdjustPriceListChoice(int& mode, int& priceList);
std::string TextIf(bool flag, const std::string& text);
std::string VatAmountCaption(bool inclusive);
// How the prices typed in a document's lines are read, as the lines window states it ("Prezzi IVA
// esclusa"), and where that is chosen for every document (its hint).
std::string PriceVatBasisText(bool inclusive);
std::string PriceVatBasisHint();
// The caption of a header charge of the current document's side (0 transport, 1 other charges, 2 stamp
// duty, 3 withholding, 4 contribution): the one the user gave it, else the program's. Reads the shared
// last values as they stand (the caller loads them when another workstation may have changed them).
std::string ChargeCaption(int index);

int BuildQuestionMap(bool fromParameters);
int GetQuestionAtPosition(int position);
int CountQuestionLabels();
std::string GetSelectedPrintModuleName();
bool IsProductionOrder();

}  // namespace documents

namespace documents {
// The entry of a VAT code in the VAT table linked to the articles' VAT field: the code part written
// between "[" and "]" in the row's comment, and the description without it. Both empty without a table.
void GetVatTableEntry(double vatCode, std::string& code, std::string& description);
std::string GetVatCodeDescription(double vatCode);
// The same from the table's rows read once, for a caller that looks up several codes.
using VatTableRows = std::vector<std::pair<std::string, std::string>>;
VatTableRows ReadVatTableRows();
// The same without telling: a table that is named but cannot be read answers its failure (no rows); none
// named, or its file not there, is success with no rows.
platform::FileResult ReadVatTableRowsOrFail(VatTableRows& rows);
void GetVatTableEntry(const VatTableRows& rows, double vatCode, std::string& code, std::string& description);
// Whether the table has a row for the code (code 0: the row "0", or a blank one as tables used to keep it).
bool HasVatTableRow(const VatTableRows& rows, double vatCode);
// The words that tell a VAT code the table lacks ("Valore IVA [-9] non presente nella Tabella IVA."), and
// the menu option that edits the table; the document's save and the e-invoice say it alike.
std::string MissingVatCodeText(double vatCode);
std::string VatTableMenuText();

// The Natura of a VAT code read from its description in the VAT table ("N6.7 Prestazioni settore
// edile" gives N6.7, with the rest as the normative reference); empty when the description names none.
// Sub-codes are kept from format 1.2 on (the earlier schemas have the families only).
void SplitNatureDescription(const std::string& description, std::string& nature, std::string& reference);
// The VAT code under which a charged stamp duty is stated, on paper and in the e-invoice: stamp duty is
// outside the scope of VAT (excluded, nature N1), so it takes the first of the not-subject codes 0 and 100
// whose row in the VAT table names a nature (the installed table gives 100 the nature N1); 0 when neither
// does, which the e-invoice then refuses naming the row to add.
double StampDutyVatCode(const VatTableRows& rows);
double StampDutyVatCode();
// The label of the amounts outside VAT (codes 0 and 100: lines, charges, the stamp duty), the same on the
// screen's totals and on the page: the nature the VAT table gives their codes ("N1", as the e-invoice's
// summaries state it), or the stamp duty's own label ("Bolli (N1)") when it is all they hold; "Non soggetto"
// when they name no nature, or not the same one.
std::string NotSubjectLabel(const Rec_TestFatt2v& h, const TotalsSettings& settings);
}  // namespace documents
