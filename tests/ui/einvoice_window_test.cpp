// The e-invoice window driven as a user drives it: its data page, its row grids with their companions
// and lookup tables, "Crea doc. Xml" down to the file on disk, the error page kept between openings,
// and what the window hands back to the document editor.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_calcdate.h"
#include "core/paths.h"
#include "core/two_column_table.h"
#include "platform/file_find.h"
#include "core/ui/table_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/text_viewer.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/file_name.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/lookup_tables.h"
#include "einvoice/ui/tform_tabglo.h"
#include "einvoice/xml_schema.h"
#include "support/fake_opener.h"
#include "einvoice_window_fixture.h"
#include "support/cpu_clock.h"
#include "support/fault_hooks.h"
#include "support/info_pages.h"
#include "support/modal_script.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"

using namespace einvoice;

namespace {

std::string Qs(const QString& s) { return platform::FromQt(s); }

class EInvoiceWindowTest : public EInvoiceWindowFixture {
protected:
    void TearDown() override {
        SetTabGloTestDriver(nullptr);
        EInvoiceWindowFixture::TearDown();
    }
    std::string ErrorFile() const { return ReadFile("Condivisi/ErroriXml.dat"); }
    // The name the window gives this document's file, below the base folder, as an opening shows it.
    std::string EInvoiceFileName() {
        std::string path;
        Open(0, [&](TFormDocXml& w) {
            path = BuildEInvoiceFileName(EInvoiceForm);
            w.BitBtn2->click();
        });
        EXPECT_EQ(path.rfind(Base(), 0), 0u) << path;
        return path.substr(std::min(path.size(), Base().size()));
    }
};

}  // namespace

TEST_F(EInvoiceWindowTest, ACreditNoteOpensAsTd04WithItsLinkedInvoices) {
    documents::CurrentDocumentHeader.REC.NotaCreditoOk = true;
    Open(0, [](TFormDocXml& w) {
        EXPECT_EQ(Qs(w.Cb_TipDoc4->currentText()).substr(0, 4), "TD04");
        EXPECT_TRUE(w.CheckBox_216->isChecked());
        EXPECT_TRUE(w.StringGrid_216->isVisible());
        EXPECT_GT(w.Panel_216->minimumHeight(), 22);
        // Changed away from a credit note: the user is warned when leaving, the data are stored anyway.
        w.Cb_TipDoc4->setCurrentIndex(0);
        w.BitBtn2->click();
    });
    EXPECT_TRUE(messages.Contains("\"Tipo Documento\" errato non \xE8 impostato su Nota di Credito"));
    EXPECT_FALSE(documents::CurrentDocumentHeader.REC.sFattutaPa.empty());
    EXPECT_TRUE(documents::DocumentModified);
}

// "Crea doc. Xml" of a credit note: one that names the invoice it corrects in "Dati Fatture Collegate"
// is built with it and says nothing more; one that names none (the section left empty as it opens, or
// unticked) is asked about first, and built when the user answers "S�".
TEST_F(EInvoiceWindowTest, ACreditNoteNamesTheInvoiceItCorrectsOrTheUserIsTold) {
    struct Case {
        const char* what;
        bool ticked;
        const char* number;
        bool told;
    } cases[] = {{"named", true, "12", false}, {"opened empty", true, "", true}, {"unticked", false, "12", true}};
    documents::CurrentDocumentHeader.REC.NotaCreditoOk = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        messages.answers = {core::AnswerYes};
        Open(0, [&](TFormDocXml& w) {
            testing_support::ChoosePrivateBuyer(w, "ABC1234");
            if (*c.number) {
                TypeCell(w.StringGrid_216, 1, 1, c.number);
                TypeCell(w.StringGrid_216, 1, 2, "15/03/2018");
            }
            w.CheckBox_216->setChecked(c.ticked);
            w.BitBtn1->click();
            EXPECT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
            w.BitBtn2->click();
        });
        EXPECT_EQ(messages.Contains("Nota di credito (Tipo Documento TD04) che non indica la fattura a cui si "
                                    "riferisce"),
                  c.told);
        SaveBuiltDocument();
        const std::string xml = ReadFile("Xml/IT12345670017_R9757.xml");
        EXPECT_NE(xml.find("<TipoDocumento>TD04</TipoDocumento>"), std::string::npos);
        EXPECT_EQ(xml.find("<IdDocumento>12</IdDocumento>") != std::string::npos, !c.told);
        EXPECT_TRUE(messages.Contains("FatturaPA in formato XML creata con successo."));
        documents::CurrentDocumentHeader.REC.sFattutaPa.clear();  // the next case opens as a new credit note
    }
}

TEST_F(EInvoiceWindowTest, AProtectedDocumentOffersNoBuildAndKeepsItsData) {
    documents::DocumentEditable = false;
    const std::string before = documents::CurrentDocumentHeader.REC.sFattutaPa;
    Open(0, [](TFormDocXml& w) {
        const std::string caption = Qs(w.windowTitle());
        EXPECT_EQ(caption.substr(caption.size() - 20), " <<<Doc. Protetto>>>");
        EXPECT_TRUE(w.BitBtn1->isHidden());
        EXPECT_FALSE(w.Panel5_Test->isEnabled());
        EXPECT_TRUE(w.SpeedButton_PrFile->isHidden());
        EXPECT_TRUE(w.Button_IndPA->isHidden());
        w.Ed_CodUf1->setText("XXXXXXX");  // nothing typed into a protected document is kept
        w.BitBtn2->click();
    });
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa, before);
    EXPECT_FALSE(documents::DocumentModified);
}

// The reason grid's single column takes the grid's width, so the caption and a typed reason read whole
// (it was a narrow column cut to "Causale del ..." beside blank room).
TEST_F(EInvoiceWindowTest, TheReasonColumnFillsItsGrid) {
    Open(0, [](TFormDocXml& w) {
        w.resize(1024, 768);
        w.show();
        QApplication::processEvents();
        QTableWidget* grid = w.StringGrid_Causale;
        EXPECT_GE(grid->columnWidth(0) + 4, grid->viewport()->width());
        const QString caption = grid->item(0, 0) ? grid->item(0, 0)->text() : QString();
        EXPECT_EQ(caption, "Causale del documento");
        EXPECT_GT(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(caption));
        w.BitBtn2->click();
    });
}

TEST_F(EInvoiceWindowTest, CreaDocXmlWritesAValidFileTheErrorListAndRecordsTheEmission) {
    std::string shownPath;
    const bool built = Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        EXPECT_FALSE(w.Ed_PecCl1->isHidden());
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3_Xml);
        shownPath = Qs(w.Edit_nfXml1->text());
        EXPECT_EQ(Qs(w.Label_Xml->text()), "IT12345670017_R9757.xml");
        EXPECT_TRUE(w.Button_StXml->isEnabled());
        EXPECT_TRUE(w.Button_contr1->isEnabled());
        // The tree: the declaration, then the document element with its namespaces and children.
        ASSERT_EQ(w.JvTreeView1->topLevelItemCount(), 1);
        const QTreeWidgetItem* root = w.JvTreeView1->topLevelItem(0)->child(0);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->text(0).startsWith("p:FatturaElettronica (xmlns:ds=")) << Qs(root->text(0));
        EXPECT_TRUE(root->text(0).contains("versione=\"FPR12\""));
        EXPECT_EQ(root->child(0)->text(0), "FatturaElettronicaHeader");
        // The text page and its line inspector.
        w.SpinEdit1->setValue(1);
        EXPECT_EQ(w.Label2->text(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        w.SpinEdit1->setValue(100000);
        EXPECT_EQ(w.Label2->text(), "");
        w.PageControl1->setCurrentWidget(w.TabSheet5_Txt);
        EXPECT_TRUE(w.Memo1->toPlainText().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        // No viewer comes over the work by itself: "Anteprima" shows the new file through its stylesheet.
        EXPECT_TRUE(previews.empty());
        w.Button_StXml->click();
        w.BitBtn2->click();
    });
    EXPECT_TRUE(built);
    // Shown from where it waits for the document's save; nothing of it where files are sent from yet.
    const std::string path = Base() + "Xml/IT12345670017_R9757.xml";
    EXPECT_NE(shownPath.find("/Xml/creazione-in-corso~/"), std::string::npos) << shownPath;
    EXPECT_EQ(core::GetFileNameOfPath(shownPath), "IT12345670017_R9757.xml");
    EXPECT_FALSE(Exists("Xml/IT12345670017_R9757.xml"));
    EXPECT_FALSE(StoredLifecycle().CheckBox_Fs1);
    EXPECT_EQ(previews, std::vector<std::string>{shownPath});
    const std::string staged = ReadFile(shownPath.substr(Base().size()));
    SaveBuiltDocument();
    EXPECT_EQ(ReadFile("Xml/IT12345670017_R9757.xml"), staged);
    EXPECT_FALSE(Exists(shownPath.substr(Base().size())));
    EXPECT_EQ(ValidateEInvoiceFile(path, 2), "");
    const auto& h = documents::CurrentDocumentHeader.REC;
    EXPECT_EQ(CheckFileAddsUp(path, h.TOT_IMPONIBILE, h.TOT_IMPOSTA), "");
    EXPECT_TRUE(messages.Contains("FatturaPA in formato XML creata con successo."));
    // Phase 1 recorded in the document's life-cycle record, with the file copied into the year folder;
    // the tag that names its HTML copy is the document's.
    const einvoice::LifecycleRecord emitted = StoredLifecycle();
    EXPECT_TRUE(emitted.CheckBox_Fs1);
    EXPECT_EQ(emitted.Ed_Fs1_File, "IT12345670017_R9757.xml");
    EXPECT_EQ(ReadFile("Xml/Anno_2018/IT12345670017_R9757.xml"), ReadFile("Xml/IT12345670017_R9757.xml"));
    EXPECT_EQ(einvoice::BuildDocumentTag(), "Fat__2018");
    const std::string errors = ErrorFile();
    EXPECT_EQ(errors.rfind("Documento Elettronico in formato Xml -> Fattura N. 15 del 03/04/2018\r\n\r\n\r\n", 0), 0u)
        << errors;
    EXPECT_NE(errors.find("Nessun errore riscontrato nella creazione del formato elettronico del documento"),
              std::string::npos);
    // What the user typed went back into the document, which the editor will save.
    EXPECT_NE(h.sFattutaPa.find("~ABC1234~"), std::string::npos);
    EXPECT_TRUE(documents::DocumentModified);
}

