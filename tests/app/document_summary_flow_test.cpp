// The document summaries driven offscreen from the main menu as a user drives them: the parameters
// window, the summary window with its totals, sorting and grouping, the detail-line summary with its
// filter and "Copia su", the e-invoice lists, and the line history opened from the lines window of a
// document being changed, back to the files on disk.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include "core/ui/date_fields.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <tuple>

#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/detail_summary.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_conxml.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/summary_fixture.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/summary_widgets.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "documents/ui/tform_stordett.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/tform_antstgrf.h"
#include "support/test_support.h"
#include "support/window_controls.h"

using namespace documents;
using summary_fixture::SaveTestDocument;
using summary_fixture::TestDocument;
using testing_support::Child;

namespace {

std::string Amount(double v) { return core::FormatNumber(core::DocumentTotalsFormatCode, true, v); }
std::string Cell(const QTableView* grid, int row, int col) { return core::GridCell(grid, row, col); }

class SummaryFlowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        qputenv("TZ", "Europe/Rome");
        app::SetInstallation(testing_support::SourceDir() + "/share", Base());
        app::WireModules();
        ResetSummaryParametersState();
        ResetDetailSummaryState();
        window = new app::TForm1(Base() + "brevoria-test");
        ASSERT_FALSE(app::QuitRequested);
        year = core::TodayYear;
        CurrentDocumentType = 1;
        CurrentDocumentYear = year;
        SetCurrentSeries(0);
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    }
    void TearDown() override {
        SetRiepDtTestDriver(nullptr);
        SetRiepilTestDriver(nullptr);
        SetRpDettRicTestDriver(nullptr);
        SetRiepDettTestDriver(nullptr);
        SetStorDettTestDriver(nullptr);
        SetEditingWindowDriver(nullptr);
        SetMfat3TestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        core::SetLoginDialogFunction(nullptr);
        ResetEditingState();
        ResetLineEditingState();
        ResetEditorOutputRoutines();
        ResetSummaryParametersState();
        ResetDetailSummaryState();
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        archives::ResetArchiveGlobals();
        ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    void Save(TestDocument d) {
        CurrentDocumentType = 1;
        CurrentDocumentYear = year;
        SetCurrentSeries(0);
        ASSERT_TRUE(SaveTestDocument(d));
    }
    void SaveSeven() {
        CurrentDocumentType = 1;
        CurrentDocumentYear = year;
        SetCurrentSeries(0);
        ASSERT_TRUE(summary_fixture::SaveSevenInvoices());
    }
    // The windows of the editing session answer in turn; an unexpected one fails the test.
    void DriveEditingWindows() {
        SetEditingWindowDriver([this](QDialog& w) -> int {
            if (steps.empty()) {
                ADD_FAILURE() << "unexpected window " << w.objectName().toStdString();
                return QDialog::Rejected;
            }
            auto step = steps.front();
            steps.pop_front();
            return step(w);
        });
    }
    void Trigger(const std::string& path) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        action->trigger();
    }
    // The parameters window confirmed with "tutti".
    static void ConfirmAll(TFormRiepDt& w) {
        w.RadioButton_tutti->setChecked(true);
        w.BitBtn1->click();
    }
    static std::vector<std::string> Column(const QTableView* grid, int column, int rows) {
        std::vector<std::string> cells;
        for (int r = 1; r <= rows; ++r) cells.push_back(Cell(grid, r, column));
        return cells;
    }

    app::TForm1* window = nullptr;
    int year = 0;
    std::deque<std::function<int(QDialog&)>> steps;
};

}  // namespace

