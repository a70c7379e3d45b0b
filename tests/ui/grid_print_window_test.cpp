// The grid print windows driven under their real modal loops: the text print window with its
// parameters and the switch to the tabular print, the tabular window's grid, columns, PDF and export,
// the export window, the file editor, and the information panes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QPrintPreviewWidget>
#include <QTextEdit>
#include <algorithm>

#include "archives/ui/grid_sort_dialog.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/text_buffers.h"
#include "core/ui/message_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "printing/ui/tform_anteprimast3.h"
#include "core/window_globals.h"
#include "einvoice/ui/tform_tabglo.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/text_print.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/info_pane.h"
#include "printing/pdf_tools.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/tform_anstparametri.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_antstgrf.h"
#include "printing/ui/tform_exptot.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {


std::string Text(const QString& s) { return platform::FromQt(s); }

class GridPrintWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SetMessageBackend(&widgets);
        // Each reading of the messages' clock is 10 seconds later: a refusal repeated at once is shown again.
        core::SetMessageClockForTests([] {
            static double now = 0;
            return now += 10;
        });
        core::ExchangeFolder = Base() + "Dati/Scambio/";
        core::EnsureFolder(core::ExchangeFolder);
        core::PrintTodayDate = false;
        grid = new QTableWidget;
        core::InitStringGrid(grid, 1, 1, 1, 0);
    }
    void TearDown() override {
        delete grid;
        core::SetFileDialogHook(nullptr);
        core::SetMessageBackend(&messages);
        BaseFolderTest::TearDown();
    }
    void Fill(const std::vector<std::vector<std::string>>& rows) {
        grid->setRowCount(int(rows.size()));
        grid->setColumnCount(int(rows.at(0).size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) core::SetGridCell(grid, int(r), int(c), rows[r][c]);
    }
    // A user MARIO whose letter for "Esporta Archivi" is the one given.
    static void LogInWithExportRight(char letter) {
        core::AccessControlEnabled = true;
        core::UserNames[1] = "MARIO";
        core::UserRights[1] = std::string("LLLLL") + letter;
        core::SessionUserName = "MARIO";
    }
    static std::vector<bool> Ticks(QListWidget* list) {
        std::vector<bool> ticks;
        for (int i = 0; i < list->count(); ++i) ticks.push_back(list->item(i)->checkState() == Qt::Checked);
        return ticks;
    }

    core::WidgetMessageBackend widgets;
    ModalScript script;
    QTableWidget* grid = nullptr;
};

}  // namespace

