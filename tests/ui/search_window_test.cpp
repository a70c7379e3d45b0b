// The search window driven offscreen: opening sizes, the limit of listed elements, marking and the
// OK captions, single choice, the entries' results and the default column widths.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <sys/stat.h>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/search_groups.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/two_column_table.h"
#include "core/ui/help_window.h"
#include "core/ui/table_window.h"
#include "core/ui/text_grid.h"
#include "core/ui/window_kit.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "core/last_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"
#include "support/test_support.h"

using namespace archives;

namespace {

// A clients archive in memory: "Nome" (10 characters), "Prov" (3), both active for the search.
void BuildClients(RecArchivio& a, const std::vector<std::string>& names) {
    a.TipoArc7 = AClienti7;
    a.Arita = 2;
    a.AritaAtt2_0Ana1Ric = {2, 2};
    const std::pair<const char*, int> fields[] = {{"Nome", 10}, {"Prov", 3}};
    int start = 1;
    for (int i = 1; i <= 2; ++i) {
        a.DatiCampi[i].NomeCampo = fields[i - 1].first;
        a.DatiCampi[i].LunghCampo = fields[i - 1].second;
        a.DatiCampi[i].InizioCampo = start;
        start += fields[i - 1].second;
        a.DatiCampi[i].CorrDaNumAAtt12_0Ana1Ric = {i, i};
        a.DatiCampi[i].CorrDaAttANum21_0Ana1Ric = {i, i};
    }
    a.DAT.CorrCampiDef3[1] = 1;
    PuntElem last = nullptr;
    for (const std::string& name : names) {
        auto* e = new ELEM;
        e->STR_ELEM.s = core::FitWidthLeft(name, 10) + "MI ";
        e->Pprec = last;
        (last ? last->Psucc : a.PE) = e;
        last = e;
    }
}

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("EL" + std::to_string(i));
    return names;
}

// A cell as the grid shows it.
std::string Cell(const QTableView* grid, int row, int col) {
    return platform::FromQt(grid->model()->index(row, col).data().toString());
}

class SearchWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetArchiveGlobals();
        // The archive in memory was read from the archive folder, which is there.
        QDir().mkpath(QString::fromStdString(core::ResolveFolder(core::ArchivesFolder)));
        core::SearchSelectSingle = false;
        core::OptimiseSearchColumns = false;
        ResetSearchWindowState();
    }
    void TearDown() override {
        SetSearchWindowTestDriver(nullptr);
        FreeArchiveElements(archive);
        BaseFolderTest::TearDown();
    }
    RecArchivio archive;
};

}  // namespace

TEST_F(SearchWindowTest, OpeningListsEveryElementOrTheFirstOnesUpToTheLimit) {
    BuildClients(archive, Numbered(50));
    TFormRicer* window = nullptr;
    SetSearchWindowTestDriver([&](TFormRicer& w) { window = &w; });
    EXPECT_FALSE(SearchArchive(archive, "Clienti", false, true, false));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->DrawGrid1->rowCount(), 101);
    EXPECT_EQ(window->Hits(), 50);
    EXPECT_EQ(Cell(window->DrawGrid1, 50, 2), "EL50");
    EXPECT_EQ(Cell(window->DrawGrid1, 0, 2), "Nome");
    EXPECT_EQ(window->windowTitle(), "Clienti");
    EXPECT_EQ(window->Label8->text(), "Seleziona Clienti");
    // Default widths: a field of 10 characters 67 pixels, of 3 characters 32.
    EXPECT_EQ(window->DrawGrid1->columnWidth(2), 67);
    EXPECT_EQ(window->DrawGrid1->columnWidth(3), 32);
    FreeArchiveElements(archive);

    BuildClients(archive, Numbered(5000));
    archive.DAT.NumElemRicerca = 3000;
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_EQ(window->DrawGrid1->rowCount(), 3001);
    EXPECT_EQ(window->Hits(), 3000);
    EXPECT_EQ(Cell(window->DrawGrid1, 3000, 2), "EL3000");
    window->ShowAll();
    EXPECT_EQ(window->Hits(), 5000);
    EXPECT_EQ(Cell(window->DrawGrid1, 5000, 2), "EL5000");

    // Reversed: the last 3000, shown last first.
    archive.DAT.RicercaInversaOk = true;
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_EQ(window->Hits(), 3000);
    EXPECT_EQ(Cell(window->DrawGrid1, 1, 2), "EL5000");
    EXPECT_EQ(Cell(window->DrawGrid1, 3000, 2), "EL2001");
}