TEST_F(SummaryFlowTest, ParametersProposeTheArchiveRangeAndItsQuickRanges) {
    for (int n = 1; n <= 57; ++n) Save({n, 1 + n % 28, 1 + n % 12, 0, "Cliente " + std::to_string(n), {{"A", 1, 10}}});
    int shown = 0;
    SetRiepDtTestDriver([&](TFormRiepDt& w) {
        ++shown;
        EXPECT_EQ(w.SpinEdit1->value(), 1);   // "da N."
        EXPECT_EQ(w.SpinEdit2->value(), 57);  // "a N."
        EXPECT_EQ(w.SpinEdit3_Anno->value(), year);
        EXPECT_TRUE(w.RadioGroup3->isHidden());  // a single series
        w.RadioButton1->setChecked(true);
        EXPECT_TRUE(w.Label_300->isHidden());  // fewer than 300 documents
        EXPECT_FALSE(w.Label_30->isHidden());
        QTest::mouseClick(w.Label_10, Qt::LeftButton);
        EXPECT_EQ(w.SpinEdit1->value(), 48);
        EXPECT_FALSE(w.Button_ins1->isHidden());
        // A search text looks in the whole year.
        w.ComboBox1->setEditText("ROSSI");
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_EQ(w.SpinEdit1->value(), 1);
        EXPECT_FALSE(w.CheckBox_Tutti->isHidden());
        // The second quarter of the year of "da data".
        w.RadioButton2->setChecked(true);
        QTest::mouseClick(w.Label_t2, Qt::LeftButton);
        EXPECT_EQ(w.DateTimePicker1->date(), QDate(year, 4, 1));
        EXPECT_EQ(w.DateTimePicker2->date(), QDate(year, 6, 30));
        w.BitBtn2->click();
    });
    SetRiepilTestDriver([](TFormRiepil&) { ADD_FAILURE() << "cancelled: no summary"; });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_EQ(shown, 1);
}

// The list and the lines below it are shown as they stay from the first frame on: the columns sized
// when the window shows leave no scroll bar that the event loop then takes away (painted for one frame,
// with the list painted again), under automatic widths and under widths kept from the last closing.
TEST_F(SummaryFlowTest, TheSummaryWindowShowsItsSettledGridsFromTheFirstFrame) {
    SaveSeven();
    SetRiepDtTestDriver(ConfirmAll);
    // Each scroll bar shown or not, and the viewport's width and height.
    using GridState = std::tuple<bool, bool, int, int>;
    auto state = [](const QAbstractScrollArea* grid) {
        return GridState{grid->horizontalScrollBar()->isVisible(), grid->verticalScrollBar()->isVisible(),
                         grid->viewport()->width(), grid->viewport()->height()};
    };
    const bool keptSetting = core::SummaryAutoColumnWidths;
    // The last opening takes the widths the one before it kept at its closing.
    for (const bool automatic : {true, false, false}) {
        core::SummaryAutoColumnWidths = automatic;
        int shown = 0;
        SetRiepilTestDriver([&](TFormRiepil& w) {
            ++shown;
            // Right after the show, before the event loop ran: what the first frame paints.
            const GridState list = state(w.JvSg), lines = state(w.JvSg2);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            EXPECT_EQ(state(w.JvSg), list) << automatic;
            EXPECT_EQ(state(w.JvSg2), lines) << automatic;
            w.BitBtn_Chiudi->click();
        });
        Trigger("&Fatture > &Riepilogo");
        EXPECT_EQ(shown, 1) << automatic;
    }
    core::SummaryAutoColumnWidths = keptSetting;
}

