#pragma once
// Fixture of the e-invoice tests: a base folder with the e-invoice folder, the e-invoice state reset,
// format version 1.2 and a sales invoice of 2018, series A, as the current document.
#include <QFile>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/form_state.h"
#include "einvoice/invoice_body.h"
#include "einvoice/xml_schema.h"
#include "support/test_support.h"
#include "support/test_seller.h"

// Validates a written file with the program's own reading and schema check (the schemas kept in the
// project's share folder): empty when the file is valid, else every problem, one per line. A schema
// that cannot be read is a problem too, never a reason to skip.
inline std::string ValidateEInvoiceFile(const std::string& path, int formatVersion) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "file not readable: " + path;
    const QByteArray bytes = file.readAll();
    einvoice::XmlProblem problem;
    const einvoice::XmlDocPtr doc =
        einvoice::ParseXmlSafely(std::string_view(bytes.constData(), size_t(bytes.size())), true, &problem);
    if (!doc) return "not well-formed, line " + std::to_string(problem.line) + ": " + problem.message;
    std::string schemaError;
    std::string all;
    for (const einvoice::XmlProblem& p : einvoice::ValidateAgainstEInvoiceSchema(doc.get(), formatVersion, &schemaError))
        all += "line " + std::to_string(p.line) + ": " + p.message + "\n";
    return schemaError.empty() ? all : schemaError;
}

// True when the bytes are UTF-8 of Latin-1 characters only: all the schema allows.
inline bool IsLatin1Utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) continue;
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= bytes.size()) return false;
        const unsigned char next = static_cast<unsigned char>(bytes[++i]);
        if ((next & 0xC0) != 0x80 || (c == 0xC2 && next < 0xA0)) return false;
    }
    return true;
}

// The elements of a name anywhere below a node, in the order of the file.
inline void CollectXmlElements(const xmlNode* node, const char* name, std::vector<const xmlNode*>& out) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) out.push_back(c);
        CollectXmlElements(c, name, out);
    }
}

inline std::string XmlChildText(const xmlNode* parent, const char* name) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) {
            xmlChar* text = xmlNodeGetContent(c);
            std::string s = text ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            return s;
        }
    return "";
}

inline einvoice::XmlUnits XmlChildUnits(const xmlNode* parent, const char* name) {
    einvoice::XmlUnits units = 0;
    einvoice::XmlTextToUnits(XmlChildText(parent, name), units);
    return units;
}