// The grid draws its rows from the elements found: a listed row's cells are the element's record as it is
// when they are read (no copy made when the rows were listed), its mark is the row's, and the rows past the
// listed ones are numbered and empty.
TEST_F(SearchWindowTest, TheRowsAreReadFromTheElementsFoundWhenShown) {
    BuildClients(archive, Numbered(30000));
    SetSearchWindowTestDriver([this](TFormRicer& w) {
        w.FieldBoxes[0]->setCurrentIndex(1);
        w.ConditionBoxes[0]->setCurrentIndex(0);
        w.ValueBoxes[0]->setCurrentText("EL2");  // EL2, EL20..EL29, EL200.., EL2000.., EL20000..EL29999
        w.SearchWholeArchive();
        ASSERT_EQ(w.Hits(), 11111);
        EXPECT_EQ(w.DrawGrid1->rowCount(), 30001);  // the opening listed every element
        EXPECT_EQ(Cell(w.DrawGrid1, 11111, 2), "EL29999");
        EXPECT_EQ(Cell(w.DrawGrid1, 11111, 0), "11111");
        EXPECT_EQ(Cell(w.DrawGrid1, 11112, 2), "");
        EXPECT_EQ(Cell(w.DrawGrid1, 30000, 0), "30000");
        PuntElem shown = archive.PE;
        while (shown->Psucc) shown = shown->Psucc;
        shown = shown->Pprec;  // EL29999
        shown->STR_ELEM.s.replace(0, 10, core::FitWidthLeft("ELCAMBIATO", 10));
        EXPECT_EQ(Cell(w.DrawGrid1, 11111, 2), "ELCAMBIATO");
        // The grid prints as every list does: the print's copy takes the cells as the rows show them.
        printing::CopyGridForPrint(w.DrawGrid1);
        EXPECT_EQ(core::GridCell(printing::TextPrintGrid(), 0, 2), "Nome");
        EXPECT_EQ(core::GridCell(printing::TextPrintGrid(), 11111, 2), "ELCAMBIATO");
        w.ToggleRow(11111);
        EXPECT_EQ(Cell(w.DrawGrid1, 11111, 1), "###");
        EXPECT_EQ(w.MarkedCount(), 1);
        w.ChooseMarked();
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
    EXPECT_EQ(CountSelectedElements(archive.PE), 1);
    ASSERT_NE(archive.PElemtr, nullptr);
    EXPECT_EQ(core::TrimBlanks(archive.PElemtr->STR_ELEM.s.substr(0, 10)), "ELCAMBIATO");
}

TEST_F(SearchWindowTest, MarkingSetsTheOkCaptionAndTheChosenElements) {
    BuildClients(archive, Numbered(30));
    bool result = false;
    SetSearchWindowTestDriver([](TFormRicer& w) {
        for (int r = 1; r <= 8; ++r) w.ToggleRow(r);
        EXPECT_EQ(w.BitBtn3->text(), "Ok gli 8 selezionati");
        for (int r = 9; r <= 25; ++r) w.ToggleRow(r);
        EXPECT_EQ(w.BitBtn3->text(), "Ok i 25 selezionati");
        w.ToggleRow(25);  // a marked row is unmarked
        w.ChooseMarked();
    });
    result = SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_TRUE(result);
    EXPECT_EQ(CountSelectedElements(archive.PE), 24);
    ASSERT_NE(archive.PElemtr, nullptr);
    EXPECT_EQ(archive.PElemtr, archive.PE);

    // No marks: "Ok elemento attivo" chooses the current row.
    SetSearchWindowTestDriver([](TFormRicer& w) {
        w.DrawGrid1->setCurrentCell(3, 1);
        EXPECT_EQ(w.MarkedCount(), 0);
        w.ChooseMarked();
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
    EXPECT_EQ(CountSelectedElements(archive.PE), 1);
    EXPECT_EQ(archive.PElemtr, archive.PE->Psucc->Psucc);

    // Single mode: the first double click chooses at once.
    SetSearchWindowTestDriver([](TFormRicer& w) {
        w.ToggleRow(5);
        EXPECT_TRUE(w.Confirmed());
    });
    EXPECT_TRUE(SearchArchive(archive, "Destinatario documento", true, false, true));
    EXPECT_EQ(CountSelectedElements(archive.PE), 1);
    EXPECT_EQ(core::TrimBlanks(archive.PElemtr->STR_ELEM.s.substr(0, 10)), "EL5");

    // Cancelled: nothing chosen.
    SetSearchWindowTestDriver([](TFormRicer& w) { w.BitBtnAnnulla->click(); });
    EXPECT_FALSE(SearchArchive(archive, "Clienti", false, true, false));
}

TEST_F(SearchWindowTest, CriteriaRowSearchesAndHistory) {
    BuildClients(archive, {"ROSSI", "ROSA", "BIANCHI", "ROSSINI"});
    SetSearchWindowTestDriver([](TFormRicer& w) {
        w.FieldBoxes[0]->setCurrentIndex(1);
        w.ConditionBoxes[0]->setCurrentIndex(0);
        w.ValueBoxes[0]->setCurrentText("ROSS");
        w.SearchWholeArchive();
        EXPECT_EQ(w.Hits(), 2);
        EXPECT_EQ(Cell(w.DrawGrid1, 2, 2), "ROSSINI");
        w.ValueBoxes[0]->setCurrentText("BIA");
        w.SearchWholeArchive();
        EXPECT_EQ(w.Hits(), 1);
        w.HistoryBack();
        EXPECT_EQ(w.Hits(), 2);
        EXPECT_EQ(platform::FromQt(w.ValueBoxes[0]->currentText()), "ROSS");
        w.HistoryForward();
        EXPECT_EQ(w.Hits(), 1);
        // Exactly one hit and no mark: OK chooses it.
        w.ChooseMarked();
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
    EXPECT_EQ(core::TrimBlanks(archive.PElemtr->STR_ELEM.s.substr(0, 10)), "BIANCHI");
}

TEST_F(SearchWindowTest, PickArchiveElementSearchesThePresetAndKeepsItWhenCancelled) {
    std::vector<std::string> names = Numbered(1998);
    names.push_back("ROSSI");
    names.push_back("ROSA");
    BuildClients(archive, names);
    int listed = -1;
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        listed = w.Hits();
        w.ToggleRow(2);  // single choice: confirms
    });
    std::string result;
    PickArchiveElement(1, archive, "ROS", false, result);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(result, "ROSA      ");  // the untrimmed field text

    SetSearchWindowTestDriver([&](TFormRicer& w) {
        listed = w.Hits();
        w.BitBtnAnnulla->click();
    });
    PickArchiveElement(1, archive, "", false, result);
    EXPECT_EQ(result, "");
    PickArchiveElement(1, archive, "ROS", false, result);
    EXPECT_EQ(result, "ROS");
}

namespace {
// Sets the "Prov" field (3 characters) of the n-th element (from 0).
void SetProv(RecArchivio& a, int n, const std::string& value) {
    PuntElem e = a.PE;
    for (int i = 0; i < n; ++i) e = e->Psucc;
    e->STR_ELEM.s.replace(10, 3, core::FitWidthLeft(value, 3));
}
}  // namespace

TEST_F(SearchWindowTest, GroupSearchFromTheButtonAndAutomatically) {
    core::SharedDataFolder = Base() + "Dati/";
    BuildClients(archive, Numbered(6));
    archive.NUMARCH = 4;
    archive.DAT.iNcCatRic = 2;  // "Prov" holds the group path here
    SetProv(archive, 1, "|2|");
    SetProv(archive, 4, "|2|");
    SetSearchWindowTestDriver([](TFormRicer& w) { EXPECT_FALSE(w.GroupControlsShown()); });
    SearchArchive(archive, "Clienti", false, true, false);  // no groups file: no group controls

    WriteFile("Dati/CatRc4.dat", "1|NORD\r\n2|LAZIO\r\n");
    int groupWindows = 0;
    SetSearchGroupsTestDriver([&](TFormRicCat& w) {
        ++groupWindows;
        w.ClickGroup(w.FindItem(2));
    });
    int shown = 0;
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        ++shown;
        EXPECT_TRUE(w.GroupControlsShown());
        EXPECT_EQ(w.RunGroupSearch(), 2);
        EXPECT_EQ(w.Hits(), 2);
        EXPECT_EQ(Cell(w.DrawGrid1, 2, 2), "EL5");
        EXPECT_TRUE(w.BitBtnPrec->isEnabled());
    });
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_EQ(groupWindows, 1);

    // Automatic group search (single choice, box ticked): the window opens on the group's elements.
    archive.DAT.VisCatgRicOk = true;
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        ++shown;
        EXPECT_EQ(w.Hits(), 2);
    });
    SearchArchive(archive, "Destinatario documento", true, false, true);
    EXPECT_EQ(groupWindows, 2);
    EXPECT_EQ(shown, 2);
    // "-> Ricerca" opens the search unfiltered; "Annulla" cancels the whole search.
    SetSearchGroupsTestDriver([](TFormRicCat& w) { w.SkipToSearch(); });
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        ++shown;
        EXPECT_EQ(w.Hits(), 6);
    });
    SearchArchive(archive, "Destinatario documento", true, false, true);
    EXPECT_EQ(shown, 3);
    SetSearchGroupsTestDriver([](TFormRicCat& w) { w.BitBtnAnnulla->click(); });
    EXPECT_FALSE(SearchArchive(archive, "Destinatario documento", true, false, true));
    EXPECT_EQ(shown, 3);
    SetSearchGroupsTestDriver(nullptr);
}

