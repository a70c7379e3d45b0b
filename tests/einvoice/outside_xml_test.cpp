// Outside XML: every reader of it (the viewer's file and its transformation, a notification, the tree
// of the e-invoice window, the document of a signed file in each of its forms) refuses a hostile file at
// once, in bounded memory, with an Italian message that names the file, and stops where a count runs
// over; the limits of size, nesting and counts, taken from the text before the parse where libxml2
// would spend too long first; a long text is read; libxml2's reasons in Italian.
#include <gtest/gtest.h>

#include "core/program_values.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/xml_tree.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"
#include "support/cpu_clock.h"

using namespace einvoice;
using testing_support::HostileXml;
using testing_support::XmlMemoryBudget;

namespace {

class OutsideXmlTest : public EInvoiceTest {
protected:
    // What a reader said of a file it was given, and what the reading cost: processor time (which a
    // busy machine hardly changes) and the most libxml2 and libxslt held at once.
    struct Outcome {
        bool read = false;
        std::string message;
        double cpuSeconds = 0;
        size_t peakBytes = 0;
        bool budgetRefused = false;
    };
    using Reader = bool (*)(const std::string& path, std::string& message);
    static Outcome Read(Reader reader, const std::string& path) {
        Outcome out;
        const XmlMemoryBudget budget(512u << 20);
        const double from = testing_support::ThreadCpuSeconds();
        out.read = reader(path, out.message);
        out.cpuSeconds = testing_support::ThreadCpuSeconds() - from;
        out.peakBytes = budget.Peak();
        out.budgetRefused = budget.Refused();
        return out;
    }
};

// The viewer: the file read, then shown through a stylesheet of the program (the FatturaPA one, or
// a notification's), whose normalize-space would expand whatever entity reference reached it.
bool ViewerReadsWith(const std::string& path, const std::string& stylesheetPath, std::string& message) {
    XmlViewFile xml;
    XslViewFile xsl;
    XmlTransformResult result;
    if (!LoadXmlForView(path, xml)) {
        message = xml.error;
        return false;
    }
    if (!LoadStylesheetForView(stylesheetPath, xsl)) {
        message = xsl.error;
        return false;
    }
    const bool transformed = TransformXmlForView(xml, xsl, result);
    message = result.error;
    return transformed;
}

bool ViewerReads(const std::string& path, std::string& message) {
    return ViewerReadsWith(path, StylesheetPathForVersion(DetectFatturaVersion(path)), message);
}

// A notification of the exchange system, through the stylesheet of its outcome.
bool NotificationReads(const std::string& path, std::string& message) {
    return ViewerReadsWith(
        path, core::BuildHelpFolderPath(NotificationStylesheetName(NotificationKindFromFileName(path))), message);
}

// The "Xml" page of the e-invoice window.
bool TreeReads(const std::string& path, std::string& message) {
    XmlTreeNode root;
    return ReadXmlTree(path, root, message);
}

// A signed file holding the hostile document: the container is sound, its document goes to the viewer
// under the signed file's name.
bool SignedReads(const std::string& path, std::string& message) {
    SignedContent content;
    if (!ReadSignedFile(path, content)) {
        message = content.error;
        return false;
    }
    XmlViewFile xml;
    xml.name = path;
    if (!ParseXmlForView(content.content, xml)) {
        message = xml.error;
        return false;
    }
    return true;
}

}  // namespace

