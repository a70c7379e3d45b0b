// The viewer window: FatturaPA files of every version shown as a page with their tree and source,
// a broken file told by line and position with nothing written, the HTML copy alone when nothing is
// to be shown, a stylesheet that writes no page, the line inspector, signed files of the three forms
// shown through their document with the signature's check, and the transformation behind the wait
// window, stopped by its "Annulla".
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>

#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/lifecycle_files.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "einvoice/ui/xml_lines_table.h"
#include "platform/cp1252.h"
#include "platform/shell.h"
#include "support/cpu_clock.h"
#include "support/xml_signer.h"

using namespace einvoice;

namespace {

std::string ReadFileOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::string Fixture(const std::string& relative) {
    return testing_support::SourceDir() + "/tests/fixtures/einvoice/" + relative;
}

// What a showing of the viewer left to look at.
struct Seen {
    int shown = 0;
    std::string title, xslPath, page, source, signature, refusal, firstTreeItem;
    int treeItems = 0;
    bool htmlTab = false, rtfTab = false;
    std::string richText;
};

class ViewerTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        SetVsXml3TestDriver([this](TFormVsXml3& w) {
            ++seen.shown;
            seen.title = platform::FromQt(w.windowTitle());
            seen.xslPath = platform::FromQt(w.Panel_XslPath->text());
            seen.page = w.PageText().toStdString();
            seen.signature = w.Label_Firma->isVisible() ? platform::FromQt(w.Label_Firma->text()) : std::string();
            seen.refusal = w.Label_Errore->isVisible() ? platform::FromQt(w.Label_Errore->text()) : std::string();
            seen.htmlTab = w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet_Html));
            seen.rtfTab = w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet_Rtf));
            seen.richText = w.RichEdit1->toPlainText().toStdString();
            if (inspect) inspect(w);
            // The source and the tree, as the user sees them: on their pages.
            w.PageControl1->setCurrentWidget(w.TabSheet_Sorgente);
            seen.source = w.Memo_Xml->toPlainText().toStdString();
            w.PageControl1->setCurrentWidget(w.TabSheet_Xml);
            seen.treeItems = w.TreeView1->topLevelItemCount();
            if (seen.treeItems > 0) seen.firstTreeItem = w.TreeView1->topLevelItem(0)->text(0).toStdString();
        });
    }
    // What was told, the wait window apart.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.shown)
            if (m.kind != "wait") texts.push_back(m.text);
        return texts;
    }
    Seen seen;
    std::function<void(TFormVsXml3&)> inspect;
};

}  // namespace

TEST_F(ViewerTest, FilesOfEveryVersionShowAsAPageWithTheirTreeAndSource) {
    const struct {
        const char* file;
        const char* stylesheet;
        const char* expected;
    } cases[] = {
        {"viewer/fpa10_two_bodies.xml", "fatturapa_v1.0.xsl", "Documento 2 di 2"},
        {"viewer/fpa11_two_bodies.xml", "fatturapa_v1.1.xsl", "capitolato.pdf"},
        {"pa_invoice_fpa12.xml", "fatturapa_v1.2.xsl", "fattura verso la Pubblica Amministrazione"},
        {"viewer/fpr12_two_bodies.xml", "fatturapa_v1.2.xsl", "Caff\xC3\xA8 Bianchi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        seen = Seen{};
        ShowXmlWithItsStylesheet(Fixture(c.file));
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.xslPath, core::BuildHelpFolderPath(c.stylesheet));
        EXPECT_TRUE(seen.htmlTab);
        EXPECT_FALSE(seen.rtfTab);
        EXPECT_NE(seen.page.find("Fattura elettronica"), std::string::npos);
        EXPECT_NE(seen.page.find(c.expected), std::string::npos);
        EXPECT_EQ(seen.treeItems, 1);
        EXPECT_EQ(seen.firstTreeItem.rfind("<#document>", 0), 0u);
        EXPECT_EQ(seen.source.rfind("<?xml", 0), 0u);
        EXPECT_EQ(seen.title, "Documento Elettronico : " + core::FileBaseName(Fixture(c.file)));
    }
    EXPECT_TRUE(Told().empty());
}

