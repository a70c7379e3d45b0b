// The invoices a credit note links to in "Dati Fatture Collegate", worked in the e-invoice window as a user
// works it: every row of the grid reaches the file, wherever blank rows stand; a link to an invoice the
// archive does not hold (or holds with another date) is told; a credit note that names none is asked about
// before anything is written; a credit note is proposed as TD04 with its linked invoices also when it
// carries an invoice's data; and the linked invoice is typed at the keyboard, in the grid or in its lookup
// table, cleared with Delete, and lands in the file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>

#include <string>
#include <vector>

#include "documents/document_store.h"
#include "documents/document_records.h"
#include "einvoice/lookup_tables.h"
#include "einvoice/ui/tform_tabglo.h"
#include "einvoice_window_fixture.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "support/window_controls.h"

using namespace einvoice;

namespace {

constexpr const char* kLinkedFile = "Xml/IT12345670017_R9757.xml";
constexpr const char* kNamesNone = "Nota di credito (Tipo Documento TD04) che non indica la fattura a cui si riferisce";

// The file's linked invoices: each "IdDocumento" of a "DatiFattureCollegate", with its "Data" when it has one.
std::vector<std::string> LinkedInFile(const std::string& xml) {
    std::vector<std::string> links;
    const std::string open = "<DatiFattureCollegate>", close = "</DatiFattureCollegate>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::string block = xml.substr(at, xml.find(close, at) - at);
        const auto text = [&](const std::string& tag) {
            const size_t start = block.find("<" + tag + ">");
            if (start == std::string::npos) return std::string();
            const size_t from = start + tag.size() + 2;
            return block.substr(from, block.find("</" + tag + ">", from) - from);
        };
        const std::string date = text("Data");
        links.push_back(text("IdDocumento") + (date.empty() ? "" : " " + date));
    }
    return links;
}

