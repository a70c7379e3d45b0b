#pragma once
// The amounts of the lines and of the VAT summary that the FatturaPA file carries, worked out from
// the current document before a line is written. The exchange system adds up, for every VAT rate
// and nature, the lines' PrezzoTotale (with the fund contributions and Arrotondamento of that rate)
// and refuses a file whose sum is not its ImponibileImporto; so each line carries the document's own
// line amount, and a header discount, a charged stamp duty, transport and other charges become lines
// of their own (the charges of kind AC, accessory charges), and every code that the lines use gets its
// summary, not-subject codes included. Amounts are kept in units of 1e-8 (the finest decimals of the
// schema) so that the written texts add up digit for digit.
//
// A charge's VAT code: the stamp duty, outside VAT, goes under the first of the not-subject codes 0 and 100 that the
// VAT table gives a nature (documents::StampDutyVatCode; the installed table gives 100 the nature N1), charges are
// named by their captions (documents::ChargeCaption), and no SpeseAccessorie is written. A line with an amount is
// written even without a description (the build names it). The document's lines are walked once into a compact array
// of what the writer needs, which never reads the line records again; the shared settings and the VAT table are read
// again at the start of every build.
//
// Where one value serves every line, the file states it line by line: split payment ("S") only on a summary with a
// rate, "I" on one without (00420), no S and a warning when nothing is taxed (CheckVatChargeability); Ritenuta SI on
// the lines the withholding was taken on, by the totals' rule (documents::IsVatCodeWithheld; gifts not when their
// value is left out, GiftVatEnabled); the stamp duty declared paid virtually (DatiBollo) from format 1.1 on, the
// window's box opening ticked with its amount, a difference a warning; the fund's Natura the one the VAT table gives
// its code. A line or summary of rate 0 without a nature names the code and what the table lacks
// (documents::MissingVatCodeText).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/current_document.h"
#include "einvoice/form_state.h"

namespace documents {
struct ARTC;
}

namespace einvoice {

using XmlUnits = int64_t;
constexpr XmlUnits kXmlUnitsPerCent = 1000000;

// "-12.345" -> -1234500000. False for a text that is not a decimal number or too large.
bool XmlTextToUnits(std::string_view text, XmlUnits& units);
// Units as an XML amount: at least two decimals, at most eight, trailing zeros beyond two removed.
std::string FormatXmlUnits(XmlUnits units);
// The units of the text that `FormatXmlAmount(typeCode, value)` writes; the second reads them back
// from that text, for any code and value.
XmlUnits XmlAmountUnits(int typeCode, double value);
XmlUnits XmlAmountUnitsOfText(int typeCode, double value);

// A line of the file with every value its writing needs, gathered in the one walk over the document's
// lines: the writer reads this compact array, not the large line records again.
struct InvoiceLine {
    const documents::ARTC* node = nullptr;  // the document line; null for a line the file adds
    std::string_view description;           // the line's text (of an added line: a constant)
    std::string_view kind;                  // TipoCessionePrestazione of an added line
    std::string_view articleCode;           // of a document line
    std::string_view unit;                  // of a document line
    double vatCode = 0;                     // the code whose rate and nature the line carries
    double ownCode = 0;                     // the code the line itself has (its withholding)
    bool gift = false;
    double quantity = 0;                    // as written (a negative quantity moves its sign to the price)
    double unitPrice = 0;                   // net of VAT, as the document's totals use it
    double discounts[3] = {};               // the line's three discount percentages
    XmlUnits total = 0;                     // PrezzoTotale: the document's own amount of the line
};

struct InvoiceSummary {
    double vatCode = 0;
    int slot = -1;                          // 0..3: the header's VAT slot; -1: a not-subject code
    XmlUnits rounding = 0;                  // Arrotondamento
    XmlUnits taxable = 0;                   // ImponibileImporto
    double vat = 0;                         // Imposta
};

struct InvoiceBody {
    std::vector<InvoiceLine> lines;         // the document's written lines, then the added ones
    std::vector<InvoiceSummary> summaries;
    double giftTotal = 0;                   // gifts whose value the client does not pay
    std::vector<double> slotCodes;          // documents::VatSummaryCodes of the lines and the header
    std::string chargeDescriptions[2];      // the texts of the transport and other-charges lines
};

// Works out the lines and summaries of the current document (its header and `lines`), setting each
// line's `Importo3` on the way as the writer always did. The lines are walked once; the texts of the
// lines are views into the document's line records, valid while those records are unchanged.
// `body` is emptied first; its memory is reused. A charged stamp duty is a line of `stampDutyCode`
// (`documents::StampDutyVatCode`, a not-subject code).
void ComputeInvoiceBody(const EInvoiceFormData& form, documents::ARTC* lines, InvoiceBody& body,
                        double stampDutyCode = 0);

// The line filter of the e-invoice: a line with an amount, and a line with a description when the form
// asks for description-only lines too.
bool IsLineWrittenToXml(const EInvoiceFormData& form, const documents::ARTC& line,
                        const documents::TotalsSettings& settings);

}  // namespace einvoice