TEST_F(OutsideXmlTest, EveryReaderRefusesAHostileFileAtOnceNamingIt) {
    const testing_support::TestSigner signer;
    using testing_support::SignedForm;
    const struct {
        const char* name;
        Reader reader;
        const char* file;
        bool signedFile;
        SignedForm form;
    } readers[] = {
        {"viewer", ViewerReads, "ostile.xml", false, SignedForm::Der},
        {"notification", NotificationReads, "IT12345670017_00A2X_NS_001.xml", false, SignedForm::Der},
        {"tree", TreeReads, "ostile.xml", false, SignedForm::Der},
        {"signed DER", SignedReads, "ostile.xml.p7m", true, SignedForm::Der},
        {"signed Base64", SignedReads, "ostile.xml.p7m", true, SignedForm::Base64},
        {"signed PEM", SignedReads, "ostile.xml.p7m", true, SignedForm::Pem},
    };
    // A signed file costs the check of its signature against this computer's authorities whatever it
    // holds (slow in a sanitizer's build), as much as a sound signed invoice takes. The time bound only
    // catches a hang (libxml2 alone spends minutes to hours on these files); how long a refusal takes is
    // measured by outside_xml_bench.
    WriteFile("sano.xml.p7m", signer.Sign("<?xml version=\"1.0\"?>\n<a>sano</a>\n", SignedForm::Der));
    const double signatureCheck = Read(SignedReads, Base() + "sano.xml.p7m").cpuSeconds;
    std::vector<HostileXml> files = testing_support::HostileXmlFiles();
    for (HostileXml& counted : testing_support::CountedXmlFiles()) files.push_back(std::move(counted));
    for (const HostileXml& hostile : files) {
        ASSERT_LE(hostile.bytes.size(), kOutsideXmlMaxBytes) << hostile.what;
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(hostile.what) + " / " + r.name);
            const std::string name = r.file;
            WriteFile(name, r.signedFile ? signer.Sign(hostile.bytes, r.form) : hostile.bytes);
            const Outcome o = Read(r.reader, Base() + name);
            EXPECT_FALSE(o.read);
            EXPECT_NE(o.message.find("Il file Xml " + Base() + name + " non viene letto: "), std::string::npos)
                << o.message;
            EXPECT_NE(o.message.find(hostile.reason), std::string::npos) << o.message;
            // Where the reader stopped: right at the count that ran over, having read no further.
            if (hostile.line > 0) {
                const std::string line = std::to_string(hostile.line);
                EXPECT_TRUE(o.message.find(" at " + line + ",") != std::string::npos ||
                            o.message.find("(riga " + line + ")") != std::string::npos)
                    << o.message;
            }
            EXPECT_LT(o.cpuSeconds, 60.0 + (r.signedFile ? signatureCheck : 0)) << o.message;
            EXPECT_FALSE(o.budgetRefused);
            EXPECT_LT(o.peakBytes, hostile.peakBytes) << o.message;
        }
    }
    // The sizes the files were made to have.
    EXPECT_LT(testing_support::BillionLaughs().size(), 1000u);
    EXPECT_NEAR(double(testing_support::QuadraticExpansion().size()), 130e3, 5e3);
    EXPECT_NEAR(double(testing_support::DeeplyNested().size()), 700e3, 100);
}

TEST_F(OutsideXmlTest, SizeAndNestingHaveLimitsAndWhatFitsIsRead) {
    // Nesting: 64 levels are read, 65 are not; the line and position of the refusal are known.
    XmlProblem problem;
    EXPECT_TRUE(ReadOutsideXml(testing_support::DeeplyNested(kOutsideXmlMaxDepth), "a.xml", &problem));
    EXPECT_FALSE(ReadOutsideXml(testing_support::DeeplyNested(kOutsideXmlMaxDepth + 1), "a.xml", &problem));
    EXPECT_EQ(problem.code, kXmlTooDeep);
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(problem.message, "Il file Xml a.xml non viene letto: ha elementi annidati oltre 64 livelli");
    // Size: the text and the file, the file refused before a byte of it is read.
    const std::string big = "<a>" + std::string(kOutsideXmlMaxBytes, 'x') + "</a>";
    EXPECT_FALSE(ReadOutsideXml(big, "grande.xml", &problem));
    EXPECT_EQ(problem.message, "Il file Xml grande.xml non viene letto: supera la dimensione massima di 10,0 MB");
    WriteFile("grande.xml", big);
    std::string bytes, error;
    {
        const XmlMemoryBudget budget(1u << 20);
        EXPECT_FALSE(ReadOutsideFile(Base() + "grande.xml", bytes, error));
    }
    EXPECT_EQ(error, "Il file " + Base() + "grande.xml non viene letto: supera la dimensione massima di 10,0 MB");
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadOutsideFile(Base() + "manca.xml", bytes, error));
    EXPECT_EQ(error, "Impossibile aprire il file " + Base() + "manca.xml: file non trovato");
    // A document type without entity declarations is no threat: read, its outside DTD never fetched.
    EXPECT_TRUE(ReadOutsideXml("<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/a.dtd\"><a>x</a>", "a.xml", &problem));
    // A signed container gets the limit of its document.
    SignedContent content;
    EXPECT_FALSE(ReadSignedContent(big, content));
    EXPECT_EQ(content.error, "Il file firmato supera la dimensione massima di 10,0 MB");
}