TEST_F(SummaryFlowTest, SummaryListsTotalsAnalysesSortsAndGroups) {
    SaveSeven();
    bool shown = false;
    SetRiepDtTestDriver(ConfirmAll);
    SetRiepilTestDriver([&](TFormRiepil& w) {
        shown = true;
        EXPECT_EQ(platform::FromQt(w.windowTitle()), "Riepilogo Fatture di Vendita");
        EXPECT_EQ(w.JvSg->rowCount(), 101);  // 7 documents, 101 grid rows
        EXPECT_EQ(Column(w.JvSg, ScDocument, 8),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", ""}));
        EXPECT_EQ(Cell(w.JvSg, 0, ScTotal), "Netto a pagare");
        EXPECT_EQ(Cell(w.JvSg, 4, ScTotal), Amount(-36.6));  // the credit note counts negative
        EXPECT_EQ(Cell(w.JvSg, 1, ScDate), "15/01/" + std::to_string(year));
        // The lines of the current row below.
        EXPECT_EQ(Cell(w.JvSg2, 1, 1), "A1");
        w.JvSg->setCurrentCell(2, ScName);
        EXPECT_EQ(Cell(w.JvSg2, 1, 1), "A2");
        // Totals: the line below the grid and the "Totali" page.
        const std::string line = platform::FromQt(w.Label26a->text());
        EXPECT_NE(line.find("Imp  " + Amount(830)), std::string::npos) << line;
        EXPECT_EQ(platform::FromQt(w.Label_Tot->text()), Amount(830 * 1.22));
        QTest::mouseClick(w.Label26a, Qt::LeftButton);
        EXPECT_EQ(w.PageControl1->currentIndex(), 1);
        EXPECT_TRUE(w.Button_Ordina->isHidden());
        w.RadioGroup_Per->SetItemIndex(1);  // quarters
        w.RadioGroup_Val->SetItemIndex(1);  // "medi"
        EXPECT_EQ(Cell(w.JvSg3, 0, 2), "II\xB0 Trim.");
        EXPECT_EQ(Cell(w.JvSg3, 1, 2), Amount((300 + 20) / 2.0));  // (Q1 + Q2) / 2
        w.PageControl1->setCurrentIndex(0);

        // Sort by "Netto a pagare": ascending, then descending.
        w.JvSg->setCurrentCell(1, ScTotal);
        EXPECT_EQ(platform::FromQt(w.Button_Ordina->text()), "Ordina x Netto.");  // "Netto a pagare", cut
        w.Button_Ordina->click();
        EXPECT_EQ(Column(w.JvSg, ScDocument, 3), (std::vector<std::string>{"4", "5", "3"}));
        // The current cell stays where it was; the lines below are those of the document now there.
        EXPECT_EQ(w.JvSg->currentRow(), 1);
        EXPECT_EQ(w.JvSg->currentColumn(), ScTotal);
        EXPECT_EQ(Cell(w.JvSg2, 1, 1), "A4");
        // "Trova succ." goes on from the current cell to the next cell holding the phrase.
        core::PhraseSearchText = "VERDI";
        core::PhraseHitInRow0 = false;
        w.Button_succ->click();
        EXPECT_EQ(w.JvSg->currentRow(), 3);
        EXPECT_TRUE(core::IsGridSearchHitRow(3));
        EXPECT_EQ(Cell(w.JvSg2, 1, 1), "A3");
        core::PhraseSearchText.clear();
        w.JvSg->setCurrentCell(1, ScTotal);
        w.Button_Ordina->click();
        EXPECT_EQ(Column(w.JvSg, ScDocument, 3), (std::vector<std::string>{"6", "2", "1"}));
        // Hide a row: the totals follow.
        w.JvSg->setCurrentCell(1, ScName);  // document 6, 400 + 22%
        w.Button_Nasc->click();
        EXPECT_EQ(Cell(w.JvSg, 1, ScDocument), "2");
        EXPECT_EQ(platform::FromQt(w.Label_Tot->text()), Amount(430 * 1.22));
        // Group: the row buttons go, double clicks do nothing.
        w.Button_Riv->click();
        EXPECT_EQ(Cell(w.JvSg, 6, ScDocument), "6");
        w.Button_Ragg->click();
        EXPECT_FALSE(w.Button_Ragg->isEnabled());
        EXPECT_EQ(Cell(w.JvSg, 6, ScDocument), "6+7");
        EXPECT_EQ(Cell(w.JvSg, 7, ScDocument), "");
        w.JvSg->setCurrentCell(6, ScName);
        EXPECT_TRUE(w.Button_Vis->isHidden());
        EXPECT_TRUE(w.Button_Nasc->isHidden());
        w.BitBtn_Chiudi->click();
    });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(messages.Contains("Dati numerici errati"));
    EXPECT_EQ(CurrentDocumentYear, year);
}

TEST_F(SummaryFlowTest, ASearchThatFindsNothingBringsTheParametersBack) {
    SaveSeven();
    int asked = 0;
    std::vector<int> listed;
    SetRiepDtTestDriver([&](TFormRiepDt& w) {
        if (++asked == 1) {
            w.ComboBox1->setEditText("NESSUNO");
            w.BitBtn1->click();
        } else if (asked == 2) {
            // The text is kept among the earlier ones.
            EXPECT_EQ(w.ComboBox1->findText("NESSUNO"), 0);
            w.ComboBox1->setEditText("blu");
            w.BitBtn1->click();
        } else {
            ADD_FAILURE() << "asked again after a listed summary";
            w.BitBtn2->click();
        }
    });
    SetRiepilTestDriver([&](TFormRiepil& w) {
        listed.push_back(w.Summary().RowCount());
        w.BitBtn_Chiudi->click();
    });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(listed, (std::vector<int>{0, 2}));
}

TEST_F(SummaryFlowTest, ViewingADocumentFromTheSummaryRewritesItsRow) {
    SaveSeven();
    DriveEditingWindows();
    // The document opens on its lines (the page the summary asks for).
    bool linesShown = false;
    SetMfat3TestDriver([&](TFormMfat3& w) {
        linesShown = true;
        w.SetCurrentCell(1, LinePos(LcQuantity));
        core::SetGridCell(Child<QTableWidget>(w, "JvSg"), 1, LinePos(LcQuantity), "3");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Child<QTableWidget>(w, "JvSg"), &press);
        Child<QPushButton>(w, "BitBtn3")->click();  // "Salva"
    });
    SetRiepDtTestDriver(ConfirmAll);
    SetRiepilTestDriver([&](TFormRiepil& w) {
        w.JvSg->setCurrentCell(2, ScName);
        EXPECT_FALSE(w.Button_Vis->isHidden());
        w.Button_Vis->click();
        EXPECT_EQ(Cell(w.JvSg, 2, ScTaxable), Amount(600));  // three at 200, read again from disk
        EXPECT_EQ(Cell(w.JvSg, 2, ScDocument), "2");
        EXPECT_NE(platform::FromQt(w.Label26a->text()).find(Amount(1230)), std::string::npos);
        w.BitBtn_Chiudi->click();
    });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_TRUE(linesShown);
}

