/*
 * Runs the exchange system's content rules on a parsed FatturaPA document and collects each broken
 * rule as an ExchangeProblem, in the order of the file. CheckExchangeRules reads the root's
 * version attribute, the transmission format, the recipient code and both parties' VAT ids. It
 * then passes each FatturaElettronicaBody to CheckBody. CheckBody checks dates, numbers, rates and
 * natures, and adds the amounts of fund contributions, lines and summaries per rate-and-nature
 * pair before comparing those sums. Amounts are XmlUnits, which the code divides by 1e8 to get
 * euros. ExchangeToday supplies the date that document dates are compared against.
 */
#include "einvoice/exchange_checks.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/chosen_file.h"
#include "core/dates.h"
#include "einvoice/invoice_body.h"
#include "einvoice/outside_xml.h"

namespace einvoice {

// For example, 5,000,000 bytes gives an empty text and 5,000,001 gives the 00003 message naming
// both sizes.
std::string ExchangeFileSizeProblem(size_t bytes) {
    if (bytes <= kExchangeMaxFileBytes) return {};
    const core::ComparedSizes sizes =
        core::ComparedSizesText(static_cast<long long>(bytes), static_cast<long long>(kExchangeMaxFileBytes));
    return "Codice 00003 - Le dimensioni del file superano quelle ammesse: il file \xE8 di " + sizes.size +
           ", oltre i " + sizes.limit + " che il Sistema di Interscambio accetta. Ridurre gli allegati o il numero "
           "delle righe";
}

namespace {

// Empty means no date was set, so ExchangeToday reads the clock.
std::string g_todayForTests;

}  // namespace

std::string ExchangeToday() {
    if (!g_todayForTests.empty()) return g_todayForTests;
    // Read at every check, not at start-up: a program left running past midnight checks against the new day.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_mon counts from 0 and tm_year from 1900, which is why both are shifted before formatting.
    localtime_r(&now, &local);
    return core::FormatDateIso(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

void SetExchangeTodayForTests(std::string isoDate) { g_todayForTests = std::move(isoDate); }

namespace {

// One euro in XmlUnits. It is both the tolerance of the 1-euro checks and the bound below which a
// positive rate counts as a fraction.
constexpr XmlUnits kOneEuro = 100 * kXmlUnitsPerCent;

// A null node, or a node that is not an element (text, comments), never matches, so callers may
// pass any child.
bool IsElement(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

const xmlNode* Child(const xmlNode* parent, const char* name) { return XmlChildElement(parent, name); }

template <typename F>
void ForEachChild(const xmlNode* parent, const char* name, F f) {
    if (!parent) return;
    for (const xmlNode* c = parent->children; c; c = c->next)
        if (IsElement(c, name)) f(c);
}

std::string NodeText(const xmlNode* n) { return XmlElementText(n); }

std::string ChildText(const xmlNode* parent, const char* name) { return NodeText(Child(parent, name)); }

// The amount of a child element; `present` says whether it holds a number.
XmlUnits ChildUnits(const xmlNode* parent, const char* name, bool* present = nullptr) {
    XmlUnits units = 0;
    const bool ok = XmlTextToUnits(ChildText(parent, name), units);
    if (present) *present = ok;
    return ok ? units : 0;
}

std::string Amount(XmlUnits units) { return FormatXmlUnits(units); }
// Rounds euros to whole cents before formatting. For example, 12.345 becomes llround(1234.5) =
// 1235 cents, since llround rounds halves away from zero.
std::string Amount(long double value) { return FormatXmlUnits(XmlUnits(std::llround(value * 100)) * kXmlUnitsPerCent); }

// A rate and a nature: the exchange system adds lines and summaries up per pair.
struct VatKey {
    XmlUnits rate = 0;
    std::string nature;
    bool operator==(const VatKey& o) const { return rate == o.rate && nature == o.nature; }
};

std::string KeyText(const VatKey& k) {
    std::string s = "aliquota " + Amount(k.rate) + "%";
    if (!k.nature.empty()) s += " Natura " + k.nature;
    return s;
}

struct KeySum {
    VatKey key;
    XmlUnits lines = 0;       // PrezzoTotale of the lines and fund contributions
    XmlUnits summaries = 0;   // ImponibileImporto of the summaries
    XmlUnits rounding = 0;    // Arrotondamento of the summaries
    bool inLines = false;
    bool inSummaries = false;
};

// Finds the entry by linear search and appends a zeroed one on first sight. Appending can move the
// vector, so a returned reference must be used before the next call.
KeySum& SumOf(std::vector<KeySum>& sums, const VatKey& key) {
    for (KeySum& s : sums)
        if (s.key == key) return s;
    sums.push_back({key});
    return sums.back();
}

// "yyyy-mm-dd" in digits: a date that compares with another as text.
bool IsIsoDateShape(const std::string& s) {
    // The positional test refuses any text whose length is not 10, so an unpadded month or day
    // never takes part in the text comparison.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool HasDigit(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// N2, N3 and N6 are families: since the 1.2.1 schema the exchange system wants the sub-code.
bool IsNatureFamilyWithoutSubCode(const std::string& nature) {
    // An exact match only: "N2.1" and other sub-coded natures pass.
    return nature == "N2" || nature == "N3" || nature == "N6";
}

std::string SubCodeHint(const std::string& nature) {
    if (nature == "N2") return "N2.1 o N2.2";
    if (nature == "N3") return "da N3.1 a N3.6";
    return "da N6.1 a N6.9";
}

// Rates written as a fraction ("0.22" for 22%) instead of a percentage.
void CheckRateIsPercent(std::vector<ExchangeProblem>& out, const char* block, XmlUnits rate, const std::string& where) {
    // For example, 0.22 is reported, while 22.00 and 0 are not; a zero rate is left to the nature
    // checks.
    if (rate > 0 && rate < kOneEuro)
        out.push_back({block, "Codice 00424 - Aliquota IVA " + Amount(rate) + where +
                                  " non indicata in termini percentuali"});
}

// PrezzoUnitario with the discounts and surcharges of the line, in their order, times Quantita.
long double ExpectedLineTotal(const xmlNode* line) {
    long double price = 0;
    XmlUnits units = 0;
    // The price in euros. An unreadable PrezzoUnitario leaves 0, so only the discounts can make
    // the total.
    if (XmlTextToUnits(ChildText(line, "PrezzoUnitario"), units)) price = (long double)units / 1e8L;
    ForEachChild(line, "ScontoMaggiorazione", [&](const xmlNode* s) {
        const bool surcharge = ChildText(s, "Tipo") == "MG";
        bool hasAmount = false, hasPercent = false;
        const XmlUnits amount = ChildUnits(s, "Importo", &hasAmount);
        const XmlUnits percent = ChildUnits(s, "Percentuale", &hasPercent);
        if (hasAmount) {
            const long double a = (long double)amount / 1e8L;
            price += surcharge ? a : -a;
        } else if (hasPercent) {
            // Percentuale is a percentage in XmlUnits: dividing by 1e10 turns 10.00 into the
            // factor 0.10.
            const long double p = (long double)percent / 1e10L;
            // Steps apply in file order. Price 100 with SC 10% then SC Importo 5 gives 90 − 5 =
            // 85; in the other order it gives 85.5.
            price *= surcharge ? 1 + p : 1 - p;
        }
    });
    // A line without Quantita counts one unit.
    long double quantity = 1;
    if (XmlTextToUnits(ChildText(line, "Quantita"), units)) quantity = (long double)units / 1e8L;
    return price * quantity;
}

void CheckBody(const xmlNode* body, const std::string& format, const std::string& sellerVat,
               const std::string& buyerVat, const std::string& today, std::vector<ExchangeProblem>& out) {
    // Only these formats need sub-codes; for other formats noteNature records nothing.
    const bool formatWithSubCodes = format == "FPA12" || format == "FPR12";
    const xmlNode* general = Child(Child(body, "DatiGenerali"), "DatiGeneraliDocumento");
    const std::string type = ChildText(general, "TipoDocumento");
    // ISO dates compare as text; a date the schema would refuse is the schema's to report.
    if (const std::string date = ChildText(general, "Data");
        IsIsoDateShape(date) && date > today)
        out.push_back({"2.1.1", "Codice 00403 - La data del documento (" + date +
                                    ") \xE8 successiva alla data di oggi (" + today +
                                    "): il Sistema di Interscambio scarta un documento con una data successiva a "
                                    "quella in cui lo riceve"});
    // Read even without the block, so the message can quote the empty number.
    const std::string number = ChildText(general, "Numero");
    // A document with no DatiGeneraliDocumento is not reported here, since its empty number is the
    // schema's to report.
    if (general && !HasDigit(number))
        out.push_back({"2.1.1", "Codice 00425 - Il numero del documento (" + number +
                                    ") deve contenere almeno un carattere numerico"});
    // The document types for which seller and buyer must differ.
    static const char* const kSellerNotBuyer[] = {"TD01", "TD02", "TD03", "TD06", "TD16", "TD17",
                                                  "TD18", "TD19", "TD20", "TD24", "TD25", "TD28"};
    // An empty seller id, when the party has no IdFiscaleIVA, never matches, even when the buyer's
    // is empty too.
    if (!sellerVat.empty() && sellerVat == buyerVat)
        for (const char* t : kSellerNotBuyer)
            if (type == t)
                out.push_back({"2.1.1", "Codice 00471 - Con il tipo documento " + type +
                                            " il cedente/prestatore non pu\xF2 essere anche il "
                                            "cessionario/committente (" + sellerVat + ")"});

    // The presence of the block is enough for the 00415 and 00411 checks: its content is not read.
    const bool withholdingBlock = Child(general, "DatiRitenuta") != nullptr;
    std::vector<KeySum> sums;
    std::vector<std::string> naturesWithoutSubCode;
    // Keeps each nature family once, so 00445 is listed once per family however many lines, funds
    // or summaries use it.
    auto noteNature = [&](const std::string& nature) {
        if (!formatWithSubCodes || !IsNatureFamilyWithoutSubCode(nature)) return;
        for (const std::string& n : naturesWithoutSubCode)
            if (n == nature) return;
        naturesWithoutSubCode.push_back(nature);
    };

    // A fund contribution goes on the lines' side of its rate and nature, as a line's PrezzoTotale
    // does.
    ForEachChild(general, "DatiCassaPrevidenziale", [&](const xmlNode* fund) {
        const VatKey key{ChildUnits(fund, "AliquotaIVA"), ChildText(fund, "Natura")};
        CheckRateIsPercent(out, "2.1.1.7", key.rate, " del contributo cassa");
        noteNature(key.nature);
        KeySum& s = SumOf(sums, key);
        s.lines += ChildUnits(fund, "ImportoContributoCassa");
        s.inLines = true;
        if (ChildText(fund, "Ritenuta") == "SI" && !withholdingBlock)
            out.push_back({"2.1.1.7", "Codice 00415 - Il contributo cassa \xE8 soggetto a ritenuta (Ritenuta SI) "
                                      "ma manca il blocco DatiRitenuta"});
    });

    // Discounts and surcharges on the whole document, and the total they lead to.
    XmlUnits documentDiscounts = 0;
    // Only amount discounts reach the expected total: SC is subtracted, and MG is added back as a
    // negative discount. Percentage discounts are checked for presence only.
    ForEachChild(general, "ScontoMaggiorazione", [&](const xmlNode* s) {
        bool hasAmount = false, hasPercent = false;
        const XmlUnits amount = ChildUnits(s, "Importo", &hasAmount);
        // Called only to learn whether a readable Percentuale is there.
        ChildUnits(s, "Percentuale", &hasPercent);
        if (!hasAmount && !hasPercent)
            out.push_back({"2.1.1.8", "Codice 00437 - ScontoMaggiorazione del documento senza Percentuale "
                                      "n\xE9 Importo"});
        if (hasAmount) documentDiscounts += ChildText(s, "Tipo") == "MG" ? -amount : amount;
    });

    // Only a credit note (TD04) has its date compared with the linked invoices' dates.
    if (type == "TD04") {
        const std::string date = ChildText(general, "Data");
        // Each DatiFattureCollegate is checked, and an empty date on either side skips the
        // comparison.
        ForEachChild(Child(body, "DatiGenerali"), "DatiFattureCollegate", [&](const xmlNode* linked) {
            const std::string linkedDate = ChildText(linked, "Data");
            // ISO dates compare as text.
            if (!date.empty() && !linkedDate.empty() && date < linkedDate)
                out.push_back({"2.1.6", "Codice 00418 - La data della nota di credito (" + date +
                                            ") \xE8 anteriore alla data della fattura collegata (" + linkedDate +
                                            ")"});
        });
    }

    const xmlNode* goods = Child(body, "DatiBeniServizi");
    // Set by any line marked Ritenuta SI; the missing block is reported once, after all lines.
    bool withheldLine = false;
    ForEachChild(goods, "DettaglioLinee", [&](const xmlNode* line) {
        const std::string lineNumber = ChildText(line, "NumeroLinea");
        const VatKey key{ChildUnits(line, "AliquotaIVA"), ChildText(line, "Natura")};
        CheckRateIsPercent(out, "2.2.1", key.rate, " della riga " + lineNumber);
        noteNature(key.nature);
        bool hasTotal = false;
        // A line without a readable PrezzoTotale adds 0 to its key and skips the 00423 comparison
        // below.
        const XmlUnits total = ChildUnits(line, "PrezzoTotale", &hasTotal);
        KeySum& s = SumOf(sums, key);
        s.lines += total;
        s.inLines = true;
        if (ChildText(line, "Ritenuta") == "SI") withheldLine = true;
        bool discountWithoutValue = false;
        ForEachChild(line, "ScontoMaggiorazione", [&](const xmlNode* d) {
            // Here the mere presence of the elements counts, unlike the document discounts above,
            // where the content had to be a number.
            if (!Child(d, "Importo") && !Child(d, "Percentuale")) discountWithoutValue = true;
        });
        if (discountWithoutValue)
            out.push_back({"2.2.1", "Codice 00438 - ScontoMaggiorazione della riga " + lineNumber +
                                        " senza Percentuale n\xE9 Importo"});
        const long double expected = ExpectedLineTotal(line);
        // The tolerance is one cent plus a margin for floating-point error. For example, a total
        // of 85.00 against 85.004 passes, and against 85.02 it is reported.
        if (hasTotal && std::fabs((long double)total / 1e8L - expected) > 0.01L + 1e-9L)
            out.push_back({"2.2.1", "Codice 00423 - Riga " + lineNumber + ": PrezzoTotale " + Amount(total) +
                                        " diverso da PrezzoUnitario per Quantita con sconti e maggiorazioni (" +
                                        Amount(expected) + ")"});
    });
    if (withheldLine && !withholdingBlock)
        out.push_back({"2.2.1", "Codice 00411 - Righe soggette a ritenuta (Ritenuta SI) ma manca il blocco "
                                "DatiRitenuta"});

    XmlUnits taxableTotal = 0, vatTotal = 0;
    ForEachChild(goods, "DatiRiepilogo", [&](const xmlNode* summary) {
        const VatKey key{ChildUnits(summary, "AliquotaIVA"), ChildText(summary, "Natura")};
        CheckRateIsPercent(out, "2.2.2", key.rate, " del riepilogo");
        noteNature(key.nature);
        const XmlUnits taxable = ChildUnits(summary, "ImponibileImporto");
        const XmlUnits vat = ChildUnits(summary, "Imposta");
        taxableTotal += taxable;
        vatTotal += vat;
        KeySum& s = SumOf(sums, key);
        s.summaries += taxable;
        // SpeseAccessorie is not added: it only restates the lines of kind AC, which are among the lines.
        s.rounding += ChildUnits(summary, "Arrotondamento");
        s.inSummaries = true;
        // taxable/1e8 euros times rate/1e8 percent, divided by 100, is the VAT in euros: a taxable
        // 100.00 at 22.00 gives 22.
        const long double expectedVat = (long double)taxable * (long double)key.rate / 1e18L;
        // The summary's Imposta may differ by up to one euro before it is reported.
        if (std::fabs((long double)vat / 1e8L - expectedVat) > 1.0L + 1e-9L)
            out.push_back({"2.2.2", "Codice 00421 - Imposta " + Amount(vat) + " del riepilogo con " + KeyText(key) +
                                        " diversa da ImponibileImporto per aliquota (" + Amount(expectedVat) +
                                        ") oltre la tolleranza di 1 euro"});
        // The prefix test covers N6 itself and every N6 sub-code.
        if (ChildText(summary, "EsigibilitaIVA") == "S" && key.nature.rfind("N6", 0) == 0)
            out.push_back({"2.2.2", "Codice 00420 - La Natura " + key.nature +
                                        " (inversione contabile) non \xE8 ammessa con EsigibilitaIVA S "
                                        "(scissione dei pagamenti)"});
    });

    // Listed after all summaries, once per family, in the order the families were first met.
    for (const std::string& nature : naturesWithoutSubCode)
        out.push_back({"2.2.2", "Codice 00445 - La Natura " + nature + " non \xE8 pi\xF9 ammessa senza sottocodice (" +
                                    SubCodeHint(nature) + "): indicarlo nella descrizione del codice IVA"});

    // Keys are compared only after every line, fund and summary has been added, so the order of
    // blocks in the file does not matter.
    for (const KeySum& s : sums) {
        // A key in the lines with no summary gets 00443 when a summary exists for the same rate
        // under another nature, and 00419 otherwise. It then skips 00422, since it has no summary
        // amount to compare.
        if (s.inLines && !s.inSummaries) {
            bool rateSummarised = false;
            for (const KeySum& o : sums)
                if (o.inSummaries && o.key.rate == s.key.rate) rateSummarised = true;
            out.push_back({"2.2.2",
                           rateSummarised
                               ? "Codice 00443 - Nessun riepilogo IVA (DatiRiepilogo) per " + KeyText(s.key) +
                                     " delle righe"
                               : "Codice 00419 - Manca il riepilogo IVA (DatiRiepilogo) per l'" + KeyText(s.key) +
                                     " delle righe",
                           true});
            continue;
        }
        // A key found only in summaries has 0 on the lines' side, so its whole ImponibileImporto
        // must be explained by its rounding. For example, lines of 100.00 with rounding 0.01
        // explain a summary of 100.01.
        const XmlUnits explained = s.lines + s.rounding;
        if (s.inSummaries && std::llabs(s.summaries - explained) > kOneEuro)
            out.push_back({"2.2.2",
                           "Codice 00422 - ImponibileImporto " + Amount(s.summaries) + " del riepilogo con " +
                               KeyText(s.key) + " diverso dalla somma delle righe (" + Amount(explained) +
                               ") oltre la tolleranza di 1 euro",
                           true});
    }

    bool hasDocumentTotal = false;
    const XmlUnits documentTotal = ChildUnits(general, "ImportoTotaleDocumento", &hasDocumentTotal);
    if (hasDocumentTotal) {
        // For example, taxable 100, VAT 22 and an SC Importo of 2 give 120. The tolerance here is
        // a single cent.
        const XmlUnits expected = taxableTotal + vatTotal + ChildUnits(general, "Arrotondamento") - documentDiscounts;
        if (std::llabs(documentTotal - expected) > kXmlUnitsPerCent)
            out.push_back({"2.1.1",
                           "ImportoTotaleDocumento " + Amount(documentTotal) +
                               " diverso dal totale dei riepiloghi IVA con imposta (" + Amount(expected) + ")",
                           true});
    }
}

// Country and code joined, such as "IT" followed by the number. A party without IdFiscaleIVA gives
// an empty text.
std::string VatIdOf(const xmlNode* party) {
    const xmlNode* id = Child(Child(party, "DatiAnagrafici"), "IdFiscaleIVA");
    if (!id) return {};
    return ChildText(id, "IdPaese") + ChildText(id, "IdCodice");
}

}  // namespace

std::vector<ExchangeProblem> CheckExchangeRules(xmlDoc* doc, const std::string& today) {
    std::vector<ExchangeProblem> out;
    // With no document, or with a root of another name, the list comes back empty, and none of the
    // rules runs.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!IsElement(root, "FatturaElettronica")) return out;
    std::string version;
    // xmlGetProp returns a copy that the caller frees with xmlFree, which is why the value is
    // copied into `version` first.
    if (xmlChar* v = xmlGetProp(root, reinterpret_cast<const xmlChar*>("versione"))) {
        version = reinterpret_cast<const char*>(v);
        xmlFree(v);
    }
    const xmlNode* header = Child(root, "FatturaElettronicaHeader");
    const xmlNode* transmission = Child(header, "DatiTrasmissione");
    const std::string format = ChildText(transmission, "FormatoTrasmissione");
    // Only a file declaring version FPA12 or FPR12 must repeat it as its FormatoTrasmissione;
    // other versions are not compared.
    if ((version == "FPA12" || version == "FPR12") && format != version)
        out.push_back({"1.1.3", "Codice 00428 - FormatoTrasmissione " + format + " non coerente con la versione " +
                                    version + " del file"});
    const std::string recipientCode = ChildText(transmission, "CodiceDestinatario");
    // A missing code is the schema's to report (the element must hold 6 or 7 characters).
    if (!recipientCode.empty() &&
        ((format == "FPA12" && recipientCode.size() != 6) || (format == "FPR12" && recipientCode.size() != 7)))
        out.push_back({"1.1.4", "Codice 00427 - Il CodiceDestinatario (" + recipientCode + ") deve avere " +
                                    (format == "FPA12" ? "6 caratteri per una fattura verso la PA (FPA12)"
                                                       : "7 caratteri per una fattura verso privati (FPR12)")});
    const std::string sellerVat = VatIdOf(Child(header, "CedentePrestatore"));
    const std::string buyerVat = VatIdOf(Child(header, "CessionarioCommittente"));
    // Each body is checked with the one header's format and VAT ids, and all problems go to the
    // same list in body order.
    ForEachChild(root, "FatturaElettronicaBody",
                 [&](const xmlNode* body) { CheckBody(body, format, sellerVat, buyerVat, today, out); });
    return out;
}

}  // namespace einvoice