// Each count at its limit is read and one more is refused; what only looks like attributes (inside
// values, comments, CDATA, instructions or a document type) counts for nothing; the character width of
// UTF-16 is followed; single-byte Western and Unicode encodings are read, those where "<" is another
// byte are not.
TEST_F(OutsideXmlTest, EachCountIsReadUpToItsLimitAndRefusedPastIt) {
    using testing_support::Lines;
    const auto attributes = [](int count, const char* name) {
        return Lines("", count, [name](int i) { return std::string(" ") + name + std::to_string(i) + "=\"v\""; }, "");
    };
    const auto elements = [](int count, const std::string& element) {
        return Lines("<a>", count - 1, [&element](int) { return element; }, "</a>");
    };
    // `onRoot` attributes on the root, 32 on each of `count` elements below it.
    const auto spread = [&attributes](int onRoot, int count) {
        return Lines("<a" + attributes(onRoot, "y") + ">", count,
                     [&attributes](int) { return "<b" + attributes(32, "x") + "/>"; }, "</a>");
    };
    const std::string looksLike = "<x" + attributes(40, "a") + "/>";
    const struct {
        const char* what;
        std::string text;
        int code;  // 0: read
    } cases[] = {
        {"32 attributes", "<a" + attributes(32, "a") + "/>", 0},
        {"33 attributes", "<a" + attributes(33, "a") + "/>", kXmlTooManyAttributesOnElement},
        {"1,000 namespaces beside 32 attributes", "<a" + attributes(1000, "xmlns:p") + attributes(32, "a") + "/>", 0},
        {"1,001 namespaces on one element", "<a" + attributes(1001, "xmlns:p") + "/>", kXmlTooManyNamespaces},
        {"1,001 namespaces on 1,001 elements", elements(1002, "<b xmlns=\"u\"/>"), kXmlTooManyNamespaces},
        {"250,000 elements", elements(250000, "<b/>"), 0},
        {"250,001 elements", elements(250001, "<b/>"), kXmlTooManyElements},
        {"250,001 counting comments", elements(250000, "<!---->") + "<!---->", kXmlTooManyElements},
        {"250,001 counting instructions and CDATA", elements(125001, "<?p?><![CDATA[x]]>"), kXmlTooManyElements},
        {"10,000 attributes in all", spread(16, 312), 0},
        {"10,001 attributes in all", spread(17, 312), kXmlTooManyAttributes},
        {"33 attributes a document type gives by default",
         "<!DOCTYPE a [<!ATTLIST a" + Lines("", 33, [](int i) { return " d" + std::to_string(i) + " CDATA \"v\""; }, "") +
             ">]><a/>",
         kXmlTooManyAttributesOnElement},
        {"what only looks like attributes",
         "<!DOCTYPE a SYSTEM '" + looksLike + "' [<!ATTLIST z t CDATA '&gt;[\"'>]><a" + attributes(31, "a") +
             " q='=\"&gt;\" w=\"'><!--" + looksLike + "--><![CDATA[" + looksLike + "]]><?p " + looksLike +
             "?><b>a=\"1\" b=\"2\"</b></a>",
         0},
        {"UTF-16 with 32 attributes", testing_support::Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a" +
                                                             attributes(32, "a") + "/>"),
         0},
        {"UTF-16 with 33 attributes", testing_support::Utf16("<a" + attributes(33, "a") + "/>"),
         kXmlTooManyAttributesOnElement},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a b=\"caff\xE8\"/>", 0},
        {"Windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a b=\"\x80\"/>", 0},
        {"EBCDIC", std::string("\x4C\x6F\xA7\x94\x93\x40\xA5\x85", 8), kXmlEncodingRefused},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a/>", kXmlEncodingRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlProblem problem;
        const XmlDocPtr doc = ReadOutsideXml(c.text, "f.xml", &problem);
        EXPECT_EQ(bool(doc), c.code == 0) << problem.message;
        if (c.code != 0) {
            EXPECT_EQ(problem.code, c.code) << problem.message;
        }
    }
}