TEST_F(ViewerTest, ASyntaxErrorOnLineTwelveIsToldAndNothingIsWritten) {
    std::string text = "<?xml version=\"1.0\"?>\n<p:FatturaElettronica xmlns:p=\"urn:x\">\n";
    for (int line = 3; line < 12; ++line) text += "  <Riga>" + std::to_string(line) + "</Riga>\n";
    text += "  <Riga>12</Rga>\n</p:FatturaElettronica>\n";
    WriteFile("Xml/rotto.xml", text);
    ShowEInvoicePreview(Base() + "Xml/rotto.xml", "Fat_15_2018", true, true);
    EXPECT_EQ(seen.shown, 1);  // still shown, with the pages that were filled
    EXPECT_EQ(seen.treeItems, 0);
    EXPECT_NE(seen.source.find("</Rga>"), std::string::npos);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(" (riga 12, colonna "), std::string::npos) << messages.shown[0].text;
    // The window says it too, above its pages.
    EXPECT_FALSE(seen.refusal.empty());
    EXPECT_NE(messages.shown[0].text.find(seen.refusal), std::string::npos);
    EXPECT_FALSE(Exists("Xml/Visualizza_Fat_15_2018 _rotto.html"));
}

TEST_F(ViewerTest, TheHtmlCopyAloneIsWrittenWithoutShowingAnything) {
    WriteFile("Xml/IT12345670017_00A2X.xml", ReadFileOf(Fixture("viewer/fpr12_two_bodies.xml")));
    ShowEInvoicePreview(Base() + "Xml/IT12345670017_00A2X.xml", "Fat_41_B_2021", false, true);
    EXPECT_EQ(seen.shown, 0);
    const std::string html = ReadFile("Xml/Visualizza_Fat_41_B_2021 _IT12345670017_00A2X.html");
    EXPECT_EQ(html.rfind("<html>", 0), 0u);
    EXPECT_NE(html.find("Nota di credito"), std::string::npos);
    // Neither shown nor kept: the viewer does nothing at all.
    messages.Clear();
    ShowEInvoicePreview(Base() + "Xml/manca.xml", "", false, false);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ViewerTest, MissingFilesAreToldAndTheWindowStillShows) {
    ShowXmlWithStylesheet(Base() + "manca.xml", core::BuildHelpFolderPath("fatturapa_v1.2.xsl"), "", true, true);
    EXPECT_TRUE(messages.Contains("File Xml non trovato (" + Base() + "manca.xml)"));
    WriteFile("a.xml", "<a/>");
    ShowXmlWithStylesheet(Base() + "a.xml", Base() + "manca.xsl", "", true, true);
    EXPECT_TRUE(messages.Contains("File Xsl non trovato (" + Base() + "manca.xsl)"));
    EXPECT_EQ(seen.shown, 2);
    EXPECT_FALSE(Exists("Visualizza_a.html"));
}

TEST_F(ViewerTest, AStylesheetThatWritesNoPageFillsTheRichTextPage) {
    WriteFile("a.xml", "<a>testo semplice</a>");
    WriteFile("testo.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                           "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"a\"/>"
                           "</xsl:template></xsl:stylesheet>");
    ShowXmlWithStylesheet(Base() + "a.xml", Base() + "testo.xsl", "", true, false);
    EXPECT_FALSE(seen.htmlTab);
    EXPECT_TRUE(seen.rtfTab);
    EXPECT_EQ(seen.richText, "testo semplice");
}

TEST_F(ViewerTest, TheLineInspectorShowsALineAndTheCodesOfTypedText) {
    WriteFile("a.xml", "<a>\n  <b>uno</b>\n  <c>due</c>\n</a>\n");
    inspect = [](TFormVsXml3& w) {
        w.SpinEdit1->setValue(3);
        EXPECT_EQ(w.Edit_Riga->text(), "  <c>due</c>");
        w.SpinEdit1->setValue(40);
        EXPECT_EQ(w.Edit_Riga->text(), "");
        w.Edit_Ascii->setText(QString::fromUtf8("A\xC3\xA8 "));
        w.Button_Ascii->click();
        EXPECT_EQ(w.Label_Ascii->text(), "65 232 32 ");
    };
    ShowXmlWithItsStylesheet(Base() + "a.xml");
    EXPECT_EQ(seen.shown, 1);
}

