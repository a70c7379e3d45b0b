// The server is killed in the middle of rewriting an invoice (its save note on disk, the invoice archive
// held, the invoice's named lock held) and is not started again; workstation 2, this process, works on
// through its windows. "Fatture > Modifica" answered "No" at the busy archive costs one question and ends
// there, told once why: no error claiming a failed read, no number window. "Utilita > Sblocca Archivi" is
// reached without a question on the way, frees what the server left, and the invoice opens again as last
// saved.
#include <sys/wait.h>
#include <unistd.h>

#include <QKeyEvent>

#include <csignal>
#include <string>
#include <vector>

#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "documents/document_records.h"
#include "documents/ui/editing_windows.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "program_fixture.h"

using testing_support::ModalScript;

namespace {

class KilledHolderWindowTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The pauses between the tries on a busy archive are not waited for.
        core::SetWaitFunctionForTests([](double) {});
        documents::SetEditingWindowDriver([this](QDialog& window) {
            windowsOpened.push_back(window.objectName().toStdString());
            return 0;  // closed as "Annulla" closes it
        });
    }
    void TearDown() override {
        documents::SetEditingWindowDriver(nullptr);
        platform::SetFileFaultHook({});
        core::DropPresenceHold();
        core::SetWaitFunctionForTests(nullptr);
        ProgramTest::TearDown();
    }
    // The menu command run with the script answering its questions.
    void Run(ModalScript& s, const std::string& path) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        s.Start();
        action->trigger();
        ASSERT_TRUE(s.Finished());
    }

    std::vector<std::string> windowsOpened;
};

}  // namespace

TEST_F(KilledHolderWindowTest, OneQuestionForTheBusyInvoiceArchiveAndSbloccaArchiviFreesIt) {
    const int client = AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_TRUE(testing_support::BecomeServer(2));
    SaveInvoice(client, {22});

    // The server opens invoice 1 in a process of its own and dies in the middle of its rewrite.
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        // No window in this process: a question would find nobody to answer it.
        core::SetMessageBackend(&messages);
        messages.defaultAnswer = core::AnswerNo;
        if (!core::HoldPresence()) _exit(3);
        documents::CurrentDocumentNumber = 1;
        if (!core::TryAcquireNamedLock(documents::BuildDocumentLockName()) || !documents::LoadDocument() ||
            !documents::CurrentDocumentLines)
            _exit(4);
        documents::CurrentDocumentLines->REC.QTA1 = 5;
        platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
            if (p.step == platform::FileStep::Write && documents::DocumentRewriteNoted()) raise(SIGKILL);
            return platform::FileFault::None;
        });
        documents::SaveDocument(false);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, 0), server);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(documents::DocumentRewriteNoted()) << "killed while the rewrite's note was on disk";

    // This process works on as workstation 2.
    core::WorkstationNumber = 2;
    core::IsServerWorkstation = false;
    core::WorkstationUserName = "CASSA";
    ASSERT_TRUE(core::HoldPresence());

    {
        SCOPED_TRACE("Fatture > Modifica, answered No");
        ModalScript s;
        // "No" to whatever is asked: a "Si" would retry the busy archive for ever.
        s.Answers().assign(8, core::AnswerNo);
        Run(s, "&Fatture > &Modifica");
        ASSERT_EQ(s.Messages().size(), 2u) << testing::PrintToString(s.Messages());
        EXPECT_EQ(s.CountMessages("Archivio occupato"), 1) << testing::PrintToString(s.Messages());
        EXPECT_EQ(s.Messages()[1].rfind("Operazione non eseguita: l'archivio \xE8 occupato. Il blocco \xE8 stato "
                                        "lasciato dalla postazione N\xB0 1",
                                        0),
                  0u)
            << s.Messages()[1];
        EXPECT_FALSE(s.SawMessage("Errore")) << testing::PrintToString(s.Messages());
        EXPECT_TRUE(windowsOpened.empty()) << testing::PrintToString(windowsOpened);
        // The user's next key press in the program's window is a new action, which may wait and ask again.
        EXPECT_TRUE(core::WaitGivenUp());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        EXPECT_FALSE(core::WaitGivenUp());
    }
    {
        SCOPED_TRACE("Utilita > Sblocca Archivi");
        ModalScript s;
        s.Answers().assign(8, core::AnswerNo);
        s.Answers().front() = core::AnswerYes;
        Run(s, "&Utilit\xE0 > Sblocca Archivi");
        ASSERT_FALSE(s.Messages().empty());
        EXPECT_EQ(s.Messages().front().rfind("Confermi sblocco archivi", 0), 0u)
            << testing::PrintToString(s.Messages());
        EXPECT_TRUE(s.SawMessage("Archivi multiutenza sbloccati")) << testing::PrintToString(s.Messages());
        EXPECT_FALSE(s.SawMessage("Archivio occupato")) << testing::PrintToString(s.Messages());
    }
    {
        SCOPED_TRACE("Fatture > Modifica again");
        ModalScript s;
        s.Answers().assign(8, core::AnswerNo);
        Run(s, "&Fatture > &Modifica");
        EXPECT_FALSE(s.SawMessage("Archivio occupato")) << testing::PrintToString(s.Messages());
        EXPECT_EQ(windowsOpened, std::vector<std::string>{"TFormNumFat"});
    }
    // Nothing was lost: the invoice is as the server last saved it whole.
    LoadInvoice(1);
    ASSERT_NE(documents::CurrentDocumentLines, nullptr);
    EXPECT_EQ(documents::CurrentDocumentLines->REC.QTA1, 1);
    EXPECT_FALSE(documents::DocumentRewriteNoted());
}