TEST_F(SummaryFlowTest, DetailSummaryFiltersGroupsAndCopiesToAnItemList) {
    Save({1, 5, 3, 0, "Rossi", {{"ABX", 2, 10}, {"XAB", 1, 10}, {"", 0, 0, "Solo testo"}, {"ABC1", 1, 4}}});
    Save({2, 6, 3, 0, "Bianchi", {{"ABC2", 2, 4}, {"AB", 1, 3}}});
    std::string itemList;
    SetRiepDtTestDriver([](TFormRiepDt& w) {
        EXPECT_FALSE(w.CheckBox2->isHidden());
        w.CheckBox2->setChecked(true);  // "Elenca anche il dettaglio dei documenti"
        ConfirmAll(w);
    });
    SetRiepilTestDriver([](TFormRiepil&) { ADD_FAILURE() << "the detail summary replaces the list"; });
    int filters = 0;
    SetRpDettRicTestDriver([&](TFormRpDettRic& w) {
        ++filters;
        w.CheckBox1->setChecked(true);
        EXPECT_FALSE(w.Edit1->isHidden());
        w.Edit1->setText("ab");
        w.CheckBox2->setChecked(true);  // "inizia"
        w.BitBtn1->click();
    });
    SetRiepDettTestDriver([&](TFormRiepDett& w) {
        EXPECT_EQ(w.JvSg->rowCount(), 101);
        EXPECT_EQ(Column(w.JvSg, DcCode, 5), (std::vector<std::string>{"ABX", "ABC1", "ABC2", "AB", ""}));
        EXPECT_EQ(Cell(w.JvSg, 1, DcNumber), "*1");
        EXPECT_EQ(Cell(w.JvSg, 1, DcDocument), "01/A");
        EXPECT_NE(platform::FromQt(w.Label1->text()).find("Totale quantit"), std::string::npos);
        // "Nascondi riga" below the data changes nothing; on a row it takes it away.
        w.JvSg->setCurrentCell(50, 1);
        w.BitBtn4->click();
        EXPECT_EQ(Cell(w.JvSg, 4, DcCode), "AB");
        w.JvSg->setCurrentCell(1, DcCode);
        w.BitBtn4->click();
        EXPECT_EQ(Column(w.JvSg, DcCode, 4), (std::vector<std::string>{"ABC1", "ABC2", "AB", ""}));
        core::FileDialogOption = true;
        core::SetFileDialogHook([&](bool save, const std::string&, const std::string&, const std::string&) {
            EXPECT_TRUE(save);
            itemList = Base() + "Lista.Laa";
            return itemList;
        });
        w.JvXPButton2->click();  // "Copia su"
        w.BitBtn2->click();
    });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_EQ(filters, 1);
    ASSERT_FALSE(itemList.empty());
    EXPECT_EQ(ReadFile("Lista.Laa").size(), 1140u);  // 3 coded rows of 380 bytes
    EXPECT_EQ(DetailSummaryFilter.codeText, "AB");   // kept for the next summary
}

