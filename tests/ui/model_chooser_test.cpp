// The model chooser and the two small dialogs of the editor's grids, driven as a user drives them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/ui/radio_group.h"
#include "documents/ui/tform_sysfat.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "ui/print_window_support.h"

using namespace printing;

namespace {

// Fixture for the chooser tests, built on PrintWindowTest. Its helpers read the chooser's visible
// model list and tick one feature label, so each test can drive the window and check what it
// shows.
class ModelChooserTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        // Reset before each test because the enlarged-preview test shows the flag stays set after
        // the chooser closes. Without this, a test's starting state would depend on the order the
        // tests run in.
        ChooserPreviewEnlarged = false;
    }
    // Returns the row texts of ListBox_Vis in display order, so the comparisons below check the
    // order of the names as well as the set of names.
    static std::vector<std::string> Shown(const TFormLeggiPdp& w) {
        std::vector<std::string> names;
        for (int i = 0; i < w.ListBox_Vis->count(); ++i) names.push_back(w.ListBox_Vis->item(i)->text().toStdString());
        return names;
    }
    // Ticks the single CheckListBox1 row whose text matches exactly. If the label is absent or
    // appears twice, ASSERT_EQ returns from the helper before front() is reached.
    static void Check(TFormLeggiPdp& w, const char* label) {
        const auto items = w.CheckListBox1->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << label;
        items.front()->setCheckState(Qt::Checked);
    }
};

}  // namespace

TEST_F(ModelChooserTest, AnUpperCaseFileIsListedAndChosenByItsName) {
    // After the rename, FATTURA.PDP is the folder's only model. The list expects it as "Fattura",
    // the same capitalisation that shows "DdT Def" as "Ddt def" in the next test.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(ModelPath("Fattura Def")),
                              QString::fromStdString(core::BuildPath(core::SharedDataFolder, "FATTURA.PDP"))));
    // The driver acts on the open chooser and returns w.result(), the code set by the button it
    // clicked.
    SetLeggiPdpTestDriver([](TFormLeggiPdp& w) {
        EXPECT_EQ(Shown(w), std::vector<std::string>{"Fattura"});
        EXPECT_TRUE(w.GroupBox3->isHidden());  // no feature codes in the names
        // The current name is no file of the folder: nothing drawn and no row marked.
        EXPECT_EQ(w.GroupBox_Anteprima->title().toStdString(), " Anteprima: Altro ");
        EXPECT_TRUE(w.Image1->pixmap().isNull());
        EXPECT_EQ(w.ListBox_Vis->currentRow(), -1);
        w.ListBox_Vis->setCurrentRow(0);
        EXPECT_EQ(w.GroupBox_Anteprima->title().toStdString(), " Anteprima: Fattura ");
        EXPECT_FALSE(w.Image1->pixmap().isNull());  // the model drawn with a document
        w.BitBtn_OK->click();
        return w.result();
    });
    // With true, the preview chooser runs the driver, and OK replaces the slot's "Altro" with the
    // chosen row's name.
    EXPECT_EQ(ChoosePrintModel(true, "Altro", "1"), "Fattura");
    EXPECT_FALSE(ThumbnailMode);
}

TEST_F(ModelChooserTest, FeatureCodesFilterTheListAndCancelKeepsTheCurrentName) {
    InstallModel("DdT Def");
    // Three copies of the invoice model whose names carry dash-separated codes, one padded with
    // spaces and ending in a dash.
    for (const char* name : {"Fattura-im", "Fattura-im-ca", "Bolla   -cl-"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(ModelPath("Fattura Def")), QString::fromStdString(ModelPath(name))));
    SetLeggiPdpTestDriver([](TFormLeggiPdp& w) {
        // The list is alphabetical. The padded name appears only as "Bolla", while the Fattura
        // copies keep their suffixes.
        EXPECT_EQ(Shown(w), (std::vector<std::string>{"Bolla", "Ddt def", "Fattura def", "Fattura-im", "Fattura-im-ca"}));
        std::vector<std::string> labels;
        for (int i = 0; i < w.CheckListBox1->count(); ++i) labels.push_back(w.CheckListBox1->item(i)->text().toStdString());
        EXPECT_EQ(labels, (std::vector<std::string>{"Codice Articolo", "Fattura Immediata", "Numero Colli"}));
        EXPECT_EQ(w.GroupBox3->title().toStdString(), " Visualizza solo i modelli con ... ");
        // "Codice Articolo" leaves only Fattura-im-ca, the one name carrying "-ca".
        Check(w, "Codice Articolo");
        EXPECT_EQ(Shown(w), std::vector<std::string>{"Fattura-im-ca"});
        // CheckBox1 inverts the filter: with the same label still ticked, the list becomes the
        // four models without "-ca".
        w.CheckBox1->setChecked(true);
        EXPECT_EQ(w.GroupBox3->title().toStdString(), " NON visualizzare i modelli con ... ");
        EXPECT_EQ(Shown(w), (std::vector<std::string>{"Bolla", "Ddt def", "Fattura def", "Fattura-im"}));
        // In the inverted list, row 3 is Fattura-im, so CurrentModelName follows the selection.
        w.ListBox_Vis->setCurrentRow(3);
        EXPECT_EQ(w.CurrentModelName(), "Fattura-im");
        w.BitBtn_Annulla->click();
        return w.result();
    });
    // Annulla returns the slot's name exactly as passed in, "Fattura Def", not the list's "Fattura
    // def".
    EXPECT_EQ(ChoosePrintModel(true, "Fattura Def", "2"), "Fattura Def");
}