class LinkedInvoicesTest : public EInvoiceWindowFixture {
protected:
    void SetUp() override {
        EInvoiceWindowFixture::SetUp();
        using namespace documents;
        // Invoice 12 of 15 March 2018 to the same client, saved in the archive as internal number 1.
        const int client = CurrentRecipientCode;
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        auto& h = CurrentDocumentHeader.REC;
        // The client's document of internal number `internal` made current: N. `number` of `day`/`month`/2018.
        const auto makeCurrent = [&](int internal, int number, int day, int month) {
            CurrentDocumentNumber = internal;
            InitDocumentKeyRecord();
            CurrentDocumentKey.PartyCode = client;
            h.NumDoc = internal;
            h.NUM_FATT = number;
            h.DGG = day;
            h.DMM = month;
        };
        makeCurrent(1, 12, 15, 3);
        ASSERT_TRUE(SaveDocument(true));
        // The credit note: internal number 2, N. 15 of 3 April 2018.
        makeCurrent(2, 15, 3, 4);
        h.NotaCreditoOk = true;
    }
    void TearDown() override {
        SetTabGloTestDriver(nullptr);
        EInvoiceWindowFixture::TearDown();
    }
    // The window shown and active, so that the keyboard reaches the control with the focus.
    static void Activate(QWidget& w) {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

}  // namespace

// Every row that names an invoice is written, in the grid's order, whatever blank rows stand between; an
// invoice the archive does not hold, or holds with another date, is told and the file built all the same; a row
// with something typed but no document number is refused naming it.
TEST_F(LinkedInvoicesTest, EveryLinkedRowIsReadAndAnInvoiceThatIsNotThereIsTold) {
    struct Row {
        int row;
        const char* number;
        const char* date;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> inFile;
        const char* told;     // a warning of the build, empty: none about the links
        const char* refused;  // an error of the build, empty: none
    } cases[] = {
        {"row 1", {{1, "12", "15/03/2018"}}, {"12 2018-03-15"}, "", ""},
        {"row 2 only", {{2, "12", "15/03/2018"}}, {"12 2018-03-15"}, "", ""},
        {"no date", {{1, "12", ""}}, {"12"}, "", ""},
        {"rows 1 and 4, blank rows between",
         {{1, "12", "15/03/2018"}, {4, "999", "10/03/2018"}},
         {"12 2018-03-15", "999 2018-03-10"},
         "\"Dati Fatture Collegate\", riga 4: la fattura N. 999 del 10/03/2018 non esiste fra i documenti del 2018",
         ""},
        {"an invoice that is not there, without a date",
         {{1, "999", ""}},
         {"999"},
         "riga 1: la fattura N. 999 non esiste fra i documenti del 2018 e del 2017",
         ""},
        {"another date",
         {{1, "12", "16/03/2018"}},
         {"12 2018-03-16"},
         "riga 1: la fattura N. 12 \xE8 del 15/03/2018, non del 16/03/2018",
         ""},
        {"a date without its number",
         {{1, "12", "15/03/2018"}, {3, "", "01/03/2018"}},
         {"12 2018-03-15"},
         "",
         "\"Dati Fatture Collegate\", riga 3: manca il numero del documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        documents::CurrentDocumentHeader.REC.sFattutaPa.clear();
        std::string errors, built;
        Open(0, [&](TFormDocXml& w) {
            testing_support::ChoosePrivateBuyer(w);
            EXPECT_TRUE(w.CheckBox_216->isChecked());
            while (w.StringGrid_216->rowCount() < 5) w.findChild<QPushButton*>("Button_216")->click();
            for (const Row& r : c.rows) {
                if (*r.number) TypeCell(w.StringGrid_216, r.row, 1, r.number);
                if (*r.date) TypeCell(w.StringGrid_216, r.row, 2, r.date);
            }
            w.BitBtn1->click();
            errors = platform::FromQt(w.Memo_Err->toPlainText());
            if (!*c.refused) built = BuiltFile();
            w.BitBtn2->click();
        });
        EXPECT_FALSE(messages.Contains(kNamesNone)) << "a link is there";
        // A refused file is kept aside for the user to read, never where files are sent from.
        EXPECT_EQ(LinkedInFile(*c.refused ? ReadFile("Xml/Scartati/IT12345670017_R9757_scartato.xml") : built),
                  c.inFile);
        if (*c.told) {
            EXPECT_NE(errors.find(c.told), std::string::npos) << errors;
            // Built all the same, the warning is pointed out by the message and the page shown.
            EXPECT_TRUE(messages.Contains("Attenzione: prima di inviarla controllare"));
        } else if (!*c.refused) {
            EXPECT_EQ(errors.find("Dati Fatture Collegate\", riga"), std::string::npos) << errors;
        }
        EXPECT_EQ(errors.find("1 -> ") == std::string::npos, *c.refused == 0) << errors;
        if (*c.refused) {
            EXPECT_NE(errors.find(c.refused), std::string::npos) << errors;
        }
    }
}

// A credit note that names no invoice is asked about before anything is named or written: "No" (the default)
// writes nothing and takes the user to the first row's "N. documento"; "Sì" builds it, the error page saying
// what it lacks.
TEST_F(LinkedInvoicesTest, ACreditNoteThatNamesNoInvoiceIsAskedAboutBeforeTheFileIsWritten) {
    std::string built;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        w.CheckBox_216->setChecked(false);
        w.PageControl1->setCurrentWidget(w.TabSheet2_Err);
        w.BitBtn1->click();
        EXPECT_TRUE(messages.Contains(kNamesNone));
        EXPECT_FALSE(messages.Contains("creare di nuovo"));
        EXPECT_FALSE(Exists(kLinkedFile));
        EXPECT_FALSE(EInvoiceXmlBuilt);
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1_Test);
        EXPECT_TRUE(w.CheckBox_216->isChecked());
        EXPECT_EQ(w.StringGrid_216->currentRow(), 1);
        EXPECT_EQ(w.StringGrid_216->currentColumn(), 1);

        messages.Clear();
        messages.answers = {core::AnswerYes};
        w.BitBtn1->click();
        EXPECT_TRUE(messages.Contains(kNamesNone));
        built = BuiltFile();
        EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        EXPECT_NE(platform::FromQt(w.Memo_Err->toPlainText())
                      .find("nota di credito che non indica la fattura a cui si riferisce"),
                  std::string::npos);
        w.Button_Salva->click();
    });
    EXPECT_NE(built.find("<TipoDocumento>TD04</TipoDocumento>"), std::string::npos) << built;
    EXPECT_TRUE(LinkedInFile(built).empty());
    SaveBuiltDocument();
    EXPECT_EQ(ReadFile(kLinkedFile), built);
}

// Data kept from before the document was marked a credit note (or copied with the invoice it was made from)
// say TD01: the window proposes TD04 and the linked invoices all the same, and says so.
TEST_F(LinkedInvoicesTest, ACreditNoteCarryingAnInvoicesDataIsProposedAsTd04WithItsLinkedInvoices) {
    auto& h = documents::CurrentDocumentHeader.REC;
    h.NotaCreditoOk = false;
    Open(0, [](TFormDocXml& w) {
        EXPECT_EQ(platform::FromQt(w.Cb_TipDoc4->currentText()).substr(0, 4), "TD01");
        w.BitBtn2->click();
    });
    ASSERT_FALSE(h.sFattutaPa.empty());
    h.NotaCreditoOk = true;
    messages.Clear();
    Open(0, [](TFormDocXml& w) {
        EXPECT_EQ(platform::FromQt(w.Cb_TipDoc4->currentText()).substr(0, 4), "TD04");
        EXPECT_TRUE(w.CheckBox_216->isChecked());
        EXPECT_TRUE(w.StringGrid_216->isVisible());
        w.BitBtn2->click();
    });
    EXPECT_TRUE(
        messages.Contains("Il documento \xE8 una Nota di Credito: nella fattura elettronica il Tipo Documento "
                          "\xE8 ora TD04 nota di credito (era TD01"));
    EXPECT_FALSE(messages.Contains("errato non \xE8 impostato su Nota di Credito"));
}

