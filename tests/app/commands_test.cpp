// Commands do their work through the real windows: "Tabelle > IVA" with the table window's "Stampa" and
// editing; the lines window's "Log Documenti" and "Storico del Dettaglio Documento" (administrator only,
// asked once), "Stampa Bozza" and "Calcolatrice", whose result goes into the current cell.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_viewers.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "core/ui/text_viewer.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_stordett.h"
#include "platform/cp1252.h"
#include "core/text_buffers.h"
#include "documents/line_editing.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_antstgrf.h"
#include <QTextEdit>
#include "program_fixture.h"
#include "support/window_controls.h"

using testing_support::ActiveModalWindow;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

class CommandsTest : public testing_support::ProgramTest {
protected:
    static documents::TFormMfat3* Lines() { return qobject_cast<documents::TFormMfat3*>(ActiveModalWindow()); }
    static QAction* LinesAction(const char* name) {
        QAction* action = Lines() ? Lines()->findChild<QAction*>(name) : nullptr;
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Answers the login window on top with the administrator's name and the password.
    static void LogInAsAdministrator(const char* password) {
        auto* login = qobject_cast<core::TFormPassWord*>(ActiveModalWindow());
        ASSERT_NE(login, nullptr);
        login->EditNome->setText("AMMINISTRATORE");
        login->EditPassword->setText(password);
        login->BitBtnOk->click();
    }
};

}  // namespace

TEST_F(CommandsTest, VatTableOpensOnTheArticlesVatFieldAndKeepsWhatIsTyped) {
    archives::RecArchivio& articles = *archives::ArticlesArchive;
    const archives::INF_CAMPI& vatField = articles.DatiCampi[size_t(archives::MapPredefinedField(articles, 5))];
    const std::string tableFile = core::TrimBlanks(vatField.NFTAB) + ".tab";
    ASSERT_NE(tableFile, ".tab");
    std::string title, printTitle;
    script.WaitForWindow("TFormTabell")
        .Do([&] {
            core::TFormTabell* table = core::TableWindow();
            EXPECT_EQ(ActiveModalWindow(), table);
            title = platform::FromQt(table->windowTitle());
            EXPECT_FALSE(table->BitBtn1->isVisible());  // viewing and editing only: no pick
            table->BitBtn_Stampa->click();
        })
        .WaitForWindow("TFormAntStGrf")
        .Do([&] {
            // "Stampa" prints the table's grid, titled with the window's caption.
            auto* print = qobject_cast<printing::TFormAntStGrf*>(ActiveModalWindow());
            printTitle = platform::FromQt(print->Edit1->text());
            print->BitBtn_Chiudi->click();
        })
        .WaitForWindow("TFormTabell")
        .Do([&] {
            core::TFormTabell* table = core::TableWindow();
            EXPECT_TRUE(script.Messages().empty());
            table->BitBtn_Modifica->click();
            QTableWidget* grid = table->StringGrid1_Vis;
            EXPECT_TRUE(TypeAndConfirm(grid, 1, 0, "22"));
            EXPECT_TRUE(TypeAndConfirm(grid, 1, 1, "  Aliquota ordinaria  "));
            EXPECT_TRUE(TypeAndConfirm(grid, 2, 0, "+"));  // the value of the row above
            EXPECT_TRUE(TypeAndConfirm(grid, 2, 1, "Aliquota ordinaria (servizi)", Qt::Key_Tab));
            EXPECT_EQ(core::GridCell(grid, 2, 0), "22");
            EXPECT_EQ(core::GridCell(grid, 1, 1), "Aliquota ordinaria");
            table->BitBtn1->click();  // "OK" writes the table
        });
    RunMenuCommand("&Tabelle > IVA");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(title, "Tabella " + core::TrimBlanks(vatField.NomeCampo));
    EXPECT_EQ(printTitle, core::FormatPrintDatePrefix() + title);
    EXPECT_EQ(ReadFile("Dati/Archivi/" + tableFile),
              "22\r\nAliquota ordinaria\r\n22\r\nAliquota ordinaria (servizi)\r\n");
}

// "Tabelle > IVA" opened again after "Modifica" was used and given up opens as it did the first time: as wide
// as before (edit mode's tools widened it), and "Guida" whole, as wide as "Annulla", beside "Modifica".
TEST_F(CommandsTest, TheVatTableOpenedAgainAfterEditingIsAsItWas) {
    struct Look {
        int width = 0;
        std::string help;
        int helpWidth = 0;
        bool helpBesideModifica = false;
    };
    const auto look = [] {
        core::TFormTabell* table = core::TableWindow();
        const QRect help = table->BitBtn_Help->geometry(), edit = table->BitBtn_Modifica->geometry();
        return Look{table->width(), platform::FromQt(table->BitBtn_Help->text()), help.width(),
                    !help.intersects(edit) && help.right() < edit.left()};
    };
    std::vector<Look> seen;
    for (int opening = 1; opening <= 2; ++opening) {
        script.WaitForWindow("TFormTabell").Do([&] {
            core::TFormTabell* table = core::TableWindow();
            seen.push_back(look());
            table->BitBtn_Modifica->click();  // edit mode: its tools widen the window
            EXPECT_GT(table->width(), seen.back().width);
            table->BitBtn2->click();  // "Annulla"
        });
        RunMenuCommand("&Tabelle > IVA");
        EXPECT_TRUE(script.Finished());
    }
    ASSERT_EQ(seen.size(), 2u);
    const int cancelWidth = core::TableWindow()->BitBtn2->sizeHint().width();
    for (const Look& l : seen) {
        EXPECT_EQ(l.help, "Guida");
        EXPECT_EQ(l.helpWidth, cancelWidth);
        EXPECT_TRUE(l.helpBesideModifica);
    }
    EXPECT_EQ(seen[1].width, seen[0].width);
}