TEST_F(ModelChooserTest, EnlargedPreviewStepsThroughTheModels) {
    InstallModel("DdT Def");
    SetLeggiPdpTestDriver([](TFormLeggiPdp& w) {
        // The list holds "Ddt def" and "Fattura def", so the current model is the last row.
        EXPECT_EQ(w.CurrentModelName(), "Fattura def");
        w.BitBtn_Ingrandisci->click();
        EXPECT_TRUE(w.GroupBox_Modelli->isHidden());
        EXPECT_FALSE(w.Panel_Nav->isHidden());
        // On the last row, Prec is enabled and Succ is not. After one step back to row 0, Prec is
        // disabled too.
        EXPECT_TRUE(w.BitBtn_Prec->isEnabled());
        EXPECT_FALSE(w.BitBtn_Succ->isEnabled());
        w.BitBtn_Prec->click();
        EXPECT_EQ(w.CurrentModelName(), "Ddt def");
        EXPECT_FALSE(w.BitBtn_Prec->isEnabled());
        // Scegli closes the enlarged view with the previewed model, which ShowModelChooser then
        // returns.
        w.BitBtn_Scegli->click();
        return w.result();
    });
    EXPECT_EQ(ShowModelChooser("Fattura def"), "Ddt def");
    EXPECT_TRUE(ChooserPreviewEnlarged);  // for the rest of the run
    ChooserPreviewEnlarged = false;
}

TEST_F(ModelChooserTest, DeletingAsksFirstAndRemovesTheFile) {
    InstallModel("DdT Def");
    // The two confirmations take these answers in order: the first click gets No, the second Yes.
    messages.answers = {core::AnswerNo, core::AnswerYes};
    SetLeggiPdpTestDriver([](TFormLeggiPdp& w) {
        w.ListBox_Vis->setCurrentRow(0);
        w.BitBtn_Cancella->click();  // "no"
        EXPECT_EQ(Shown(w).size(), 2u);
        w.BitBtn_Cancella->click();  // "yes"
        EXPECT_EQ(Shown(w), std::vector<std::string>{"Fattura def"});
        // Closes without clicking a button. The deletion already happened while the chooser was
        // open.
        return int(QDialog::Rejected);
    });
    ShowModelChooser("Ddt def");
    EXPECT_TRUE(messages.Contains("Confermi cancellazione modello \"Ddt def\""));
    // Looked up case-insensitively, so no differently cased copy of the deleted file remains
    // either.
    EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ModelPath("DdT Def"))));
    EXPECT_TRUE(platform::FileExists(ModelPath("Fattura Def")));
}

