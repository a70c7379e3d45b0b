// Outside XML: every reader of it (the viewer's file and its transformation, a notification, the tree
// of the e-invoice window, the document of a signed file in each of its forms) refuses a hostile file at
// once, in bounded memory, with an Italian message that names the file, and stops where a count runs
// over; the limits of size, nesting and counts, taken from the text before the parse where libxml2
// would spend too long first; a long text is read; libxml2's reasons in Italian.
#include <gtest/gtest.h>

#include <libxml/tree.h>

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
#include "support/pipe_file.h"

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
    void ExpectEveryReaderRefuses(const std::vector<HostileXml>& files);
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

// Each file through every reader: refused, naming the file and the reason, where the reading stopped,
// within its processor time and memory. A signed file costs the check of its signature against this
// computer's authorities whatever it holds (slow in a sanitizer's build), as much as a sound signed
// invoice takes. The time bound catches a hang only (libxml2 alone spends minutes to hours on these files);
// how long a refusal takes is measured by outside_xml_bench.
void OutsideXmlTest::ExpectEveryReaderRefuses(const std::vector<HostileXml>& files) {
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
    WriteFile("sano.xml.p7m", signer.Sign("<?xml version=\"1.0\"?>\n<a>sano</a>\n", SignedForm::Der));
    const double signatureCheck = Read(SignedReads, Base() + "sano.xml.p7m").cpuSeconds;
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
                EXPECT_NE(o.message.find(" (riga " + std::to_string(hostile.line) + ", colonna "), std::string::npos)
                    << o.message;
            }
            EXPECT_LT(o.cpuSeconds, 60.0 + (r.signedFile ? signatureCheck : 0)) << o.message;
            EXPECT_FALSE(o.budgetRefused);
            EXPECT_LT(o.peakBytes, hostile.peakBytes) << o.message;
        }
    }
}

TEST_F(OutsideXmlTest, EveryReaderRefusesAHostileFileAtOnceNamingIt) {
    std::vector<HostileXml> files = testing_support::HostileXmlFiles();
    for (HostileXml& counted : testing_support::CountedXmlFiles()) files.push_back(std::move(counted));
    ExpectEveryReaderRefuses(files);
    // The sizes the files were made to have.
    EXPECT_LT(testing_support::BillionLaughs().size(), 1000u);
    EXPECT_NEAR(double(testing_support::QuadraticExpansion().size()), 130e3, 5e3);
    EXPECT_NEAR(double(testing_support::DeeplyNested().size()), 700e3, 100);
}

// The files made to pass what is checked before the parser (an encoding the parser takes from the
// declaration, UTF-32, a document type's internal part of many tokens, texts that are one error after
// another) are refused by every reader at once, where they begin.
TEST_F(OutsideXmlTest, FilesMadeToPassTheChecksBeforeTheParserAreRefusedByEveryReader) {
    ExpectEveryReaderRefuses(testing_support::BypassingXmlFiles());
}

// A pipe named as an invoice, a notification or a signed file (left by another program, or picked by the
// user) is refused by every reader at once, naming it: opening it as a file would wait for a writer
// forever.
TEST_F(OutsideXmlTest, EveryReaderRefusesAPipeAtOnceNamingIt) {
    const struct {
        const char* name;
        Reader reader;
        const char* file;
    } readers[] = {
        {"viewer", ViewerReads, "fattura.xml"},
        {"notification", NotificationReads, "IT12345670017_00A2X_NS_001.xml"},
        {"tree", TreeReads, "albero.xml"},
        {"signed", SignedReads, "fattura.xml.p7m"},
        {"signed, extracted",
         [](const std::string& path, std::string& message) {
             SignedContent content;
             const bool read = ExtractXmlFromSignedFile(path, path + ".estratto.xml", &content);
             message = content.error;
             return read;
         },
         "estratta.xml.p7m"},
    };
    const std::string reason = ": non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)";
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        const std::string path = Base() + r.file;
        ASSERT_TRUE(testing_support::MakePipe(path));
        Outcome o;
        EXPECT_TRUE(testing_support::ReturnsWithoutWaitingOn(path, [&] { o = Read(r.reader, path); }));
        EXPECT_FALSE(o.read);
        EXPECT_NE(o.message.find("Impossibile aprire il file " + path + reason), std::string::npos) << o.message;
    }
    // What looks at a picked file's start, and the copy of a picked file into the year folder.
    const std::string pipe = Base() + "scelta.xml";
    ASSERT_TRUE(testing_support::MakePipe(pipe));
    bool startsAsXml = true;
    std::string copied = "?";
    EXPECT_TRUE(testing_support::ReturnsWithoutWaitingOn(pipe, [&] {
        startsAsXml = StartsWithXmlDeclaration(pipe);
        copied = CopyIntoYearFolder(pipe, TakenFile::Read);
    }));
    EXPECT_FALSE(startsAsXml);
    EXPECT_EQ(copied, "");
    EXPECT_TRUE(messages.Contains("Il file " + pipe + " non viene preso: non \xE8 un file ordinario"));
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
// values, comments, CDATA, instructions or a document type) counts for nothing; UTF-16 is counted in its
// characters.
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
        {"attributes a document type would give by default: its internal part is refused",
         "<!DOCTYPE a [<!ATTLIST a" + Lines("", 33, [](int i) { return " d" + std::to_string(i) + " CDATA \"v\""; }, "") +
             ">]><a/>",
         kXmlInternalSubset},
        {"what only looks like attributes",
         "<!DOCTYPE a SYSTEM '" + looksLike + "[\"'><a" + attributes(31, "a") + " q='=\"&gt;\" w=\"'><!--" +
             looksLike + "--><![CDATA[" + looksLike + "]]><?p " + looksLike + "?><b>a=\"1\" b=\"2\"</b></a>",
         0},
        {"UTF-16 with 32 attributes", testing_support::Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a" +
                                                             attributes(32, "a") + "/>"),
         0},
        {"UTF-16 with 33 attributes", testing_support::Utf16("<a" + attributes(33, "a") + "/>"),
         kXmlTooManyAttributesOnElement},
        {"UTF-16 big-endian without mark, 33 attributes",
         [&attributes] {
             std::string be;
             for (const char c : "<?xml version=\"1.0\"?><a" + attributes(33, "a") + "/>") be += std::string(1, '\0') + c;
             return be;
         }(),
         kXmlTooManyAttributesOnElement},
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