TEST_F(GridPrintWindowTest, TextPrintLaysOutTheGridAndSwitchesToTheTabularPrint) {
    Fill({{"Codice", "Nome", "Saldo", "Note", "Altro"}, {"1", "Rossi", "10,00", "x", "y"}});
    core::GridPrintKindByScreen = "SSN";  // screen 3 prints as text
    std::string mask = "SNS";
    std::string shown, status;
    std::vector<bool> ticks;
    script.WaitForWindow("TFormAnteprimaSt")
        .Do([&] {
            auto* w = ActiveModalWindowOf<printing::TFormAnteprimaSt>();
            shown = Text(w->Editor->toPlainText());
            status = Text(w->Label1->text());
            EXPECT_EQ(Text(w->windowTitle()), "Anteprima dati - ");
            EXPECT_FALSE(w->BitBtn4->isVisible());  // no "Salva" in the text print
            w->BitBtn3->click();                     // "Parametri"
        })
        .WaitForWindow("TFormAnStParametri")
        .Do([&] {
            auto* p = ActiveModalWindowOf<printing::TFormAnStParametri>();
            ticks = Ticks(p->CheckListBox1);
            EXPECT_TRUE(p->RadioGroup_TpSt->isVisible());
            p->RadioGroup_TpSt->Button(1)->click();  // "Tabellare" closes the dialog
        })
        .WaitForWindow("TFormAntStGrf")
        .Do([] {
            auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
            EXPECT_EQ(Text(t->Edit1->text()), "Elenco");
            t->BitBtn_Chiudi->click();
        });
    script.Start();
    printing::PrintGrid(grid, 3, 0, 3, 0, 1, 0, {0, 1}, mask, "Elenco", "Fine");
    EXPECT_TRUE(script.Finished());
    // Columns 0 and 2 from the mask; the footer follows the table.
    EXPECT_NE(shown.find(" Elenco"), std::string::npos);
    EXPECT_NE(shown.find("  Codice Saldo "), std::string::npos) << shown;
    EXPECT_NE(shown.find("  1      10,00 "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Rossi"), std::string::npos);
    EXPECT_NE(shown.find("Fine"), std::string::npos);
    EXPECT_EQ(status, "Larghezza stampa car. 13 / 100");
    // Items 0 and 2 from the mask, 3 from the range 0..3, 1 and 4 not ticked.
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(core::GridPrintKindByScreen, "SSS");
    EXPECT_FALSE(core::FileExistsAt(core::GetTextBufferFileName(50)));
}

TEST_F(GridPrintWindowTest, TextPrintParametersSplittingAndSheet) {
    Fill({{"A"}, {"1"}});
    core::TextPrintExtraLines = 0;
    core::GridPrintKindByScreen = "N";
    std::string mask;
    int extraShown = -1;
    std::string sheetCaption;
    bool landscapeWidthShown = false;
    printing::SetGridPrintDialogHook([](bool setup) {
        EXPECT_TRUE(setup);
        printing::ProgramPrinter().setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    script.WaitForWindow("TFormAnteprimaSt")
        .Do([] { ActiveModalWindowOf<printing::TFormAnteprimaSt>()->Parametri1->trigger(); })
        .WaitForWindow("TFormAnStParametri")
        .Do([&] {
            auto* p = ActiveModalWindowOf<printing::TFormAnStParametri>();
            EXPECT_FALSE(p->SpinEdit5->isVisible());
            p->CheckBox2->click();  // "Dividere i dati lunghi su più righe"
            extraShown = p->SpinEdit5->value();
            p->BitBtn4->click();    // the sheet: the printer set-up turns it landscape
            sheetCaption = Text(p->BitBtn4->text());
            landscapeWidthShown = p->SpinEdit4->isVisible() && !p->SpinEdit1->isVisible();
            p->CheckBox2->click();  // off again: "OK" stores no continuation lines
            p->BitBtn1->click();
        })
        .WaitForWindow("TFormAnteprimaSt")
        .Do([] { ActiveModalWindowOf<printing::TFormAnteprimaSt>()->BitBtn2->click(); });
    script.Start();
    printing::PrintGrid(grid, 1, 0, 0, 0, 1, 0, {0}, mask, "T", "");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(extraShown, 1);
    EXPECT_EQ(sheetCaption, "Foglio Orizzontale");
    EXPECT_TRUE(landscapeWidthShown);
    EXPECT_EQ(core::TextPrintExtraLines, 0);
    EXPECT_TRUE(core::TextPrintLandscape);
    EXPECT_EQ(mask, "S");
    EXPECT_EQ(core::GridPrintKindByScreen, "N");
}

TEST_F(GridPrintWindowTest, AKindChosenAndCancelledStillSwitches) {
    Fill({{"A"}, {"1"}});
    core::GridPrintTabular = false;
    script.WaitForWindow("TFormAnStParametri").Do([] {
        auto* p = ActiveModalWindowOf<printing::TFormAnStParametri>();
        p->RadioGroup_TpSt->SetItemIndex(1);
        p->BitBtn_Chiudi->click();
    });
    script.Start();
    std::string mask = "S";
    EXPECT_FALSE(printing::EditTextPrintParameters(grid, 0, 0, true, mask));
    EXPECT_TRUE(core::GridPrintTabular);
}

TEST_F(GridPrintWindowTest, FileEditorCreatesAMissingFileAndAsksBeforeLosingEdits) {
    const std::string file = Base() + "Dati/Campo.rtf";
    std::string first;
    bool stayedOpen = false;
    script.WaitForWindow("TFormAnteprimaSt")
        .Do([&] {
            auto* w = ActiveModalWindowOf<printing::TFormAnteprimaSt>();
            first = Text(w->Editor->toPlainText());
            EXPECT_TRUE(w->BitBtn4->isVisible());
            EXPECT_FALSE(w->BitBtn3->isVisible());
            w->Editor->insertPlainText("Nuovo testo");
            script.Answers().push_back(core::AnswerCancel);
            w->BitBtn2->click();  // "Esci" on a modified text: Annulla keeps the window open
            stayedOpen = w->isVisible();
            script.Answers().push_back(core::AnswerNo);
            w->BitBtn2->click();
        });
    script.Start();
    printing::OpenTextFileEditor("Help campo: Nome", file, true, false, false);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(first, "Aiuto");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(script.SawMessage("Salvare le modifiche " + file + "?"));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(file, lines));
    EXPECT_EQ(lines, std::vector<std::string>{"Aiuto"});
}

TEST_F(GridPrintWindowTest, SavingTheTextNeedsTheExportRightAndANameFirst) {
    Fill({{"A"}, {"riga"}});
    core::GridPrintKindByScreen = "N";
    std::string mask;
    std::vector<std::string> dialogs;
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string&, const std::string&) {
        dialogs.push_back(title);
        EXPECT_TRUE(save);
        return Base() + "Dati/Scambio/stampa.txt";
    });
    LogInWithExportRight('B');
    script.WaitForWindow("TFormAnteprimaSt")
        .Do([] {
            auto* w = ActiveModalWindowOf<printing::TFormAnteprimaSt>();
            w->Salva1->trigger();  // refused: nothing written, no dialog
            core::UserRights[1] = "LLLLLL";
            w->Salva1->trigger();  // "SenzaNome": the name is asked first
            w->BitBtn2->click();
        });
    script.Start();
    printing::PrintGrid(grid, 1, 0, 0, 0, 1, 0, {0}, mask, "Titolo", "");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage("Accesso \"Esporta Archivi\" non autorizzato"));
    EXPECT_EQ(dialogs, std::vector<std::string>{"Salva con nome"});
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Base() + "Dati/Scambio/stampa.txt", lines));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], " Titolo");
    EXPECT_EQ(lines[5], "  riga ");
}