TEST_F(ViewerTest, SignedFilesOfEveryFormShowTheirDocumentAndTheCheck) {
    const testing_support::TestSigner signer;
    const std::string document = ReadFileOf(Fixture("viewer/fpr12_two_bodies.xml"));
    for (const auto form : {testing_support::SignedForm::Der, testing_support::SignedForm::Base64,
                            testing_support::SignedForm::Pem}) {
        SCOPED_TRACE(int(form));
        seen = Seen{};
        WriteFile("Xml/Anno_2018/IT12345670017_00A2X.xml.p7m", signer.Sign(document, form));
        ViewSignedFile(Base() + "Xml/Anno_2018/IT12345670017_00A2X.xml.p7m");
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.title, "Documento Elettronico : Temp");
        EXPECT_NE(seen.page.find("Caff\xC3\xA8 Bianchi Costruzioni"), std::string::npos);
        EXPECT_NE(seen.source.find("Societ\xC3\xA0 Ferramenta Citt\xC3\xA0 Pi\xC3\xB9"), std::string::npos);
        EXPECT_NE(seen.signature.find("Firma digitale valida"), std::string::npos);
        EXPECT_EQ(ReadFile("Altri/Tmp/Temp.xml"), document);
    }
    // A file that is not a container is told, not shown; a plain XML and a PDF go their ways.
    seen = Seen{};
    WriteFile("Xml/Anno_2018/rotto.xml.p7m", "non firmato");
    ViewSignedFile(Base() + "Xml/Anno_2018/rotto.xml.p7m");
    EXPECT_TRUE(messages.Contains("non \xE8 un documento firmato"));
    EXPECT_EQ(seen.shown, 0);
    ViewSignedFile(Fixture("private_invoice_fpr12.xml"));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.signature, "");
    std::vector<platform::ShellRequest> shell;
    platform::SetShellTestRecorder(&shell);
    WriteFile("Xml/Anno_2018/copia.pdf", "%PDF-1.4");
    ViewSignedFile(Base() + "Xml/Anno_2018/copia.pdf");
    platform::SetShellTestRecorder(nullptr);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].kind, "open");
    messages.Clear();
    ViewSignedFile("");
    ViewSignedFile(Base() + "Xml/Anno_2018/manca.xml.p7m");
    EXPECT_TRUE(messages.Contains("Nessun file da visualizzare"));
    EXPECT_TRUE(messages.Contains("File fattura [manca.xml.p7m] non trovato"));
}

// "Visualizza" of an invoice signed in itself shows its signature's check as a container's document does: the
// same key, self-made certificate, the same words in either form; a forged value is told as forged.
TEST_F(ViewerTest, AnInvoiceSignedInItselfShowsItsCheckAsAContainerDoes) {
    const testing_support::TestSigner signer;
    const std::string document = ReadFileOf(Fixture("viewer/fpr12_two_bodies.xml"));
    const std::string inItself = testing_support::SignXmlInItself(document, signer.Key(), signer.Certificate());
    ASSERT_FALSE(inItself.empty());
    const size_t value = inItself.find("<ds:SignatureValue>") + std::string("<ds:SignatureValue>").size();
    const std::string forged =
        inItself.substr(0, value) + "AAAA" + inItself.substr(inItself.find("</ds:SignatureValue>"));
    const std::string untrusted =
        "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma. Firmatario: Mario Rossi "
        "Firmatario. Il certificato del firmatario non \xE8 riconosciuto dalle autorit\xE0 di certificazione di "
        "questo computer (certificato autofirmato";
    const struct {
        const char* name;
        std::string bytes;
        std::string check;
    } cases[] = {
        {"IT12345670017_00A2X.xml.p7m", signer.Sign(document, testing_support::SignedForm::Der), untrusted},
        {"IT12345670017_00A2X_firmata.xml", inItself, untrusted},
        {"IT12345670017_00A2X_falsa.xml", forged,
         "Attenzione! La firma digitale non \xE8 valida: il valore della firma \xE8 falso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen{};
        WriteFile(std::string("Xml/Anno_2018/") + c.name, c.bytes);
        ViewSignedFile(Base() + "Xml/Anno_2018/" + c.name);
        EXPECT_EQ(seen.shown, 1);
        EXPECT_NE(seen.page.find("Caff\xC3\xA8 Bianchi Costruzioni"), std::string::npos);
        EXPECT_EQ(seen.signature.rfind(c.check, 0), 0u) << seen.signature;
    }
}

// A file of a thousand lines shows at once: the page holds every line, yet the view lays out no table
// of them and a painting draws only the rows on screen.
TEST_F(ViewerTest, AThousandLinesShowWithOnlyTheRowsOnScreenDrawn) {
    const std::string invoice = ReadFileOf(Fixture("viewer/fpr12_two_bodies.xml"));
    const size_t from = invoice.find("      <DettaglioLinee>"), to = invoice.find("      <DatiRiepilogo>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    std::string lines;
    for (int n = 1; n <= 1000; ++n)
        lines += "      <DettaglioLinee><NumeroLinea>" + std::to_string(n) + "</NumeroLinea><Descrizione>Articolo n. " +
                 std::to_string(n) + "</Descrizione><PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>1.00"
                 "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>\n";
    WriteFile("mille.xml", invoice.substr(0, from) + lines + invoice.substr(to));
    int largestTable = 0, rowsDrawn = -1;
    inspect = [&](TFormVsXml3& w) {
        QTextDocument* doc = w.WebBrowser1->document();
        for (QTextFrame* frame : doc->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame)) largestTable = std::max(largestTable, table->rows());
        // The view goes to the middle of the lines and paints what it shows.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (!b.text().contains(QChar::ObjectReplacementCharacter)) continue;
            const QRectF where = doc->documentLayout()->blockBoundingRect(b);
            w.WebBrowser1->verticalScrollBar()->setValue(int(where.top() + where.height() / 2));
            break;
        }
        w.WebBrowser1->viewport()->grab();
        rowsDrawn = w.LinesTables().LastRowsDrawn();
    };
    ShowXmlWithItsStylesheet(Base() + "mille.xml");
    EXPECT_EQ(seen.shown, 1);
    EXPECT_LT(largestTable, 20);  // the VAT summary and the like, never the lines
    EXPECT_GT(rowsDrawn, 0);
    EXPECT_LT(rowsDrawn, 100);
    for (const char* shown : {"Articolo n. 1\t", "Articolo n. 500\t", "Articolo n. 1000\t", "Riepilogo IVA",
                              "Reso di un trapano difettoso", "bolla_77.pdf"})
        EXPECT_NE(seen.page.find(shown), std::string::npos) << shown;
    EXPECT_TRUE(Told().empty());
}

