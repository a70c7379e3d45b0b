/*
 * Reduces a FatturaPA tree to a StatedInvoice (total, summed withholding, fund and stamp, the
 * lines with figures, VAT summaries, and every leaf value of the buyer's block) and compares two
 * such readings into messages in the user's words. ReadStatedInvoice reads a file's tree.
 * StateDocumentBuiltFrom reads the builder's own text for a copy of the form and lines, so both
 * sides come from the same rules. StatedInvoiceDifferences compares the totals, then the lines,
 * the VAT summaries, the natures (through NatureChangeText) and the buyer, in that order. The
 * program flags the builder sets while writing are saved and put back, so a reading leaves nothing
 * changed behind it.
 */
#include "einvoice/stated_invoice.h"

#include <algorithm>
#include <string_view>

#include "core/number_text.h"
#include "core/text_lists.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/invoice_body.h"
#include "einvoice/outside_xml.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/cp1252.h"

namespace einvoice {

namespace {

// A null node or any non-element node is never a match; the name must equal the node's name
// exactly.
bool IsElementNamed(const xmlNode* n, std::string_view name) {
    return n && n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name);
}

std::string StatedText(const xmlNode* parent, const char* name) {
    return platform::Utf8ToCp1252(XmlElementText(XmlChildElement(parent, name)));
}

// The element children of `parent` with that name, in order.
std::vector<const xmlNode*> ChildElementsNamed(const xmlNode* parent, std::string_view name) {
    // Only direct children are looked at, not deeper descendants.
    std::vector<const xmlNode*> found;
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (IsElementNamed(n, name)) found.push_back(n);
    return found;
}

// Amounts the file states in several blocks (a withholding per type), added up as units.
std::string SummedStatedAmounts(const xmlNode* general, const char* block, const char* amount) {
    // A block whose amount cannot be read as units adds nothing. When no block gives an amount,
    // the result is empty text, which ShownNumber shows as "nessuno". Two empty sums compare as
    // equal.
    XmlUnits sum = 0;
    bool any = false;
    for (const xmlNode* b : ChildElementsNamed(general, block)) {
        XmlUnits units = 0;
        if (XmlTextToUnits(XmlElementText(XmlChildElement(b, amount)), units)) {
            sum += units;
            any = true;
        }
    }
    return any ? FormatXmlUnits(sum) : std::string();
}

// `n` must not be null: only the callers' walk passes it, always on a node it reached.
bool HasChildElement(const xmlNode* n) {
    for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return true;
    return false;
}

// Numbers are equal by value ("2.00" is "2.00000000"); any other text by its letters.
bool SameStatedValue(const std::string& a, const std::string& b) {
    // Both texts must read as units for the comparison by value. Otherwise they are compared as
    // plain text, so "2" against an empty text differs.
    XmlUnits x = 0, y = 0;
    if (XmlTextToUnits(a, x) && XmlTextToUnits(b, y)) return x == y;
    return a == b;
}

std::string CollapsedWords(const std::string& text) { return core::TrimBlanks(core::CollapseSpaces(text)); }

// Equal, or one the other with text merged at its end (a description line taken into the line before it).
bool SameStatedDescription(const std::string& a, const std::string& b) {
    // Example: "Servizio" and "Servizio  extra" collapse to "Servizio" and "Servizio extra"; the
    // shorter is a prefix followed by a space, so they match. "Servizi" against "Servizio" does
    // not, because the next letter is 'o'.
    const std::string x = CollapsedWords(a), y = CollapsedWords(b);
    if (x == y) return true;
    const std::string& shorter = x.size() < y.size() ? x : y;
    const std::string& longer = x.size() < y.size() ? y : x;
    // Indexing at shorter.size() is in range: when the sizes are equal, the texts differ and
    // compare fails first.
    return !shorter.empty() && longer.compare(0, shorter.size(), shorter) == 0 && longer[shorter.size()] == ' ';
}

// "1220.60" as the user reads amounts, "1.220,60"; a value finer than the cent keeps its digits ("2,125").
std::string ShownNumber(const std::string& xmlNumber) {
    XmlUnits units = 0;
    // A text that is not a number is shown as it stands; an empty one as "nessuno".
    if (!XmlTextToUnits(xmlNumber, units)) return xmlNumber.empty() ? "nessuno" : xmlNumber;
    // Whole cents go through the user's number format. Example: "1220.60" becomes 122060 cents,
    // then 1220.6, shown "1.220,60". Finer values keep every digit of FormatXmlUnits, with only
    // the point turned into a comma.
    if (units % kXmlUnitsPerCent == 0) return core::FormatNumber(12, false, double(units / kXmlUnitsPerCent) / 100);
    std::string text = FormatXmlUnits(units);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string QuotedWords(const std::string& text) { return "\"" + CollapsedWords(text) + "\""; }

// "<what>: nel file X, nel documento Y".
std::string ChangeLine(const std::string& what, const std::string& inFile, const std::string& now) {
    return what + ": nel file " + inFile + ", nel documento " + now;
}

// The user's name of a buyer's value, by its element.
std::string StatedBuyerLabel(const std::string& path) {
    // Elements not in this table keep their own element name as the label.
    static const std::pair<const char*, const char*> kLabels[] = {{"IdPaese", "Paese della Partita IVA"},
                                                                  {"IdCodice", "Partita IVA"},
                                                                  {"CodiceFiscale", "Codice Fiscale"},
                                                                  {"Denominazione", "Denominazione"},
                                                                  {"Nome", "Nome"},
                                                                  {"Cognome", "Cognome"},
                                                                  {"Titolo", "Titolo"},
                                                                  {"CodEORI", "Codice EORI"},
                                                                  {"Indirizzo", "Indirizzo"},
                                                                  {"NumeroCivico", "Numero civico"},
                                                                  {"CAP", "CAP"},
                                                                  {"Comune", "Comune"},
                                                                  {"Provincia", "Provincia"},
                                                                  {"Nazione", "Nazione"}};
    // The label is chosen by the last path segment only. The block prefix adds the suffix below,
    // so the same element under several blocks reads apart.
    const std::string element = path.substr(path.rfind('/') + 1);
    std::string label = element;
    for (const auto& [name, words] : kLabels)
        if (element == name) label = words;
    // The buyer's own office and representative name their values like his seat does.
    if (path.rfind("StabileOrganizzazione/", 0) == 0) label += " (stabile organizzazione)";
    if (path.rfind("RappresentanteFiscale/", 0) == 0) label += " (rappresentante fiscale)";
    return label;
}

void AddStatedLineDifferences(const StatedInvoice& inFile, const StatedInvoice& now, std::vector<std::string>& out) {
    // Lines can only be paired by position when the counts agree; otherwise only the two counts
    // are reported and no line is compared.
    if (inFile.lines.size() != now.lines.size()) {
        out.push_back(ChangeLine("Righe", std::to_string(inFile.lines.size()), std::to_string(now.lines.size())));
        return;
    }
    // At most three differing lines are spelled out. Example: five differing lines give three
    // "Riga" entries, then "e altre 2 righe diverse".
    constexpr size_t kShownLines = 3;
    size_t differing = 0;
    for (size_t i = 0; i < now.lines.size(); ++i) {
        const StatedLine& a = inFile.lines[i];
        const StatedLine& b = now.lines[i];
        std::string parts;
        const auto add = [&](const char* what, const std::string& x, const std::string& y) {
            parts += (parts.empty() ? "" : "; ") + std::string(what) + " nel file " + x + ", nel documento " + y;
        };
        if (!SameStatedDescription(a.description, b.description))
            add("descrizione", QuotedWords(a.description), QuotedWords(b.description));
        if (!SameStatedValue(a.quantity, b.quantity))
            add("quantit\xE0", ShownNumber(a.quantity), ShownNumber(b.quantity));
        if (!SameStatedValue(a.unitPrice, b.unitPrice))
            add("prezzo", ShownNumber(a.unitPrice), ShownNumber(b.unitPrice));
        if (!SameStatedValue(a.total, b.total)) add("importo", ShownNumber(a.total), ShownNumber(b.total));
        if (!SameStatedValue(a.rate, b.rate)) add("aliquota IVA", ShownNumber(a.rate) + "%", ShownNumber(b.rate) + "%");
        if (parts.empty()) continue;
        // The heading names the line by its 1-based position and the first 40 characters of the
        // document's own description.
        if (++differing <= kShownLines)
            out.push_back("Riga " + std::to_string(i + 1) + " (" + CollapsedWords(b.description).substr(0, 40) +
                          "): " + parts);
    }
    if (differing > kShownLines) out.push_back("e altre " + std::to_string(differing - kShownLines) + " righe diverse");
}

std::string StatedSummariesText(const std::vector<StatedSummary>& summaries) {
    // Summaries are joined in their order; an empty list reads "nessuno".
    std::string text;
    for (const StatedSummary& s : summaries)
        text += (text.empty() ? "" : "; ") + ShownNumber(s.rate) + "% imponibile " + ShownNumber(s.taxable) +
                " imposta " + ShownNumber(s.tax);
    return text.empty() ? "nessuno" : text;
}

void AddStatedBuyerDifferences(const StatedInvoice& inFile, const StatedInvoice& now, std::vector<std::string>& out) {
    // Only the first entry with a path is found, so a path repeated in one reading is compared by
    // its first value.
    const auto valueOf = [](const StatedInvoice& s, const std::string& path) -> const std::string* {
        for (const auto& [p, v] : s.buyer)
            if (p == path) return &v;
        return nullptr;
    };
    // Paths from both readings, each once, in the order first seen. A path only one side states
    // shows "nessuno" on the other side.
    std::vector<std::string> paths;
    for (const StatedInvoice* s : {&inFile, &now})
        for (const auto& [p, v] : s->buyer)
            if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    for (const std::string& p : paths) {
        const std::string* a = valueOf(inFile, p);
        const std::string* b = valueOf(now, p);
        // Values differing only in spacing count as the same.
        if (a && b && CollapsedWords(*a) == CollapsedWords(*b)) continue;
        out.push_back(ChangeLine("Cliente, " + StatedBuyerLabel(p), a ? QuotedWords(*a) : "nessuno",
                                 b ? QuotedWords(*b) : "nessuno"));
    }
}

std::vector<std::string> StatedNatures(const StatedInvoice& s) {
    // Summaries with no nature give none; a nature stated by several summaries appears more than
    // once here.
    std::vector<std::string> natures;
    for (const StatedSummary& summary : s.summaries)
        if (!summary.nature.empty()) natures.push_back(summary.nature);
    return natures;
}

}  // namespace

StatedInvoice ReadStatedInvoice(const xmlNode* root) {
    StatedInvoice s;
    const xmlNode* body = XmlChildElement(root, "FatturaElettronicaBody");
    const xmlNode* general = XmlChildElement(XmlChildElement(body, "DatiGenerali"), "DatiGeneraliDocumento");
    const xmlNode* goods = XmlChildElement(body, "DatiBeniServizi");
    // Without the body, general data or goods block, the reading stays unread (`read` false),
    // which makes every comparison with it empty.
    if (!body || !general || !goods) return s;
    s.read = true;
    s.total = StatedText(general, "ImportoTotaleDocumento");
    s.withholding = SummedStatedAmounts(general, "DatiRitenuta", "ImportoRitenuta");
    s.fund = SummedStatedAmounts(general, "DatiCassaPrevidenziale", "ImportoContributoCassa");
    s.stamp = SummedStatedAmounts(general, "DatiBollo", "ImportoBollo");
    for (const xmlNode* l : ChildElementsNamed(goods, "DettaglioLinee")) {
        StatedLine line{StatedText(l, "Descrizione"), StatedText(l, "Quantita"), StatedText(l, "PrezzoUnitario"),
                        StatedText(l, "PrezzoTotale"), StatedText(l, "AliquotaIVA")};
        XmlUnits total = 0;
        // A line counts as having figures when it states a quantity or a TipoCessionePrestazione,
        // or a PrezzoTotale that reads as a non-zero amount. A description-only line (no quantity,
        // zero or missing total) is left out.
        const bool figures = XmlChildElement(l, "Quantita") || XmlChildElement(l, "TipoCessionePrestazione") ||
                             (XmlTextToUnits(XmlElementText(XmlChildElement(l, "PrezzoTotale")), total) && total != 0);
        if (figures) s.lines.push_back(std::move(line));
    }
    for (const xmlNode* r : ChildElementsNamed(goods, "DatiRiepilogo"))
        s.summaries.push_back({StatedText(r, "AliquotaIVA"), StatedText(r, "Natura"),
                               StatedText(r, "ImponibileImporto"), StatedText(r, "Imposta"),
                               StatedText(r, "RiferimentoNormativo")});
    const xmlNode* header = XmlChildElement(root, "FatturaElettronicaHeader");
    if (const xmlNode* buyer = XmlChildElement(header, "CessionarioCommittente")) {
        // Only leaf elements are recorded; an element with element children is walked into, and
        // text and other nodes are passed over.
        WalkBelow(buyer, [&](const xmlNode* n) {
            if (n->type != XML_ELEMENT_NODE) return Walk::Over;
            if (HasChildElement(n)) return Walk::Into;
            // The block under the buyer that holds it ("Sede", "DatiAnagrafici"), then the element.
            const xmlNode* block = n->parent;
            while (block && block->parent != buyer) block = block->parent;
            const std::string name = reinterpret_cast<const char*>(n->name);
            // A leaf directly under the buyer has no block between, since the climb ends at null,
            // so its path is "/<element>".
            s.buyer.emplace_back((block ? reinterpret_cast<const char*>(block->name) : "") + std::string("/") + name,
                                 platform::Utf8ToCp1252(XmlElementText(n)));
            return Walk::Over;
        });
    }
    return s;
}

StatedInvoice StateDocumentBuiltFrom(const EInvoiceFormData& form, const documents::ARTC* lines) {
    // What the writing sets of the program's state is put back: the window's pages and a save that records
    // the last build read the build's own.
    const bool linesChanged = EInvoiceLinesChanged, recipientNotFound = RecipientNotFound;
    const EInvoiceBuildTimes times = LastEInvoiceBuildTimes;
    EInvoiceFormData copy = form;
    // The builder writes from its own copies, so the caller's form and lines stay as they were.
    documents::ARTC* ownLines = CopyDocumentLines(lines);
    StatedInvoice stated;
    {
        // The keeper's scope ends before the copy is freed, so the writer's earlier output is back
        // in place first.
        const XmlWriterStateKeeper kept;
        // If writing fails or the output does not parse, `stated` keeps `read` false.
        if (WriteFatturaPaText(copy, ownLines))
            if (const XmlDocPtr doc = ParseXmlSafely(XmlOutputText(), true, nullptr))
                stated = ReadStatedInvoice(xmlDocGetRootElement(doc.get()));
    }
    FreeLineCopy(ownLines);
    LastEInvoiceBuildTimes = times;
    EInvoiceLinesChanged = linesChanged;
    RecipientNotFound = recipientNotFound;
    return stated;
}

StatedInvoice StateCurrentDocumentNow() {
    const bool linesChanged = EInvoiceLinesChanged, recipientNotFound = RecipientNotFound;
    EInvoiceFormData form;
    documents::ARTC* lines = nullptr;
    // Opening the data can set these flags too, so they are restored here before the build reading
    // saves and restores them again.
    FillEInvoiceDataOfDocument(form, lines, false);
    EInvoiceLinesChanged = linesChanged;
    RecipientNotFound = recipientNotFound;
    StatedInvoice stated = StateDocumentBuiltFrom(form, lines);
    // The lines filled above are freed once the reading has used its own copy of them.
    FreeLineCopy(lines);
    return stated;
}

std::vector<std::string> StatedInvoiceDifferences(const StatedInvoice& inFile, const StatedInvoice& now) {
    std::vector<std::string> out;
    // When either side is unread there is nothing to compare, and the list is empty rather than a
    // list of every value.
    if (!inFile.read || !now.read) return out;
    if (!SameStatedValue(inFile.total, now.total))
        out.push_back(ChangeLine("Totale documento", ShownNumber(inFile.total), ShownNumber(now.total)));
    if (!SameStatedValue(inFile.withholding, now.withholding))
        out.push_back(ChangeLine("Ritenuta", ShownNumber(inFile.withholding), ShownNumber(now.withholding)));
    if (!SameStatedValue(inFile.fund, now.fund))
        out.push_back(ChangeLine("Contributo cassa previdenziale", ShownNumber(inFile.fund), ShownNumber(now.fund)));
    if (!SameStatedValue(inFile.stamp, now.stamp))
        out.push_back(ChangeLine("Bollo", ShownNumber(inFile.stamp), ShownNumber(now.stamp)));
    AddStatedLineDifferences(inFile, now, out);
    // The nature is cleared so that summaries differing only in nature count as equal;
    // NatureChangeText reports natures on their own line.
    const auto amounts = [](const std::vector<StatedSummary>& list) {
        std::vector<StatedSummary> a = list;
        for (StatedSummary& s : a) s.nature.clear();
        return a;
    };
    const std::vector<StatedSummary> a = amounts(inFile.summaries), b = amounts(now.summaries);
    // Summaries are paired in order and must agree in count. Rate, taxable and tax are compared by
    // value; RiferimentoNormativo is not compared.
    const bool sameSummaries =
        a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](const StatedSummary& x, const StatedSummary& y) {
            return SameStatedValue(x.rate, y.rate) && SameStatedValue(x.taxable, y.taxable) &&
                   SameStatedValue(x.tax, y.tax);
        });
    if (!sameSummaries) out.push_back(ChangeLine("Riepilogo IVA", StatedSummariesText(a), StatedSummariesText(b)));
    if (const std::string natures = NatureChangeText(inFile, now); !natures.empty())
        out.push_back("Natura IVA: " + natures + " (dalla Tabella IVA)");
    AddStatedBuyerDifferences(inFile, now, out);
    return out;
}

std::string NatureChangeText(const StatedInvoice& inFile, const StatedInvoice& now) {
    if (!inFile.read || !now.read) return {};
    const std::vector<std::string> was = StatedNatures(inFile), is = StatedNatures(now);
    std::vector<std::string> gone, came;
    // Both lists drop duplicates. A nature counts as gone only when the new reading states it
    // nowhere, and as new only when the file stated it nowhere.
    for (const std::string& n : was)
        if (std::find(is.begin(), is.end(), n) == is.end() && std::find(gone.begin(), gone.end(), n) == gone.end())
            gone.push_back(n);
    for (const std::string& n : is)
        if (std::find(was.begin(), was.end(), n) == was.end() && std::find(came.begin(), came.end(), n) == came.end())
            came.push_back(n);
    // A nature the file stated that a build would no longer state, and one that would take its place.
    if (gone.empty() || came.empty()) return {};
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& n : list) text += (text.empty() ? "" : ", ") + n;
        return text;
    };
    // Example: the file states N4 and a build now states N3, giving "nel file N4, ora N3". Several
    // natures are joined with ", ".
    return "nel file " + joined(gone) + ", ora " + joined(came);
}

}  // namespace einvoice
