// Commands whose windows exist do their work through the real windows, and those still to come say
// "Funzione non ancora disponibile" and nothing more: "Tabelle > IVA" with the table window's editing
// and "Stampa"; the lines window's "Log Documenti" (administrator only), "Storico del Dettaglio
// Documento" and "Calcolatrice".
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
#include "platform/cp1252.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::TypeAndConfirm;

namespace {

constexpr const char* kNotAvailable = "Funzione non ancora disponibile";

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
    std::string title;
    script.WaitForWindow("TFormTabell")
        .Do([&] {
            core::TFormTabell* table = core::TableWindow();
            EXPECT_EQ(ActiveModalWindow(), table);
            title = platform::FromQt(table->windowTitle());
            EXPECT_FALSE(table->BitBtn1->isVisible());  // viewing and editing only: no pick
            table->BitBtn_Stampa->click();
            EXPECT_EQ(script.Messages(), std::vector<std::string>{kNotAvailable});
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
    EXPECT_EQ(ReadFile("Dati/Archivi/" + tableFile),
              "22\r\nAliquota ordinaria\r\n22\r\nAliquota ordinaria (servizi)\r\n");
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
        .Do([&] {
            const size_t before = script.Messages().size();
            LinesAction("StoricoDettaglio1")->trigger();
            EXPECT_EQ(std::vector<std::string>(script.Messages().begin() + long(before), script.Messages().end()),
                      std::vector<std::string>(1, kNotAvailable));
            // The calculator on the quantity cell: its result goes back into the cell.
            Lines()->JvSg->setCurrentCell(1, documents::LinePos(documents::LcQuantity));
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
            quantity = core::GridCell(Lines()->JvSg, 1, documents::LinePos(documents::LcQuantity));
            Lines()->BitBtn1->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(logText.find("prova del log"), std::string::npos) << logText;
    EXPECT_EQ(quantity, "7");
}