TEST_F(ViewerTest, HostileFilesAreToldByNameAndTheWindowStillShows) {
    const testing_support::TestSigner signer;
    std::vector<testing_support::HostileXml> files = testing_support::HostileXmlFiles();
    files.push_back({"33 attributes on one element",
                     testing_support::Lines("<?xml version=\"1.0\"?>\n<a", 33,
                                            [](int i) { return " a" + std::to_string(i) + "=\"\""; }, "/>"),
                     "un elemento con pi\xF9 di 32 attributi"});
    for (const testing_support::HostileXml& hostile : files) {
        for (const bool signedFile : {false, true}) {
            SCOPED_TRACE(std::string(hostile.what) + (signedFile ? " signed" : ""));
            seen = Seen{};
            messages.Clear();
            const std::string path = Base() + (signedFile ? "Xml/Anno_2018/ostile.xml.p7m" : "ostile.xml");
            WriteFile(path.substr(Base().size()),
                      signedFile ? signer.Sign(hostile.bytes, testing_support::SignedForm::Der) : hostile.bytes);
            {
                const testing_support::XmlMemoryBudget budget(512u << 20);
                if (signedFile) ViewSignedFile(path);
                else ShowXmlWithItsStylesheet(path);
                EXPECT_FALSE(budget.Refused());
            }
            EXPECT_EQ(seen.shown, 1);
            EXPECT_EQ(seen.treeItems, 0);
            // The file named is the one the user chose, also when the document came out of a signed file.
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find("Il file Xml " + path + " non viene letto: "), std::string::npos)
                << messages.shown[0].text;
            EXPECT_NE(messages.shown[0].text.find(hostile.reason), std::string::npos);
            // The window shows the refusal, nothing else: not the check of the signed file's signature,
            // which says nothing of a document that was not read.
            EXPECT_FALSE(seen.refusal.empty());
            EXPECT_NE(messages.shown[0].text.find(seen.refusal), std::string::npos);
            EXPECT_EQ(seen.signature, "");
            EXPECT_EQ(seen.page, "");
        }
    }
}

