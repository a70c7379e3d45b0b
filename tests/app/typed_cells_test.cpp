// Values typed into the cell editors of the grids, confirmed the ways a user confirms them, under the
// real event loop and with the program's own message windows: a refused value shows its message, and
// after "Ok" the window is still open with the typed text in the cell and the cursor on it (the editor used
// to be destroyed under Qt by the message window's loop, and the program died).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "archives/ui/tform_inser.h"
#include "core/ui/tform_datipassword.h"
#include "core/ui/tform_password.h"
#include "core/users.h"
#include "core/ui/window_kit.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::PressKey;
using testing_support::TypeIntoCell;

namespace {

class TypedCellsTest : public testing_support::ProgramTest {};

int RowOfField(const QTableWidget* grid, const std::string& name) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (core::GridCell(grid, r, 1).find(name) != std::string::npos) return r;
    return -1;
}

// How the user leaves a typed cell.
enum class Confirm { Enter, Tab, OtherRow };

}  // namespace

TEST_F(TypedCellsTest, RefusedVatNumberOfANewClientKeepsTheWindowAndTheText) {
    for (Confirm how : {Confirm::Enter, Confirm::Tab, Confirm::OtherRow}) {
        SCOPED_TRACE(int(how));
        testing_support::ModalScript run;
        archives::TFormInser* inser = nullptr;
        int vatRow = -1;
        bool stillOpen = false;
        std::string kept;
        int cursorRow = -1;
        run.WaitForWindow("TFormInser")
            .Do([&] {
                inser = qobject_cast<archives::TFormInser*>(ActiveModalWindow());
                vatRow = RowOfField(inser->StringGridk2, "Partita IVA");
                ASSERT_GT(vatRow, 0);
                QLineEdit* editor = TypeIntoCell(inser->StringGridk2, vatRow, 2, "01234567890");
                ASSERT_NE(editor, nullptr);
                if (how == Confirm::Enter) PressKey(editor, Qt::Key_Return);
                else if (how == Confirm::Tab) PressKey(editor, Qt::Key_Tab);
                else inser->StringGridk2->setCurrentCell(vatRow + 1, 2);
            })
            .Then([&] { return run.SawMessage("Partita IVA errata"); })
            .Do([&] {
                stillOpen = ActiveModalWindow() == inser && inser->isVisible();
                kept = core::GridCell(inser->StringGridk2, vatRow, 2);
                cursorRow = inser->StringGridk2->currentRow();
                run.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche": no
                inser->BitBtn_Esci->click();
            });
        run.Start();
        window->FindMenuAction("&Clienti > Nuovo")->trigger();
        EXPECT_TRUE(run.Finished());
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(kept, "01234567890");
        // However it was left, the cursor is on the refused value, where its correction will be typed.
        EXPECT_EQ(cursorRow, vatRow);
        EXPECT_EQ(archives::ClientsArchive->PE, nullptr);  // closed without saving
    }
}

// The users grid of "Controllo Accessi": every cell typed in its editor and confirmed with Enter or
// Tab gets the grid's rules ("+" repeats the cell above, names upper case, "s" is "S"), and "OK" keeps
// it all in the users file.
TEST_F(TypedCellsTest, UsersTypedInTheAccessControlGridAreKept) {
    script.WaitForWindow("TFormPassWord")
        .Do([] {
            auto* login = qobject_cast<core::TFormPassWord*>(ActiveModalWindow());
            login->EditPassword->setText("RTOL PAV");
            login->BitBtnOk->click();
        })
        .WaitForWindow("TFormDatiPassword")
        .Do([] {
            auto* users = qobject_cast<core::TFormDatiPassword*>(ActiveModalWindow());
            using W = core::TFormDatiPassword;
            QTableWidget* grid = users->StringGrid1;
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 1, W::ColNote, "Banco"));
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 1, W::ColName, " mario ", Qt::Key_Tab));
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 1, W::ColPassword, "segreta"));
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 1, W::ColActive, "s"));
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 1, W::ColRights, "lnlll"));
            EXPECT_TRUE(testing_support::TypeAndConfirm(grid, 2, W::ColNote, "+"));
            EXPECT_EQ(core::GridCell(grid, 1, W::ColName), "MARIO");
            EXPECT_EQ(core::GridCell(grid, 2, W::ColNote), "Banco");
            users->BitBtnOk->click();
        });
    RunMenuCommand("&Utilit\xE0 > Controllo Accessi");
    EXPECT_TRUE(script.Finished());
    core::LoadUsersFile();
    EXPECT_EQ(core::UserNames[1], "MARIO");
    EXPECT_TRUE(core::VerifyPassword("SEGRETA", core::UserPasswords[1]));
    EXPECT_TRUE(core::UserActive[1]);
    EXPECT_EQ(core::UserRights[1].substr(0, 5), "LNLLL");
    EXPECT_EQ(core::UserNotes[1], "Banco");
    EXPECT_EQ(core::UserNotes[2], "Banco");
}