TEST_F(SummaryFlowTest, DetailGroupingByPartialCodeMergesTheirLines) {
    Save({1, 5, 3, 0, "Rossi", {{"ABC1", 1, 4}}});
    Save({2, 6, 3, 0, "Bianchi", {{"ABC2", 2, 4}}});
    SetRiepDtTestDriver([](TFormRiepDt& w) {
        w.CheckBox2->setChecked(true);
        ConfirmAll(w);
    });
    SetRpDettRicTestDriver([](TFormRpDettRic& w) {
        EXPECT_TRUE(w.CheckBox11->isHidden());
        w.CheckBox10->setChecked(true);
        w.CheckBox11->setChecked(true);
        EXPECT_FALSE(w.SpinEdit11->isHidden());
        w.SpinEdit11->setValue(3);
        w.BitBtn1->click();
    });
    bool shown = false;
    SetRiepDettTestDriver([&](TFormRiepDett& w) {
        shown = true;
        EXPECT_EQ(Cell(w.JvSg, 1, DcCode), "ABC...");
        EXPECT_EQ(Cell(w.JvSg, 1, DcQuantity), core::FormatNumber(core::QuantityFormatCode, true, 3));
        EXPECT_EQ(Cell(w.JvSg, 2, DcCode), "");
        EXPECT_EQ(platform::FromQt(w.Label2->text()), "* Dati raggruppati, risultano approssimativi");
        w.BitBtn2->click();
    });
    Trigger("&Fatture > &Riepilogo");
    EXPECT_TRUE(shown);
}

TEST_F(SummaryFlowTest, NamedConfigurationIsStoredAndLoadedThroughTheChooser) {
    SaveSeven();
    // The configuration chooser is a modal window of its own: answered as the user answers it.
    auto answerChooser = [](const std::string& name) {
        QTimer::singleShot(0, [name] {
            auto* chooser = dynamic_cast<core::TFormScNfil*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            if (!name.empty()) chooser->Edit1->setText(QString::fromStdString(name));
            else chooser->ListBox1->setCurrentRow(0);
            chooser->BitBtn1->click();
        });
    };
    int shown = 0;
    SetRiepDtTestDriver([&](TFormRiepDt& w) {
        ++shown;
        if (shown == 1) {
            w.RadioButton1->setChecked(true);
            w.SpinEdit1->setValue(3);
            w.ComboBox1->setEditText("VERDI");
            w.SpinEdit1->setValue(3);
            answerChooser("Verdi");
            w.JvXPButton5->click();
            w.BitBtn2->click();
            return;
        }
        EXPECT_FALSE(w.CheckBox1->isChecked());
        answerChooser("");
        w.JvXPButton6->click();
        EXPECT_TRUE(w.RadioButton1->isChecked());
        EXPECT_EQ(w.SpinEdit1->value(), 3);
        EXPECT_EQ(w.SpinEdit2->value(), 7);  // the archive's own "a N."
        EXPECT_EQ(w.ComboBox1->currentText(), "VERDI");
        EXPECT_TRUE(w.CheckBox1->isChecked());
        w.BitBtn2->click();
    });
    Trigger("&Fatture > &Riepilogo");
    Trigger("&Fatture > &Riepilogo");
    EXPECT_EQ(shown, 2);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(core::BuildPath(core::DataFolder, "Verdi.~17"), lines));
    ASSERT_EQ(lines.size(), 86u);
    EXPECT_EQ(lines[85], "ScNfilVx9Ukj");
}

