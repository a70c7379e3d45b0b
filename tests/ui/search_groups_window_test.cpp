// The search-groups window driven offscreen: adding, deleting and choosing groups, the results of
// its buttons, and the hook routine the element editor uses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "archives/search_groups.h"
#include "archives/ui/tform_riccat.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

using namespace archives;

namespace {

// Each line is "code|name" ended by CRLF, and leading tabs give the depth: NORD holds LOMBARDIA,
// which holds MILANO; LAZIO holds LATINA; SUD is top level. The highest code is 6, so an added
// group gets 7.
const char* const kTree = "1|NORD\r\n\t3|LOMBARDIA\r\n\t\t6|MILANO\r\n2|LAZIO\r\n\t4|LATINA\r\n5|SUD\r\n";

class SearchGroupsWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Points the shared data folder at the test's Dati folder, so the window reads the
        // CatRc4.dat written below. The search-group globals are reset so no choice is carried
        // over from an earlier test.
        core::SharedDataFolder = Base() + "Dati/";
        ResetSearchGroupGlobals();
        WriteFile("Dati/CatRc4.dat", kTree);
    }
    void TearDown() override {
        // Cleared so a later test never runs this test's callback.
        SetSearchGroupsTestDriver(nullptr);
        BaseFolderTest::TearDown();
    }
    // An ASSERT in a void helper returns only from the helper, so the calling test carries on
    // after a failed lookup.
    static void Select(TFormRicCat& w, int code) {
        QTreeWidgetItem* item = w.FindItem(code);
        ASSERT_NE(item, nullptr);
        w.TreeView1->setCurrentItem(item);
    }
};

}  // namespace

TEST_F(SearchGroupsWindowTest, AddingASubGroupGivesTheNextCodeAndItsPathAndSavesTheTree) {
    SetSearchGroupsTestDriver([](TFormRicCat& w) {
        EXPECT_EQ(w.windowTitle(), "Gruppi per la Ricerca");
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 3);
        // Nothing selected yet: the selection buttons wait for a group.
        EXPECT_FALSE(w.BitBtnSeleziona->isEnabled());
        EXPECT_EQ(w.BitBtnSeleziona->text(), "Associa");
        w.CheckBoxModifica->setChecked(true);
        EXPECT_EQ(w.BitBtnSeleziona->text(), "Seleziona e Salva");
        EXPECT_FALSE(w.PanelInserisci->isHidden());
        Select(w, 2);
        EXPECT_EQ(w.Label1->text(), "LAZIO");
        w.Edit1->setText("ROMA");
        w.BitBtnSottogr->click();
        w.BitBtnSeleziona->click();  // chooses ROMA, and saves since editing is on
    });
    std::string path;
    ASSERT_TRUE(AssignSearchGroup(4, path));
    // The path starts with the chosen code and climbs through its parents: ROMA 7 under LAZIO 2
    // gives "|7|2|".
    EXPECT_EQ(path, "|7|2|");
    EXPECT_EQ(ChosenSearchGroupPath, "|7|2|");
    // ROMA is written as LAZIO's last child, one tab deep, before SUD.
    EXPECT_EQ(ReadFile("Dati/CatRc4.dat"),
              "1|NORD\r\n\t3|LOMBARDIA\r\n\t\t6|MILANO\r\n2|LAZIO\r\n\t4|LATINA\r\n\t7|ROMA\r\n5|SUD\r\n");
}

TEST_F(SearchGroupsWindowTest, ButtonResultsAndClicks) {
    struct Case {
        const char* what;
        std::function<void(TFormRicCat&)> drive;
        int result;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"Annulla", [](TFormRicCat& w) { w.BitBtnAnnulla->click(); }, -3, ""},
        {"closed without a button", [](TFormRicCat&) {}, -3, ""},
        {"-> Ricerca", [](TFormRicCat& w) {
             Select(w, 4);
             w.BitBtnRicerca->click();
         }, -1, ""},
        {"main button with nothing selected", [](TFormRicCat& w) { w.ChooseSelected(); }, -1, ""},
        {"click on a group that is not the first", [](TFormRicCat& w) { w.ClickGroup(w.FindItem(6)); }, 6, "|6|3|1|"},
        {"double click on the first group", [](TFormRicCat& w) {
             emit w.TreeView1->itemDoubleClicked(w.TreeView1->topLevelItem(0), 0);
         }, 1, "|1|"},
    };
    for (const Case& c : cases) {
        SetSearchGroupsTestDriver(c.drive);
        // Results checked: -3 for Annulla or a window closed without a button, -1 for "-> Ricerca"
        // or nothing selected, otherwise the code chosen, with ChosenSearchGroupPath holding its
        // path, such as "|6|3|1|" for MILANO.
        EXPECT_EQ(ShowSearchGroups(4, false, true), c.result) << c.what;
        EXPECT_EQ(ChosenSearchGroupPath, c.path) << c.what;
    }

    // A click on the first group only selects it; while editing no click chooses.
    SetSearchGroupsTestDriver([](TFormRicCat& w) {
        EXPECT_TRUE(w.BitBtnRicerca->isHidden());  // not offered here
        EXPECT_EQ(w.BitBtnSeleziona->text(), "Seleziona");
        w.ClickGroup(w.TreeView1->topLevelItem(0));
        // A single click on the first group leaves the result at -3 and only fills LabelNome.
        EXPECT_EQ(w.Result(), -3);
        EXPECT_EQ(w.LabelNome->text(), "NORD");
        w.CheckBoxModifica->setChecked(true);
        w.ClickGroup(w.FindItem(5));
        // With editing ticked, clicking group 5 chooses nothing either.
        EXPECT_EQ(w.Result(), -3);
    });
    EXPECT_EQ(ShowSearchGroups(4, false, false), -3);
    // Nothing chosen: the tree file is as it was.
    EXPECT_EQ(ReadFile("Dati/CatRc4.dat"), kTree);
}