TEST_F(GridPrintWindowTest, TabularWindowFillsColumnsInTheStoredOrder) {
    std::vector<std::string> titles, values;
    for (int c = 0; c < 10; ++c) {
        titles.push_back("C" + std::to_string(c));
        values.push_back("v" + std::to_string(c));
    }
    Fill({titles, values});
    printing::TabularPrintSettingsRecord s;
    printing::TabularPrintOptions o;
    o.keepColumnOrder = true;
    o.columnOrder = "12|1|0|";
    ASSERT_TRUE(printing::SaveTabularPrintConfig(core::BuildCompanySysFilePath("Ds_05", "Dst"), s, o));
    std::vector<std::string> visible;
    script.WaitForWindow("TFormAntStGrf").Do([&] {
        auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
        for (int c = 0; c < 4; ++c) visible.push_back(core::GridCell(t->StringGridVis, 2, c));
        visible.push_back(core::GridCell(t->StringGridVis, 0, 0));
        t->BitBtn_Chiudi->click();
    });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 1, 0, 0, 0, -1, {}, mask, "Ds_05", "Titolo", "", false);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(visible, (std::vector<std::string>{"", "v1", "v0", "v3", "12"}));
    EXPECT_EQ(mask, "SSSSSSSSSN");
}

TEST_F(GridPrintWindowTest, TabularWindowRowsAndLastRow) {
    Fill({{"N.", "Nome"}, {"1", "Rossi"}, {"2", "Bianchi"}, {"3", "Verdi"}, {"4", "Neri"}, {"5", ""}, {"6", ""}});
    int lastRow = -1, rowsAfterDelete = -1;
    std::string lastCell;
    script.WaitForWindow("TFormAntStGrf").Do([&] {
        auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
        lastRow = t->job.lastRow;
        t->CheckBox_Rin->setChecked(true);
        t->StringGridVis->setCurrentCell(3, 1);
        t->Button_Canc->click();
        rowsAfterDelete = t->StringGridVis->rowCount();
        lastCell = core::GridCell(t->StringGridVis, 3, 1) + "/" + core::GridCell(t->StringGridVis, 3, 0);
        t->BitBtn_Chiudi->click();
    });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 0, 0, 0, 0, -1, {}, mask, "", "T", "", false);
    EXPECT_TRUE(script.Finished());
    // Rows 5 and 6 hold nothing after the first column: the print ends with row 4.
    EXPECT_EQ(lastRow, 4);
    EXPECT_EQ(rowsAfterDelete, 7);
    EXPECT_EQ(lastCell, "Verdi/2");
}

TEST_F(GridPrintWindowTest, DeletingInAThreeRowGridEmptiesTheLastRow) {
    Fill({{"A"}, {"1"}});
    int rows = 0;
    std::string cell = "?";
    script.WaitForWindow("TFormAntStGrf").Do([&] {
        auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
        t->StringGridVis->setCurrentCell(2, 0);
        t->Button_Canc->click();
        rows = t->StringGridVis->rowCount();
        cell = core::GridCell(t->StringGridVis, 2, 0);
        t->BitBtn_Chiudi->click();
    });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 1, 0, 0, 0, -1, {}, mask, "", "T", "", false);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cell, "");
}