// The transformation runs on a thread of its own behind the wait window: the window's thread keeps
// handling its events meanwhile, and "Annulla" stops a transformation that would run for minutes. The
// window then shows what it holds, without a page, tells nothing and writes no HTML copy; a sound file
// afterwards shows as ever, the wait window put away each time.
TEST_F(ViewerTest, TheTransformationRunsBehindTheWaitWindowWhoseAnnullaStopsIt) {
    WriteFile("Xml/molti.xml", testing_support::Lines("<a>", 1000, [](int) { return "<b/>"; }, "</a>"));
    // A thousand million steps: minutes of work, unless stopped.
    WriteFile("lento.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                           "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"//b\">"
                           "<xsl:for-each select=\"//b\"><xsl:for-each select=\"//b\"><xsl:if test=\"false()\">x"
                           "</xsl:if></xsl:for-each></xsl:for-each></xsl:for-each></body></html></xsl:template>"
                           "</xsl:stylesheet>");
    bool waitedWithAnnulla = false;
    QTimer annulla;
    QObject::connect(&annulla, &QTimer::timeout, [&] {
        if (!messages.waitShown || !messages.waitCancel) return;
        waitedWithAnnulla = messages.waitText == "Trasformazione del documento per la visualizzazione ...";
        messages.waitCancel();
    });
    annulla.start(0);
    const auto from = std::chrono::steady_clock::now();
    ShowXmlWithStylesheet(Base() + "Xml/molti.xml", Base() + "lento.xsl", "Fat_1_2021", true, true);
    annulla.stop();
    // Only a hang is timed: stopped, the transformation ends at once; not stopped, it runs for minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(60));
    EXPECT_TRUE(waitedWithAnnulla);
    EXPECT_FALSE(messages.waitShown);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.page, "");
    EXPECT_EQ(seen.treeItems, 1);
    EXPECT_TRUE(Told().empty());
    EXPECT_FALSE(Exists("Xml/Visualizza_Fat_1_2021 _molti.html"));

    messages.Clear();
    seen = Seen{};
    ShowXmlWithItsStylesheet(Fixture("private_invoice_fpr12.xml"));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_NE(seen.page.find("Riparazione serratura"), std::string::npos);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "wait");
    EXPECT_FALSE(messages.waitShown);
}

// A line of a quarter of a million characters (a file written on one line, an attachment) shows cut in
// the source page, saying its length, and the lines after it keep their numbers; the page shows the
// start of the long text, and the HTML copy keeps it whole.
TEST_F(ViewerTest, AVeryLongLineShowsCutWithItsLengthAndTheLinesKeepTheirNumbers) {
    const std::string text(250000, 'x');
    WriteFile("lunga.xml", "<?xml version=\"1.0\"?>\n<a>" + text + "</a>\n<!-- fine -->\n");
    inspect = [](TFormVsXml3& w) {
        w.PageControl1->setCurrentWidget(w.TabSheet_Sorgente);
        w.SpinEdit1->setValue(3);
        EXPECT_EQ(w.Edit_Riga->text(), "<!-- fine -->");
        const QString shown = w.Memo_Xml->document()->findBlockByNumber(1).text();
        EXPECT_EQ(shown.left(100000), "<a>" + QString(99997, 'x'));
        EXPECT_EQ(shown.mid(100000).toStdString(), " \xE2\x80\xA6 [riga di 250007 caratteri: qui i primi 100.000]");
    };
    ShowXmlWithStylesheet(Base() + "lunga.xml", core::BuildHelpFolderPath("fatturapa_v1.2.xsl"), "", true, true);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_NE(seen.page.find(std::string(2000, 'x') + " \xE2\x80\xA6 [testo di 250000 caratteri: qui i primi 2000]"),
              std::string::npos);
    EXPECT_EQ(seen.page.find(std::string(2001, 'x')), std::string::npos);
    EXPECT_NE(ReadFile("Visualizza_lunga.html").find(text), std::string::npos);
    EXPECT_TRUE(Told().empty());
}

