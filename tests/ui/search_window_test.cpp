// The search window driven offscreen: opening sizes, the limit of listed elements, marking and the
// OK captions, single choice, the entries' results and the default column widths.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/search_groups.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "core/last_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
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

std::string Cell(QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? platform::FromQt(item->text()) : std::string();
}

class SearchWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetArchiveGlobals();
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

        w.ToggleRange(4, 2);
        EXPECT_EQ(w.MarkedCount(), 3);
        EXPECT_FALSE(w.Confirmed());
        w.MarkOrUnmarkAll();  // row 1 unmarked: marks every listed row
        EXPECT_EQ(w.MarkedCount(), 5);
        w.MarkOrUnmarkAll();
        EXPECT_EQ(w.MarkedCount(), 0);
        // In single mode a drag confirms the rows it toggled.
        w.CheckBox1->setChecked(true);
        w.ToggleRange(1, 2);
        EXPECT_TRUE(w.Confirmed());
    });
    EXPECT_TRUE(SearchArchive(archive, "Clienti", false, true, false));
    EXPECT_EQ(CountSelectedElements(archive.PE), 2);
}