// The slot receives what the chooser returns: never the name of a model deleted in it.
TEST_F(ModelChooserTest, AModelDeletedInTheChooserNeverGoesIntoTheSlot) {
    // When the slot's own model is deleted, both OK and Annulla yield an empty name unless another
    // model is picked afterwards. Deleting a different model leaves the slot's model untouched.
    const struct Case {
        const char* slot;      // the slot's model when the chooser opens
        const char* deleted;   // the model shown and deleted
        const char* thenPick;  // the model previewed afterwards; none: the window is closed as it is
        bool ok;               // closed with "OK" (else "Annulla")
        const char* expected;
    } cases[] = {
        {"Ddt def", "Ddt def", nullptr, true, ""},
        {"Ddt def", "Ddt def", nullptr, false, ""},
        {"Ddt def", "Ddt def", "Fattura def", true, "Fattura def"},
        {"Fattura def", "Ddt def", nullptr, false, "Fattura def"},
        {"Fattura def", "Ddt def", nullptr, true, "Fattura def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " / " + c.deleted + (c.ok ? " OK" : " Annulla"));
        // Each case deletes "DdT Def", so it is installed again and one Yes is queued for its
        // confirmation.
        InstallModel("DdT Def");
        messages.answers = {core::AnswerYes};
        SetLeggiPdpTestDriver([&c](TFormLeggiPdp& w) {
            const auto rows = w.ListBox_Vis->findItems(c.deleted, Qt::MatchExactly);
            EXPECT_EQ(rows.size(), 1);
            // Guarded so that a missing row fails the EXPECT above instead of calling front() on
            // an empty list.
            if (!rows.empty()) w.ListBox_Vis->setCurrentItem(rows.front());
            w.BitBtn_Cancella->click();
            EXPECT_TRUE(w.ListBox_Vis->findItems(c.deleted, Qt::MatchExactly).empty());
            if (c.thenPick)
                w.ListBox_Vis->setCurrentItem(w.ListBox_Vis->findItems(c.thenPick, Qt::MatchExactly).front());
            (c.ok ? w.BitBtn_OK : w.BitBtn_Annulla)->click();
            return w.result();
        });
        EXPECT_EQ(ChoosePrintModel(true, c.slot, "1"), c.expected);
    }
}

TEST_F(ModelChooserTest, WithoutPreviewAFileDialogGivesTheModelName) {
    std::string title;
    // The hook checks that an open dialog (save false) with the model filter is asked for. It
    // returns the full path, and the chooser returns only the name "Fattura Def".
    core::SetFileDialogHook([&](bool save, const std::string& t, const std::string&, const std::string& filter) {
        EXPECT_FALSE(save);
        EXPECT_EQ(filter, "File Parametri |*.Pdp");
        title = t;
        return ModelPath("Fattura Def");
    });
    EXPECT_EQ(ChoosePrintModel(false, "Altro", "3"), "Fattura Def");
    // The slot number "3" passed to ChoosePrintModel ends the dialog title.
    EXPECT_EQ(title, "Parametri per la stampa su modulo prestampato 3");
    // An empty path, as from a cancelled dialog, keeps the slot's "Altro".
    core::SetFileDialogHook([](bool, const std::string&, const std::string&, const std::string&) { return std::string(); });
    EXPECT_EQ(ChoosePrintModel(false, "Altro", "3"), "Altro");
}

TEST_F(ModelChooserTest, AlignmentAndShapeKindDialogs) {
    SetScAllineamTestDriver([](TFormScAllineam& w) {
        EXPECT_EQ(w.windowTitle(), "Scelta Allineamento");
        // Code 103 opens on item 3 with CheckBox1 ticked. With the box left ticked, choosing item
        // 2 returns 102, so the last digit follows the item.
        EXPECT_EQ(w.RadioGroup1->ItemIndex(), 3);  // "a destra"
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_TRUE(w.GroupBox_Spaziare->isHidden());
        w.RadioGroup1->SetItemIndex(2);
        w.BitBtn_OK->click();
        return w.result();
    });
    int code = 103;
    EXPECT_TRUE(ChooseAlignment(code, true));
    EXPECT_EQ(code, 102);
    SetScAllineamTestDriver([](TFormScAllineam& w) {
        w.BitBtn_Annulla->click();
        return w.result();
    });
    // Annulla returns false and leaves the code at 102.
    EXPECT_FALSE(ChooseAlignment(code, true));
    EXPECT_EQ(code, 102);

    SetScTipoTestDriver([](TFormScTipo& w) {
        EXPECT_EQ(w.RadioGroup1->ItemIndex(), 0);  // kind 0 shows the first item
        EXPECT_TRUE(w.Label1->isHidden());
        w.RadioGroup1->SetItemIndex(4);
        w.BitBtn_OK->click();
        return w.result();
    });
    int kind = 0;
    // Item 4 returns kind 5, one above its index, while kind 0 opens on item 0.
    EXPECT_TRUE(ChooseShapeKind(kind));
    EXPECT_EQ(kind, 5);
}

// The document parameters window reaches the chooser and the editor for its modules: a model chosen for
// a module brings its question labels, and names changed in the editor's "Testata 2" come back.
TEST_F(ModelChooserTest, DocumentParametersChooseAndEditTheirModels) {
    InstallModel("DdT Def");
    // ModuleButtons[1] is checked, and the title ends in 2, the module's number.
    core::SetFileDialogHook([](bool, const std::string& title, const std::string&, const std::string&) {
        EXPECT_EQ(title, "Parametri per la stampa su modulo prestampato 2");
        return ModelPath("DdT Def");
    });
    SetModPdPTestDriver([](TFormModPdP& w) {
        EXPECT_EQ(w.windowTitle(), "Modifica File Parametri DdT Def");
        core::SetGridCell(w.Grid(Header2Grid), 1, 1, "Causale");
        w.BitBtn_OK->click();
        return w.result();
    });
    documents::SetSysFatTestDriver([](documents::TFormSysFat& w) {
        w.ModuleButtons[1]->setChecked(true);
        // With the preview off, Sfoglia goes through the file dialog hook instead of the chooser.
        w.CheckBox_Anteprima->setChecked(false);
        w.Button_Sfoglia->click();
        EXPECT_EQ(w.ModuleEdits[1]->text(), "DdT Def");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 1), "Causale del trasporto");
        // Row 5 is empty because only rows 1 to 4 receive the model's question labels.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 5, 1), "");  // the model names four questions
        // Button_Modifica opens the editor on the module's model. The label typed into "Testata 2"
        // row 1 replaces the grid's row 1.
        w.Button_Modifica->click();
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 1), "Causale");
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        return w.result();
    });
    EXPECT_TRUE(documents::EditDocumentParams(1));
    // Cleared so the lambda is not left in place after this test.
    documents::SetSysFatTestDriver(nullptr);
    // Reading the file back shows that OK stored the module's model as PrintModelFile2. Grid row 1
    // becomes label index 0.
    documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
    EXPECT_EQ(documents::PrintModelFile2, "DdT Def");
    EXPECT_EQ(documents::AdditionalQuestionLabels[0], "Causale");
}
