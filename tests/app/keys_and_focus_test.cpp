// The keyboard and the focus on a new user's road, through the main menu and the real windows under their
// modal loops: a new client's window takes the first keys typed; Return in the number window chooses the
// number; Escape on the save question of the lines window goes back to the invoice instead of dropping
// it; a refused VAT number is told once per Return, in a message owned by the window being edited.
#include <algorithm>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "archives/predefined_fields.h"
#include "archives/ui/tform_inser.h"
#include "core/company_data.h"
#include "core/paths.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "documents/ui/tform_mfat3.h"
#include "platform/text_file.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using testing_support::PressKey;
using testing_support::TypeAndConfirm;
using testing_support::TypeIntoCell;

namespace {

class KeysAndFocusTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The business is named: showing the main window opens no business data over it.
        core::SellerName = "Ferramenta Bianchi S.r.l.";
        core::SellerVatNumber = "07643520567";
    }
    static TFormMfat3* Lines() { return ActiveModalWindowOf<TFormMfat3>(); }
    static int RowOfRole(int role) {
        const archives::RecArchivio& a = *archives::ClientsArchive;
        return a.DatiCampi[size_t(archives::MapPredefinedField(a, role))].CorrDaNumAAtt12_0Ana1Ric[0] - 1;
    }
};

}  // namespace

// The keys typed as soon as "Clienti > Nuovo" opened its window reach the first value: the grid has the
// focus, no click on it first.
TEST_F(KeysAndFocusTest, ANewClientWindowTakesTheFirstKeysTyped) {
    std::string focused, typed;
    script.WaitForWindow("TFormInser").Do([&] {
        auto* inser = ActiveModalWindowOf<archives::TFormInser>();
        QWidget* focus = inser->focusWidget();
        focused = focus ? focus->objectName().toStdString() : "";
        // Each key goes where the focus is then, as from a keyboard: the first opens the cell's editor.
        for (const char c : std::string("Rossi"))
            if (QWidget* target = inser->focusWidget()) QTest::keyClick(target, c);
        core::FinishGridEdit(inser->StringGridk2);
        typed = core::GridCell(inser->StringGridk2, 0, 2);
        script.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche": no
        inser->BitBtn_Esci->click();
    });
    RunMenuCommand("&Clienti > Nuovo");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(focused, "StringGridk2");
    EXPECT_EQ(typed, "Rossi");
}

// Return in the number window ("Anno e numero") is its "Inserisci": the new invoice goes on to the choice of
// its client.
TEST_F(KeysAndFocusTest, ReturnInTheNumberWindowChoosesTheNumber) {
    AddClient({{1, "Rossi Mario Srl"}});
    script.WaitForWindow("TFormNumFat")
        .Do([] {
            QWidget* w = ActiveModalWindow();
            PressKey(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
        })
        .WaitForWindow("FormRicer")
        .Do([] { ActiveModalWindow()->close(); });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
}

// The lines window of a new invoice closed with changes: Escape (or "Annulla") on "Vuoi salvare le
// modifiche" goes back to the lines with what was typed; "Si" then saves the invoice.
TEST_F(KeysAndFocusTest, EscapeOnTheSaveQuestionGoesBackToTheInvoice) {
    AddClient({{1, "Rossi Mario Srl"}});
    std::string kept;
    ToNewInvoiceLines(script);
    script
        .Do([&] {
            EXPECT_TRUE(TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcDescription), "CONSULENZA"));
            EXPECT_TRUE(TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcQuantity), "1"));
            EXPECT_TRUE(TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcPrice), "100"));
            script.Answers().push_back(ModalScript::PressEscape);  // "Vuoi salvare le modifiche"
            Child<QPushButton>(Lines(), "BitBtn1")->click();       // "Chiudi"
        })
        .WaitForWindow("TFormMfat3")
        .Do([&] {
            kept = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcDescription));
            script.Answers().push_back(core::AnswerYes);
            Child<QPushButton>(Lines(), "BitBtn1")->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.CountMessages("Vuoi salvare le modifiche?"), 2);
    EXPECT_EQ(kept, "CONSULENZA");
    LoadInvoice(1);
    ASSERT_EQ(CountDocumentLines(), 1);
    EXPECT_EQ(CurrentDocumentLines->REC.DSCR, "CONSULENZA");
}

// A wrong VAT number typed into a new client and confirmed with Return is told and logged once, and the
// message belongs to the element editor (the main window, shown as on the desktop, is not brought over it).
TEST_F(KeysAndFocusTest, AWrongVatNumberIsToldOnceByTheWindowBeingEdited) {
    window->show();
    script.WaitForWindow("TFormInser").Do([&] {
        auto* inser = ActiveModalWindowOf<archives::TFormInser>();
        EXPECT_TRUE(TypeAndConfirm(inser->StringGridk2, RowOfRole(9), 2, "01234567890"));
        script.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche": no
        inser->BitBtn_Esci->click();
    });
    RunMenuCommand("&Clienti > Nuovo");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.CountMessages("Partita IVA errata"), 1);
    for (size_t i = 0; i < script.Messages().size(); ++i)
        EXPECT_EQ(script.MessageOwners()[i], "TFormInser") << script.Messages()[i];
    std::vector<std::string> logged;
    ASSERT_TRUE(platform::ReadTextLines(core::GetErrorListPath(), logged));
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& l) { return l.find("Partita IVA errata") != std::string::npos; }),
              1);
}

// After the message about a refused value the cursor stays on it, and the keys typed correct it: the grid holds
// the window's keyboard when the desktop gives the window back (the cell's editor that held it was closed while
// the message had it), and the correction confirmed with Return is taken without a second message.
TEST_F(KeysAndFocusTest, KeysTypedAfterARefusedValueCorrectIt) {
    window->show();
    std::string typed, fiscal;
    int rowAfterMessage = -1, rowAfterCorrection = -1;
    script.WaitForWindow("TFormInser").Do([&] {
        auto* inser = ActiveModalWindowOf<archives::TFormInser>();
        QApplication::setActiveWindow(inser);
        EXPECT_TRUE(TypeAndConfirm(inser->StringGridk2, RowOfRole(9), 2, "01234567890"));
        QApplication::setActiveWindow(inser);  // the desktop gives the window back once the message is gone
        rowAfterMessage = inser->StringGridk2->currentRow();
        for (const char c : std::string("12345670017"))
            if (QWidget* target = QApplication::focusWidget()) QTest::keyClick(target, c);
        if (QWidget* target = QApplication::focusWidget()) QTest::keyClick(target, Qt::Key_Return);
        rowAfterCorrection = inser->StringGridk2->currentRow();
        typed = core::GridCell(inser->StringGridk2, RowOfRole(9), 2);
        fiscal = core::GridCell(inser->StringGridk2, RowOfRole(10), 2);
        script.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche": no
        inser->BitBtn_Esci->click();
    });
    RunMenuCommand("&Clienti > Nuovo");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.CountMessages("Partita IVA errata"), 1);
    EXPECT_EQ(script.CountMessages("Codice Fiscale"), 0);
    EXPECT_EQ(rowAfterMessage, RowOfRole(9));
    EXPECT_EQ(typed, "12345670017");
    EXPECT_EQ(fiscal, "");
    EXPECT_EQ(rowAfterCorrection, RowOfRole(9) + 1);
}