TEST_F(SearchWindowTest, ConfigurationsAreStoredAndLoadedThroughTheChooser) {
    BuildClients(archive, Numbered(5));
    core::FileDialogOption = true;  // the platform dialogs, answered by the hook
    std::vector<std::pair<bool, std::string>> asked;
    core::SetFileDialogHook([&](bool save, const std::string&, const std::string&, const std::string&) {
        asked.push_back({save, ""});
        return Base() + "Dati/Rossi";
    });
    SetSearchWindowTestDriver([](TFormRicer& w) {
        w.FieldBoxes[0]->setCurrentIndex(2);
        w.ConditionBoxes[0]->setCurrentIndex(0);
        w.ValueBoxes[0]->setCurrentText("MI");
        w.BitBtnPiu1->click();
        w.ValueBoxes[1]->setCurrentText("EL");
        w.BitBtnMemorizza->click();
    });
    SearchArchive(archive, "Clienti", false, true, false);
    const std::string saved = ReadFile("Dati/Rossi.~12");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 36);
    EXPECT_NE(saved.find("\r\nProv\r\nMI\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ScNfilVx9Ukj"), std::string::npos);

    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_TRUE(w.FieldBoxes[1]->isHidden());  // opening resets rows 2 and 3
        w.BitBtnCarica->click();
        EXPECT_EQ(w.FieldBoxes[0]->currentText(), "Prov");
        EXPECT_EQ(w.ConditionBoxes[0]->currentIndex(), 0);
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "MI");
        EXPECT_FALSE(w.FieldBoxes[1]->isHidden());
        EXPECT_EQ(w.ValueBoxes[1]->currentText(), "EL");
        EXPECT_EQ(w.BitBtnPiu1->text(), "-");
    });
    SearchArchive(archive, "Clienti", false, true, false);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].first);
    EXPECT_FALSE(asked[1].first);
    core::SetFileDialogHook(nullptr);
    core::FileDialogOption = false;
}