// "Controlla Xml" where no browser can open the check page: the path of the file is in the clipboard,
// and the user is told that the page did not open (the button used to do nothing visible).
TEST_F(EInvoiceWindowTest, ControllaXmlSaysSoWhenNoBrowserOpens) {
    testing_support::FakeOpener noBrowser(Base(), false);
    std::string path, copied;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.BitBtn1->click();
        ASSERT_FALSE(w.Button_contr1->isHidden());
        messages.Clear();
        w.Button_contr1->click();
        path = Qs(w.Edit_nfXml1->text());
        copied = Qs(QApplication::clipboard()->text());
        w.BitBtn2->click();
    });
    EXPECT_EQ(copied, path);
    EXPECT_TRUE(messages.Contains("Impossibile aprire l'indirizzo " + einvoice::EInvoiceCheckPageUrl));
}

TEST_F(EInvoiceWindowTest, ABuildWithErrorsShowsThemRecordsNothingAndTheListIsHiddenOnAnotherDocument) {
    const bool built = Open(0, [](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "AB1");  // too short a recipient code
        w.BitBtn1->click();
        EXPECT_GT(EInvoiceErrorCount, 0);
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2_Err);
        EXPECT_TRUE(w.Memo_Err->toPlainText().contains("CodiceDestinatario"));
        w.BitBtn2->click();
    });
    EXPECT_FALSE(built);
    bool recorded = true;
    EXPECT_FALSE(StoredLifecycle(&recorded).CheckBox_Fs1);
    EXPECT_FALSE(recorded);
    EXPECT_TRUE(messages.Contains("Vi sono degli errori nella creazione del documento in formato Xml"));
    EXPECT_NE(ErrorFile().find("CodiceDestinatario"), std::string::npos);

    // The same document, unchanged since: its list is still there.
    documents::DocumentModified = false;
    Open(0, [](TFormDocXml& w) { EXPECT_TRUE(w.Memo_Err->toPlainText().contains("CodiceDestinatario")); });
    // Another document: its caption differs, so the list of the earlier build is not shown.
    documents::HeaderCaptionText = "Fattura N. 16 del 04/04/2018";
    documents::DocumentModified = false;
    Open(0, [](TFormDocXml& w) {
        EXPECT_TRUE(w.Memo_Err->toPlainText().isEmpty());
        w.BitBtn2->click();
    });
    EXPECT_EQ(ErrorFile(), "");
}

// A build the checks refuse leaves nothing that looks fit to send: no file of the document's name in the
// e-invoice folder (its buttons for preview, check and signature disabled), no preview; the refused
// text is kept apart, and the error page says where. A file accepted and saved before for the document no
// longer stands for it once the document has changed: the error page says so, and the save moves it aside
// and the life cycle says the document has no valid e-invoice.
TEST_F(EInvoiceWindowTest, ARefusedBuildLeavesNoFileToSendAndSaysWhereItIsKept) {
    core::SigningConfigured = true;
    const std::string sendable = "Xml/IT12345670017_R9757.xml";
    const std::string refused = "Xml/Scartati/IT12345670017_R9757_scartato.xml";
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "AB1");  // too short a recipient code
        w.BitBtn1->click();
        EXPECT_GT(EInvoiceErrorCount, 0);
        EXPECT_FALSE(Exists(sendable));
        EXPECT_FALSE(w.Button_StXml->isEnabled());
        EXPECT_FALSE(w.Button_contr1->isEnabled());
        EXPECT_FALSE(w.Button_Firma->isEnabled());
        EXPECT_EQ(Qs(w.Label_Xml->text()), "");
        EXPECT_TRUE(Qs(w.Memo_Err->toPlainText()).find("Il file non \xE8 da inviare: \xE8 stato salvato per la "
                                                       "consultazione come " + Base() + refused) != std::string::npos)
            << Qs(w.Memo_Err->toPlainText());
        // Accepted, then saved with the document ("Salva doc."): recorded as emitted.
        w.Ed_CodUf1->setText("ABC1234");
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        EXPECT_EQ(Qs(w.Label_Xml->text()), "IT12345670017_R9757.xml");
        w.Button_Salva->click();
    });
    SaveBuiltDocument();
    const std::string accepted = ReadFile(sendable);
    EXPECT_TRUE(StoredLifecycle().CheckBox_Fs1);
    Open(0, [&](TFormDocXml& w) {
        EXPECT_EQ(Qs(w.Label_Xml->text()), "IT12345670017_R9757.xml");
        w.Ed_CodUf1->setText("AB2");
        w.BitBtn1->click();
        EXPECT_GT(EInvoiceErrorCount, 0);
        EXPECT_EQ(Qs(w.Label_Xml->text()), "");
        EXPECT_FALSE(w.Button_StXml->isEnabled());
        EXPECT_FALSE(w.Button_Firma->isEnabled());
        EXPECT_TRUE(Qs(w.Memo_Err->toPlainText())
                        .find("Il documento non ha ora una fattura elettronica valida da "
                              "inviare") != std::string::npos)
            << Qs(w.Memo_Err->toPlainText());
        w.Button_Salva->click();
    });
    // Until the document is saved it keeps the file it was saved with; the save moves it aside.
    EXPECT_EQ(ReadFile(sendable), accepted);
    SaveBuiltDocument();
    EXPECT_FALSE(Exists(sendable));
    EXPECT_NE(ReadFile(refused).find("<CodiceDestinatario>AB2</CodiceDestinatario>"), std::string::npos);
    EXPECT_EQ(ReadFile("Xml/Scartati/IT12345670017_R9757_precedente.xml"), accepted);
    EXPECT_TRUE(previews.empty());  // the viewer opens only on "Anteprima"
    const einvoice::LifecycleRecord record = StoredLifecycle();
    EXPECT_FALSE(record.CheckBox_Fs1);
    EXPECT_EQ(record.Ed_Fs1_File, "");
    EXPECT_FALSE(Exists("Xml/Anno_2018/IT12345670017_R9757.xml"));
    // Nothing in the e-invoice folder but the folders.
    std::vector<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(Base() + "Xml")).entryList(QDir::Files | QDir::Hidden))
        names.push_back(Qs(n));
    EXPECT_EQ(names, (std::vector<std::string>{".keep"}));
}