TEST_F(GridPrintWindowTest, PdfAndExportNeedTheRightAndReportAFileThatCannotBeWritten) {
    Fill({{"Nome", "Importo"}, {"Rossi", "1.234,50"}, {"Bianchi", "12"}});
    LogInWithExportRight('B');
    core::ShowPdfAfterCreation = false;
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string& proposed, const std::string&) {
        EXPECT_TRUE(save);
        EXPECT_EQ(title, "Nome da dare al documento in Pdf");
        EXPECT_EQ(proposed, core::ExchangeFolder + "Elenco.pdf");
        return Base() + "Dati/Scambio/elenco.pdf";
    });
    std::string exportTitle;
    script.WaitForWindow("TFormAntStGrf")
        .Do([] {
            auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
            t->BitBtn_Pdf->click();
            t->Button_exp->click();
            core::UserRights[1] = "LLLLLL";
            t->BitBtn_Pdf->click();
        })
        .Then([&] { return script.SawMessage("elenco.pdf creato"); })
        .Do([] { ActiveModalWindowOf<printing::TFormAntStGrf>()->Button_exp->click(); })
        .WaitForWindow("TFormExpTot")
        .Do([&] {
            auto* e = ActiveModalWindowOf<printing::TFormExpTot>();
            exportTitle = Text(e->windowTitle());
            EXPECT_FALSE(e->GroupColonne->isVisible());
            e->CheckBox_ExpStd->setChecked(false);
            e->RadioGroup3_Del->SetItemIndex(3);
            e->RadioGroup5_Nm->SetItemIndex(2);
            e->CheckBox2->setChecked(true);
            // A folder that does not exist: the file cannot be created, and the user is told.
            e->Edit2->setText(platform::ToQt(Base() + "Manca/"));
            e->BitBtn_Esporta->click();
        })
        .Then([&] { return script.SawMessage(Base() + "Manca/"); })
        .Do([] {
            auto* e = ActiveModalWindowOf<printing::TFormExpTot>();
            e->Edit2->setText(platform::ToQt(core::ExchangeFolder));
            e->BitBtn_Esporta->click();
        })
        .Then([&] { return script.SawMessage("Esportazione dati terminata"); })
        .Do([] { ActiveModalWindowOf<printing::TFormExpTot>()->BitBtn1->click(); })
        .WaitForWindow("TFormAntStGrf")
        .Do([] { ActiveModalWindowOf<printing::TFormAntStGrf>()->BitBtn_Chiudi->click(); });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 2, 0, 0, 0, -1, {0}, mask, "", "Elenco", "", false);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.CountMessages("Accesso \"Esporta Archivi\" non autorizzato"), 2);
    EXPECT_TRUE(core::FileExistsAt(Base() + "Dati/Scambio/elenco.pdf"));
    EXPECT_EQ(exportTitle, "Esporta dati: Elenco");
    EXPECT_EQ(ReadFile("Dati/Scambio/Elenco.txt"), "Nome;Importo;\r\nRossi;1234.50;\r\nBianchi;12;\r\n");
    EXPECT_FALSE(core::GridExportSettings.standardExport);
    EXPECT_EQ(core::GridExportSettings.fieldSeparator, 3);
}

TEST_F(GridPrintWindowTest, DefaultConfigurationIsSavedAndLoadedNextTime) {
    Fill({{"A"}, {"1"}});
    script.WaitForWindow("TFormAntStGrf")
        .Do([] {
            auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
            t->SpinEdit2->setValue(15);
            t->CheckBox8->setChecked(true);
            t->MemoIniz1->setPlainText("Intestazione mia");
            t->Button4->click();  // "Salva in Default"
            t->BitBtn_Chiudi->click();
        })
        .WaitForWindow("TFormAntStGrf")
        .Do([] {
            auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
            EXPECT_EQ(t->SpinEdit2->value(), 15);
            EXPECT_EQ(Text(t->MemoIniz1->toPlainText()), "Intestazione mia");
            t->BitBtn_Chiudi->click();
        });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 1, 0, 0, 0, -1, {}, mask, "Ds_09", "T", "", false);
    printing::TabularPrintSettings = {};
    // The caller's heading in buffer 49 does not replace the one saved with the configuration.
    core::ClearTextBuffer();
    core::AppendTextBufferLine("Intestazione del chiamante");
    core::SaveTextBuffer(49);
    printing::PrintGridTabular(grid, 1, 0, 1, 0, -1, {}, mask, "Ds_09", "T", "", false);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(core::FileExistsAt(core::BuildCompanySysFilePath("Ds_09", "Dst")));
}

