// Outside XML: every reader of it (the viewer's file and its transformation, a notification, the tree
// of the e-invoice window, the document of a signed file in each of its forms) refuses a hostile file at
// once, in bounded memory, with an Italian message that names the file; the limits of size and nesting;
// libxml2's reasons in Italian.
#include <gtest/gtest.h>

#include <chrono>

#include "core/program_values.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/xml_tree.h"
#include "einvoice/xml_view.h"
#include "einvoice/year_folder.h"

using namespace einvoice;
using testing_support::HostileXml;
using testing_support::XmlMemoryBudget;

namespace {

class OutsideXmlTest : public EInvoiceTest {
protected:
    // What a reader said of a file it was given, and what the reading cost.
    struct Outcome {
        bool read = false;
        std::string message;
        double seconds = 0;
        size_t peakBytes = 0;
        bool budgetRefused = false;
    };
    using Reader = bool (*)(const std::string& path, std::string& message);
    static Outcome Read(Reader reader, const std::string& path) {
        Outcome out;
        const XmlMemoryBudget budget(512u << 20);
        const auto from = std::chrono::steady_clock::now();
        out.read = reader(path, out.message);
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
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
    // holds (slow in a sanitizer's build): its bound is a second more than a sound signed invoice takes.
    WriteFile("sano.xml.p7m", signer.Sign("<?xml version=\"1.0\"?>\n<a>sano</a>\n", SignedForm::Der));
    const double signatureCheck = Read(SignedReads, Base() + "sano.xml.p7m").seconds;
    for (const HostileXml& hostile : testing_support::HostileXmlFiles()) {
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(hostile.what) + " / " + r.name);
            const std::string name = r.file;
            WriteFile(name, r.signedFile ? signer.Sign(hostile.bytes, r.form) : hostile.bytes);
            const Outcome o = Read(r.reader, Base() + name);
            EXPECT_FALSE(o.read);
            EXPECT_NE(o.message.find("Il file Xml " + Base() + name + " non viene letto: "), std::string::npos)
                << o.message;
            EXPECT_NE(o.message.find(hostile.reason), std::string::npos) << o.message;
            // The refusal comes before anything is expanded or walked: no time, no memory to speak of.
            EXPECT_LT(o.seconds, 1.0 + (r.signedFile ? signatureCheck : 0)) << o.message;
            EXPECT_FALSE(o.budgetRefused);
            EXPECT_LT(o.peakBytes, size_t(32u << 20)) << o.message;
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