// A fund type chosen in the window and "Crea doc. Xml" pressed at once: the INPS fund (TC22) has its
// contribution withheld on, so 1,000.00 with 4 % gives a withholding of 20 % on 1,040.00, 208.00, in the
// document's totals and in the file, without leaving the window first.
TEST_F(EInvoiceWindowTest, AFundTypeChosenInTheWindowIsTheOneTheFileStatesAtOnce) {
    core::SellerIsPerson = true;
    core::SellerFirstName = "Anna";
    core::SellerSurname = "Bianchi";
    core::SellerName.clear();
    documents::WithholdingEnabled = true;
    documents::FreeDocumentLines();
    AddLine("Progettazione impianto", 1, 1000, 22);
    auto& h = documents::CurrentDocumentHeader.REC;
    h.PercRitAcc = 20;
    h.PercContrb3 = 4;
    h.IvaContrb3 = 22;
    h.TotalsSettingsUsed.reset();  // typed afresh, as a new document is: under today's settings
    documents::RecalculateDocumentTotals();
    ASSERT_NEAR(h.TotaleRitAcc, 200, 1e-9);  // TC01, the defaults' fund type: the contribution is not withheld
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.Cb_TpCas4->setCurrentIndex(21);  // TC22
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        w.BitBtn2->click();
    });
    EXPECT_NEAR(h.TotaleRitAcc, 208, 1e-9);
    EXPECT_TRUE(documents::DocumentModified);
    SaveBuiltDocument();
    const std::string xml = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_NE(xml.find("<ImportoRitenuta>208.00</ImportoRitenuta>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<TipoCassa>TC22</TipoCassa>"), std::string::npos);
    EXPECT_NE(xml.find("<TipoRitenuta>RT01</TipoRitenuta>"), std::string::npos);
}

// The "Xml" page shows the tree of whatever file stands at the e-invoice's name: a hostile one left
// there is refused by name with its reason and the page stays empty; the window goes on, and a sound
// file in its place shows its tree.
TEST_F(EInvoiceWindowTest, AHostileFileAtTheEInvoicesNameLeavesTheTreeEmptyAndIsToldByName) {
    const std::string name = EInvoiceFileName(), path = Base() + name;
    // Two files refused for the same reason are two errors, however quickly they follow each other.
    core::SetMessageClockForTests([] {
        static double now = 0;
        return now += 10;
    });
    for (const testing_support::HostileXml& hostile : testing_support::HostileXmlFiles()) {
        SCOPED_TRACE(hostile.what);
        WriteFile(name, hostile.bytes);
        messages.Clear();
        int items = -1;
        {
            const testing_support::XmlMemoryBudget budget(512u << 20);
            Open(0, [&](TFormDocXml& w) {
                w.PageControl1->setCurrentWidget(w.TabSheet3_Xml);
                items = w.JvTreeView1->topLevelItemCount();
                // Left on the first page: the next opening reads the tree when its page is shown (a
                // window opening on the tree page reads it before it is on the screen, and tells nothing).
                w.PageControl1->setCurrentWidget(w.TabSheet1_Test);
                w.BitBtn2->click();
            });
            EXPECT_FALSE(budget.Refused());
        }
        EXPECT_EQ(items, 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("Il file Xml " + path + " non viene letto: "), std::string::npos)
            << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find(hostile.reason), std::string::npos);
    }
    const std::string fixture = testing_support::SourceDir() + "/tests/fixtures/einvoice/private_invoice_fpr12.xml";
    std::string invoice;
    ASSERT_TRUE(platform::ReadWholeFile(fixture, 1u << 20, invoice));
    WriteFile(name, invoice);
    Open(0, [](TFormDocXml& w) {
        w.PageControl1->setCurrentWidget(w.TabSheet3_Xml);
        ASSERT_EQ(w.JvTreeView1->topLevelItemCount(), 1);
        EXPECT_TRUE(w.JvTreeView1->topLevelItem(0)->child(0)->text(0).startsWith("p:FatturaElettronica"));
        w.BitBtn2->click();
    });
}

// A file of some megabytes at the e-invoice's name (100,000 reasons, 17,000 lines, an attachment of
// 7 MB) shows at once on the "Xml" and "Testo" pages: "Espandi" opens as many levels as twenty thousand
// items allow and a branch left closed is filled when the user opens it; a value or a line longer than
// a view lays out in good time is cut, saying its length, the line inspector too (which never widens the
// window). Bounded on counts and on the processor time of the window's thread, with a margin of seconds
// (the attachment's text page alone once took six, and the tree made an item of every element).
TEST_F(EInvoiceWindowTest, AFileOfSomeMegabytesShowsItsTreeAndTextAtOnce) {
    const std::string name = EInvoiceFileName();
    std::string invoice;
    ASSERT_TRUE(platform::ReadWholeFile(
        testing_support::SourceDir() + "/tests/fixtures/einvoice/private_invoice_fpr12.xml", 1u << 20, invoice));
    const struct {
        const char* closedBranch;  // an item left closed by "Espandi", and its children once opened
        int children;
    } expected[] = {{"DatiGeneraliDocumento", 100005}, {"DettaglioLinee", 8}, {nullptr, 0}};
    const std::vector<testing_support::LargeInvoice> files = testing_support::LargeInvoices(invoice);
    ASSERT_EQ(files.size(), std::size(expected));
    const std::string cutAttachment =
        "Attachment=" + std::string(2000, 'Q') + " \x85 [testo di 7000000 caratteri: qui i primi 2000]";
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].what);
        WriteFile(name, files[i].bytes);
        const std::string& bytes = files[i].bytes;
        const int fileLines = int(std::count(bytes.begin(), bytes.end(), '\n'));
        // The attachment's line, or the last line of a file without one.
        const size_t attachmentAt = std::min(bytes.find("<Attachment>"), bytes.size() - 1);
        const int attachmentLine = int(std::count(bytes.begin(), bytes.begin() + qsizetype(attachmentAt), '\n')) + 1;
        messages.Clear();
        const double from = testing_support::ThreadCpuSeconds();
        Open(0, [&](TFormDocXml& w) {
            w.PageControl1->setCurrentWidget(w.TabSheet3_Xml);
            int items = 0;
            QTreeWidgetItem *closed = nullptr, *attachment = nullptr;
            for (QTreeWidgetItemIterator it(w.JvTreeView1); *it; ++it) {
                ++items;
                const std::string text = Qs((*it)->text(0));
                if (expected[i].closedBranch && !closed && text == expected[i].closedBranch && !(*it)->isExpanded())
                    closed = *it;
                if (text.rfind("Attachment=", 0) == 0) attachment = *it;
            }
            EXPECT_LE(items, 20002);  // the declaration, the root element and twenty thousand below
            if (expected[i].closedBranch) {
                ASSERT_NE(closed, nullptr);
                EXPECT_EQ(closed->childCount(), 0);
                EXPECT_EQ(closed->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
                closed->setExpanded(true);  // as a click on its arrow does
                EXPECT_EQ(closed->childCount(), expected[i].children);
            } else {
                // The tree of an ordinary size is expanded whole, the attachment's value cut.
                ASSERT_NE(attachment, nullptr);
                const std::string shown = Qs(attachment->text(0));
                EXPECT_TRUE(shown == cutAttachment) << shown.size() << " characters";
                for (QTreeWidgetItemIterator it(w.JvTreeView1); *it; ++it)
                    EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded()) << Qs((*it)->text(0));
            }
            // "Espandi" off closes the tree, on opens it again as far as before.
            w.CheckBox5->setChecked(false);
            EXPECT_FALSE(w.JvTreeView1->topLevelItem(0)->isExpanded());
            w.CheckBox5->setChecked(true);
            EXPECT_TRUE(w.JvTreeView1->topLevelItem(0)->child(0)->isExpanded());

            w.PageControl1->setCurrentWidget(w.TabSheet5_Txt);
            const QTextDocument* text = w.Memo1->document();
            EXPECT_EQ(text->blockCount(), fileLines);
            int longest = 0;
            for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) longest = std::max(longest, b.length());
            EXPECT_LT(longest, 100100);
            w.SpinEdit1->setValue(attachmentLine);
            EXPECT_LT(w.Label2->text().size(), 100100);
            // However long the line shown, the window need not grow to hold it.
            EXPECT_LT(w.minimumSizeHint().width(), 1500);
            w.PageControl1->setCurrentWidget(w.TabSheet1_Test);
            w.BitBtn2->click();
        });
        EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 6.0);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(EInvoiceWindowTest, BuildOnlyModeShowsTheResultPagesAndReturnsTheOutcome) {
    // The data typed in the full window are kept with the document; the print window then builds.
    Open(0, [](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.Button_Salva->click();
    });
    EXPECT_EQ(EInvoiceFormExitAction, 10);
    const std::string stored = documents::CurrentDocumentHeader.REC.sFattutaPa;
    const bool built = Open(1, [](TFormDocXml& w) {
        EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet1_Test)));
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3_Xml);
        EXPECT_TRUE(w.Button_Dett->isHidden());
        EXPECT_TRUE(w.Button_Salva->isHidden());
        w.BitBtn1->click();
    });
    EXPECT_TRUE(built);
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa, stored);
    // Closed without building: false.
    EXPECT_FALSE(Open(1, [](TFormDocXml&) {}));
}