// The archiving list: its command stores life-cycle data in the document, so a user who may only
// view invoices is refused before anything opens.
TEST_F(SummaryFlowTest, ArchivingAnEInvoiceNeedsTheModifyRight) {
    TestDocument e{1, 5, 3, 0, "Comune", {{"A", 1, 10}}};
    e.eInvoice = true;
    Save(e);
    Save({2, 6, 3, 0, "Rossi", {{"A", 1, 10}}});
    core::AccessControlEnabled = true;
    core::SessionUserName = "MARIO";
    core::UserNames[1] = "MARIO";
    core::UserRights[1] = "LNLLLL";
    SetRiepDtTestDriver([](TFormRiepDt& w) {
        EXPECT_EQ(w.RadioGroup_FtPa->ItemIndex(), 1);  // e-invoices only
        EXPECT_TRUE(w.CheckBox2->isHidden());
        ConfirmAll(w);
    });
    bool shown = false;
    SetRiepilTestDriver([&](TFormRiepil& w) {
        shown = true;
        EXPECT_EQ(platform::FromQt(w.windowTitle()), "Documenti in formato Elettronico da archiviare");
        EXPECT_EQ(w.Summary().RowCount(), 1);
        EXPECT_FALSE(w.PageControl1->isTabVisible(1));
        w.JvSg->setCurrentCell(1, ScName);
        EXPECT_FALSE(w.Button_Arch->isHidden());
        EXPECT_TRUE(w.Button_Ragg->isHidden());
        w.Button_Arch->click();
        EXPECT_TRUE(messages.Contains("non autorizzato"));
        EXPECT_FALSE(messages.Contains("non ancora disponibile"));
        EXPECT_FALSE(platform::FileExists(core::GetActivityLogPath(2)));  // nothing stored, nothing logged
        core::UserRights[1] = "LLLLLL";
        w.Button_Arch->click();
        EXPECT_FALSE(messages.Contains("non ancora disponibile"));
        // The row shows the phases of the record just saved.
        EXPECT_EQ(Cell(w.JvSg, 1, w.Summary().Columns().answers[0]), "3");
        w.BitBtn_Chiudi->click();
    });
    // The life-cycle window of the invoice: the transmission ticked and dated, then "Salva".
    bool edited = false;
    einvoice::SetConXmlTestDriver([&](einvoice::TFormConXml& c) {
        edited = true;
        // No record yet: "Aggiorna" takes number and date from the invoice.
        EXPECT_EQ(platform::FromQt(c.Ed_Fs1_Numr->text()), "");
        c.SpeedButton_Fs1_Agg->click();
        EXPECT_EQ(platform::FromQt(c.Ed_Fs1_Numr->text()), "01");
        EXPECT_EQ(platform::FromQt(c.Ed_Fs1_Data->text()), "05/03/" + std::to_string(year));
        ASSERT_FALSE(c.CheckBox_Fs3->isHidden());
        c.CheckBox_Fs3->click();
        c.Ed_Fs3_DataTra->setText(QString::fromStdString("06/03/" + std::to_string(year)));
        c.BitBtn_Salva->click();
    });
    Trigger("&Fatture > Archiviazione");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(edited);
    std::vector<std::string> log;
    ASSERT_TRUE(platform::ReadTextLines(core::GetActivityLogPath(2), log));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("Mod. Archiviazione"), std::string::npos) << log.back();
    // The record on disk, read back for the invoice.
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    EXPECT_EQ(einvoice::GetEInvoiceLifecycleStatus(), "3|||");
    EXPECT_EQ(einvoice::CurrentLifecycle.Ed_Fs3_DataTra, "06/03/" + std::to_string(year));
}