// A text of almost 10 MB in one element is no threat: every reader reads it in bounded memory; the
// viewer's page and the e-invoice window's tree show its start and say how long it is (a text view
// lays out a long text without blanks in minutes, a tree item in seconds), while the HTML copy keeps it
// whole.
TEST_F(OutsideXmlTest, ALongTextIsReadAndThePageShowsItsStart) {
    const std::string text(kOutsideXmlMaxBytes - 10000, 'x');
    const std::string attribute(3000, 'y');
    WriteFile("lungo.xml", std::string("<?xml version=\"1.0\"?>\n") + testing_support::kFatturaRoot +
                               "<FatturaElettronicaHeader><DatiTrasmissione nota=\"" + attribute +
                               "\"><CodiceDestinatario>" + text +
                               "</CodiceDestinatario></DatiTrasmissione></FatturaElettronicaHeader>"
                               "</p:FatturaElettronica>\n");
    for (const Reader reader : {ViewerReads, TreeReads}) {
        const Outcome o = Read(reader, Base() + "lungo.xml");
        EXPECT_TRUE(o.read) << o.message;
        EXPECT_LT(o.cpuSeconds, 60.0);  // a hang only
        EXPECT_LT(o.peakBytes, size_t(200) << 20);
    }
    XmlViewFile xml;
    XslViewFile xsl;
    XmlTransformResult result;
    ASSERT_TRUE(LoadXmlForView(Base() + "lungo.xml", xml));
    ASSERT_TRUE(LoadStylesheetForView(StylesheetPathForVersion("2"), xsl));
    ASSERT_TRUE(TransformXmlForView(xml, xsl, result));
    EXPECT_NE(result.bytes.find(text), std::string::npos);
    EXPECT_EQ(result.shownBytes.find(text), std::string::npos);
    EXPECT_NE(result.shownBytes.find(std::string(2000, 'x') + " \xE2\x80\xA6 [testo di " +
                                     std::to_string(text.size()) + " caratteri: qui i primi 2000]"),
              std::string::npos);
    EXPECT_EQ(result.shownBytes.find(std::string(2001, 'x')), std::string::npos);
    EXPECT_LT(result.shownBytes.size(), 20000u);

    // The tree: values and attributes alike (Windows-1252, "\x85" the ellipsis).
    XmlTreeNode root;
    std::string error;
    ASSERT_TRUE(ReadXmlTree(Base() + "lungo.xml", root, error)) << error;
    const XmlTreeNode& transmission = root.children.at(0).children.at(0);
    EXPECT_EQ(transmission.text, "DatiTrasmissione (nota=\"" + std::string(2000, 'y') +
                                     " \x85 [testo di 3000 caratteri: qui i primi 2000]\")");
    EXPECT_EQ(transmission.children.at(0).text, "CodiceDestinatario=" + std::string(2000, 'x') + " \x85 [testo di " +
                                                    std::to_string(text.size()) + " caratteri: qui i primi 2000]");
}

TEST_F(OutsideXmlTest, ParseErrorsAreToldInItalianWithTheirLine) {
    const struct {
        const char* text;
        const char* reason;
        int line;
    } cases[] = {
        {"", "il file \xE8 vuoto", 1},
        {"<a>\n<b></c>\n</a>", "un elemento \xE8 chiuso da un tag con un altro nome", 2},
        {"<a>\n<b>\n", "il file finisce prima che tutti gli elementi siano chiusi", 3},
        {"<a/>\n<b/>", "contiene altro testo oltre l'elemento principale", 2},
        {"<a x=1/>", "un attributo non \xE8 scritto correttamente", 1},
        {"<a x=\"1\" x=\"2\"/>", "un elemento ha due volte lo stesso attributo", 1},
        {"<a>&nessuna;</a>", "un riferimento a un'entit\xE0 sconosciuta", 1},
        {"<a>&#1;</a>", "un carattere non valido", 1},
        {"<a>&#xZ;</a>", "un riferimento a un carattere non valido", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xFF</a>", "un carattere non valido", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmlProblem problem;
        EXPECT_FALSE(ReadOutsideXml(c.text, "f.xml", &problem));
        EXPECT_EQ(problem.message.rfind("Il file Xml f.xml non viene letto: ", 0), 0u) << problem.message;
        EXPECT_NE(problem.message.find(c.reason), std::string::npos) << problem.message;
        EXPECT_EQ(problem.line, c.line);
    }
}