TEST_F(SearchWindowTest, ClosingKeepsOptionsAndChangedColumnWidths) {
    BuildClients(archive, Numbered(5));
    archive.NUMARCH = 3;
    archive.DAT.GestColoreOk = true;
    archive.DAT.iNcColSfo = 2;
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_FALSE(w.CheckBoxColori->isChecked());
        w.CheckBoxColori->setChecked(true);
        w.DrawGrid1->setColumnWidth(2, 120);
    });
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_TRUE(archive.DAT.VisColrRicOk);
    EXPECT_EQ(SearchColumnWidths[1], 120);
    EXPECT_EQ(SearchColumnWidths[2], 32);  // untouched columns keep their default
    EXPECT_TRUE(core::FileExistsAt(GetSearchColumnWidthsPath(3)));

    // Read back from the file on the next opening of that archive.
    ResetSearchWindowState();
    SearchColumnWidths.fill(0);
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_TRUE(w.CheckBoxColori->isChecked());
        EXPECT_EQ(w.DrawGrid1->columnWidth(2), 120);
        w.DefaultColumnWidths();
        EXPECT_EQ(w.DrawGrid1->columnWidth(2), 67);
    });
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_EQ(SearchColumnWidths[1], 67);
}

TEST_F(SearchWindowTest, RowColoursMarksAndDueDates) {
    BuildClients(archive, Numbered(6));
    SetProv(archive, 2, "999");
    archive.DAT.GestColoreOk = true;
    archive.DAT.iNcColSfo = 2;
    archive.DAT.iNcScadenza = 2;
    archive.DAT.VisColrRicOk = true;
    SetSearchWindowTestDriver([this](TFormRicer& w) {
        const int kind = GetArchiveKindColour(AClienti7, false);
        w.DrawGrid1->setCurrentCell(6, 1);
        EXPECT_EQ(w.CellBackground(6, 2), -1);   // the current row keeps the highlight
        EXPECT_EQ(w.CellBackground(3, 2), 999);  // its own colour code above 100
        EXPECT_EQ(w.CellBackground(1, 2), kind);
        // With due dates: an unreadable one counts as due.
        archive.DAT.GestScadenzaOk = true;
        EXPECT_EQ(w.CellBackground(1, 2), 0x00CCCEFF);
        EXPECT_EQ(w.CellBackground(2, 2), core::ShadeColor(0x00CCCEFF, 15));  // even rows lighter
        archive.DAT.GestScadenzaOk = false;
        w.ToggleRow(5);
        w.DrawGrid1->setCurrentCell(6, 1);
        EXPECT_EQ(w.CellBackground(5, 3), 0x00A6D5FF);
        w.CheckBoxColori->setChecked(false);
        EXPECT_EQ(w.CellBackground(1, 2), kind);
        EXPECT_EQ(w.CellBackground(5, 3), core::ShadeColor(kind, -90));
        w.FieldBoxes[0]->setCurrentIndex(2);  // one search field: its column darker
        EXPECT_EQ(w.CellBackground(1, 3), core::ShadeColor(kind, -14));
        EXPECT_EQ(w.CellTextColour(1), 0x000000FF);
        w.CheckBoxColori->setChecked(true);
        w.ChooseMarked();
        EXPECT_EQ(w.CellBackground(1, 2), -1);  // nothing painted once confirmed
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
}

// Each search writes its rows over the cells of the search before: rows no longer listed are emptied,
// row numbers stay, an empty field reads (and is picked by a right click) as an empty text, and a
// numeric field stays right-aligned.
TEST_F(SearchWindowTest, EverySearchRewritesTheGridOverTheOneBefore) {
    BuildClients(archive, {"ROSSI", "ROSA", "BIANCHI", "ROSSINI"});
    SetProv(archive, 2, "");
    archive.DatiCampi[2].NUMOK = 1;
    SetSearchWindowTestDriver([](TFormRicer& w) {
        const int rows = w.DrawGrid1->rowCount();
        const auto search = [&w](const char* value) {
            w.FieldBoxes[0]->setCurrentIndex(0);
            w.ValueBoxes[0]->setCurrentText(value);
            w.SearchWholeArchive();
        };
        search("ROS");
        ASSERT_EQ(w.Hits(), 3);
        EXPECT_EQ(Cell(w.DrawGrid1, 3, 2), "ROSSINI");
        EXPECT_EQ(Cell(w.DrawGrid1, 3, 3), "MI");
        EXPECT_EQ(w.DrawGrid1->model()->index(3, 3).data(Qt::TextAlignmentRole),
                  int(Qt::AlignRight | Qt::AlignVCenter));
        w.ToggleRow(2);  // the mark goes with its row
        search("BIANCHI");
        ASSERT_EQ(w.Hits(), 1);
        EXPECT_EQ(w.DrawGrid1->rowCount(), rows);
        EXPECT_EQ(Cell(w.DrawGrid1, 1, 2), "BIANCHI");
        EXPECT_EQ(Cell(w.DrawGrid1, 1, 3), "");
        for (int r = 2; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(Cell(w.DrawGrid1, r, c), "") << r << "," << c;
            EXPECT_EQ(Cell(w.DrawGrid1, r, 0), std::to_string(r));
        }
        EXPECT_EQ(w.MarkedCount(), 0);
        w.RightClickCell(1, 3, Qt::ShiftModifier);
        EXPECT_EQ(w.FieldBoxes[0]->currentText(), "Prov");
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "");
        w.ShowAll();
        ASSERT_EQ(w.Hits(), 4);
        EXPECT_EQ(Cell(w.DrawGrid1, 3, 2), "BIANCHI");
        EXPECT_EQ(Cell(w.DrawGrid1, 3, 3), "");
        EXPECT_EQ(Cell(w.DrawGrid1, 4, 2), "ROSSINI");
        EXPECT_EQ(Cell(w.DrawGrid1, 4, 3), "MI");
        w.BitBtnAnnulla->click();
    });
    EXPECT_FALSE(SearchArchive(archive, "Clienti", false, true, false));
}

namespace {
// The rows of the grid that hold a mark.
std::vector<int> MarkedRows(const QTableView* grid) {
    std::vector<int> rows;
    for (int r = 1; r < grid->model()->rowCount(); ++r)
        if (!Cell(grid, r, 1).empty()) rows.push_back(r);
    return rows;
}

// The left button pressed on one row of the grid and released on another, as a drag does.
void DragOverRows(QTableView* grid, int fromRow, int toRow) {
    const auto send = [grid](QEvent::Type type, int row) {
        const QPointF at = grid->visualRect(grid->model()->index(row, 2)).center();
        QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, fromRow);
    send(QEvent::MouseButtonRelease, toRow);
}
}  // namespace

TEST_F(SearchWindowTest, PhraseFindRightClickAndDragSelection) {
    BuildClients(archive, {"ROSSI", "BIANCHI", "VERDI", "BIANCO", "NERI"});
    messages.inputs = {"bian"};
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_TRUE(w.FindPhrase(true));
        EXPECT_EQ(w.DrawGrid1->currentRow(), 2);
        EXPECT_TRUE(w.FindPhrase(false));
        EXPECT_EQ(w.DrawGrid1->currentRow(), 4);

        w.RightClickCell(3, 3, Qt::NoModifier);
        EXPECT_EQ(w.FieldBoxes[0]->currentText(), "Prov");
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "");
        w.RightClickCell(3, 2, Qt::ShiftModifier);
        EXPECT_EQ(w.FieldBoxes[0]->currentText(), "Nome");
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "VERDI");

        // A drag from row 4 up to row 2 flips every row it crosses: row 3, marked before, is unmarked.
        w.ToggleRow(3);
        DragOverRows(w.DrawGrid1, 4, 2);
        EXPECT_EQ(MarkedRows(w.DrawGrid1), (std::vector<int>{2, 4}));
        EXPECT_EQ(w.MarkedCount(), 2);
        EXPECT_EQ(w.Label6->text(), "2");
        EXPECT_EQ(w.BitBtn3->text(), "Ok i 2 selezionati");
        EXPECT_EQ(w.DrawGrid1->currentRow(), 4);
        EXPECT_FALSE(w.Confirmed());
        w.ToggleRange(1, 5);  // the count follows every mark, wherever it comes from
        EXPECT_EQ(MarkedRows(w.DrawGrid1), (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(w.MarkedCount(), 3);
        w.MarkOrUnmarkAll();  // row 1 marked: unmarks every listed row
        EXPECT_EQ(w.MarkedCount(), 0);
        w.MarkOrUnmarkAll();  // row 1 unmarked: marks every listed row
        EXPECT_EQ(w.MarkedCount(), 5);
        w.MarkOrUnmarkAll();
        EXPECT_EQ(w.MarkedCount(), 0);
        w.ToggleRow(2);
        w.ShowAll();  // the list filled again: its marks are those of its elements
        EXPECT_EQ(w.MarkedCount(), 0);
        EXPECT_TRUE(MarkedRows(w.DrawGrid1).empty());
        // In single mode a drag confirms the rows it toggled.
        w.CheckBox1->setChecked(true);
        w.ToggleRange(1, 2);
        EXPECT_TRUE(w.Confirmed());
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
    EXPECT_EQ(CountSelectedElements(archive.PE), 2);
}

namespace {
// The "Prov" field (position 2) names the table "Province"; "Nome" has none.
void GiveProvATable(RecArchivio& a) {
    a.DatiCampi[2].NFTAB = "Province";
    a.DatiCampi[2].EsisteTabOk = true;
}

QColor LabelColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

void Press(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}
}  // namespace

TEST_F(SearchWindowTest, ParameterPageHoldsTheOptionsThatAreKeptBetweenShowings) {
    BuildClients(archive, Numbered(5));
    archive.NOME_ARCH7 = "Clienti";
    archive.DAT.GestFotoOk = true;
    archive.DAT.GestColoreOk = true;
    core::SearchGoToTop = true;
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetComandi);
        w.BitBtnParametri->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetParametri);
        EXPECT_EQ(w.GroupBoxParametri->title(), " Parametri per la ricerca ");
        for (QCheckBox* box : {w.CheckBoxFoto, w.CheckBoxColori, w.CheckBoxRisultati, w.CheckBoxGruppi, w.CheckBox_dpl,
                               w.CheckBox2, w.CheckBox_Otmz}) {
            EXPECT_TRUE(w.GroupBoxParametri->isAncestorOf(box)) << box->objectName().toStdString();
        }
        EXPECT_FALSE(w.GroupBoxParametri->isAncestorOf(w.CheckBox1));
        w.CheckBoxFoto->setChecked(true);
        w.CheckBoxColori->setChecked(true);
        w.CheckBox2->setChecked(false);
        w.CheckBox_Otmz->setChecked(true);
        w.BitBtnOkParametri->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetComandi);
        w.BitBtnParametri->click();  // left on the parameter page: the next showing starts on the commands
    });
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_TRUE(archive.DAT.VisFotoRicOk);
    EXPECT_TRUE(archive.DAT.VisColrRicOk);
    EXPECT_FALSE(core::SearchGoToTop);
    EXPECT_TRUE(core::OptimiseSearchColumns);
    // This workstation's option file holds them for the next run.
    RecArchivio reread;
    reread.NOME_ARCH7 = "Clienti";
    LoadLocalArchiveOptions(reread);
    EXPECT_TRUE(reread.DAT.VisFotoRicOk);
    EXPECT_TRUE(reread.DAT.VisColrRicOk);

    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheetComandi);
        EXPECT_TRUE(w.CheckBoxFoto->isChecked());
        EXPECT_FALSE(w.CheckBox2->isChecked());
        EXPECT_TRUE(w.CheckBox_Otmz->isChecked());
    });
    SearchArchive(archive, "Clienti", false, true, false);
}