TEST_F(EInvoiceWindowTest, TheExitButtonsTellTheEditorWhatToDoNext) {
    struct Case {
        const char* button;
        int page;
    };
    for (const Case& c : {Case{"Button_Dett", 3}, Case{"Button_Salva", 14}, Case{"BitBtn2", -6}}) {
        SetDocXmlTestDriver([&](TFormDocXml& w) { w.findChild<QPushButton*>(c.button)->click(); });
        int page = 4;
        OpenEInvoiceFormFromEditor(page);
        EXPECT_EQ(page, c.page) << c.button;
    }
    // "Firma digitale" is there while the signing tool is configured, and usable once a file exists.
    WriteFile("Condivisi/tbF23Xml.dat", "1\r\n\r\n\r\n1\r\n/usr/bin/true\r\n");
    SetDocXmlTestDriver([](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        EXPECT_FALSE(w.Button_Firma->isHidden());
        EXPECT_FALSE(w.Button_Firma->isEnabled());
        w.BitBtn1->click();
        ASSERT_TRUE(w.Button_Firma->isEnabled());
        w.Button_Firma->click();
    });
    int page = 4;
    OpenEInvoiceFormFromEditor(page);
    EXPECT_EQ(page, 44);
}

TEST_F(EInvoiceWindowTest, TypedPaymentCellsRepeatConvertAndMove) {
    Open(0, [this](TFormDocXml& w) {
        w.CheckBox_24->setChecked(true);
        QTableWidget* g = w.StringGrid_242;
        ASSERT_GE(g->rowCount(), 4);
        TypeCell(g, 2, 4, "1/5/18");
        EXPECT_EQ(core::GridCell(g, 2, 4), "01/05/2018");
        EXPECT_EQ(g->currentColumn(), 5);  // Enter moves to the next column
        TypeCell(g, 3, 4, "+");
        EXPECT_EQ(core::GridCell(g, 3, 4), "01/05/2018");
        TypeCell(g, 1, 11, "+");
        EXPECT_EQ(core::GridCell(g, 1, 11), "+");
        TypeCell(g, 3, 5, "1234,5", Qt::Key_Tab);
        EXPECT_EQ(core::GridCell(g, 3, 5), "1.234,50");
        // The same through the grid's own cell editor, as the keyboard does it.
        ASSERT_TRUE(testing_support::TypeAndConfirm(g, 2, 7, "it60 x054", Qt::Key_Return));
        EXPECT_EQ(core::GridCell(g, 2, 7), "IT60 X054");
        EXPECT_EQ(g->currentColumn(), 8);
        ASSERT_TRUE(testing_support::TypeAndConfirm(g, 3, 7, "+", Qt::Key_Return));
        EXPECT_EQ(core::GridCell(g, 3, 7), "IT60 X054");
        // The last column of the last row stays in the last row, back at the first data column.
        TypeCell(g, g->rowCount() - 1, 21, "x");
        EXPECT_EQ(g->currentRow(), g->rowCount() - 1);
        EXPECT_EQ(g->currentColumn(), 1);
        // "+" adds a row; the numbering column follows; clearing keeps the rows, and is done only on "Si":
        // Return keeps what was typed.
        const int rows = g->rowCount();
        w.GroupBox_24->findChild<QPushButton*>("Button_242")->click();
        EXPECT_EQ(g->rowCount(), rows + 1);
        EXPECT_EQ(core::GridCell(g, rows, 0), std::to_string(rows));
        w.GroupBox_24->findChild<QPushButton*>("Button_242a")->click();
        EXPECT_EQ(core::GridCell(g, 3, 4), "01/05/2018");
        messages.answers = {core::AnswerYes};
        w.GroupBox_24->findChild<QPushButton*>("Button_242a")->click();
        EXPECT_EQ(g->rowCount(), rows + 1);
        EXPECT_EQ(core::GridCell(g, 3, 4), "");
        // The title of a required column is red.
        EXPECT_EQ(g->item(0, 5)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(g->item(0, 6)->foreground().color(), QColor(Qt::black));
    });
}

// The window's data are kept with the document as one "~"-list: a "~" typed into a field, an editable choice
// or a cell would move every field after it. Typed into a cell it is refused and the cell keeps its value;
// typed into a field or a choice (read by "Salva doc." before the field was left) it is written as a blank,
// as are the letters the code page lacks as their Latin letters, and the user is told, naming the field.
TEST_F(EInvoiceWindowTest, TypedTextReachesTheDataAsTheirRecordHoldsIt) {
    std::string cellKept;
    SetDocXmlTestDriver([&](TFormDocXml& w) {
        w.CheckBox_24->setChecked(true);
        QTableWidget* g = w.StringGrid_242;
        ASSERT_TRUE(testing_support::TypeAndConfirm(g, 1, 7, "IT60X054", Qt::Key_Return));
        ASSERT_TRUE(testing_support::TypeAndConfirm(g, 1, 7, "IT60~X054", Qt::Key_Return));
        cellKept = core::GridCell(g, 1, 7);
        w.Ed_Causale->setText(QString::fromUtf8("Fornitura a \xC5\x81\xC3\xB3\x64\xC5\xBA~cantiere"));
        w.Cbt_TipCod5->setEditText("CPV~2");
        w.Button_Salva->click();
    });
    int page = 4;
    OpenEInvoiceFormFromEditor(page);
    QApplication::processEvents();  // the warnings wait for the event loop
    EXPECT_EQ(page, 14);
    EXPECT_EQ(cellKept, "IT60X054");
    EXPECT_TRUE(
        messages.Contains("il carattere \"~\" separa i testi nell'archivio e non pu\xF2 farne parte: il testo "
                          "non \xE8 stato accettato, scriverlo senza"));
    EXPECT_EQ(EInvoiceForm.Ed_Causale,
              "Fornitura a L\xF3"
              "dz cantiere");
    EXPECT_TRUE(
        messages.Contains("Campo \"Causale\": il carattere \"~\" separa i testi nell'archivio e non pu\xF2 "
                          "farne parte: \xE8 scritto come uno spazio. Inoltre alcune lettere sono scritte con "
                          "la lettera latina semplice: L barrata come \"L\""));
    EXPECT_EQ(EInvoiceForm.Cbt_TipCod5, "CPV 2");
    EXPECT_TRUE(messages.Contains("Campo \"Tipo codice\": il carattere \"~\""));
}

TEST_F(EInvoiceWindowTest, PaymentRowsComeFromTheDueDatesAndTheChosenMethod) {
    auto& h = documents::CurrentDocumentHeader.REC;
    h.sScadDoc = "2|30/04/2018|200,00|31/05/2018|225,00|";
    Open(0, [](TFormDocXml& w) {
        QTableWidget* g = w.StringGrid_242;
        EXPECT_TRUE(w.CheckBox_24->isChecked());
        EXPECT_EQ(core::GridCell(g, 1, 4), "30/04/2018");
        EXPECT_EQ(core::GridCell(g, 2, 5), "225,00");
        EXPECT_EQ(core::GridCell(g, 1, 1), "MP05");
        EXPECT_EQ(core::GridCell(g, 3, 1), "");
        // "riporta": a new method reaches the active row.
        g->setCurrentCell(2, 3);
        w.Cb_CondPag6->setCurrentIndex(11);  // MP12 RIBA
        EXPECT_EQ(core::GridCell(g, 2, 1), "MP12");
        EXPECT_EQ(core::GridCell(g, 1, 1), "MP05");
        w.BitBtn2->click();
    });
}

TEST_F(EInvoiceWindowTest, WholeRowsComeFromTheirLookupTableAndIntegrateKeepsTheCallersCells) {
    // Table 243 feeds columns 6 to 21 of the payment grid: bank, IBAN, ABI, CAB ... and a comment.
    std::vector<LookupTableRow> rows = {
        {{"Banca Uno", "IT60X0542811101000000123456", "05428", "11101"}, "conto principale"},
        {{"Banca Due", "", "03069", ""}, "conto secondario"},
    };
    for (LookupTableRow& r : rows) r.cells.resize(16);
    ASSERT_TRUE(WriteLookupTable(LookupTablePath("Tab_Int_243"), rows));
    int shown = 0;
    SetTabGloTestDriver([&](TFormTabGlo& t) {
        ++shown;
        EXPECT_EQ(Qs(t.windowTitle()), "Dati Pagamenti");
        EXPECT_EQ(t.StringGrid1->columnCount(), 17);
        EXPECT_EQ(core::GridCell(t.StringGrid1, 0, 0), "Banca (Istituto Finanziario)");
        EXPECT_EQ(core::GridCell(t.StringGrid1, 0, 16), "Commento");
        EXPECT_EQ(core::GridCell(t.StringGrid1, 2, 16), "conto secondario");
        t.StringGrid1->setCurrentCell(2, 0);
        t.BitBtn1->click();
    });
    Open(0, [&](TFormDocXml& w) {
        w.CheckBox_24->setChecked(true);
        QTableWidget* g = w.StringGrid_242;
        core::SetGridCell(g, 1, 5, "100,00");
        core::SetGridCell(g, 1, 7, "IT99Z0000000000000000000000");
        core::SetGridCell(g, 1, 9, "12345");
        DoubleClickCell(g, 1, 3);
        EXPECT_EQ(core::GridCell(g, 1, 6), "Banca Due");
        EXPECT_EQ(core::GridCell(g, 1, 8), "03069");
        EXPECT_EQ(core::GridCell(g, 1, 7), "IT99Z0000000000000000000000");  // blank in the table: kept
        EXPECT_EQ(core::GridCell(g, 1, 9), "12345");
        EXPECT_EQ(core::GridCell(g, 1, 5), "100,00");  // outside the table's columns
        // Without "Integra" the blanks overwrite.
        SetTabGloTestDriver([](TFormTabGlo& t) {
            t.CheckBox1->setChecked(false);
            t.StringGrid1->setCurrentCell(2, 0);
            t.BitBtn1->click();
        });
        DoubleClickCell(g, 1, 3);
        EXPECT_EQ(core::GridCell(g, 1, 7), "");
        EXPECT_FALSE(EInvoiceLookupIntegrate);
        // The title row opens nothing.
        SetTabGloTestDriver([&](TFormTabGlo&) { ++shown; });
        DoubleClickCell(g, 0, 3);
        w.BitBtn2->click();
    });
    EXPECT_EQ(shown, 1);
    EInvoiceLookupIntegrate = true;
}

TEST_F(EInvoiceWindowTest, ALookupTableEditedInTheWindowIsSavedWhenARowIsChosen) {
    // A table with a row opens for picking (an empty one opens ready to type).
    ASSERT_TRUE(WriteLookupTable(LookupTablePath("Tab_Int_212"), {{{"", "ORD-1", "", "", "", "", ""}, ""}}));
    SetTabGloTestDriver([](TFormTabGlo& t) {
        EXPECT_TRUE(t.Button1->isVisible());
        EXPECT_FALSE(t.Button_azz->isVisible());
        t.Button1->click();  // "Modifica"
        EXPECT_FALSE(t.Button1->isVisible());
        EXPECT_TRUE(t.Button_azz->isVisible());
        core::SetGridCell(t.StringGrid1, 1, 1, "ORD-9");
        core::SetGridCell(t.StringGrid1, 1, 6, "CIG77");
        core::SetGridCell(t.StringGrid1, 1, 7, "ordine quadro");
        t.StringGrid1->setCurrentCell(1, 0);
        t.BitBtn1->click();
    });
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_212->setChecked(true);
        ASSERT_TRUE(w.StringGrid_212->isVisible());
        DoubleClickCell(w.StringGrid_212, 1, 0);
        EXPECT_EQ(core::GridCell(w.StringGrid_212, 1, 1), "ORD-9");
        EXPECT_EQ(core::GridCell(w.StringGrid_212, 1, 6), "CIG77");
        w.BitBtn2->click();
    });
    std::vector<LookupTableRow> saved;
    ASSERT_TRUE(ReadLookupTable(LookupTablePath("Tab_Int_212"), 7, saved));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].cells[1], "ORD-9");
    EXPECT_EQ(saved[0].comment, "ordine quadro");
    EXPECT_NE(documents::CurrentDocumentHeader.REC.sFattutaPa.find("~ORD-9~"), std::string::npos);
    // Edits left with "Annulla" never reach the file.
    SetTabGloTestDriver([](TFormTabGlo& t) {
        t.Button1->click();
        core::SetGridCell(t.StringGrid1, 1, 1, "SCARTATO");
        t.BitBtn2->click();
    });
    Open(0, [](TFormDocXml& w) { DoubleClickCell(w.StringGrid_212, 1, 0); });
    ASSERT_TRUE(ReadLookupTable(LookupTablePath("Tab_Int_212"), 7, saved));
    EXPECT_EQ(saved[0].cells[1], "ORD-9");
}