TEST_F(SearchGroupsWindowTest, DeletingEveryGroupAndSavingDeletesTheFile) {
    SetSearchGroupsTestDriver([this](TFormRicCat& w) {
        w.CheckBoxModifica->setChecked(true);
        Select(w, 2);
        // Each confirmation consumes the next queued answer.
        messages.answers = {core::AnswerYes};
        w.DeleteSelected();
        EXPECT_TRUE(messages.Contains("Confermi cancellazione \"LAZIO\""));
        EXPECT_EQ(w.FindItem(4), nullptr);  // its sub-groups went with it
        // A question refused, or answered with Return, keeps the group.
        messages.answers = {core::AnswerNo};
        Select(w, 1);
        w.DeleteSelected();
        EXPECT_NE(w.FindItem(1), nullptr);
        // The answer queue is now empty, and the group still stays.
        w.DeleteSelected();
        EXPECT_NE(w.FindItem(1), nullptr);
        for (int code : {1, 5}) {
            Select(w, code);
            messages.answers = {core::AnswerYes};
            w.DeleteSelected();
        }
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
        w.BitBtnSalva->click();
    });
    EXPECT_EQ(ShowSearchGroups(4, false, false), -3);
    // Deleting every group and then saving removes CatRc4.dat rather than leaving an empty file.
    EXPECT_FALSE(SearchGroupsFileExists(4));
}

TEST_F(SearchGroupsWindowTest, RenameEmptyNameAndTheExpandChoiceIsRemembered) {
    core::SearchGroupsExpanded = true;
    SetSearchGroupsTestDriver([](TFormRicCat& w) {
        EXPECT_TRUE(w.CheckBoxEspandi->isChecked());
        EXPECT_TRUE(w.FindItem(1)->isExpanded());
        w.CheckBoxEspandi->setChecked(false);
        EXPECT_FALSE(w.FindItem(1)->isExpanded());
        w.CheckBoxModifica->setChecked(true);
        Select(w, 5);
        // The spaces are kept: the file below holds "5| ISOLE ".
        w.Edit1->setText(" ISOLE ");
        w.BitBtnRinomina->click();
        w.Edit1->clear();
        QTreeWidgetItem* added = w.AddGroup();
        // With Edit1 empty the new group is named "  ...  ", and it takes code 7.
        EXPECT_EQ(added->text(0), "  ...  ");
        w.BitBtnSalva->click();
    });
    EXPECT_EQ(ShowSearchGroups(4, true, false), -3);
    // Unticking the expand box is written back to the global setting when the window closes.
    EXPECT_FALSE(core::SearchGroupsExpanded);
    // The new name is kept untrimmed; the new group comes after the selected one at its level.
    EXPECT_EQ(ReadFile("Dati/CatRc4.dat"),
              "1|NORD\r\n\t3|LOMBARDIA\r\n\t\t6|MILANO\r\n2|LAZIO\r\n\t4|LATINA\r\n5| ISOLE \r\n7|  ...  \r\n");
}

TEST_F(SearchGroupsWindowTest, AMissingFileGivesAnEmptyTreeWhoseFirstGroupCanBeAdded) {
    SetSearchGroupsTestDriver([](TFormRicCat& w) {
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
        w.CheckBoxModifica->setChecked(true);
        EXPECT_TRUE(w.BitBtnGruppo->isEnabled());
        w.Edit1->setText("CENTRO");
        // With no file the tree is empty, so the first group added gets code 1.
        EXPECT_EQ(w.AddGroup()->data(0, Qt::UserRole).toInt(), 1);
        w.BitBtnSeleziona->click();
    });
    EXPECT_EQ(ShowSearchGroups(9, false, true), 1);
    // Choosing while editing is on saves the tree, creating CatRc9.dat.
    EXPECT_EQ(ReadFile("Dati/CatRc9.dat"), "1|CENTRO\r\n");
}