TEST_F(SearchWindowTest, HelpOpensTheSearchWindowsTopic) {
    core::ProgramFolder = Base() + "Prog/";
    WriteFile("Prog/Manuale/finestraricerca.html", "<html>Ricerca</html>");
    BuildClients(archive, Numbered(3));
    std::vector<std::string> pages;
    core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { pages.push_back(h.currentPage); });
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_EQ(w.BitBtnHelp->text(), "Guida");
        ASSERT_NE(w.BitBtnHelp->menu(), nullptr);
        EXPECT_TRUE(w.BitBtnHelp->menu()->actions().contains(w.MenuHelpVisualizza));
        EXPECT_EQ(w.MenuHelpVisualizza->text(), "Visualizza");
        w.MenuHelpVisualizza->trigger();
    });
    SearchArchive(archive, "Clienti", false, true, false);
    core::SetHelpWindowTestHook(nullptr);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], Base() + "Prog/Manuale/finestraricerca.html");
}

TEST_F(SearchWindowTest, InsertPhotoCopiesAPictureToTheElementsPhotoFile) {
    BuildClients(archive, Numbered(3));
    archive.NUMARCH = 2;
    int code = 11;
    for (PuntElem e = archive.PE; e; e = e->Psucc) e->CodiceInt = code++;
    SetSearchWindowTestDriver([](TFormRicer& w) { EXPECT_TRUE(w.BitBtnFoto->isHidden()); });
    SearchArchive(archive, "Clienti", false, true, false);  // no photos managed: no button

    archive.DAT.GestFotoOk = true;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(platform::ToQtPath(Base() + "rosso.png"), "PNG"));
    ASSERT_TRUE(red.save(platform::ToQtPath(Base() + "rosso.jpg"), "JPG"));
    WriteFile("finta.jpg", "non sono una foto");
    std::string chosen;
    core::SetFileDialogHook([&](bool save, const std::string&, const std::string&, const std::string&) {
        EXPECT_FALSE(save);
        return chosen;
    });
    std::string target;
    GetElementPhotoPath(archive, archive.PE->Psucc, target);  // row 2, code 12
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        EXPECT_FALSE(w.BitBtnFoto->isHidden());
        w.DrawGrid1->setCurrentCell(2, 1);
        // A PNG is stored as the element's JPEG, its folder created.
        chosen = Base() + "rosso.png";
        EXPECT_TRUE(w.InsertPhoto());
        EXPECT_EQ(QImageReader(platform::ToQtPath(target)).format(), "jpeg");
        // An existing photo is replaced only when the user agrees.
        messages.answers = {core::AnswerNo};
        chosen = Base() + "rosso.jpg";
        EXPECT_FALSE(w.InsertPhoto());
        EXPECT_TRUE(messages.Contains("Confermi riscrittura " + target));
        messages.answers = {core::AnswerYes};
        EXPECT_TRUE(w.InsertPhoto());
        // Files that are not pictures, missing or no plain file (a pipe named like a picture, which
        // would keep the window waiting for a writer) are refused, at once, saying why.
        ASSERT_EQ(::mkfifo((Base() + "tubo.jpg").c_str(), 0600), 0);
        const struct {
            std::string file;
            std::string message;
        } refused[] = {
            {Base() + "finta.jpg", "File immagine non valido: " + Base() + "finta.jpg"},
            {Base() + "manca.jpg", "Impossibile aprire il file " + Base() + "manca.jpg: file non trovato"},
            {Base() + "tubo.jpg",
             "Impossibile aprire il file " + Base() +
                 "tubo.jpg: non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)"},
        };
        for (const auto& [bad, message] : refused) {
            messages.Clear();
            chosen = bad;
            EXPECT_FALSE(w.InsertPhoto()) << bad;
            EXPECT_TRUE(messages.Contains(message)) << bad;
        }
        chosen.clear();  // cancelled
        EXPECT_FALSE(w.InsertPhoto());
    });
    SearchArchive(archive, "Clienti", false, true, false);
    core::SetFileDialogHook(nullptr);
    QFile copy(platform::ToQtPath(target)), original(platform::ToQtPath(Base() + "rosso.jpg"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());  // a JPEG is copied byte for byte
}