TEST_F(CommandsTest, LinesWindowLogNeedsTheAdministratorOnceAndTheCalculatorFillsTheCell) {
    core::ReservedCommandsEnabled = true;
    std::string quantity;
    core::WriteActivityLog(2, "Ins. [Fattura ND=7] prova del log");
    AddClient({{1, "Rossi Mario Srl"}});
    std::string logText;
    ToNewInvoiceLines(script);
    script
        .Do([] {
            EXPECT_TRUE(LinesAction("LogDocumenti1")->isVisible());
            LinesAction("LogDocumenti1")->trigger();
        })
        .WaitForWindow("TFormPassWord")
        .Do([] { LogInAsAdministrator("SBAGLIATA"); })
        .Then([&] { return script.SawMessage("Accesso consentito al solo Amministratore") && Lines(); })
        .Do([] { LinesAction("LogDocumenti1")->trigger(); })
        .WaitForWindow("TFormPassWord")
        .Do([] { LogInAsAdministrator("RTOL PAV"); })
        .WaitForWindow("TFormVisLog")
        .Do([&] {
            auto* viewer = qobject_cast<admin::TFormVisLog*>(ActiveModalWindow());
            EXPECT_EQ(platform::FromQt(viewer->windowTitle()), "Log Documenti");
            // The log opens on the lines of this document; "Visualizza tutti i dati" shows them all.
            EXPECT_EQ(platform::FromQt(viewer->EditCerca[0]->text()), documents::FormatDocumentLogReference());
            EXPECT_FALSE(viewer->BitBtnRecord->isHidden());
            viewer->BitBtnTutti->click();
            for (int r = 1; r < viewer->StringGrid1->rowCount(); ++r) logText += core::GridCell(viewer->StringGrid1, r, 1);
            viewer->BitBtnChiudi->click();
        })
        .Then([] { return Lines() != nullptr; })
        .Do([] { LinesAction("LogDocumenti1")->trigger(); })  // asked once per run: straight to the log
        .WaitForWindow("TFormVisLog")
        .Do([] { qobject_cast<admin::TFormVisLog*>(ActiveModalWindow())->BitBtnChiudi->click(); })
        .Then([] { return Lines() != nullptr; })
        .Do([] { LinesAction("StoricoDettaglio1")->trigger(); })  // the line history, without a new password
        .WaitForWindow("TFormStorDett")
        .Do([] {
            auto* history = qobject_cast<documents::TFormStorDett*>(ActiveModalWindow());
            EXPECT_EQ(core::GridCell(history->StringGrid1_Vis, 1, 0), "");  // a new invoice has no history
            history->BitBtn_Chiudi->click();
        })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            const size_t before = script.Messages().size();
            EXPECT_EQ(script.Messages().size(), before);
            // The calculator on the quantity cell: its result goes back into the cell.
            Child<QTableWidget>(Lines(), "JvSg")->setCurrentCell(1, documents::LinePos(documents::LcQuantity));
            LinesAction("Calcolatrice1")->trigger();
        })
        .WaitForWindow("TFormCalc")
        .Do([] {
            auto* calc = qobject_cast<admin::TFormCalc*>(ActiveModalWindow());
            EXPECT_FALSE(calc->BitBtn2->isHidden());  // "Riporta" is offered to the cell
            calc->ComboBox1->setEditText("2*3,5");
            calc->BitBtn2->click();
        })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            quantity =
                core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 1, documents::LinePos(documents::LcQuantity));
            Child<QPushButton>(Lines(), "BitBtn1")->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(logText.find("prova del log"), std::string::npos) << logText;
    EXPECT_EQ(quantity, "7");
}

// "Stampa Bozza" prints the lines as the grid print of the lines window, headed by the recipient and
// followed by the totals; the kind chosen stays for the next draft.
TEST_F(CommandsTest, DraftPrintOfTheLinesShowsRecipientLinesAndTotals) {
    AddClient({{1, "Rossi Mario Srl"}});
    core::GridPrintKindByScreen = "SSSSSSN";  // the lines window (7) prints as text
    std::string draft;
    ToNewInvoiceLines(script);
    script
        .Do([] {
            QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
            const int description = documents::LinePos(documents::LcDescription);
            EXPECT_TRUE(TypeAndConfirm(grid, 1, description, "Consulenza di marzo"));
            LinesAction("StampaBozza1")->trigger();
        })
        .WaitForWindow("TFormAnteprimaSt")
        .Do([&] {
            auto* text = qobject_cast<printing::TFormAnteprimaSt*>(ActiveModalWindow());
            draft = platform::FromQt(text->Editor->toPlainText());
            text->BitBtn2->click();
        })
        .Then([] { return Lines() != nullptr; })
        .Do([] {
            Child<QPushButton>(Lines(), "BitBtn1")->click();  // "Chiudi"
        });
    script.Answers().push_back(core::AnswerNo);  // not saved
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(draft.find("Spett.le: Rossi Mario Srl"), std::string::npos) << draft;
    // The description as the line stores it: upper case is asked by default.
    EXPECT_NE(draft.find("CONSULENZA DI MARZO"), std::string::npos) << draft;
    EXPECT_NE(draft.find("Totale: "), std::string::npos) << draft;
    EXPECT_EQ(core::GridPrintKindByScreen, "SSSSSSN");
    EXPECT_FALSE(core::FileExistsAt(core::GetTextBufferFileName(49)));
}