// A lookup table in "Modifica" opens a selected cell's editor on the click: the keys typed at once, before
// the double-click time has passed, all reach the table.
TEST_F(EInvoiceWindowTest, KeysTypedRightAfterAClickOnATablesSelectedCellAreKept) {
    SetTabGloTestDriver([](TFormTabGlo& t) {
        t.show();
        QApplication::setActiveWindow(&t);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
        t.Button1->click();  // "Modifica"
        t.StringGrid1->setFocus();
        testing_support::ClickCell(t.StringGrid1, 1, 1);
        QApplication::processEvents();
        ASSERT_EQ(t.StringGrid1->indexWidget(t.StringGrid1->currentIndex()), nullptr);
        testing_support::ClickCell(t.StringGrid1, 1, 1);
        testing_support::TypeAtKeyboard("ORD-12");
        testing_support::PressAtKeyboard(Qt::Key_Return);
        EXPECT_EQ(core::GridCell(t.StringGrid1, 1, 1), "ORD-12");
        t.StringGrid1->setCurrentCell(1, 0);
        t.BitBtn1->click();
        t.hide();
    });
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_212->setChecked(true);
        DoubleClickCell(w.StringGrid_212, 1, 0);
        EXPECT_EQ(core::GridCell(w.StringGrid_212, 1, 1), "ORD-12");
        w.BitBtn2->click();
    });
    std::vector<LookupTableRow> saved;
    ASSERT_TRUE(ReadLookupTable(LookupTablePath("Tab_Int_212"), 7, saved));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].cells[1], "ORD-12");
}

TEST_F(EInvoiceWindowTest, SectionsOpenAndCloseWithTheirBoxes) {
    Open(0, [](TFormDocXml& w) {
        // As the window opens, a closed section is as tall as its box needs, not as its hidden grid.
        for (const auto& [panel, box] :
             {std::pair{w.Panel_213, w.CheckBox_213}, std::pair{w.Panel_25, w.CheckBox_25}}) {
            EXPECT_FALSE(box->isChecked());
            EXPECT_LE(panel->height(), 2 * box->height()) << Qs(panel->objectName());
            EXPECT_GE(panel->height(), box->height());
        }
        // The intermediary's box forces the issuer and locks the choice.
        w.RadioGroup_16->SetItemIndex(0);
        w.CheckBox_151->setChecked(true);
        EXPECT_EQ(w.RadioGroup_16->ItemIndex(), 2);
        EXPECT_FALSE(w.RadioGroup_16->isEnabled());
        EXPECT_TRUE(w.GroupBox_15->isVisible());
        EXPECT_TRUE(w.Ed_15131_Den->isVisible());
        w.CheckBox_15Fis->setChecked(true);
        EXPECT_FALSE(w.Ed_15131_Den->isVisible());
        EXPECT_TRUE(w.Ed_15132_Nome->isVisible());
        w.CheckBox_151->setChecked(false);
        EXPECT_TRUE(w.RadioGroup_16->isEnabled());

        // Transport opens its three panels; the carrier's box opens its own.
        EXPECT_EQ(w.Panel_219t->property("sectionHeight").toInt(), 25);
        w.CheckBox_219->setChecked(true);
        EXPECT_TRUE(w.GroupBox_219->isVisible());
        EXPECT_FALSE(w.GroupBox_2191->isVisible());
        w.CheckBox_2191->setChecked(true);
        EXPECT_TRUE(w.GroupBox_2191->isVisible());
        EXPECT_EQ(w.Panel_219t->property("sectionHeight").toInt(), 136 + 22 + 136 + 9);

        // Payments, with the page's scale (1 with normal fonts).
        w.CheckBox_24->setChecked(false);
        EXPECT_EQ(w.Panel_24->property("sectionHeight").toInt(), 22);
        w.CheckBox_24->setChecked(true);
        EXPECT_EQ(w.Panel_24->property("sectionHeight").toInt(), 182);
        EXPECT_TRUE(w.StringGrid_242->isVisible());

        // Parameters: "Riporta ... righe con la sola descrizione" only while merging is off.
        w.CheckBox_Parm->setChecked(true);
        w.CheckBox4_Parm->setChecked(true);
        EXPECT_FALSE(w.CheckBox3_Parm->isVisible());
        w.CheckBox4_Parm->setChecked(false);
        EXPECT_TRUE(w.CheckBox3_Parm->isVisible());

        // The code field names itself by the recipient's kind.
        w.CheckBox_Altre6x->setChecked(true);
        w.RadioButton_UPA6->click();
        EXPECT_EQ(w.Label_CodUf1->text(), "Codice Ufficio");
        EXPECT_TRUE(w.Ed_PecCl1->isHidden());
        w.RadioButton_Prv6->click();
        EXPECT_EQ(w.Label_CodUf1->text(), "Codice Destinatario");
        EXPECT_TRUE(w.Ed_PecCl1->isVisible());
        // A wrong Italian VAT number of the carrier is told once the field is left.
        w.Ed_ITV->setText("IT");
        w.Ed_PivaV->setText("12345678901");
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w.Ed_PivaV, &out);
        QApplication::processEvents();
        // With "Fattura verso Privati" the office button puts the code for "no code".
        w.Button_IndPA->click();
        EXPECT_EQ(w.Ed_CodUf1->text(), "0000000");
        w.BitBtn2->click();
    });
    EXPECT_FALSE(core::MergeDescriptionOnlyLines);
    // The message names the field left and what is wrong with the code.
    EXPECT_TRUE(messages.Contains("Dati Fiscali errati nel campo \"Partita IVA\": l'ultima cifra (di controllo) della "
                                  "Partita IVA non \xE8 corretta"));
}