TEST_F(SearchWindowTest, FieldTablePicksRowValuesAndIsRebuiltFromTheListedValues) {
    BuildClients(archive, Numbered(5));
    GiveProvATable(archive);
    const char* provs[] = {"MI", "TO", "MI", "RM", ""};
    for (int i = 0; i < 5; ++i) SetProv(archive, i, provs[i]);
    const std::string table = core::TableFilePath("Province");
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    ASSERT_TRUE(core::WriteTableFile(table, {{"MI", "Milano"}, {"TO", "Torino"}}));
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        // All fields: no table; the menu entries show with the all-fields label.
        EXPECT_FALSE(w.TableButtons[0]->isEnabled());
        EXPECT_FALSE(w.LabelTuttiCampi->isHidden());
        EXPECT_TRUE(w.MenuTabellaCampo->isVisible());
        EXPECT_FALSE(w.MenuTabellaCampo->isEnabled());
        EXPECT_TRUE(w.MenuCreaTabella->isVisible());
        w.FieldBoxes[0]->setCurrentIndex(1);  // "Nome": no table
        EXPECT_FALSE(w.TableButtons[0]->isEnabled());
        w.FieldBoxes[0]->setCurrentIndex(2);
        EXPECT_TRUE(w.TableButtons[0]->isEnabled());
        EXPECT_TRUE(w.MenuTabellaCampo->isEnabled());

        QTimer::singleShot(0, [] {
            core::TFormTabell* t = core::TableWindow();
            EXPECT_EQ(platform::FromQt(t->windowTitle()), "Tabella Prov");
            t->StringGrid1_Vis->setCurrentCell(2, 0);
            t->BitBtn1->click();
        });
        w.TableButtons[0]->click();
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "TO");
        QTimer::singleShot(0, [] {
            core::TFormTabell* t = core::TableWindow();
            t->StringGrid1_Vis->setCurrentCell(1, 0);
            t->BitBtn1->click();
        });
        w.MenuTabellaCampo->trigger();
        EXPECT_EQ(w.ValueBoxes[0]->currentText(), "MI");

        // Row 2 has its own button; the menu entries belong to row 1 alone.
        w.BitBtnPiu1->click();
        EXPECT_FALSE(w.MenuTabellaCampo->isVisible());
        EXPECT_FALSE(w.MenuCreaTabella->isVisible());
        w.FieldBoxes[1]->setCurrentIndex(1);
        EXPECT_FALSE(w.TableButtons[1]->isEnabled());
        w.FieldBoxes[1]->setCurrentIndex(2);
        EXPECT_TRUE(w.TableButtons[1]->isEnabled());
        w.BitBtnPiu1->click();

        // Rebuilt from the grid: refused first, then each listed value once, at its last place.
        messages.answers = {core::AnswerNo};
        w.MenuCreaTabella->trigger();
        EXPECT_TRUE(messages.Contains("Confermi riscrittura tabella campo"));
        std::vector<core::TableRow> rows;
        ASSERT_TRUE(core::ReadTableFile(table, rows));
        EXPECT_EQ(rows.size(), 2u);
        messages.answers = {core::AnswerYes};
        w.MenuCreaTabella->trigger();
        ASSERT_TRUE(core::ReadTableFile(table, rows));
        const std::vector<core::TableRow> expected = {{"TO", ""}, {"MI", ""}, {"RM", ""}};
        EXPECT_EQ(rows, expected);
    });
    SearchArchive(archive, "Clienti", false, true, false);
}

