// The viewer's engine: FatturaPA files of every version, with several bodies and attachments, are
// valid, load, and render as HTML through the stylesheet of their version (and through every other
// version's stylesheet); notifications render through theirs; a broken file names its line and
// position; outside XML and stylesheets never fetch, expand or write anything.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "core/folders.h"
#include "core/program_values.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"
#include "platform/cp1252.h"
#include "support/cpu_clock.h"

using namespace einvoice;

namespace {

std::string FixturePath(const std::string& relative) {
    return testing_support::SourceDir() + "/tests/fixtures/einvoice/" + relative;
}

std::vector<std::string> FixtureFiles(const std::string& folder) {
    std::vector<std::string> files;
    const QDir dir(QString::fromStdString(FixturePath(folder)));
    for (const QString& name : dir.entryList({"*.xml"}, QDir::Files, QDir::Name))
        files.push_back((folder.empty() ? "" : folder + "/") + name.toStdString());
    return files;
}

// The HTML a file gives through a stylesheet of the Help folder; the failure's reason otherwise.
std::string Render(const std::string& xmlPath, const std::string& stylesheetName, std::string* failure) {
    XmlViewFile xml;
    XslViewFile xsl;
    XmlTransformResult result;
    if (!LoadXmlForView(xmlPath, xml)) {
        *failure = "xml: " + xml.error;
        return {};
    }
    if (!LoadStylesheetForView(core::BuildHelpFolderPath(stylesheetName), xsl)) {
        *failure = "xsl: " + xsl.error;
        return {};
    }
    if (!xsl.producesHtml) *failure = "stylesheet not taken as HTML";
    if (!TransformXmlForView(xml, xsl, result)) *failure = "transform: " + result.error;
    return result.bytes;
}

std::string ReadFileBytesForTest(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A TCP port on this computer that nobody answers but that tells whether anyone knocked.
class KnockCounter {
public:
    KnockCounter() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 8);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        fcntl(m_fd, F_SETFL, O_NONBLOCK);
    }
    ~KnockCounter() { close(m_fd); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // A connection made by the code under test is already queued when the code returns.
    bool Knocked() const {
        const int c = accept(m_fd, nullptr, nullptr);
        if (c >= 0) close(c);
        return c >= 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

class XmlViewTest : public EInvoiceTest {};

}  // namespace

TEST_F(XmlViewTest, EveryFatturaPaFixtureIsValidAndRendersThroughEveryVersionsStylesheet) {
    std::vector<std::string> files = FixtureFiles("");
    for (const std::string& f : FixtureFiles("viewer")) files.push_back(f);
    ASSERT_GE(files.size(), 12u);
    bool sawVersion[3] = {false, false, false};
    for (const std::string& relative : files) {
        SCOPED_TRACE(relative);
        const std::string path = FixturePath(relative);
        const std::string digit = DetectFatturaVersion(path);
        sawVersion[digit[0] - '0'] = true;
        // The fixtures are real files of their version: the program's own schema check passes.
        EXPECT_EQ(ValidateEInvoiceFile(path, digit[0] - '0'), "");
        for (const char* sheet : {"fatturapa_v1.0.xsl", "fatturapa_v1.1.xsl", "fatturapa_v1.2.xsl",
                                  "fatturapa_v1.2.1.xsl", "fatturapa_v1.2.2.xsl"}) {
            std::string failure;
            const std::string html = Render(path, sheet, &failure);
            EXPECT_EQ(failure, "") << sheet;
            EXPECT_EQ(html.rfind("<html>", 0), 0u) << sheet;
            EXPECT_NE(html.find("Fattura elettronica"), std::string::npos) << sheet;
        }
        std::string failure;
        const std::string html = Render(path, StylesheetNameForVersion(digit), &failure);
        ASSERT_EQ(failure, "");
        const std::string xml = ReadFileBytesForTest(path);
        const int bodies = Count(xml, "<FatturaElettronicaBody>");
        EXPECT_EQ(Count(html, "<h2>Documento "), bodies);
        EXPECT_EQ(Count(html, "</tr>") >= Count(xml, "<DettaglioLinee>"), true);
        // Every line and every attachment is named; no attachment's content is dumped.
        for (size_t at = xml.find("<NomeAttachment>"); at != std::string::npos; at = xml.find("<NomeAttachment>", at + 1)) {
            const size_t b = at + 16;
            EXPECT_NE(html.find(xml.substr(b, xml.find('<', b) - b)), std::string::npos);
        }
        EXPECT_EQ(html.find("JVBERi0xLjQK"), std::string::npos);
    }
    EXPECT_TRUE(sawVersion[0] && sawVersion[1] && sawVersion[2]);
}

TEST_F(XmlViewTest, TheHtmlIsReadableItalian) {
    std::string failure;
    const std::string html = Render(FixturePath("viewer/fpr12_two_bodies.xml"), "fatturapa_v1.2.xsl", &failure);
    ASSERT_EQ(failure, "");
    // Headings, coded values with their descriptions, Italian numbers and dates, UTF-8 letters kept.
    for (const char* expected :
         {"Documento 1 di 2: Fattura differita", "Documento 2 di 2: Nota di credito", "N. 41/B del 31/03/2021",
          "totale 1.371,60 EUR", "Cedente / prestatore (fornitore)", "Cessionario / committente (cliente)",
          "Caff\xC3\xA8 Bianchi Costruzioni", "Trapano a percussione \xC3\xB8 13 mm", "EAN: 8001234567890",
          "SC - Sconto 10,00 %", "900,00", "22,00 %", "N2.2", "Riepilogo IVA", "I - esigibilit",
          "MP05 - bonifico", "30/04/2021", "IT60X0542811101000000123456", "RT04", "Q - provvigioni",
          "bolla_77.pdf", "Documento di trasporto firmato", "foto.zip", "ZIP", "Altri dati gestionali: Tipo di dato LOTTO; Testo di riferimento L-2021-03",
          "Soggetta a ritenuta: SI - cessione / prestazione soggetta a ritenuta", "sistema emittente: Brevoria"}) {
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    }
}

TEST_F(XmlViewTest, NotificationsRenderThroughTheStylesheetOfTheirKind) {
    const struct {
        const char* file;
        int kind;
        const char* title;
        const char* detail;
    } cases[] = {
        {"IT12345670017_00A2X_RC_001.xml", 3, "Ricevuta di consegna", "31/03/2021 ore 10:20:30"},
        {"IT12345670017_00A2X_NS_001.xml", 1, "Notifica di scarto", "PrezzoTotale non calcolato correttamente"},
        {"IT12345670017_00A2X_MC_001.xml", 4, "Notifica di mancata consegna", "Casella PEC del destinatario piena"},
        {"IT12345670017_00A2X_NE_001.xml", 7, "Notifica di esito", "EC02 - rifiuto"},
        {"IT12345670017_00A2X_DT_001.xml", 9, "Notifica di decorrenza termini", "Decorsi 15 giorni"},
        {"IT12345670017_00A2X_AT_001.xml", 10, "Attestazione di avvenuta trasmissione", "Comune di Esempio"},
        {"IT12345670017_00A2X_MT_001.xml", 2, "Notifica metadati", "FPA12"},
        {"IT12345670017_00A2X_EC_001.xml", 8, "Notifica di esito committente", "EC01 - accettazione"},
        {"IT12345670017_00A2X_SE_001.xml", 5, "Scarto dell'esito committente", "EN01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(NotificationKindFromFileName(c.file), c.kind);
        std::string failure;
        const std::string html =
            Render(FixturePath(std::string("notifications/") + c.file), NotificationStylesheetName(c.kind), &failure);
        ASSERT_EQ(failure, "");
        EXPECT_NE(html.find(c.title), std::string::npos);
        EXPECT_NE(html.find(c.detail), std::string::npos);
    }
}

TEST_F(XmlViewTest, TheTreeHoldsTheDocumentAndItsElementsWithTheirFirstThirtyCharacters) {
    WriteFile("a.xml", "<?xml version=\"1.0\"?>\n<!-- nota -->\n<p:A xmlns:p=\"urn:x\" v=\"1\">\n  <B>uno</B>\n"
                       "  <C>\n    <D>due tre quattro cinque sei sette otto nove</D>\n  </C>\n</p:A>\n");
    XmlViewFile file;
    ASSERT_TRUE(LoadXmlForView(Base() + "a.xml", file));
    const XmlViewNode& doc = ViewTreeOf(file);
    EXPECT_EQ(doc.text, "<#document>uno due tre quattro cinque sei");
    ASSERT_EQ(doc.children.size(), 1u);  // the comment has no item
    const XmlViewNode& a = doc.children[0];
    EXPECT_EQ(a.text, "<p:A>uno due tre quattro cinque sei");
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(a.children[0].text, "<B>uno");
    EXPECT_EQ(a.children[1].children[0].text, "<D>due tre quattro cinque sei set");
}

TEST_F(XmlViewTest, ASyntaxErrorNamesItsLineAndPositionAndLeavesNoTree) {
    std::string text = "<?xml version=\"1.0\"?>\n<Root>\n";
    for (int line = 3; line < 12; ++line) text += "  <Riga>" + std::to_string(line) + "</Riga>\n";
    text += "  <Riga>12</Rigo>\n</Root>\n";
    WriteFile("rotto.xml", text);
    XmlViewFile file;
    EXPECT_FALSE(LoadXmlForView(Base() + "rotto.xml", file));
    EXPECT_EQ(file.errorLine, 12);
    EXPECT_GT(file.errorColumn, 0);
    EXPECT_NE(file.error.find(" (riga 12, colonna " + std::to_string(file.errorColumn) + ")"), std::string::npos)
        << file.error;
    EXPECT_TRUE(ViewTreeOf(file).text.empty());
    EXPECT_TRUE(ViewTreeOf(file).children.empty());
}

TEST_F(XmlViewTest, OutsideXmlIsNeitherExpandedNorFetched) {
    KnockCounter server;
    WriteFile("segreto.txt", "PAROLA-SEGRETA");
    // Entities that would read a file or the network: the document type's internal part that declares them
    // is refused where it opens, nothing read or fetched.
    WriteFile("esterno.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE p:FatturaElettronica [\n"
                             "  <!ENTITY locale SYSTEM \"file://" + Base() + "segreto.txt\">\n"
                             "  <!ENTITY rete SYSTEM \"" + server.Url("/entita") + "\">\n"
                             "  <!ENTITY % dtd SYSTEM \"" + server.Url("/dtd") + "\"> %dtd;\n]>\n"
                             "<p:FatturaElettronica xmlns:p=\"urn:x\"><FatturaElettronicaHeader>&locale;&rete;"
                             "</FatturaElettronicaHeader></p:FatturaElettronica>\n");
    XmlViewFile file;
    EXPECT_FALSE(LoadXmlForView(Base() + "esterno.xml", file));
    EXPECT_EQ(file.error, "Il file Xml " + Base() + "esterno.xml non viene letto: ha una dichiarazione del tipo di "
                                                    "documento con una parte interna (<!DOCTYPE ... [ ... ]>), che una "
                                                    "fattura, una notifica o un file firmato non contengono (riga 2, "
                                                    "colonna 32)");
    EXPECT_EQ(file.error.find("PAROLA"), std::string::npos);
    // An outside DTD named by the document type is never read: the page shows, nothing is fetched.
    WriteFile("dtd.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE p:FatturaElettronica SYSTEM \"" + server.Url("/dtd") +
                             "\">\n<p:FatturaElettronica xmlns:p=\"urn:x\"><FatturaElettronicaHeader>"
                             "<Dato>visibile</Dato></FatturaElettronicaHeader></p:FatturaElettronica>\n");
    std::string failure;
    const std::string html = Render(Base() + "dtd.xml", "fatturapa_v1.2.xsl", &failure);
    EXPECT_EQ(failure, "");
    EXPECT_NE(html.find("visibile"), std::string::npos);
    EXPECT_FALSE(server.Knocked());
}

TEST_F(XmlViewTest, AStylesheetMayNeitherWriteFilesNorUseTheNetwork) {
    KnockCounter server;
    WriteFile("doc.xml", "<a>x</a>");
    const struct {
        const char* name;
        std::string body;
    } sheets[] = {
        {"scrive.xsl", "<xsl:template match=\"/\"><html><xsl:document href=\"" + Base() +
                           "scritto.html\"><p>x</p></xsl:document></html></xsl:template>"},
        {"rete.xsl", "<xsl:template match=\"/\"><html><xsl:value-of select=\"document('" + server.Url("/x") +
                         "')\"/></html></xsl:template>"},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        WriteFile(s.name, std::string("<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/"
                                      "Transform\">") + s.body + "</xsl:stylesheet>");
        XmlViewFile xml;
        XslViewFile xsl;
        XmlTransformResult result;
        ASSERT_TRUE(LoadXmlForView(Base() + "doc.xml", xml));
        ASSERT_TRUE(LoadStylesheetForView(Base() + s.name, xsl));
        TransformXmlForView(xml, xsl, result);
    }
    EXPECT_FALSE(Exists("scritto.html"));
    EXPECT_FALSE(server.Knocked());
}

TEST_F(XmlViewTest, OnlyThePlainSpellingsOfTheHtmlTagMakeAPage) {
    const struct {
        const char* text;
        bool html;
    } cases[] = {{"<html>", true}, {"<HTML>", true}, {"<Html>", false}, {"<html lang=\"it\">", false}};
    for (const auto& c : cases) {
        WriteFile("s.xsl", std::string("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/"
                                       "Transform\"><xsl:template match=\"/\">") +
                               c.text + "</xsl:template></xsl:stylesheet>");
        XslViewFile xsl;
        LoadStylesheetForView(Base() + "s.xsl", xsl);
        EXPECT_EQ(xsl.producesHtml, c.html) << c.text;
    }
}

TEST_F(XmlViewTest, TheVersionIsTheFirstLineThatNamesOne) {
    const struct {
        const char* text;
        const char* version;
    } cases[] = {
        {"<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v1.0.xsl\"?>\n<x/>", "0"},
        {"<p:FatturaElettronica versione=\"1.1\">", "1"},
        {"xmlns:p=\"http://www.fatturapa.gov.it/sdi/fatturapa/v1.0\"", "0"},
        {"<a/>\nhref=\"fatturapa_v1.2.xsl\"\nfatturapa_v1.0.xsl", "2"},  // the first line with a marker decides
        {"fatturapa_v1.2.xsl fatturapa_v1.1.xsl", "1"},                   // within a line 1.1 wins over 1.2
        {"versione=\"FPR12\"", "2"},                                      // nothing named: 1.2
        {"", "2"},
    };
    for (const auto& c : cases) {
        WriteFile("v.xml", c.text);
        EXPECT_EQ(DetectFatturaVersion(Base() + "v.xml"), c.version) << c.text;
    }
    EXPECT_EQ(DetectFatturaVersion(Base() + "manca.xml"), "2");
    EXPECT_EQ(DetectFatturaVersion(""), "2");
    EXPECT_EQ(StylesheetPathForVersion("1"), core::BuildHelpFolderPath("fatturapa_v1.1.xsl"));
}

TEST_F(XmlViewTest, TheTablesOfLinesComeApartFromTheShownPageCellByCell) {
    XmlViewFile xml;
    XslViewFile xsl;
    XmlTransformResult result;
    ASSERT_TRUE(LoadXmlForView(FixturePath("viewer/fpr12_two_bodies.xml"), xml));
    ASSERT_TRUE(LoadStylesheetForView(core::BuildHelpFolderPath("fatturapa_v1.2.xsl"), xsl));
    ASSERT_TRUE(TransformXmlForView(xml, xsl, result));
    // The page kept whole (the HTML copy); the page shown holds a placeholder where each table was.
    EXPECT_NE(result.bytes.find("Trapano a percussione"), std::string::npos);
    EXPECT_EQ(result.shownBytes.find("Trapano a percussione"), std::string::npos);
    EXPECT_EQ(result.shownBytes.find("class=\"righe\""), std::string::npos);
    for (const std::string& kept : {LinesTablePlaceholder(0), LinesTablePlaceholder(1), std::string("Riepilogo IVA"),
                                    std::string("Documento 2 di 2"), std::string("bolla_77.pdf")})
        EXPECT_NE(result.shownBytes.find(kept), std::string::npos) << kept;
    ASSERT_EQ(result.tables.size(), 2u);  // one per document of the file
    const auto& rows = result.tables[0].rows;
    ASSERT_EQ(rows.size(), 4u);  // titles, line 1, its further data, line 2
    EXPECT_TRUE(rows[0].header);
    ASSERT_EQ(rows[0].cells.size(), 10u);
    EXPECT_EQ(rows[0].cells[3].text, "Quantit\xC3\xA0");
    const auto& line = rows[1].cells;
    ASSERT_EQ(line.size(), 10u);
    EXPECT_FALSE(rows[1].header || rows[1].extra);
    EXPECT_EQ(line[0].text, "1");
    EXPECT_TRUE(line[0].number);
    EXPECT_EQ(line[1].text, "EAN: 8001234567890");
    EXPECT_EQ(line[2].text, "Trapano a percussione \xC3\xB8 13 mm");
    EXPECT_FALSE(line[2].number);
    EXPECT_EQ(line[6].text, "SC - Sconto 10,00 %");
    EXPECT_EQ(line[7].text, "900,00");
    EXPECT_TRUE(line[7].number);
    EXPECT_TRUE(rows[2].extra);
    ASSERT_EQ(rows[2].cells.size(), 2u);
    EXPECT_EQ(rows[2].cells[1].span, 9);
    const std::string& further = rows[2].cells[1].text;
    EXPECT_NE(further.find("SI - cessione / prestazione soggetta a ritenuta\nAltri dati gestionali"), std::string::npos)
        << further;
    EXPECT_EQ(result.tables[1].rows.size(), 2u);
    EXPECT_EQ(result.tables[1].rows[1].cells[2].text, "Reso di un trapano difettoso");
}

// Values between groups make one table each, in the order of the file, through the FatturaPA and the
// notification stylesheets alike; a run longer than 500 values (no real file holds one) is split at
// each 500th position of its group, and no value is lost or shown twice.
TEST_F(XmlViewTest, EachRunOfValuesIsOneTableWithEveryValueOnce) {
    std::string text = "<?xml version=\"1.0\"?>\n<radice><x>1</x><y>2</y><g><p>3</p></g>";
    for (int i = 1; i <= 1203; ++i) text += "<v>" + std::to_string(i) + "</v>";
    text += "<h><q/></h><w>9</w></radice>\n";
    WriteFile("serie.xml", text);
    for (const char* stylesheet : {"fatturapa_v1.2.xsl", "RC_v1.1.xsl"}) {
        SCOPED_TRACE(stylesheet);
        std::string failure;
        const std::string html = Render(Base() + "serie.xml", stylesheet, &failure);
        ASSERT_EQ(failure, "");
        // Each table of values by the labels of its rows (a run of v as their number), and the values
        // of the v rows in page order.
        std::vector<std::string> tables;
        std::vector<int> values;
        for (size_t at = html.find("<table class=\"dati\""); at != std::string::npos;
             at = html.find("<table class=\"dati\"", at + 1)) {
            const std::string table = html.substr(at, html.find("</table>", at) - at);
            std::string labels;
            for (size_t th = table.find("<th"); th != std::string::npos; th = table.find("<th", th + 1)) {
                const size_t start = table.find('>', th) + 1;
                labels += table.substr(start, table.find("</th>", start) - start);
                if (labels.back() != 'v') continue;
                const size_t td = table.find("<td>", th) + 4;
                values.push_back(std::stoi(table.substr(td, table.find("</td>", td) - td)));
            }
            const bool run = labels.find_first_not_of('v') == std::string::npos;
            tables.push_back(run ? std::to_string(labels.size()) + "v" : labels);
        }
        // x y | g: p | v at positions 4..500, 501..1000, 1001..1206 | h: q | w
        EXPECT_EQ(tables, (std::vector<std::string>{"xy", "p", "497v", "500v", "206v", "q", "w"}));
        ASSERT_EQ(values.size(), 1203u);
        for (int i = 0; i < 1203; ++i) ASSERT_EQ(values[size_t(i)], i + 1);
    }
}

// A group of 49,000 values (as many as a transformation reads) is shown whole by each stylesheet. Its
// work once grew with the square of the values and took many minutes; the bound on processor time
// catches that return as a hang, and einvoice_viewer_bench measures how the time grows with the values.
TEST_F(XmlViewTest, AGroupOfFortyNineThousandValuesIsShownWholeWithoutHanging) {
    std::string text = std::string("<?xml version=\"1.0\"?>\n") + "<p:FatturaElettronica versione=\"FPR12\" "
                       "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">"
                       "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>";
    for (int i = 0; i < 49000; ++i) text += "<Causale>Causale " + std::to_string(i) + "</Causale>";
    text += "</DatiGeneraliDocumento></DatiGenerali></FatturaElettronicaBody></p:FatturaElettronica>\n";
    WriteFile("causali.xml", text);
    for (const char* stylesheet : {"fatturapa_v1.2.xsl", "NS_v1.1.xsl"}) {
        SCOPED_TRACE(stylesheet);
        std::string failure;
        const double from = testing_support::ThreadCpuSeconds();
        const std::string html = Render(Base() + "causali.xml", stylesheet, &failure);
        EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 60.0);
        ASSERT_EQ(failure, "");
        EXPECT_NE(html.find("Causale 48999"), std::string::npos);
    }
}

// Groups of one value each, 40,000 siblings, and a notification of 80,000 errors, each a group: the
// stylesheets' work grows with the file (a match pattern with a condition once counted an element's
// siblings for each element it was tried on: minutes). Bounded against a hang; outside_xml_bench times them.
TEST_F(XmlViewTest, ManySiblingGroupsShowWithoutHanging) {
    const struct {
        testing_support::LargeInvoice file;
        const char* stylesheet;
        const char* shown;
    } cases[] = {
        {testing_support::ManySiblingGroups(), "fatturapa_v1.2.xsl", "Documento XML"},
        {testing_support::NotificationOfManyErrors(), "NS_v1.1.xsl", "Errore n. 1<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.what);
        WriteFile("gruppi.xml", c.file.bytes);
        std::string failure;
        const double from = testing_support::ThreadCpuSeconds();
        const std::string html = Render(Base() + "gruppi.xml", c.stylesheet, &failure);
        EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 60.0);
        ASSERT_EQ(failure, "");
        EXPECT_NE(html.find(c.shown), std::string::npos);
    }
}

// A document of more elements than a transformation reads is shown from its first ones: the page and
// the HTML copy end with the note that names where the whole document is, and the document is whole
// again afterwards (its tree, a transformation that may read it all).
TEST_F(XmlViewTest, ADocumentBeyondWhatATransformationReadsShowsItsStartWithTheNote) {
    WriteFile("righe.xsl",
              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
              "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"//p\"><p><xsl:value-of "
              "select=\".\"/></p></xsl:for-each><p>fine <xsl:value-of select=\"count(//p)\"/></p></body></html>"
              "</xsl:template></xsl:stylesheet>");
    // Ten groups of ten values, the last followed by a comment.
    std::string text = "<a>";
    for (int g = 0; g < 10; ++g) {
        text += "<g>";
        for (int v = 1; v <= 10; ++v) text += "<p>" + std::to_string(g * 10 + v) + "</p>";
        text += "</g>";
    }
    WriteFile("cento.xml", text + "<!-- fine --></a>");
    XmlViewFile xml;
    XslViewFile xsl;
    ASSERT_TRUE(LoadXmlForView(Base() + "cento.xml", xml));
    ASSERT_TRUE(LoadStylesheetForView(Base() + "righe.xsl", xsl));
    const std::string note = "<p class=\"avviso\">Pagina interrotta: il documento contiene pi\xC3\xB9 dati";
    const struct {
        int limit;
        int lastShown;  // the last value the page and the copy hold
        bool cut;
    } cases[] = {
        {111, 100, false},  // a, ten groups, a hundred values: all of it
        {110, 99, true},
        {25, 21, true},     // a, g, ten values, g, ten values, g, the first of its values
        {1, 0, true},       // the root element alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        SetTransformedElementsForTests(c.limit);
        XmlTransformResult result;
        ASSERT_TRUE(TransformXmlForView(xml, xsl, result)) << result.error;
        SetTransformedElementsForTests(kTransformedElements);
        EXPECT_EQ(result.documentCut, c.cut);
        EXPECT_EQ(result.pageCut, c.cut);
        for (const std::string& page : {result.bytes, result.shownBytes.empty() ? result.bytes : result.shownBytes}) {
            std::string flat = page;
            std::erase(flat, '\n');
            EXPECT_NE(flat.find("<p>fine " + std::to_string(c.lastShown) + "</p>" + (c.cut ? note : "</body>")),
                      std::string::npos)
                << flat;
            if (c.lastShown > 0) {
                EXPECT_NE(flat.find("<p>" + std::to_string(c.lastShown) + "</p>"), std::string::npos);
            }
            EXPECT_EQ(flat.find("<p>" + std::to_string(c.lastShown + 1) + "</p>"), std::string::npos);
        }
        // The document is whole again: each group with its ten values, the comment last.
        const xmlNode* root = xmlDocGetRootElement(xml.doc.get());
        int groups = 0, values = 0;
        for (const xmlNode* g = root->children; g; g = g->next) {
            if (g->type != XML_ELEMENT_NODE) continue;
            ++groups;
            for (const xmlNode* v = g->children; v; v = v->next) values += v->type == XML_ELEMENT_NODE;
        }
        EXPECT_EQ(groups, 10);
        EXPECT_EQ(values, 100);
        ASSERT_TRUE(root->last);
        EXPECT_EQ(root->last->type, XML_COMMENT_NODE);
    }
    EXPECT_EQ(ViewTreeOf(xml).children.at(0).children.size(), 10u);
}

// A page of more elements than a text view builds in good time stops after its first twenty thousand,
// in the order of the page, with a note that names the pages holding the whole document; its tables
// of lines count as one element each, however many rows they hold, and the HTML copy stays whole.
TEST_F(XmlViewTest, APageOfMoreThanTwentyThousandElementsStopsWithANote) {
    WriteFile("pagina.xsl",
              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
              "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"//p\"><p><xsl:value-of "
              "select=\".\"/></p></xsl:for-each><xsl:if test=\"//r\"><table class=\"righe\">"
              "<xsl:for-each select=\"//r\"><tr><td><xsl:value-of select=\".\"/></td></tr>"
              "</xsl:for-each></table></xsl:if><p>fine</p></body></html></xsl:template>"
              "</xsl:stylesheet>");
    const std::string note =
        "<p class=\"avviso\">Pagina interrotta: il documento contiene pi\xC3\xB9 dati di quanti "
        "questa pagina ne possa mostrare. Il documento intero si legge nelle pagine "
        "\"XML sorgente\" e \"XML\".</p>";
    const struct {
        int paragraphs, rows;
        bool cut;
        int lastShown;  // the last paragraph the shown page holds
    } cases[] = {
        // html, body, the paragraphs and "fine": 20,000 elements in all, then one more ("fine" cut)
        {19997, 0, false, 19997},
        {19998, 0, true, 19998},
        {30000, 0, true, 19998},
        // a table of lines of 30,000 rows counts as one element
        {100, 30000, false, 100},
    };
    XslViewFile xsl;
    ASSERT_TRUE(LoadStylesheetForView(Base() + "pagina.xsl", xsl));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.paragraphs) + " paragraphs, " + std::to_string(c.rows) + " rows");
        std::string text = "<a>";
        for (int i = 1; i <= c.paragraphs; ++i) text += "<p>" + std::to_string(i) + "</p>";
        for (int i = 1; i <= c.rows; ++i) text += "<r>" + std::to_string(i) + "</r>";
        WriteFile("pagina.xml", text + "</a>");
        XmlViewFile xml;
        XmlTransformResult result;
        ASSERT_TRUE(LoadXmlForView(Base() + "pagina.xml", xml));
        ASSERT_TRUE(TransformXmlForView(xml, xsl, result));
        EXPECT_EQ(result.pageCut, c.cut);
        // The page's text without the line breaks that the output method puts between elements.
        std::string shown = result.shownBytes.empty() ? result.bytes : result.shownBytes, copy = result.bytes;
        std::erase(shown, '\n');
        std::erase(copy, '\n');
        const std::string last = "<p>" + std::to_string(c.lastShown) + "</p>";
        EXPECT_NE(shown.find(last), std::string::npos);
        EXPECT_EQ(shown.find("<p>" + std::to_string(c.lastShown + 1) + "</p>"), std::string::npos);
        if (c.cut) {
            // The note ends the page, right after the last paragraph kept.
            EXPECT_NE(shown.find(last + note + "</body>"), std::string::npos);
            EXPECT_EQ(shown.find("<p>fine</p>"), std::string::npos);
        } else {
            EXPECT_NE(shown.find("<p>fine</p>"), std::string::npos);
            EXPECT_EQ(shown.find("Pagina interrotta"), std::string::npos);
        }
        // The HTML copy keeps every paragraph and row.
        EXPECT_NE(copy.find("<p>" + std::to_string(c.paragraphs) + "</p>"), std::string::npos);
        EXPECT_NE(copy.find("<p>fine</p></body>"), std::string::npos);
        if (c.rows > 0) {
            ASSERT_EQ(result.tables.size(), 1u);
            EXPECT_EQ(result.tables[0].rows.size(), size_t(c.rows));
        }
    }
}