// The user clicks beside the grid's rows or reaches it with Tab, types the invoice's number, Tab, its date and
// Enter: the first row's "N. documento" and "Data" take them, and the file states them. Delete empties a cell.
TEST_F(LinkedInvoicesTest, TheLinkedInvoiceTypedAtTheKeyboardLandsInRowOneAndInTheFile) {
    std::string built;
    using testing_support::PressAtKeyboard;
    using testing_support::TypeAtKeyboard;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        Activate(w);
        QTableWidget* g = w.StringGrid_216;
        w.ScrollBox1->ensureWidgetVisible(g);
        g->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(g->currentRow(), 1);
        EXPECT_EQ(g->currentColumn(), 1);
        TypeAtKeyboard("12");
        PressAtKeyboard(Qt::Key_Tab);
        TypeAtKeyboard("15/3/2018");
        PressAtKeyboard(Qt::Key_Return);
        EXPECT_EQ(core::GridCell(g, 1, 1), "12");
        EXPECT_EQ(core::GridCell(g, 1, 2), "15/03/2018");
        // A code typed by mistake, taken away with Delete.
        TypeAtKeyboard("X9");
        PressAtKeyboard(Qt::Key_Return);
        ASSERT_EQ(core::GridCell(g, 1, 3), "X9");
        g->setCurrentCell(1, 3);
        PressAtKeyboard(Qt::Key_Delete);
        EXPECT_EQ(core::GridCell(g, 1, 3), "");
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        built = BuiltFile();
        w.BitBtn2->click();
    });
    EXPECT_FALSE(messages.Contains(kNamesNone));
    EXPECT_EQ(LinkedInFile(built), std::vector<std::string>{"12 2018-03-15"});
}

// A double-click on "N. documento" opens the row table. Empty, it opens ready to type, in the column clicked:
// the keys go into the table, not into "Cerca", and the row chosen fills row 1. A table with rows takes the
// keys in "Cerca"; its "Modifica" neither widens the window nor moves the columns.
TEST_F(LinkedInvoicesTest, TheRowTableTakesTheTypingInTheColumnClickedAndModificaMovesNothing) {
    std::string built;
    using testing_support::PressAtKeyboard;
    using testing_support::TypeAtKeyboard;
    SetTabGloTestDriver([&](TFormTabGlo& t) {
        Activate(t);
        EXPECT_TRUE(t.Modified()) << "an empty table opens ready to type";
        EXPECT_EQ(t.StringGrid1->currentColumn(), 1);
        TypeAtKeyboard("12");
        PressAtKeyboard(Qt::Key_Tab);
        TypeAtKeyboard("15/03/2018");
        PressAtKeyboard(Qt::Key_Tab);
        EXPECT_EQ(platform::FromQt(t.Edit_Cerca->text()), "");
        EXPECT_EQ(core::GridCell(t.StringGrid1, 1, 0), "");
        EXPECT_EQ(core::GridCell(t.StringGrid1, 1, 1), "12");
        t.StringGrid1->setCurrentCell(1, 1);
        t.BitBtn1->click();
    });
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        DoubleClickCell(w.StringGrid_216, 1, 1);
        EXPECT_EQ(core::GridCell(w.StringGrid_216, 1, 0), "");
        EXPECT_EQ(core::GridCell(w.StringGrid_216, 1, 1), "12");
        EXPECT_EQ(core::GridCell(w.StringGrid_216, 1, 2), "15/03/2018");

        // The table now holds that row: the keys go to "Cerca"; "Modifica" keeps the width and the columns.
        SetTabGloTestDriver([&](TFormTabGlo& t) {
            Activate(t);
            EXPECT_FALSE(t.Modified());
            TypeAtKeyboard("12");
            EXPECT_EQ(platform::FromQt(t.Edit_Cerca->text()), "12");
            const int width = t.width();
            std::vector<int> columns;
            for (int c = 0; c < t.StringGrid1->columnCount(); ++c)
                columns.push_back(t.StringGrid1->horizontalHeader()->sectionPosition(c));
            t.Button1->click();  // "Modifica"
            QApplication::processEvents();
            EXPECT_EQ(t.width(), width);
            for (int c = 0; c < t.StringGrid1->columnCount(); ++c)
                EXPECT_EQ(t.StringGrid1->horizontalHeader()->sectionPosition(c), columns[size_t(c)]) << c;
            t.BitBtn2->click();
        });
        DoubleClickCell(w.StringGrid_216, 1, 1);
        w.BitBtn1->click();
        EXPECT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        built = BuiltFile();
        w.BitBtn2->click();
    });
    EXPECT_EQ(LinkedInFile(built), std::vector<std::string>{"12 2018-03-15"});
    std::vector<LookupTableRow> saved;
    ASSERT_TRUE(ReadLookupTable(LookupTablePath("Tab_Int_216"), 7, saved));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].cells[1], "12");
}