TEST_F(SearchWindowTest, RowLabelsColourTheNegatedConditionsAndFollowTheRows) {
    BuildClients(archive, Numbered(5));
    SetSearchWindowTestDriver([](TFormRicer& w) {
        const QColor navy(0, 0, 0x80), red(0xFF, 0, 0);
        EXPECT_EQ(LabelColour(w.LabelCampo), navy);
        EXPECT_EQ(w.LabelTuttiCampi->text(), "T u t t i    i    c a m p i");
        EXPECT_EQ(w.GroupBox2->maximumHeight(), 107);
        w.ConditionBoxes[0]->setCurrentIndex(11);  // "che NON contengono" stays with all fields
        EXPECT_EQ(w.ConditionBoxes[0]->currentIndex(), 11);
        for (QLabel* l : {w.LabelCampo, w.LabelCondizione, w.LabelValore}) EXPECT_EQ(LabelColour(l), red);

        // A field and "uguali a", then the all-fields label: back to "che contengono".
        w.FieldBoxes[0]->setCurrentIndex(1);
        w.ConditionBoxes[0]->setCurrentIndex(2);
        EXPECT_EQ(LabelColour(w.LabelCampo), navy);
        Press(w.LabelTuttiCampi);
        EXPECT_EQ(w.FieldBoxes[0]->currentIndex(), 0);
        EXPECT_EQ(w.ConditionBoxes[0]->currentIndex(), 1);

        // Duplicates need no value: value box, table button, "valore" and the menu entries hide.
        w.FieldBoxes[0]->setCurrentIndex(1);
        w.ConditionBoxes[0]->setCurrentIndex(8);
        EXPECT_TRUE(w.ValueBoxes[0]->isHidden());
        EXPECT_TRUE(w.TableButtons[0]->isHidden());
        EXPECT_TRUE(w.LabelValore->isHidden());
        EXPECT_FALSE(w.MenuCreaTabella->isVisible());
        w.ConditionBoxes[0]->setCurrentIndex(0);
        EXPECT_FALSE(w.ValueBoxes[0]->isHidden());

        // Rows 2 and 3: the all-fields label hides, the panel grows to its full height with row 3.
        w.BitBtnPiu1->click();
        EXPECT_TRUE(w.LabelTuttiCampi->isHidden());
        EXPECT_EQ(w.GroupBox2->maximumHeight(), 107);
        w.BitBtnPiu2->click();
        EXPECT_EQ(w.GroupBox2->maximumHeight(), 130);
        w.FieldBoxes[2]->setCurrentIndex(2);
        w.ConditionBoxes[2]->setCurrentIndex(12);  // "NON duplicati" on row 3
        EXPECT_TRUE(w.ValueBoxes[2]->isHidden());
        EXPECT_EQ(LabelColour(w.LabelCondizione), red);
        w.BitBtnPiu1->click();  // hiding row 2 hides row 3
        EXPECT_TRUE(w.FieldBoxes[2]->isHidden());
        EXPECT_EQ(w.GroupBox2->maximumHeight(), 107);
        EXPECT_FALSE(w.LabelTuttiCampi->isHidden());
    });
    SearchArchive(archive, "Clienti", false, true, false);
}

