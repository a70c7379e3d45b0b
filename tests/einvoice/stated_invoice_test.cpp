// A built file compared with its document: what the file states (read from it) against what a build would
// state now. Every change the file would take is found and named; a document as it was built, and options of
// the window that are not the document's, find nothing; the build writing the comparison's text leaves the
// last build's output and errors as they were.
#include <functional>

#include "core/last_values.h"
#include "einvoice/ddt_references.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/outside_xml.h"
#include "einvoice/stated_invoice.h"
#include "einvoice/xml_text_writer.h"
#include "exchange_ready_fixture.h"

using exchange_ready::ExchangeReadyTest;
using namespace einvoice;

namespace {

class StatedInvoiceTest : public ExchangeReadyTest {
protected:
    // What the file built last states.
    StatedInvoice FileStatement() {
        std::string bytes, error;
        EXPECT_TRUE(ReadOutsideFile(LastEInvoiceFilePath, bytes, error)) << error;
        const XmlDocPtr doc = ReadOutsideXml(bytes, LastEInvoiceFilePath, nullptr);
        EXPECT_TRUE(doc);
        return doc ? ReadStatedInvoice(xmlDocGetRootElement(doc.get())) : StatedInvoice{};
    }
    // The document's lines as the window builds from them: description lines merged into the line before
    // when its option says so.
    documents::ARTC* WindowLines() {
        documents::ARTC* lines = CopyDocumentLines(documents::CurrentDocumentLines);
        ImportDdtReferences(form(), lines);
        return lines;
    }
    std::string BuildFromWindowLines() {
        documents::RecalculateDocumentTotals();
        documents::ARTC* lines = WindowLines();
        const std::string path = BuildFatturaPaText(form(), lines);
        FreeLineCopy(lines);
        return path;
    }
    std::vector<std::string> DifferencesNow(const StatedInvoice& inFile) {
        documents::RecalculateDocumentTotals();
        documents::ARTC* lines = WindowLines();
        const StatedInvoice now = StateDocumentBuiltFrom(form(), lines);
        FreeLineCopy(lines);
        return StatedInvoiceDifferences(inFile, now);
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
};

}  // namespace

TEST_F(StatedInvoiceTest, EachChangeAFileWouldTakeIsNamedAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(StatedInvoiceTest&)> change;
        std::vector<std::string> told;  // one line each, in order; none: the file states the document
    };
    const Case cases[] = {
        {"nothing changed", [](StatedInvoiceTest&) {}, {}},
        // Whether description lines are carried or merged into the line before is the window's option.
        {"description lines merged after the build",
         [](StatedInvoiceTest& t) { t.form().CheckBox4_Parm = !t.form().CheckBox4_Parm; },
         {}},
        {"a quantity",
         [](StatedInvoiceTest&) { documents::CurrentDocumentLines->REC.QTA1 = 3; },
         {"Totale documento: nel file 244,00, nel documento 366,00",
          "Riga 1 (Consulenza come da accordi): quantit\xE0 nel file 2,00, nel documento 3,00; importo nel file "
          "200,00, nel "
          "documento 300,00",
          "Riepilogo IVA: nel file 22,00% imponibile 200,00 imposta 44,00, nel documento 22,00% imponibile 300,00 "
          "imposta 66,00"}},
        {"a description written anew",
         [](StatedInvoiceTest&) { documents::CurrentDocumentLines->REC.DSCR = "Assistenza"; },
         {"Riga 1 (Assistenza come da accordi): descrizione nel file \"Consulenza come da accordi\", nel "
          "documento \"Assistenza come da accordi\""}},
        {"a line added",
         [](StatedInvoiceTest& t) { t.AddLine("Trasferta", 1, 50, 22); },
         {"Totale documento: nel file 244,00, nel documento 305,00", "Righe: nel file 1, nel documento 2",
          "Riepilogo IVA: nel file 22,00% imponibile 200,00 imposta 44,00, nel documento 22,00% imponibile 250,00 "
          "imposta 55,00"}},
        {"the buyer's name",
         [](StatedInvoiceTest& t) { t.header().DestFattNom1 = "Bianchi Restauri S.p.A."; },
         {"Cliente, Denominazione: nel file \"Bianchi Costruzioni S.p.A.\", nel documento \"Bianchi Restauri "
          "S.p.A.\""}},
        {"the buyer's town",
         [](StatedInvoiceTest& t) { t.header().DestFattCit = "Modena"; },
         {"Cliente, Comune: nel file \"Bologna\", nel documento \"Modena\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddLine("Consulenza", 2, 100, 22);
        AddLine("come da accordi", 0, 0, 0);
        form().CheckBox4_Parm = true;
        ExpectAccepted(BuildFromWindowLines());
        const StatedInvoice inFile = FileStatement();
        ASSERT_TRUE(inFile.read);
        ASSERT_EQ(inFile.lines.size(), 1u);  // the description line carries no figures
        c.change(*this);
        EXPECT_EQ(Joined(DifferencesNow(inFile)), Joined(c.told));
    }
}

// A nature the VAT table gives a code differently since the build is named as such, apart from the amounts;
// a nature only added by a new line replaces none of the file's.
TEST_F(StatedInvoiceTest, ANatureTheTableChangedIsToldApart) {
    AddLine("Visita medica", 1, 50, -4);
    ExpectAccepted(Build());
    const StatedInvoice inFile = FileStatement();
    ASSERT_EQ(inFile.summaries.size(), 1u);
    EXPECT_EQ(inFile.summaries.front().nature, "N4");

    AddLine("Spese anticipate", 1, 10, -1);
    EXPECT_EQ(NatureChangeText(inFile, StateDocumentBuiltFrom(form(), documents::CurrentDocumentLines)), "");
    documents::FreeDocumentLines();
    AddLine("Visita medica", 1, 50, -4);
    SetVatTableRow("-4", "N3.6 Non imponibili - altre operazioni che non concorrono al plafond [N3.6]");
    const StatedInvoice now = StateDocumentBuiltFrom(form(), documents::CurrentDocumentLines);
    EXPECT_EQ(NatureChangeText(inFile, now), "nel file N4, ora N3.6");
    EXPECT_EQ(Joined(StatedInvoiceDifferences(inFile, now)), "Natura IVA: nel file N4, ora N3.6 (dalla Tabella IVA)\n");
}

// The comparison writes a text of its own: the last build's text, error list and count, which the window's
// pages show and a save's promotion reads, are as they were.
TEST_F(StatedInvoiceTest, TheComparisonLeavesTheLastBuildsOutputAsItWas) {
    AddLine("Consulenza", 2, 100, 22);
    // An error of this build: a buyer with neither VAT number nor tax code.
    const std::string vatNumber = header().PartitaIva, taxCode = header().CodiceFisc;
    header().PartitaIva.clear();
    header().CodiceFisc.clear();
    (void)Build();
    ASSERT_GT(EInvoiceErrorCount, 0);
    const std::string text(XmlOutputText());
    const std::vector<std::string> errors = XmlErrorLines;
    const int count = EInvoiceErrorCount;
    header().PartitaIva = vatNumber;
    header().CodiceFisc = taxCode;
    const StatedInvoice now = StateDocumentBuiltFrom(form(), documents::CurrentDocumentLines);
    EXPECT_TRUE(now.read);
    EXPECT_EQ(std::string(XmlOutputText()), text);
    EXPECT_EQ(XmlErrorLines, errors);
    EXPECT_EQ(EInvoiceErrorCount, count);
    EXPECT_EQ(XmlOutputLineCount(), int(std::count(text.begin(), text.end(), '\n')));
}