// Information panes: each pane keeps the page it shows.
TEST_F(GridPrintWindowTest, HelpPanesLoadTheirPagesOnce) {
    core::ProgramFolder = Base() + "Programma/";
    core::EnsureFolder(Base() + "Programma/Help/");
    ASSERT_TRUE(platform::WriteTextLines(Base() + "Programma/Help/FormDatSys03.rtf", {"{\\rtf1 Pagina tre}"}));
    QTextEdit first, second;
    printing::LoadFormHelpPage(&first, true, "FormDatSys", 3);
    EXPECT_EQ(Text(first.toPlainText()), "Pagina tre");
    EXPECT_EQ(core::InfoPanelPage, Base() + "Programma/Help/FormDatSys03.rtf");
    // The same page again changes nothing, even with the pane cleared meanwhile.
    first.clear();
    printing::LoadFormHelpPage(&first, true, "FormDatSys", 3);
    EXPECT_EQ(Text(first.toPlainText()), "");
    // Another pane asking for the same page gets it.
    printing::LoadFormHelpPage(&second, true, "FormDatSys", 3);
    EXPECT_EQ(Text(second.toPlainText()), "Pagina tre");
    // A negative page reloads the page shown.
    printing::LoadFormHelpPage(&first, true, "FormDatSys", -1);
    EXPECT_EQ(Text(first.toPlainText()), "Pagina tre");
    // A missing page leaves the pane and the current page file empty.
    printing::LoadFormHelpPage(&first, true, "FormDatSys", 4);
    EXPECT_EQ(Text(first.toPlainText()), "");
    EXPECT_EQ(core::InfoPanelPage, "");
    // With the panes switched off, or the window's own switch off, nothing shows.
    core::ShowHelpPane = false;
    printing::LoadFormHelpPage(&first, true, "FormDatSys", 3);
    EXPECT_EQ(Text(first.toPlainText()), "");
    core::ShowHelpPane = true;
    QTextEdit third;
    printing::LoadFormHelpPage(&third, false, "FormDatSys", 3);
    EXPECT_EQ(Text(third.toPlainText()), "");
    core::HelpPaneTopic = -3;
    QTextEdit fourth;
    printing::LoadFormHelpPage(&fourth, true, "FormDatSys", -3);
    EXPECT_EQ(Text(fourth.toPlainText()), "");
}

// The goods destinations and the categories print their grids under their own screens.
TEST_F(GridPrintWindowTest, DestinationsAndCategoriesPrintTheirGrids) {
    std::vector<std::string> printed;
    auto readPrint = [&printed] {
        auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
        printed.push_back(Text(t->Edit1->text()) + "|" + std::to_string(t->job.lastRow) + "|" +
                          core::GridCell(t->StringGridVis, 2, 0));
        t->BitBtn_Chiudi->click();
    };
    script.WaitForWindow("TFormAntStGrf").Do(readPrint).WaitForWindow("TFormAntStGrf").Do(readPrint);
    script.Start();
    archives::SetTabDMTestDriver([](archives::TFormTab_D_M& w) {
        core::SetGridCell(w.StringGrid1, 1, 0, "Magazzino Nord");
        core::SetGridCell(w.StringGrid1, 1, 1, "Via Po 1");
        w.BitBtn3->click();
        return int(QDialog::Rejected);
    });
    std::string result;
    archives::ChooseDestination("Destinazioni", "Dm_7_1", "", result);
    archives::SetTabDMTestDriver(nullptr);
    archives::TFormCateg categories;
    categories.Edit1->setText("Zone");
    core::SetGridCell(categories.StringGrid1, 3, 1, "Nord");
    categories.BitBtn3->click();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(printed, (std::vector<std::string>{"Destinazioni|1|Magazzino Nord", "Tabella: Zone|3|"}));
    EXPECT_EQ(core::GridPrintKindByScreen.size(), 28u);
}

// The e-invoice window's multi-column tables print their rows under their own screen, the caption as
// the title after the print date.
TEST_F(GridPrintWindowTest, LookupTablePrintsItsRows) {
    std::string title, lastRow, cell;
    script.WaitForWindow("TFormAntStGrf").Do([&] {
        auto* t = ActiveModalWindowOf<printing::TFormAntStGrf>();
        title = Text(t->Edit1->text());
        lastRow = std::to_string(t->job.lastRow);
        cell = core::GridCell(t->StringGridVis, 2, 0);
        t->BitBtn_Chiudi->click();
    });
    script.Start();
    einvoice::TFormTabGlo table;
    table.setWindowTitle("Tabella Ordini");
    core::SetGridCell(table.StringGrid1, 1, 0, "ORD-1");
    core::SetGridCell(table.StringGrid1, 1, 1, "CIG77");
    core::SetGridCell(table.StringGrid1, 2, 0, "ORD-2");
    table.BitBtn3->click();
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(title.find("Tabella Ordini"), std::string::npos) << title;
    EXPECT_EQ(lastRow, "2");
    EXPECT_EQ(cell, "ORD-1");
    EXPECT_EQ(core::GridPrintKindByScreen.size(), 45u);
}