TEST_F(SearchWindowTest, PickArchiveElementSearchesEveryElementAndRestoresTheActiveChoice) {
    BuildClients(archive, {"ROSSI", "ROSA", "BIANCHI", "ROSSINI"});
    archive.DAT.iNcAttivo = 2;  // "Prov": S active, N not
    archive.DAT.TpRicAttivo = 0;  // "si"
    for (int i = 0; i < 4; ++i) SetProv(archive, i, i % 2 ? "N" : "S");
    int listed = -1, choice = -1;
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        listed = w.Hits();
        choice = w.ActiveChoice();
        w.BitBtnAnnulla->click();
    });
    SearchArchive(archive, "Clienti", false, true, false);
    EXPECT_EQ(listed, 2);  // the search window keeps the active ones
    EXPECT_EQ(choice, 0);
    std::string result;
    PickArchiveElement(1, archive, "ROS", false, result);
    EXPECT_EQ(listed, 3);  // ROSA is not active, and listed all the same
    EXPECT_EQ(choice, 0);
    PickArchiveElement(1, archive, "", false, result);
    EXPECT_EQ(listed, 4);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(archive.DAT.TpRicAttivo, 0);
}

#include <QMenuBar>
#include <QTest>

namespace {

// The search window's menu bar: every command of the window, with its key working wherever the focus
// is; commands the window does not offer are disabled, and so are their keys.
TEST_F(SearchWindowTest, MenuBarCommandsAndTheirKeys) {
    BuildClients(archive, {"ROSSI", "ROSA", "BIANCHI", "VERDI"});
    std::vector<std::string> texts;
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        auto* bar = w.findChild<QMenuBar*>("MainMenu1");
        ASSERT_NE(bar, nullptr);
        for (QAction* top : bar->actions()) {
            for (QAction* a : top->menu()->actions()) {
                if (!a->isSeparator()) texts.push_back(platform::FromQt(a->text()));
            }
        }
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
        QWidget* outside = w.CheckBox_RicA1;  // the focus away from the grid
        outside->setFocus();
        // "Tutto l'archivio" is not offered here: F4 chooses nothing and the window stays.
        EXPECT_FALSE(w.MenuScegliArchivio->isEnabled());
        QTest::keyClick(outside, Qt::Key_F4);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.MenuNuovo->isVisible());
        // F12 searches the whole archive, F9 among the elements found.
        w.ValueBoxes[0]->setCurrentText("ROS");
        QTest::keyClick(outside, Qt::Key_F12);
        EXPECT_EQ(w.Hits(), 2);
        EXPECT_TRUE(w.MenuCercaTabella->isEnabled());
        w.ValueBoxes[0]->setCurrentText("ROSA");
        QTest::keyClick(outside, Qt::Key_F9);
        EXPECT_EQ(w.Hits(), 1);
        // F6 goes back to the first search's results; "Vis. tutto l'archivio" lists every element.
        QTest::keyClick(outside, Qt::Key_F6);
        EXPECT_EQ(w.Hits(), 2);
        w.MenuVisTutto->trigger();
        EXPECT_EQ(w.Hits(), 4);
        // F8 ticks "Seleziona un solo Cliente" and its entry; again, unticks both.
        EXPECT_EQ(w.MenuSelezionaUnoSolo->text(), "Seleziona un solo Cliente");
        QTest::keyClick(outside, Qt::Key_F8);
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_TRUE(w.MenuSelezionaUnoSolo->isChecked());
        QTest::keyClick(outside, Qt::Key_F8);
        EXPECT_FALSE(w.CheckBox1->isChecked());
        // "Seleziona / deseleziona" marks every listed row; F2 chooses them.
        w.MenuSelezionaTutti->trigger();
        EXPECT_EQ(w.MarkedCount(), 4);
        QTest::keyClick(outside, Qt::Key_F2);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, false, false));
    EXPECT_EQ(CountSelectedElements(archive.PE), 4);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Cerca su tutto l'archivio", "Cerca sugli elementi in tabella", "Vis. tutto l'archivio",
                         "Vis. Ric. precedente", "Vis. Ric. successiva", "Ricerca per Gruppi",
                         "Seleziona un solo Cliente", "Seleziona / deseleziona", "Scegli gli elementi selezionati",
                         "Scegli tutti gli elementi in tabella", "Scegli tutto l'archivio", "Inserisci nuovo elemento",
                         "Tabella associata al campo", "Crea tabella ass. al campo", "Ottimizza larghezza colonne",
                         "Larghezza colonne di default", "Visualizza"}));
}

// Where the caller offers them, F4 chooses the whole archive and "Inserisci nuovo elemento" shows.
TEST_F(SearchWindowTest, WholeArchiveKeyWorksWhereItIsOffered) {
    BuildClients(archive, Numbered(5));
    SetSearchWindowTestDriver([&](TFormRicer& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
        EXPECT_TRUE(w.MenuNuovo->isVisible());
        w.CheckBox_RicA1->setFocus();
        QTest::keyClick(w.CheckBox_RicA1, Qt::Key_F4);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, true));
    EXPECT_EQ(CountSelectedElements(archive.PE), 5);
}

}  // namespace