// Invoices of some megabytes show at once, up to the largest the reading limits let in (249,000 reasons,
// 35,000 lines): the page's document stays small whatever the file holds. A page of more values than a
// text view builds in good time stops with a note saying where the whole document is, and the HTML copy,
// asked for, holds it whole (30,000 reasons); a document of more elements than a transformation reads
// (100,000 or 249,000 reasons, 17,000 or 35,000 lines) shows its first ones, its page and its copy ending
// with the note. The tree makes only the items opened and the source page every line, none longer than
// it lays out in good time. Bounded on what a busy machine does not change: counts, the memory of libxml2
// and libxslt, and the processor time of the window's thread with a margin of seconds (the 100,000
// values once took twelve, the 249,000 minutes).
TEST_F(ViewerTest, InvoicesOfSomeMegabytesShowAtOnce) {
    const std::string invoice = ReadFileOf(Fixture("private_invoice_fpr12.xml"));
    std::vector<testing_support::LargeInvoice> files = testing_support::LargeInvoices(invoice);
    for (testing_support::LargeInvoice& f : testing_support::InvoicesAtTheLimits(invoice)) files.push_back(std::move(f));
    files.push_back({"30,000 reasons",
                     testing_support::InsertedBefore(
                         invoice, "</DatiGeneraliDocumento>",
                         testing_support::Lines(
                             "", 30000, [](int i) { return "<Causale>Causale n. " + std::to_string(i + 1) + "</Causale>\n"; },
                             ""))});
    enum Page { Whole, PageCut, DocumentCut };
    const struct {
        const char* what;
        const char* shown;  // a text the page shows
        Page page;
        const char* last;   // the last value, which only a whole copy holds
    } expected[] = {
        {"100,000 reasons", "Causale n. 1\n", DocumentCut, "Causale n. 100000"},
        {"17,000 lines", "Articolo n. 2 con finitura standard", DocumentCut, "Articolo n. 17001 con"},
        {"an attachment of 7 MB", "progetto.pdf", Whole, "progetto.pdf"},
        {"249,000 reasons", "Causale 1\n", DocumentCut, "Causale 249000<"},
        {"35,000 lines", "Articolo n. 2 con finitura standard", DocumentCut, "Articolo n. 35001 con"},
        {"30,000 reasons", "Causale n. 1\n", PageCut, "Causale n. 30000<"},
    };
    ASSERT_EQ(files.size(), std::size(expected));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].what);
        ASSERT_EQ(std::string(files[i].what), expected[i].what);
        seen = Seen{};
        messages.Clear();
        WriteFile("Xml/grande.xml", files[i].bytes);
        const int fileLines = int(std::count(files[i].bytes.begin(), files[i].bytes.end(), '\n'));
        int pageBlocks = 0, sourceLines = 0, longestSourceLine = 0, treeItems = 0;
        inspect = [&](TFormVsXml3& w) {
            pageBlocks = w.WebBrowser1->document()->blockCount();
            w.PageControl1->setCurrentWidget(w.TabSheet_Sorgente);
            const QTextDocument* source = w.Memo_Xml->document();
            sourceLines = source->blockCount();
            for (QTextBlock b = source->begin(); b.isValid(); b = b.next())
                longestSourceLine = std::max(longestSourceLine, b.length());
            w.PageControl1->setCurrentWidget(w.TabSheet_Xml);
            for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it) ++treeItems;
        };
        const std::string path = Base() + "Xml/grande.xml";
        const double from = testing_support::ThreadCpuSeconds();
        {
            const testing_support::XmlMemoryBudget budget(size_t(200) << 20);
            ShowXmlWithStylesheet(path, core::BuildHelpFolderPath("fatturapa_v1.2.xsl"), "Fat_15_2018", true, true);
            EXPECT_FALSE(budget.Refused());
        }
        EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 6.0);
        EXPECT_EQ(seen.shown, 1);
        EXPECT_TRUE(Told().empty());
        EXPECT_NE(seen.page.find("Fattura elettronica"), std::string::npos);
        EXPECT_NE(seen.page.find(expected[i].shown), std::string::npos) << expected[i].shown;
        EXPECT_LT(pageBlocks, 20000);
        const std::string copyPath = Base() + "Xml/Visualizza_Fat_15_2018 _grande.html";
        const std::string note = "Pagina interrotta: il documento contiene pi\xC3\xB9 dati di quanti questa pagina ne "
                                 "possa mostrare. Il documento intero si legge nelle pagine \"XML sorgente\" e \"XML\".";
        const bool noted = seen.page.find(note) != std::string::npos;
        const bool copyNoted = seen.page.find("\nIl documento intero \xC3\xA8 anche nella copia HTML " + copyPath +
                                              ".") != std::string::npos;
        EXPECT_EQ(noted, expected[i].page != Whole);
        EXPECT_EQ(copyNoted, expected[i].page == PageCut);
        // A whole copy holds every value; the page's text, those before the note. A copy of the first
        // elements ends with the page's note.
        const std::string copy = ReadFile("Xml/Visualizza_Fat_15_2018 _grande.html");
        EXPECT_EQ(copy.find(expected[i].last) != std::string::npos, expected[i].page != DocumentCut);
        EXPECT_EQ(copy.find(note) != std::string::npos, expected[i].page == DocumentCut);
        if (expected[i].page != Whole) {
            EXPECT_EQ(seen.page.find(expected[i].last), std::string::npos);
        }
        EXPECT_EQ(sourceLines, fileLines + 1);
        EXPECT_LT(longestSourceLine, 100100);
        EXPECT_LE(treeItems, 3);  // the document, its root element and no more until opened
    }
}
