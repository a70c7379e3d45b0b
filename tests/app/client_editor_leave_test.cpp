// The client editor of a new installation, from the main menu: leaving a client that was opened and not
// changed asks nothing; a change still asks "Salvare le modifiche". The search window that chooses the
// clients to delete says so in Italian.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_ricer.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;

namespace {

class ClientEditorLeaveTest : public testing_support::ProgramTest {};

}  // namespace

TEST_F(ClientEditorLeaveTest, LeavingAnUnchangedClientAsksNothing) {
    AddClient({{1, "Rossi Mario Srl"}, {4, "Milano"}});
    struct Case {
        const char* command;
        bool typed;
        int asked;
    };
    for (const Case& c : {Case{"&Clienti > Modifica", false, 0}, Case{"&Clienti > Modifica", true, 1},
                          Case{"&Clienti > Nuovo", false, 0}}) {
        SCOPED_TRACE(std::string(c.command) + (c.typed ? " typed" : ""));
        testing_support::ModalScript run;
        if (std::string(c.command).find("Modifica") != std::string::npos)
            run.WaitForWindow("FormRicer").Do([] { ClickButton("BitBtn3"); });
        run.WaitForWindow("TFormInser").Do([&] {
            auto* w = ActiveModalWindowOf<archives::TFormInser>();
            ASSERT_NE(w, nullptr);
            if (c.typed) testing_support::TypeAndConfirm(w->StringGridk2, 1, 2, "Bianchi Spa");
            run.Answers().push_back(core::AnswerNo);  // "Salvare le modifiche": no
            w->BitBtn_Esci->click();
        });
        run.Start();
        window->FindMenuAction(c.command)->trigger();
        EXPECT_TRUE(run.Finished());
        EXPECT_EQ(run.CountMessages("Salvare le modifiche"), c.asked) << testing::PrintToString(run.Messages());
    }
}

TEST_F(ClientEditorLeaveTest, TheClientsToDeleteAreChosenUnderAnItalianTitle) {
    AddClient({{1, "Rossi Mario Srl"}});
    std::string title, label;
    script.WaitForWindow("FormRicer").Do([&] {
        QWidget* w = ActiveModalWindow();
        title = platform::FromQt(w->windowTitle());
        label = platform::FromQt(w->findChild<QLabel*>("Label8")->text());
        ClickButton("BitBtnAnnulla");
    });
    RunMenuCommand("&Clienti > Cancella");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(title, "Clienti da Cancellare");
    EXPECT_EQ(label, "Seleziona Clienti da Cancellare");
}