// The encoding is decided once, from the byte-order mark or the first characters and then the declaration,
// and the parser reads the text in it: UTF-8 and UTF-16 of either order, with or without a mark (a UTF-16
// text may say UTF-8, as libxml2 lets it), and the single-byte Western encodings, each character read
// right. A declaration at odds with how the text begins is refused naming the encoding it declares, as are
// encodings the program does not read, whether the mark or the declaration tells them, and bytes that
// are no character of the encoding, where they are.
TEST_F(OutsideXmlTest, TheEncodingIsDecidedOnceAndTheTextIsReadInIt) {
    using testing_support::WideText;
    // UTF-16 of a text that may hold any character of the first plane.
    const auto utf16 = [](const std::u16string& text, bool little, bool mark) {
        std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (const char16_t c : text) {
            const char low = char(c & 0xFF), high = char(c >> 8);
            out += little ? std::string{low, high} : std::string{high, low};
        }
        return out;
    };
    const std::string read = "caff\xC3\xA8 \xE2\x82\xAC";  // "caffe' euro" in UTF-8
    const auto declared = [](const char* encoding, const std::string& body) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + body;
    };
    const struct {
        const char* what;
        std::string bytes;
        std::string value;          // the element's text when read
        std::string reason = {};    // the refusal, when refused
        int line = 0;
        int column = 0;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + declared("UTF-8", "<a>" + read + "</a>"), read},
        {"UTF-16 LE with its mark", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>caff\u00E8 \u20AC</a>", true, true),
         read},
        {"UTF-16 BE with its mark", utf16(u"<?xml version=\"1.0\"?><a>caff\u00E8 \u20AC</a>", false, true), read},
        {"UTF-16 LE without mark", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>caff\u00E8 \u20AC</a>", true, false),
         read},
        {"UTF-16 that says UTF-8", utf16(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>caff\u00E8 \u20AC</a>", false, true),
         read},
        {"ISO-8859-1", declared("iso-8859-1", "<a>caff\xE8</a>"), "caff\xC3\xA8"},
        {"ISO-8859-15", declared("ISO-8859-15", "<a>caff\xE8 \xA4</a>"), read},
        {"Windows-1252", declared("windows-1252", "<a>caff\xE8 \x80</a>"), read},
        {"an ASCII head that declares UTF-16LE",
         "<?xml version=\"1.0\" encoding=\"UTF-16LE\"" + WideText("?><a/>", 2, false), "",
         "dichiara la codifica UTF-16LE, ma la dichiarazione stessa \xE8 scritta con un byte per carattere", 1, 1},
        {"a UTF-16 mark under a declaration of ISO-8859-1",
         utf16(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", true, true), "",
         "dichiara la codifica ISO-8859-1, ma \xE8 scritto in UTF-16 LE", 1, 1},
        {"a UTF-8 mark under a declaration of UTF-7", "\xEF\xBB\xBF" + declared("UTF-7", "<a/>"), "",
         "dichiara la codifica UTF-7, ma comincia con il segno (BOM) della codifica UTF-8", 1, 1},
        {"UTF-7 after 1,000 blanks", "<?xml version=\"1.0\"" + std::string(1000, ' ') + "encoding='UTF-7'?><a/>", "",
         "dichiara la codifica UTF-7, che il programma non legge (si leggono UTF-8, UTF-16, ISO-8859 e Windows-125x)", 1,
         1},
        {"UTF-32 with its mark", WideText("<?xml version=\"1.0\"?><a/>", 4, true), "",
         "\xE8 scritto in UTF-32 (UCS-4), una codifica dei caratteri che il programma non legge (si leggono UTF-8, "
         "UTF-16, ISO-8859 e Windows-125x)",
         1, 1},
        {"UTF-32 little-endian without mark", WideText("<a/>", 4, false), "", "\xE8 scritto in UTF-32 (UCS-4)", 1, 1},
        {"EBCDIC", std::string("\x4C\x6F\xA7\x94\x93\x40\xA5\x85", 8), "", "\xE8 scritto in EBCDIC", 1, 1},
        {"ASCII with a byte beyond it", declared("US-ASCII", "<a>caff\xE8</a>"), "",
         "contiene un carattere non valido", 2, 8},
        {"UTF-16 with half a character", utf16(u"<a>x\xD800</a>", true, true), "", "contiene un carattere non valido", 1, 5},
        {"a UTF-8 mark before the mark of UTF-16, which the parser would follow", "\xEF\xBB\xBF" + utf16(u"<a/>", true, true),
         "", "contiene un carattere non valido", 1, 1},
        {"a UTF-8 mark before UTF-32", "\xEF\xBB\xBF" + WideText("<a/>", 4, false), "", "contiene un carattere non valido",
         1, 1},
        {"UTF-16 beginning with the character 0, which the parser would take for UTF-32",
         utf16(std::u16string(u"\0\0\0<a/>", 7), false, true), "", "contiene un carattere non valido", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlProblem problem;
        std::string text;
        const XmlDocPtr doc = ReadOutsideXml(c.bytes, "f.xml", &problem, "f.xml", &text);
        if (c.reason.empty()) {
            ASSERT_TRUE(doc) << problem.message;
            xmlChar* value = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
            EXPECT_EQ(reinterpret_cast<const char*>(value), c.value);
            xmlFree(value);
            // The text the parser read, in UTF-8 and without a mark, goes to the viewer's source page.
            EXPECT_NE(text.find("<a>" + c.value + "</a>"), std::string::npos) << text;
            EXPECT_NE(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
            continue;
        }
        EXPECT_FALSE(doc);
        EXPECT_EQ(problem.message.rfind("Il file Xml f.xml non viene letto: " + c.reason, 0), 0u) << problem.message;
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.column, c.column);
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

// libxml2 keeps one text to 10,000,000 bytes of UTF-8 and tells a longer one as lack of memory. A file
// within the size limit gets there only through its conversion (an accented letter of ISO-8859-1 takes two
// bytes): the text at the limit is read, one byte more is refused for its length, wherever the text stands.
TEST_F(OutsideXmlTest, ATextLongerThanTheParserKeepsOnceConvertedIsRefusedSayingSo) {
    const auto latin1 = [](const std::string& before, size_t letters, const std::string& after) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + before + std::string(letters, '\xE8') + after;
    };
    constexpr size_t kAtLimit = kOutsideXmlMaxTextBytes / 2;
    const struct {
        const char* what;
        std::string bytes;
        bool read;
    } cases[] = {
        {"a value of 10,000,000 bytes", latin1("<a>", kAtLimit, "</a>"), true},
        {"a value of 10,000,002 bytes", latin1("<a>", kAtLimit + 1, "</a>"), false},
        {"an attribute", latin1("<a b=\"", kAtLimit + 1, "\"/>"), false},
        {"a comment", latin1("<a><!--", kAtLimit + 1, "--></a>"), false},
        {"a CDATA section", latin1("<a><![CDATA[", kAtLimit + 1, "]]></a>"), false},
        {"a value never closed", latin1("<a>", kAtLimit + 1, ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), kOutsideXmlMaxBytes);
        XmlProblem problem;
        const XmlDocPtr doc = ReadOutsideXml(c.bytes, "f.xml", &problem);
        EXPECT_EQ(bool(doc), c.read) << problem.message;
        if (!c.read) {
            EXPECT_EQ(problem.code, kXmlTextTooLong) << problem.message;
            EXPECT_EQ(problem.line, 2);
        }
    }
    // 9.9 MB of accented letters, as every reader tells it.
    WriteFile("accenti.xml", latin1("<a>", 9900000, "</a>\n"));
    for (const Reader reader : {ViewerReads, TreeReads}) {
        const Outcome o = Read(reader, Base() + "accenti.xml");
        EXPECT_FALSE(o.read);
        EXPECT_NE(o.message.find("Il file Xml " + Base() +
                                 "accenti.xml non viene letto: ha un testo (un valore, un commento o una sezione "
                                 "CDATA) di pi\xF9 di 10.000.000 byte una volta convertito in UTF-8, la codifica in "
                                 "cui \xE8 letto (una lettera accentata ne occupa due), pi\xF9 di quanto il lettore "
                                 "Xml accetti in un solo testo"),
                  std::string::npos)
            << o.message;
        EXPECT_EQ(o.message.find("memoria"), std::string::npos) << o.message;
    }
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