// The buttons of the bottom bar keep their places when "Crea doc. Xml" makes the file: those that need
// it become usable where they already were, so a second click meant for "Salva doc." lands on it.
TEST_F(EInvoiceWindowTest, TheButtonsStayInTheirPlacesWhenTheFileIsMade) {
    core::SigningConfigured = true;
    WriteFile("Condivisi/tbF23Xml.dat", "1\r\n\r\n\r\n1\r\n/usr/bin/true\r\n");
    Open(0, [&](TFormDocXml& w) {
        w.show();
        QApplication::processEvents();
        const auto places = [&w] {
            std::map<std::string, QRect> shown;
            for (QPushButton* b : {w.BitBtn1, w.Button_Dett, w.Button_StXml, w.Button_Salva, w.Button_ApriCart,
                                   w.Button_contr1, w.Button_Firma, w.BitBtn2})
                if (b->isVisible()) shown[Qs(b->objectName())] = b->geometry();
            return shown;
        };
        const std::map<std::string, QRect> before = places();
        EXPECT_EQ(before.size(), 8u);
        EXPECT_FALSE(w.Button_StXml->isEnabled());
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0);
        QApplication::processEvents();
        EXPECT_EQ(places(), before);
        for (QPushButton* b : {w.Button_StXml, w.Button_contr1, w.Button_Firma}) EXPECT_TRUE(b->isEnabled());
        w.BitBtn2->click();
    });
}

// The mouse wheel that passes over "Modalit\xE0 di pagamento" or the resend number while the page is scrolled
// scrolls the page and leaves the value as it was (MP05 became MP01 on screen); the control that has the
// keyboard takes the wheel as its own.
TEST_F(EInvoiceWindowTest, TheWheelChangesOnlyTheControlInUseAndOtherwiseScrollsThePage) {
    // One notch towards the user (down the page, to the next choice) or away from him.
    const auto wheel = [](QWidget* target, int notches) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent turn(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &turn);
    };
    Open(0, [&](TFormDocXml& w) {
        w.resize(1024, 560);
        w.show();
        QApplication::setActiveWindow(&w);
        w.PageControl1->setCurrentWidget(w.TabSheet1_Test);
        QApplication::processEvents();
        QScrollBar* scroll = w.ScrollBox1->verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 0);
        w.Cb_CondPag6->setCurrentIndex(w.Cb_CondPag6->findText("MP05", Qt::MatchStartsWith));
        ASSERT_GT(w.Cb_CondPag6->currentIndex(), 0);
        // The resend number starts at its least value: it can only go up.
        const struct {
            QWidget* control;
            std::function<int()> value;
            int notches;
        } cases[] = {{w.Cb_CondPag6, [&] { return w.Cb_CondPag6->currentIndex(); }, 1},
                     {w.SpinEdit_Inv, [&] { return w.SpinEdit_Inv->value(); }, -1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(Qs(c.control->objectName()));
            w.BitBtn2->setFocus();
            scroll->setValue(0);
            const int before = c.value();
            wheel(c.control, 1);
            EXPECT_EQ(c.value(), before);
            EXPECT_GT(scroll->value(), 0);  // the page moved under the pointer instead
            c.control->setFocus();
            ASSERT_TRUE(c.control->hasFocus());
            const int scrolled = scroll->value();
            wheel(c.control, c.notches);
            EXPECT_NE(c.value(), before);
            EXPECT_EQ(scroll->value(), scrolled);
        }
        // The wheel does not give the keyboard to the control it passes over.
        for (const auto& c : cases) EXPECT_NE(c.control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
        w.BitBtn2->click();
    });
}

// What the message after a clean build says comes next follows the kind of file: one for the public
// administration is signed and sent; one between private parties needs no signature. Neither asks for the
// formal check the build has just made, and no viewer opens over the window.
TEST_F(EInvoiceWindowTest, TheSuccessMessageSaysWhatIsLeftForThisKindOfFile) {
    struct Case {
        bool publicAdministration;
        const char* code;
        bool unsaved;  // the document of the editor has changes only a save keeps
        std::vector<const char*> told;
        std::vector<const char*> notTold;
    };
    const std::vector<const char*> always = {"FatturaPA in formato XML creata con successo.",
                                             "File: IT12345670017_R9757.xml",
                                             "Il programma l'ha gi\xE0 controllata", "Adesso bisogna:",
                                             "tramite PEC", "pulsante \"Anteprima\""};
    const char* save = "- salvare il documento con i dati della fattura elettronica: pulsante \"Salva doc.\"";
    for (const Case& c :
         {Case{false, "ABC1234", true,
               {"- inviarla al Sistema di Interscambio", "la firma digitale non \xE8 obbligatoria", save},
               {"firmarla", "controllo formale"}},
          Case{true, "UFABCD", false,
               {"- firmarla digitalmente", "- inviare il file firmato al Sistema di Interscambio"},
               {"non \xE8 obbligatoria", "controllo formale", save}}}) {
        SCOPED_TRACE(c.code);
        messages.Clear();
        previews.clear();
        if (!c.unsaved) {
            // The document saved with these e-invoice data already: nothing but the file is left to keep.
            Open(0, [&](TFormDocXml& w) {
                w.CheckBox_Altre6x->setChecked(true);
                (c.publicAdministration ? w.RadioButton_UPA6 : w.RadioButton_Prv6)->click();
                w.Ed_CodUf1->setText(c.code);
                w.BitBtn2->click();
            });
            messages.Clear();
        }
        Open(0, [&](TFormDocXml& w) {
            documents::DocumentModified = c.unsaved;
            w.CheckBox_Altre6x->setChecked(true);
            (c.publicAdministration ? w.RadioButton_UPA6 : w.RadioButton_Prv6)->click();
            w.Ed_CodUf1->setText(c.code);
            w.BitBtn1->click();
            EXPECT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
            w.BitBtn2->click();
        });
        for (const char* text : always) EXPECT_TRUE(messages.Contains(text)) << text;
        for (const char* text : c.told) EXPECT_TRUE(messages.Contains(text)) << text;
        for (const char* text : c.notTold) EXPECT_FALSE(messages.Contains(text)) << text;
        // Told as good news, with the information icon.
        for (const auto& e : messages.shown) {
            if (e.text.rfind("FatturaPA in formato XML creata", 0) == 0) {
                EXPECT_EQ(core::ChooseMessageIcon(e.text), core::MessageIcon::Information);
            }
        }
        EXPECT_TRUE(previews.empty());
    }
}