TEST_F(SummaryFlowTest, LineHistoryFromTheLinesWindowBringsEarlierLinesBack) {
    // Saved on one day, then changed the next: sessions 1 and 2.
    core::SetTodayAndFormatVersion(10, 3, year);
    Save({1, 10, 3, 0, "Rossi", {{"VITE", 4, 1}, {"DADO", 4, 1}}});
    core::SetTodayAndFormatVersion(11, 3, year);
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    FreeDocumentLines();
    Rec_DettFatt2v l;
    l.CODART = "BULLONE";
    l.DSCR = "Bullone";
    l.QTA1 = 1;
    AppendNewDocumentLine(l);
    RecalculateDocumentTotals();  // as the editor does before every save
    ASSERT_TRUE(SaveDocument(false));

    core::ReservedCommandsEnabled = true;
    int logins = 0;
    core::SetLoginDialogFunction([&](std::string& name, std::string& password) {
        ++logins;
        name = "AMMINISTRATORE";
        password = core::DefaultAdministratorPassword;
        return true;
    });
    DriveEditingWindows();
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormNumFat");
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(1);
        w.findChild<QPushButton*>("BitBtn1")->click();  // "Modifica"
        return w.result();
    });
    int histories = 0;
    SetStorDettTestDriver([&](TFormStorDett& w) {
        ++histories;
        EXPECT_EQ(platform::FromQt(w.windowTitle()), "Storico dettaglio documento");
        if (histories == 1) {
            EXPECT_EQ(Column(w.StringGrid1_Vis, HistorySessionColumn, 4),
                      (std::vector<std::string>{"1-1", "1-2", "2-1", ""}));
            EXPECT_EQ(Cell(w.StringGrid1_Vis, 3, HistoryDateColumn), "11/03/" + std::to_string(year));
            w.BitBtn_Chiudi->click();  // nothing copied
            return;
        }
        // A click on row 1-2 and a search show that row alone; "Aggiungi" puts it after the last line.
        QTest::mouseClick(w.StringGrid1_Vis->viewport(), Qt::LeftButton, {},
                          w.StringGrid1_Vis->visualItemRect(w.StringGrid1_Vis->item(2, 0)).center());
        EXPECT_EQ(w.Edit_Cerca1->text(), "1-2");
        w.JvXPButton_Ric->click();
        EXPECT_EQ(Column(w.StringGrid1_Vis, HistorySessionColumn, 2), (std::vector<std::string>{"1-2", ""}));
        w.Button_Agg->click();
    });
    SetMfat3TestDriver([&](TFormMfat3& w) {
        EXPECT_TRUE(Child<QAction>(w, "StoricoDettaglio1")->isVisible());
        Child<QAction>(w, "StoricoDettaglio1")->trigger();
        EXPECT_EQ(w.Cell(2, LcCode), "");
        Child<QAction>(w, "StoricoDettaglio1")->trigger();
        EXPECT_EQ(w.Cell(1, LcCode), "BULLONE");
        EXPECT_EQ(w.Cell(2, LcCode), "DADO");
        Child<QPushButton>(w, "BitBtn3")->click();  // "Salva"
    });
    Trigger("&Fatture > &Modifica");
    EXPECT_EQ(histories, 2);
    EXPECT_EQ(logins, 1);  // the administrator's password once per run
    CurrentDocumentNumber = 1;
    CurrentDocumentYear = year;
    SetCurrentSeries(0);
    ASSERT_TRUE(LoadDocument());
    ASSERT_EQ(CountDocumentLines(), 2);
    EXPECT_EQ(CurrentDocumentLinesTail->REC.CODART, "DADO");
    EXPECT_DOUBLE_EQ(CurrentDocumentLinesTail->REC.QTA1, 4);
}