// Reads a written file back, independently of the builder's own checks, and compares, for every rate
// and nature, the summary's ImponibileImporto with the lines' PrezzoTotale plus the fund
// contributions and Arrotondamento of that rate (exactly, to the last decimal: the exchange system's
// rule 00422, where SpeseAccessorie only restates lines of kind AC and is not added), and
// the summaries' sums with the document's taxable and VAT totals (to the cent). Empty when all agree.
inline std::string CheckFileAddsUp(const std::string& path, double documentTaxable, double documentVat) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "file not readable: " + path;
    const QByteArray bytes = file.readAll();
    const einvoice::XmlDocPtr doc =
        einvoice::ParseXmlSafely(std::string_view(bytes.constData(), size_t(bytes.size())), true, nullptr);
    if (!doc) return "not well-formed";
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    struct Sum {
        std::string key;
        einvoice::XmlUnits explained = 0, taxable = 0;
        int summaries = 0;
    };
    std::vector<Sum> sums;
    auto sumOf = [&](const xmlNode* n) -> Sum& {
        const std::string key = XmlChildText(n, "AliquotaIVA") + "|" + XmlChildText(n, "Natura");
        for (Sum& s : sums)
            if (s.key == key) return s;
        sums.push_back({key});
        return sums.back();
    };
    std::vector<const xmlNode*> nodes;
    CollectXmlElements(root, "DettaglioLinee", nodes);
    for (const xmlNode* n : nodes) sumOf(n).explained += XmlChildUnits(n, "PrezzoTotale");
    nodes.clear();
    CollectXmlElements(root, "DatiCassaPrevidenziale", nodes);
    for (const xmlNode* n : nodes) sumOf(n).explained += XmlChildUnits(n, "ImportoContributoCassa");
    nodes.clear();
    CollectXmlElements(root, "DatiRiepilogo", nodes);
    einvoice::XmlUnits taxable = 0, vat = 0;
    for (const xmlNode* n : nodes) {
        Sum& s = sumOf(n);
        s.explained += XmlChildUnits(n, "Arrotondamento");
        s.taxable += XmlChildUnits(n, "ImponibileImporto");
        ++s.summaries;
        taxable += XmlChildUnits(n, "ImponibileImporto");
        vat += XmlChildUnits(n, "Imposta");
    }
    std::string problems;
    for (const Sum& s : sums) {
        if (s.summaries == 0) problems += "no summary for " + s.key + "\n";
        else if (s.explained != s.taxable)
            problems += s.key + ": lines " + einvoice::FormatXmlUnits(s.explained) + ", ImponibileImporto " +
                        einvoice::FormatXmlUnits(s.taxable) + "\n";
    }
    const auto cents = [](einvoice::XmlUnits u) { return std::llround(double(u) / einvoice::kXmlUnitsPerCent); };
    if (cents(taxable) != std::llround(documentTaxable * 100))
        problems += "summaries' taxable " + einvoice::FormatXmlUnits(taxable) + ", document " +
                    std::to_string(documentTaxable) + "\n";
    if (cents(vat) != std::llround(documentVat * 100))
        problems += "summaries' VAT " + einvoice::FormatXmlUnits(vat) + ", document " + std::to_string(documentVat) +
                    "\n";
    return problems;
}

class EInvoiceTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        documents::ResetDocTypeParameters();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = 2018;
        documents::SetCurrentSeries(0);
        einvoice::ResetEInvoiceState();
        // The totals ask the e-invoice engine whether the fund type withholds on its contribution.
        documents::ContributionWithholdingHook = einvoice::IsDocumentContributionWithheld;
        core::EInvoiceFormatVersion = 2;
        core::EInvoiceFolder = Base() + "Xml/";
        MakeFolder("Xml");
    }
    void TearDown() override {
        documents::ResetCurrentDocument();
        einvoice::ResetEInvoiceState();
        BaseFolderTest::TearDown();
    }
    void MakeFolder(const std::string& relative) { WriteFile(relative + "/.keep", ""); }
    // A transmitter and a seller in Milan with one valid VAT number, and invoice 15 of 3 April 2018
    // to a company in Bologna.
    static void SetSellerAndInvoice(const std::string& sellerName, const std::string& recipient,
                                    const std::string& recipientAddress) {
        core::ResetCompanyData();
        testing_support::SetMilanSeller(sellerName);
        auto& h = documents::CurrentDocumentHeader.REC;
        h.NUM_FATT = 15;
        h.DGG = 3;
        h.DMM = 4;
        h.DAA = 2018;
        h.DestFattNom1 = recipient;
        h.DestFattInd = recipientAddress;
        h.Cap = "40100";
        h.DestFattCit = "Bologna";
        h.Prov = "BO";
        h.PartitaIva = "00743110157";
        documents::CurrentDocumentHeader.Stato2 = 'N';
    }
    // A line of the current document; discounts as typed in the lines window ("10+5").
    static void AddLine(const std::string& description, double quantity, double price, double vatCode,
                        const std::string& discounts = "") {
        documents::Rec_DettFatt2v line;
        line.DSCR = description;
        line.UM3 = "PZ";
        line.QTA1 = quantity;
        line.PRZ = price;
        line.IVA3 = vatCode;
        documents::ParseDiscountText(line.SC1, line.SC2, line.SC_3, "Riga", discounts);
        documents::AppendNewDocumentLine(line);
    }
    // The error lines after the caption and the two empty lines.
    static std::vector<std::string> Errors() {
        const auto& all = einvoice::XmlErrorLines;
        return all.size() > 3 ? std::vector<std::string>(all.begin() + 3, all.end()) : std::vector<std::string>{};
    }
};