// "Anteprima di stampa" ("Vis. Pag."): "Più pagine" shows the pages in the columns and rows the user gives,
// the block of pages that holds the current one; the other modes show one page across.
TEST_F(GridPrintWindowTest, SeveralPagesFollowTheColumnsAndRowsGiven) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 300; ++i) rtf += "Riga " + std::to_string(i) + " del testo da stampare\\par ";
    WriteFile("Testo.rtf", rtf + "}");
    printing::TFormAnteprimaSt3 w;
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(w.LoadFile(Base() + "Testo.rtf"));
    ASSERT_GE(w.PageCount(), 5);
    EXPECT_EQ(w.LabelPagine->text(), QString("Pag. %1").arg(w.PageCount()));
    w.cbScaleMode->setCurrentIndex(3);
    EXPECT_FALSE(w.udCols->isHidden());
    EXPECT_TRUE(w.udZoom->isHidden());
    w.udCols->setValue(2);
    w.udRows->setValue(1);
    auto* view = w.Preview->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    std::vector<QRectF> pages;
    for (QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem()) pages.push_back(item->sceneBoundingRect());
    std::sort(pages.begin(), pages.end(), [](const QRectF& a, const QRectF& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    ASSERT_EQ(int(pages.size()), w.PageCount());
    // Two to a row: the second beside the first, the third under the first.
    EXPECT_DOUBLE_EQ(pages[1].top(), pages[0].top());
    EXPECT_GT(pages[1].left(), pages[0].left());
    EXPECT_GT(pages[2].top(), pages[0].top());
    EXPECT_DOUBLE_EQ(pages[2].left(), pages[0].left());
    // In view: the first two pages, not the third.
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(seen.adjusted(-1, -1, 1, 1).contains(pages[0].united(pages[1])));
    EXPECT_FALSE(seen.intersects(pages[2].adjusted(0, pages[2].height() / 4, 0, 0)));
    // Three columns: the third page moves up beside the second.
    w.udCols->setValue(3);
    std::vector<QPointF> places;
    for (QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem()) places.push_back(item->pos());
    std::sort(places.begin(), places.end(), [](const QPointF& a, const QPointF& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    EXPECT_DOUBLE_EQ(places[2].y(), places[0].y());
    EXPECT_GT(places[3].y(), places[0].y());
    w.reject();
}

// "Stampa" prints the pages the preview shows: with or without "Margini", in "Più pagine", the PDF has
// as many pages as the preview counts, the dialog is offered that many, and a range prints those pages.
TEST_F(GridPrintWindowTest, PrintedPagesAreThePreviewsPages) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 300; ++i) rtf += "Riga " + std::to_string(i) + " del testo da stampare\\par ";
    WriteFile("Testo.rtf", rtf + "}");
    for (const bool margins : {true, false}) {
        SCOPED_TRACE(margins ? "Margini" : "senza margini");
        printing::TFormAnteprimaSt3 w;
        w.resize(900, 700);
        w.show();
        ASSERT_TRUE(w.LoadFile(Base() + "Testo.rtf"));
        w.mnuMargins->setChecked(margins);
        w.cbScaleMode->setCurrentIndex(3);  // "Più pagine"
        w.udCols->setValue(3);
        const int shown = w.PageCount();
        ASSERT_GE(shown, 4);
        EXPECT_EQ(w.LabelPagine->text(), QString("Pag. %1").arg(shown));

        const std::string all = Base() + (margins ? "tutte_m.pdf" : "tutte.pdf");
        int from = 0, to = 0;
        std::string output = all;
        printing::SetGridPrintDialogHook([&](bool setup) {
            EXPECT_FALSE(setup);
            printing::ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
            printing::ProgramPrinter().setOutputFileName(QString::fromStdString(output));
            printing::ProgramPrinter().setFromTo(from, to);
            return true;
        });
        w.JvXPButton1->click();  // "&Stampa"
        EXPECT_EQ(testing_support::PdfPages(all), shown);
        // Each printed page starts with the line the preview's page starts with: the last page holds the
        // last line, and the pages before it are full.
        const std::string last = testing_support::PdfText(all, shown);
        EXPECT_NE(last.find("Riga 300 del testo"), std::string::npos) << last;
        EXPECT_EQ(testing_support::PdfText(all, shown - 1).find("Riga 300 "), std::string::npos);

        // Pages 2 to 3 of the same set-up: the same two pages.
        output = Base() + (margins ? "parte_m.pdf" : "parte.pdf");
        from = 2;
        to = 3;
        w.JvXPButton1->click();
        EXPECT_EQ(testing_support::PdfPages(output), 2);
        EXPECT_EQ(testing_support::PdfText(output, 1), testing_support::PdfText(all, 2));
        EXPECT_EQ(testing_support::PdfText(output, 2), testing_support::PdfText(all, 3));
        w.reject();
    }
}

namespace {

// The totals lines of a tabular PDF: the lines whose first word is the "#" the totals row starts with.
std::vector<std::string> TabularTotalsLines(const std::string& pdf) {
    std::vector<std::string> totals;
    const QStringList lines = QString::fromStdString(testing_support::PdfText(pdf, 0, true)).split('\n');
    for (const QString& line : lines)
        if (line.trimmed().startsWith(QLatin1String("# ")) || line.trimmed() == QLatin1String("#"))
            totals.push_back(line.simplified().toStdString());
    return totals;
}

}  // namespace

// The totals of the tabular print are counted once after any edit of the grid: with "Rinumera" ticked, a
// row inserted (above the totals row or below it), a row deleted, the rows sorted, each "PDF ->" prints
// one totals row with the sum of the rows the grid holds then. A client named "Bar Sport #1" is a row of
// the data like the others.
TEST_F(GridPrintWindowTest, TabularTotalsAreCountedOnceAfterEveryEdit) {
    // Rows below the data, as a list window's grid has them.
    Fill({{"N.", "Cliente", "Importo"},
          {"1", "Alfa S.r.l.", "100,00"},
          {"2", "Beta S.p.A.", "200,00"},
          {"3", "Bar Sport #1", "300,00"},
          {"", "", ""},
          {"", "", ""},
          {"", "", ""}});
    core::ShowPdfAfterCreation = false;
    int pdfs = 0;
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        return Base() + "Dati/Scambio/totali" + std::to_string(++pdfs) + ".pdf";
    });
    auto window = [] { return ActiveModalWindowOf<printing::TFormAntStGrf>(); };
    auto pdf = [&] {
        const int before = pdfs;
        window()->BitBtn_Pdf->click();
        EXPECT_EQ(pdfs, before + 1);
    };
    auto select = [&](const std::string& client) {
        for (int r = 2; r < window()->StringGridVis->rowCount(); ++r)
            if (core::GridCell(window()->StringGridVis, r, 1) == client) window()->StringGridVis->setCurrentCell(r, 1);
    };
    // A row inserted where the current cell is, then typed: the row it went to.
    auto insert = [&](const std::string& client, const std::string& amount) {
        auto* t = window();
        const int before = t->job.lastRow;
        t->Button_InsRiga->click();
        EXPECT_EQ(t->job.lastRow, before + 1);
        for (int r = 2; r < t->StringGridVis->rowCount(); ++r) {
            if (!core::IsBlank(core::GridCell(t->StringGridVis, r, 1)) || r > t->job.lastRow + 1) continue;
            core::SetGridCell(t->StringGridVis, r, 1, client);
            core::SetGridCell(t->StringGridVis, r, 2, amount);
            return;
        }
        ADD_FAILURE() << "no empty row among the data for " << client;
    };
    script.WaitForWindow("TFormAntStGrf").Do([&] {
        auto* t = window();
        t->CheckBox_StTot->setChecked(true);
        t->CheckListBox2->item(2)->setCheckState(Qt::Checked);
        pdf();  // 1: the three rows
        t->CheckBox_Rin->setChecked(true);
        select("Beta S.p.A.");
        insert("Gamma S.n.c.", "50,00");
        pdf();  // 2: a row inserted
        select("Alfa S.r.l.");
        t->Button_Canc->click();
        pdf();  // 3: a row deleted
        // Below the totals row: the new row goes above it, the totals stay last.
        const int below = t->job.lastRow + 2;
        EXPECT_LT(below, t->StringGridVis->rowCount());
        if (below < t->StringGridVis->rowCount()) {
            t->StringGridVis->setCurrentCell(below, 1);
            insert("Delta S.a.s.", "7,00");
        }
        pdf();  // 4
        // Sorted by amount, largest first: the totals row is no row of the data and stays last.
        t->StringGridVis->setCurrentCell(2, 2);
        t->Button_Ordina->click();
    });
    script.WaitForWindow("TFormTabOrd")
        .Do([] {
            auto* sort = ActiveModalWindowOf<archives::TFormTabOrd>();
            sort->RadioGroup1->SetItemIndex(0);  // Decrescente
            sort->RadioGroup2->SetItemIndex(1);  // Numerica
            sort->BitBtn1->click();
        })
        .WaitForWindow("TFormAntStGrf")
        .Do([&] {
            pdf();  // 5
            window()->BitBtn_Chiudi->click();
        });
    script.Start();
    std::string mask;
    printing::PrintGridTabular(grid, 3, 0, 0, 0, -1, printing::MakeColumnSet({1}), mask, "", "Clienti", "", false);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(pdfs, 5);
    const std::vector<std::pair<double, std::string>> expected = {{600, "Bar Sport #1"},
                                                                  {650, "Gamma S.n.c."},
                                                                  {550, "Bar Sport #1"},
                                                                  {557, "Delta S.a.s."},
                                                                  {557, "Delta S.a.s."}};
    for (int i = 0; i < pdfs; ++i) {
        SCOPED_TRACE("PDF " + std::to_string(i + 1));
        const std::string path = Base() + "Dati/Scambio/totali" + std::to_string(i + 1) + ".pdf";
        const std::vector<std::string> totals = TabularTotalsLines(path);
        ASSERT_EQ(totals.size(), 1u) << testing_support::PdfText(path, 0, true);
        // No rounding chosen: the total keeps the cents of the amounts it adds ("600,00", never "600").
        EXPECT_EQ(totals[0].substr(totals[0].rfind(' ') + 1), core::FormatNumber(12, true, expected[size_t(i)].first));
        EXPECT_NE(testing_support::PdfText(path).find(expected[size_t(i)].second), std::string::npos);
    }
    // The sorted rows, largest first, and their totals after them.
    const std::string sorted = testing_support::PdfText(Base() + "Dati/Scambio/totali5.pdf", 0, true);
    std::vector<size_t> order;
    for (const char* text : {"Bar Sport #1", "Beta S.p.A.", "Gamma S.n.c.", "Delta S.a.s.", "\n#"})
        order.push_back(sorted.find(text));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.back() != std::string::npos) << sorted;
}