TEST_F(EInvoiceWindowTest, DateButtonsPickOnTheCalendarAndTheCalculatorOpensOnItsOwn) {
    std::vector<std::string> pickedFrom;
    admin::SetCalcDateTestDriver([&](admin::TFormCalcDate& w) {
        pickedFrom.push_back(Qs(w.Panel3->text()));
        EXPECT_EQ(Qs(w.BitBtn2->text()), "Riporta data");  // the picker, not the computation
        w.ClickDay(1, 2);                                    // Wednesday 1 May 2019
        w.BitBtn2->click();
        return int(QDialog::Accepted);
    });
    bool calculatorReturns = true;
    admin::SetCalcTestDriver([&](admin::TFormCalc& w) {
        calculatorReturns = !w.BitBtn2->isHidden();
        return int(QDialog::Rejected);
    });
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_219->setChecked(true);
        w.Ed_21910->setText("05/05/2019");
        w.SpeedButton_21910->click();
        EXPECT_EQ(Qs(w.Ed_21910->text()), "01/05/2019");
        w.Ed_2199d->setText("20/05/2019");
        w.SpeedButton_2199->click();
        EXPECT_EQ(Qs(w.Ed_2199d->text()), "01/05/2019");
        w.JvXPButton4->click();
        w.BitBtn2->click();
    });
    EXPECT_EQ(pickedFrom, (std::vector<std::string>{"05/05/2019", "20/05/2019"}));
    EXPECT_FALSE(calculatorReturns);
}

TEST_F(EInvoiceWindowTest, DefaultsSavedFromTheWindowPresetTheNextDocument) {
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_Parm->setChecked(true);
        w.Cbt_Divisa4->setEditText("USD");
        w.CheckBox_Art73->setChecked(true);
        w.BitBtn_Parm->click();
        w.BitBtn2->click();
    });
    EXPECT_TRUE(Exists("Condivisi/ParDocXml9.dat"));
    documents::CurrentDocumentHeader.REC.sFattutaPa.clear();
    Open(0, [](TFormDocXml& w) {
        EXPECT_EQ(w.Cbt_Divisa4->currentText(), "USD");
        EXPECT_TRUE(w.CheckBox_Art73->isChecked());
    });
}

TEST_F(EInvoiceWindowTest, TheInformationPaneExplainsTheFieldUnderTheMouse) {
    Open(0, [](TFormDocXml& w) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w.Ed_CodUf1, &enter);
        EXPECT_TRUE(w.RichEdit_Test->toPlainText().contains("Codice Ufficio / Codice Destinatario"));
        // A grid cell shows the page of its column.
        w.CheckBox_24->setChecked(true);
        w.StringGrid_242->setCurrentCell(1, 5);
        QTest::mouseClick(w.StringGrid_242->viewport(), Qt::LeftButton, {},
                          w.StringGrid_242->visualRect(w.StringGrid_242->model()->index(1, 5)).center());
        EXPECT_TRUE(w.RichEdit_Test->toPlainText().startsWith("Importo")) << Qs(w.RichEdit_Test->toPlainText());
        w.BitBtn2->click();
    });
}

// A file of a kind the backups leave out is refused as an attachment, saying why, and never copied.
TEST_F(EInvoiceWindowTest, AnAttachmentIsCopiedBesideTheInvoicesAndEmbeddedInTheFile) {
    WriteFile("Documenti/Capitolato tecnico.pdf", std::string("%PDF-1.4 capitolato\n") + std::string(200, 'x'));
    WriteFile("Documenti/archivio.db", "SQLite format 3");
    std::string dialogTitle;
    std::vector<std::string> answers = {Base() + "Documenti/archivio.db", Base() + "Documenti/Capitolato tecnico.pdf"};
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string&, const std::string&) {
        EXPECT_FALSE(save);
        dialogTitle = title;
        const std::string next = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return next;
    });
    Open(0, [this](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.CheckBox_25->setChecked(true);
        w.StringGrid_25->setCurrentCell(1, 0);
        w.Button_25_Sel->click();
        EXPECT_EQ(core::GridCell(w.StringGrid_25, 1, 4), "");
        EXPECT_TRUE(messages.Contains("Il file \"archivio.db\" non viene preso: i file di tipo .DB"));
        w.Button_25_Sel->click();
        EXPECT_EQ(core::GridCell(w.StringGrid_25, 1, 4), "IT12345670017_R9757_Capitolato tecnico.pdf");
        EXPECT_EQ(core::GridCell(w.StringGrid_25, 1, 0), "Capitolato tecnico");
        EXPECT_EQ(core::GridCell(w.StringGrid_25, 1, 2), "PDF");
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        w.BitBtn2->click();
    });
    core::SetFileDialogHook(nullptr);
    EXPECT_EQ(dialogTitle, "File da allegare");
    EXPECT_EQ(ReadFile("Xml/Anno_2018/IT12345670017_R9757_Capitolato tecnico.pdf"),
              ReadFile("Documenti/Capitolato tecnico.pdf"));
    EXPECT_FALSE(Exists("Xml/Anno_2018/IT12345670017_R9757_archivio.db"));
    SaveBuiltDocument();
    const std::string xml = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_NE(xml.find("<NomeAttachment>Capitolato tecnico</NomeAttachment>"), std::string::npos);
    EXPECT_NE(xml.find("<Attachment>JVBERi0xLjQgY2FwaXRvbGF0bw"), std::string::npos);
    EXPECT_EQ(ValidateEInvoiceFile(Base() + "Xml/IT12345670017_R9757.xml", 2), "");
}

TEST_F(EInvoiceWindowTest, ValueTablesFillACellOfAGridAndALabelledField) {
    for (const auto& [name, lines] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Tab_211_0", {"Fornitura come da contratto quadro", "contratto", "Lavori di manutenzione", "lavori"}},
             {"Tab21911", {"DAP", "reso presso il luogo", "EXW", "franco fabbrica"}}}) {
        ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(core::TableFilePath(name))));
        ASSERT_TRUE(platform::WriteTextLines(core::TableFilePath(name), lines));
    }
    testing_support::ModalScript script;
    std::string firstTitle, secondTitle;
    script.WaitForWindow("TFormTabell")
        .Do([&] {
            auto* t = dynamic_cast<core::TFormTabell*>(testing_support::ActiveModalWindow());
            firstTitle = Qs(t->windowTitle());
            t->StringGrid1_Vis->setCurrentCell(2, 0);
            t->BitBtn1->click();
        })
        .WaitForWindow("TFormTabell")
        .Do([&] {
            auto* t = dynamic_cast<core::TFormTabell*>(testing_support::ActiveModalWindow());
            secondTitle = Qs(t->windowTitle());
            t->StringGrid1_Vis->setCurrentCell(2, 0);
            t->BitBtn1->click();
        });
    script.Start();
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_AltriDoc->setChecked(true);
        DoubleClickCell(w.StringGrid_Causale, 1, 0);
        EXPECT_EQ(core::GridCell(w.StringGrid_Causale, 1, 0), "Lavori di manutenzione");
        w.CheckBox_219->setChecked(true);
        w.CheckBox_21912->setChecked(true);
        QTest::mouseDClick(w.Ed_21911, Qt::LeftButton);
        EXPECT_EQ(Qs(w.Ed_21911->text()), "EXW");
        w.BitBtn2->click();
    });
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(firstTitle, "Tabella Causale del documento");
    EXPECT_EQ(secondTitle, "Tabella Tipo Resa");
}

// Every page the e-invoice window's information pane asks for, over every control and grid column of every
// page, is one the program ships.
TEST_F(EInvoiceWindowTest, EveryInformationPageThePaneAsksForIsShipped) {
    testing_support::HelpPageRecorder pages;
    Open(0, [](TFormDocXml& w) {
        w.show();
        testing_support::WalkInfoPanes(w);
        w.BitBtn2->click();
    });
    EXPECT_GT(pages.names.size(), 10u);
    EXPECT_EQ(pages.Missing(), "");
}

// ---- The file's text edited by hand ("Stampa " on the "Testo" page opens it in the text viewer)

namespace {

// The viewer's memo with the cursor just after the first occurrence of a text, as a click there leaves it.
void PutCursorAfter(QPlainTextEdit* memo, const QString& text) {
    QTextCursor found = memo->document()->find(text);
    ASSERT_FALSE(found.isNull()) << Qs(text);
    found.clearSelection();
    memo->setTextCursor(found);
}

// The exchange system's checks on a file: empty when it passes them.
std::string ExchangeProblemsOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "not readable";
    const QByteArray read = file.readAll();
    const XmlDocPtr doc = ParseXmlSafely(std::string_view(read.constData(), size_t(read.size())), true, nullptr);
    if (!doc) return "not well-formed";
    std::string found;
    for (const ExchangeProblem& p : CheckExchangeRules(doc.get())) found += p.message + "\n";
    return found;
}

}  // namespace

