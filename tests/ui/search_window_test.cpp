// The search window driven offscreen: opening sizes, the limit of listed elements, marking and the
// OK captions, single choice, the entries' results and the default column widths.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/ui/tform_ricer.h"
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