// The text window's "Stampa" prints the pages its "Vis. Pag." shows: as many, each starting with the same
// line, whichever of the two prints them.
TEST_F(GridPrintWindowTest, TextWindowPrintsThePagesItsPreviewShows) {
    std::vector<std::vector<std::string>> rows = {{"N.", "Descrizione"}};
    for (int i = 1; i <= 300; ++i) rows.push_back({std::to_string(i), "Riga " + std::to_string(i) + " del testo"});
    Fill(rows);
    core::GridPrintKindByScreen = "SSN";  // screen 3 prints as text
    std::string output;
    printing::SetGridPrintDialogHook([&](bool setup) {
        EXPECT_FALSE(setup);
        printing::ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        printing::ProgramPrinter().setOutputFileName(QString::fromStdString(output));
        printing::ProgramPrinter().setFromTo(0, 0);
        return true;
    });
    const std::string fromWindow = Base() + "finestra.pdf", fromPreview = Base() + "anteprima.pdf";
    int previewPages = 0;
    script.WaitForWindow("TFormAnteprimaSt")
        .Do([&] {
            auto* w = ActiveModalWindowOf<printing::TFormAnteprimaSt>();
            output = fromWindow;
            w->BitBtn1->click();      // "Stampa"
            w->JvXPButton1->click();  // "Vis. Pag."
        })
        .WaitForWindow("TFormAnteprimaSt3")
        .Do([&] {
            auto* p = ActiveModalWindowOf<printing::TFormAnteprimaSt3>();
            previewPages = p->PageCount();
            output = fromPreview;
            p->JvXPButton1->click();  // "&Stampa"
            p->BitBtn2n->click();
        })
        .WaitForWindow("TFormAnteprimaSt")
        .Do([] { ActiveModalWindowOf<printing::TFormAnteprimaSt>()->BitBtn2->click(); });
    script.Start();
    std::string mask;
    printing::PrintGrid(grid, 3, 0, 1, 0, 300, 0, {1}, mask, "Elenco", "");
    EXPECT_TRUE(script.Finished());
    printing::SetGridPrintDialogHook(nullptr);
    ASSERT_GE(previewPages, 5);
    EXPECT_EQ(testing_support::PdfPages(fromWindow), previewPages);
    EXPECT_EQ(testing_support::PdfPages(fromPreview), previewPages);
    // Each page begins and ends with the same line in both.
    auto bounds = [](const std::string& pdf, int page) {
        const QStringList lines =
            QString::fromStdString(testing_support::PdfText(pdf, page)).split('\n', Qt::SkipEmptyParts);
        return lines.size() < 2 ? std::string() : (lines[0] + " ... " + lines[lines.size() - 2]).toStdString();
    };
    for (int page = 1; page <= previewPages; ++page)
        EXPECT_EQ(bounds(fromWindow, page), bounds(fromPreview, page)) << page;
    EXPECT_NE(testing_support::PdfText(fromWindow, previewPages).find("Riga 300 del testo"), std::string::npos);
}