// The file is UTF-8: the viewer shows its accented letters once (never "Ã¨"), refuses an edit that
// would break the file with the window left open on the text typed, and saves a correction as UTF-8
// that the schema and the exchange checks still accept; the text page then shows the file as saved.
TEST_F(EInvoiceWindowTest, TheTextOfAMadeFileIsEditedAsUtf8AndStaysAcceptable) {
    core::SellerName = "Societ\xE0 \xC0lfa perch\xE9 \x80";
    documents::CurrentDocumentLines->REC.DSCR = "Tubo per Societ\xE0 \xC0lfa perch\xE9 \x80";
    const QString seller = QString::fromUtf8("<Denominazione>Società Àlfa perché EUR</Denominazione>");
    const QString added = QString::fromUtf8(", è già più facile");
    bool refusedStaysOpen = false;
    QString shown, afterSave;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        // The file the build made, where it waits for the document's save.
        const std::string file = Qs(w.Edit_nfXml1->text()).substr(Base().size());
        EditFileText(w, [&](core::TFormAgg* v) {
            shown = v->Memo1->toPlainText();
            const std::string built = ReadFile(file);
            // The closing tag of the seller's name deleted: refused, the file kept, the text left in the window.
            v->Memo1->setTextCursor(v->Memo1->document()->find("</Denominazione>"));
            QTest::keyClick(v->Memo1, Qt::Key_Backspace);
            v->BitBtn2->click();
            refusedStaysOpen = v->isVisible() && v->Memo1->toPlainText().count("</Denominazione>") == 1 &&
                               !built.empty() && ReadFile(file) == built;
            // Put back, and a description lengthened with accented letters: saved.
            testing_support::TypeText(v->Memo1, "</Denominazione>");
            PutCursorAfter(v->Memo1, "Manuale di posa");
            testing_support::TypeText(v->Memo1, added);
            v->BitBtn2->click();
        });
        afterSave = w.Memo1->toPlainText();
        w.BitBtn2->click();
    });
    EXPECT_TRUE(shown.contains(seller)) << Qs(shown.left(1200));
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Tubo per Società Àlfa perché EUR")));
    EXPECT_FALSE(shown.contains(QString::fromUtf8("Ã")));
    EXPECT_TRUE(refusedStaysOpen);
    EXPECT_TRUE(messages.Contains("Il file non \xE8 stato salvato: il testo non \xE8 pi\xF9 un XML ben formato"));
    // The page shows the file as saved, each letter once.
    EXPECT_TRUE(afterSave.contains(QString::fromUtf8("Manuale di posa, è già più facile")));
    EXPECT_TRUE(afterSave.contains(seller));

    SaveBuiltDocument();
    const std::string path = Base() + "Xml/IT12345670017_R9757.xml";
    const std::string bytes = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_TRUE(IsLatin1Utf8(bytes));
    EXPECT_NE(bytes.find("<Denominazione>Societ\xC3\xA0 \xC3\x80lfa perch\xC3\xA9 EUR</Denominazione>\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("Manuale di posa, \xC3\xA8 gi\xC3\xA0 pi\xC3\xB9 facile</Descrizione>\r\n"),
              std::string::npos);
    EXPECT_EQ(bytes.find("\xC3\x83"), std::string::npos);
    EXPECT_EQ(ValidateEInvoiceFile(path, 2), "");
    EXPECT_EQ(ExchangeProblemsOf(path), "");
}

// A text pasted into the file's editor is bounded as a file from outside is: nesting past 64 levels, an
// element of more than 32 attributes, an internal document type, each refused with its reason, the window
// left open on the text pasted, the file as it was built; the invoice put back is saved.
TEST_F(EInvoiceWindowTest, APastedTextIsBoundedAsAFileFromOutside) {
    std::string attributes = "<a";
    for (int i = 0; i < 33; ++i) attributes += "\n a" + std::to_string(i) + "=\"\"";
    const struct {
        const char* what;
        std::string text;
        std::string refusal;
    } cases[] = {
        {"100,000 levels", testing_support::DeeplyNested(), "il testo ha elementi annidati oltre 64 livelli"},
        {"33 attributes", attributes + "/>", "il testo ha un elemento con pi\xF9 di 32 attributi"},
        {"an internal document type", testing_support::BillionLaughs(),
         "il testo ha una dichiarazione del tipo di documento con una parte interna"},
    };
    std::string built;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0) << Qs(w.Memo_Err->toPlainText());
        // The file the build made, where it waits for the document's save.
        const std::string file = Qs(w.Edit_nfXml1->text()).substr(Base().size());
        built = ReadFile(file);
        ASSERT_FALSE(built.empty());
        EditFileText(w, [&](core::TFormAgg* v) {
            const QString invoice = v->Memo1->toPlainText();
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                messages.Clear();
                const QString pasted = QString::fromUtf8(c.text.data(), qsizetype(c.text.size()));
                v->Memo1->setPlainText(pasted);
                const double from = testing_support::ThreadCpuSeconds();
                v->BitBtn2->click();
                EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 60.0);
                EXPECT_TRUE(v->isVisible());
                EXPECT_EQ(v->Memo1->toPlainText(), pasted);
                EXPECT_EQ(ReadFile(file), built);
                ASSERT_EQ(messages.shown.size(), 1u);
                EXPECT_EQ(messages.shown[0].text.rfind("Errore: Il file non \xE8 stato salvato: " + c.refusal, 0), 0u)
                    << messages.shown[0].text;
            }
            v->Memo1->setPlainText(invoice);
            v->BitBtn2->click();
        });
        w.BitBtn2->click();
    });
    // Saved as it was shown (line ends written as the editor writes them), and so promoted by the save.
    SaveBuiltDocument();
    std::string expected = built;
    for (size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos;) expected.erase(at, 1);
    std::string saved = ReadFile("Xml/IT12345670017_R9757.xml");
    for (size_t at = 0; (at = saved.find("\r\n", at)) != std::string::npos;) saved.erase(at, 1);
    EXPECT_EQ(saved, expected);
}

namespace {

// The viewer's save of the file as the e-invoice window asks it: the memo given `text` and "OK"'s save.
void SaveEditedXml(const std::string& path, const QString& text) {
    core::TFormAgg viewer;
    viewer.LoadFile(path, "Documento in formato elettronico", true, core::TextFileFormat{true, EditedXmlRefusal});
    viewer.Memo1->setPlainText(text);
    (void)viewer.SaveFile(path);
}

// An edited file of many lines, each with accented letters, `mark` in every one.
QString EditedXml(const QString& mark) {
    QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>";
    for (int i = 0; i < 400; ++i) text += "\n<b>" + mark + QString::fromUtf8(" è già più</b>");
    return text + "\n</a>";
}

std::string Utf8Lines(const QString& text) {
    std::string bytes = text.toStdString();
    for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += 2) bytes.insert(at, 1, '\r');
    return bytes + "\r\n";
}

}  // namespace

// A process killed at each step of the save of an edited file in turn (its write torn in half too): the
// file is the one it was or the one edited, whole.
TEST_F(EInvoiceWindowTest, AProcessKilledWhileSavingAnEditedFileLeavesItWhole) {
    const std::string path = Base() + "Xml/IT12345670017_R9757.xml";
    const std::string before = Utf8Lines(EditedXml("prima"));
    const std::string after = Utf8Lines(EditedXml("dopo"));
    const int steps = testing_support::CountWriteSteps([&] { SaveEditedXml(path, EditedXml("dopo")); });
    ASSERT_GT(steps, 0);
    ASSERT_EQ(ReadFile("Xml/IT12345670017_R9757.xml"), after);
    for (int step = 1; step <= steps; ++step) {
        for (const bool tear : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (tear ? " torn" : ""));
            WriteFile("Xml/IT12345670017_R9757.xml", before);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::SetFileFaultHook(testing_support::KillingFaultHook(step, tear));
                SaveEditedXml(path, EditedXml("dopo"));
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
            const std::string now = ReadFile("Xml/IT12345670017_R9757.xml");
            EXPECT_TRUE(now == before || now == after) << now.size();
        }
    }
}

// Two workstations save their own edit of the same file again and again: it always holds one of the two
// edits whole, never a mixture or a part.
TEST_F(EInvoiceWindowTest, TwoWorkstationsSavingAnEditedFileNeverMixIt) {
    const std::string path = Base() + "Xml/IT12345670017_R9757.xml";
    const std::string ours = Utf8Lines(EditedXml("nostra"));
    const std::string theirs = Utf8Lines(EditedXml("altrui"));
    constexpr int kSaves = 40;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        for (int i = 0; i < kSaves; ++i) SaveEditedXml(path, EditedXml("altrui"));
        _exit(0);
    }
    for (int i = 0; i < kSaves; ++i) {
        SaveEditedXml(path, EditedXml("nostra"));
        const std::string now = ReadFile("Xml/IT12345670017_R9757.xml");
        ASSERT_TRUE(now == ours || now == theirs) << now.size();
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string last = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_TRUE(last == ours || last == theirs);
}