TEST_F(SummaryFlowTest, CommandsThatLeaveTheList) {
    SaveSeven();
    Save({8, 20, 12, 0, "Esente", {{"A", 1, 100, "Riga", -1}}});  // no tax
    core::SummaryPrintColumns.clear();
    SetRiepDtTestDriver(ConfirmAll);
    SetRiepilTestDriver([&](TFormRiepil& w) {
        // A document without tax offers the narrower list.
        ASSERT_FALSE(w.Button_Imposta->isHidden());
        w.Button_Imposta->click();
        EXPECT_TRUE(w.Button_Imposta->isHidden());
        EXPECT_EQ(w.Summary().RowCount(), 7);
        EXPECT_EQ(Cell(w.JvSg, 8, ScDocument), "");
        // The recipient's card: the invoices' clients are not in this archive.
        w.JvSg->setCurrentCell(1, ScName);
        w.Button_cl->click();
        EXPECT_TRUE(messages.Contains("\"Rossi\" non trovato"));
        // The list printed: the choice of columns is kept with the totals' flag after it, and the totals
        // follow the rows as the final notes of the table.
        w.PageControl1->setCurrentIndex(1);
        ASSERT_EQ(w.CheckListBox1_st->count(), w.Summary().Columns().count);
        w.CheckListBox1_st->item(ScState)->setCheckState(Qt::Unchecked);
        w.PageControl1->setCurrentIndex(0);
        std::vector<std::string> notes;
        bool notesPrinted = false;
        QTimer::singleShot(0, [&] {
            auto* print = qobject_cast<printing::TFormAntStGrf*>(QApplication::activeModalWidget());
            if (!print) return;
            notesPrinted = print->CheckBox1->isChecked();
            for (const QString& line : print->MemoFine1->toPlainText().split('\n')) notes.push_back(platform::FromQt(line));
            print->BitBtn_Chiudi->click();
        });
        w.Button_StRiep->click();
        // The print took every row and column as the list holds them.
        const QTableWidget* printed = printing::TextPrintGrid();
        ASSERT_EQ(printed->rowCount(), w.JvSg->rowCount());
        ASSERT_EQ(printed->columnCount(), w.Summary().Columns().count);
        for (int c = 0; c < printed->columnCount(); ++c)
            EXPECT_EQ(Cell(printed, 0, c), w.Summary().Columns().headers[size_t(c)]) << c;
        for (int r = 1; r < printed->rowCount(); ++r) {
            EXPECT_EQ(Cell(printed, r, 0), std::to_string(r));
            for (int c = 1; c < printed->columnCount(); ++c)
                EXPECT_EQ(Cell(printed, r, c), w.Summary().Cell(r, c)) << r << " " << c;
        }
        EXPECT_EQ(Cell(printed, 1, ScDocument), Cell(w.JvSg, 1, ScDocument));
        EXPECT_FALSE(Cell(printed, 1, ScDocument).empty());
        const std::string columns = core::SummaryPrintColumns;
        ASSERT_EQ(columns.size(), size_t(w.Summary().Columns().count) + 1);
        EXPECT_EQ(columns.substr(0, 6), "SSSSNS");
        EXPECT_EQ(columns.back(), 'S');
        EXPECT_TRUE(notesPrinted);
        ASSERT_EQ(notes.size(), 4u);
        EXPECT_EQ(notes[1], "Totali: ");
        EXPECT_NE(notes[3].find(Amount(830 * 1.22)), std::string::npos);
        // The text buffers go with the print.
        EXPECT_FALSE(platform::FileExists(core::GetTextBufferFileName(50)));
        w.BitBtn_Chiudi->click();
    });
    Trigger("&Fatture > &Riepilogo");
    // What the window keeps for the next time.
    EXPECT_GE(core::SummaryDetailHeight, 150);
    EXPECT_FALSE(core::SummaryHideExtraColumns);
}
