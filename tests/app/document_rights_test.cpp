// A user's right on "Fatture Clienti" against each invoice command of the main menu, through the real
// windows: creating, changing and deleting need the right to change ("L", or "P" with the password
// asked again); viewing needs only the right to view, so a view-only user ("N") opens an invoice
// read-only and cannot save it; a blocked user ("B") gets nothing.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/document_records.h"
#include "documents/line_editing.h"
#include "documents/ui/tform_mfat3.h"
#include "platform/cp1252.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::Child;
using testing_support::ModalScript;

namespace {

constexpr const char* kRefused = "Accesso \"Fatture Clienti\" non autorizzato";
constexpr const char* kPassword = "SEGRETA";

class DocumentRightsTest : public testing_support::ProgramTest {
protected:
    // The login window on top is answered as the user.
    static void LogIn(ModalScript& s) {
        s.WaitForWindow("TFormPassWord").Do([] {
            auto* login = qobject_cast<core::TFormPassWord*>(ActiveModalWindow());
            login->EditNome->setText("MARIO");
            login->EditPassword->setText(kPassword);
            login->BitBtnOk->click();
        });
    }
    // A user MARIO whose letter for module 2 ("Fatture Clienti") is the one given, logged in through
    // "Metti in Pausa" as at any login.
    void LogInWithRight(char letter) {
        core::ResetUsersState();
        core::SetLoginDialogFunction(core::ShowLoginWindow);  // the reset took the program's login window away
        core::AccessControlEnabled = true;
        core::UserNames[1] = "MARIO";
        core::UserPasswords[1] = core::HashPassword(kPassword);
        core::UserRights[1] = std::string("L") + letter + "LLLL";
        ASSERT_TRUE(core::SaveUsersFile());
        ModalScript login;
        LogIn(login);
        login.Start();
        window->FindMenuAction("&Utilit\xE0 > Metti in Pausa")->trigger();
        ASSERT_TRUE(login.Finished());
        ASSERT_EQ(core::SessionUserName, "MARIO");
    }
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
};

struct RightCase {
    char letter;
    bool mayView;
    bool mayChange;
};

}  // namespace

TEST_F(DocumentRightsTest, EachRightLetterAgainstEachInvoiceCommand) {
    const int client = AddClient({{1, "Rossi Mario Srl"}});
    SaveInvoice(client, {22});
    const std::string linesFile = DocArchivePath("DTT", false).substr(Base().size());
    const std::vector<RightCase> cases = {
        {'L', true, true}, {'P', true, true}, {'N', true, false}, {'B', false, false}};
    for (const RightCase& c : cases) {
        SCOPED_TRACE(std::string("right ") + c.letter);
        LogInWithRight(c.letter);
        const bool asksPassword = c.letter == 'P';

        // Creating: "Fatture > Nuova".
        {
            ModalScript run;
            bool opened = false;
            if (asksPassword) LogIn(run);
            run.Then([&] {
                QWidget* top = ActiveModalWindow();
                if (!top || top->objectName() != "TFormNumFat") return false;
                opened = true;
                ClickButton("BitBtn2");  // "Annulla"
                return true;
            });
            run.Start();
            window->FindMenuAction("&Fatture > Nuova")->trigger();
            EXPECT_EQ(opened, c.mayChange);
            EXPECT_EQ(run.SawMessage(kRefused), !c.mayChange);
        }

        // Viewing and changing: "Fatture > Modifica" on invoice 1; a quantity typed and "Salva".
        {
            const std::string before = ReadFile(linesFile);
            ModalScript run;
            bool shown = false, typed = false;
            std::string caption;
            if (asksPassword) LogIn(run);
            run.WaitForWindow("TFormNumFat")
                .Do([] { ClickButton("BitBtn1"); })  // "Modifica" on the proposed invoice 1
                .WaitForWindow("TFormMfat3")
                .Do([&] {
                    shown = true;
                    caption = platform::FromQt(Lines()->windowTitle());
                    typed = testing_support::TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1,
                                                            LinePos(LcQuantity), "3");
                    Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
                });
            run.Start();
            window->FindMenuAction("&Fatture > &Modifica")->trigger();
            EXPECT_EQ(shown, c.mayView);
            EXPECT_EQ(typed, c.mayChange);
            EXPECT_EQ(caption.find("<<<Doc. Protetto>>>") != std::string::npos, c.mayView && !c.mayChange);
            EXPECT_EQ(run.SawMessage(kRefused), !c.mayChange);
            if (c.mayChange) {
                LoadInvoice(1);
                ASSERT_NE(CurrentDocumentLines, nullptr);
                EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.QTA1, 3);
            } else {
                EXPECT_EQ(ReadFile(linesFile), before);
            }
        }

        // Deleting: "Fatture > Cancella" opens the deletion window only with the right to change.
        {
            ModalScript run;
            if (asksPassword) LogIn(run);
            bool opened = false;
            if (c.mayChange) {
                run.WaitForWindow("TFormCancDc").Do([&opened] {
                    opened = true;
                    ClickButton("BitBtnAnnulla");
                });
            }
            run.Start();
            window->FindMenuAction("&Fatture > Cancella")->trigger();
            EXPECT_TRUE(run.Finished());
            EXPECT_EQ(run.SawMessage(kRefused), !c.mayChange);
            EXPECT_EQ(opened, c.mayChange);
        }
    }
}
