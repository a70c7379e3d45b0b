// A workstation is killed while it rewrites an invoice (the rewrite's note on disk, the invoice archive
// held exclusively, the invoice's named lock held); the other workstation keeps running in a process of
// its own. When the killed workstation starts again, its start frees what its earlier run left: the other
// one then opens and saves the invoice without waiting and without a question.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "documents/document_store.h"
#include "documents/document_test_support.h"
#include "platform/file_result.h"
#include "support/forked_workstation.h"

using testing_support::ForkedWorkstation;

namespace {

int g_waitsSeen = 0;
void CountWait(double seconds) {
    if (seconds > 0) ++g_waitsSeen;
}

class KilledWorkstationTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        core::SetWaitFunctionForTests(&CountWait);
        ASSERT_TRUE(testing_support::BecomeServer(2));
        // Invoice 1, one line of 1 piece.
        StartNewDocument(1, 7);
        documents::CurrentDocumentHeader.REC.DestFattNom1 = "Rossi";
        documents::Rec_DettFatt2v line;
        line.DSCR = "Riga";
        line.QTA1 = 1;
        documents::AppendNewDocumentLine(line);
        ASSERT_TRUE(documents::SaveDocument(true));
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        core::DropPresenceHold();
        core::SetWaitFunctionForTests(nullptr);
        DocumentTest::TearDown();
    }
    // "Modifica" of invoice 1 as the editing session takes it: its named lock, then the invoice read; then
    // the quantity changed and the invoice saved. The answer: "saved", or what went wrong.
    static std::string EditAndSaveInvoice(double quantity) {
        documents::CurrentDocumentNumber = 1;
        if (!core::TryAcquireNamedLock(documents::BuildDocumentLockName())) return "lock refused: " + core::LockHolderText;
        if (!documents::LoadDocument() || !documents::CurrentDocumentLines) return "not read";
        documents::CurrentDocumentLines->REC.QTA1 = quantity;
        if (!documents::SaveDocument(false)) return "not saved";
        core::ReleaseNamedLock(documents::BuildDocumentLockName());
        return "saved";
    }
};

struct KillCase {
    const char* what;
    int killed;  // the workstation killed and started again; the other one runs throughout
};

}  // namespace

TEST_F(KilledWorkstationTest, AfterAKilledSaveAndTheRestartTheOtherWorkstationSavesWithoutWaiting) {
    for (const KillCase& c : {KillCase{"workstation 2 killed", 2}, KillCase{"the server killed", 1}}) {
        SCOPED_TRACE(c.what);
        const int other = 3 - c.killed;
        core::DropPresenceHold();
        ASSERT_TRUE(core::CreateSlotFile());
        core::ResetNamedLocks();

        // The other workstation runs, and saves the invoice when told.
        ForkedWorkstation running([other](ForkedWorkstation& self) {
            core::WorkstationNumber = other;
            core::IsServerWorkstation = other == 1;
            const bool up = core::HoldPresence();
            self.Send(up ? "up" : "failed");
            if (self.Receive() != "save") return false;
            // Every question is answered "No": a wait for what the killed one held gives up.
            auto& told = *static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend());
            told.Clear();
            told.answers.clear();
            told.defaultAnswer = core::AnswerNo;
            g_waitsSeen = 0;
            const std::string saved = EditAndSaveInvoice(3);
            self.Send(saved + " waits " + std::to_string(g_waitsSeen) + " questions " + std::to_string(told.shown.size()));
            return up;
        });
        ASSERT_EQ(running.Receive(), "up");

        // The killed one edits the invoice and dies in the middle of its rewrite.
        const pid_t killed = fork();
        ASSERT_GE(killed, 0);
        if (killed == 0) {
            core::WorkstationNumber = c.killed;
            core::IsServerWorkstation = c.killed == 1;
            if (!core::HoldPresence()) _exit(3);
            platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
                if (p.step == platform::FileStep::Write && documents::DocumentRewriteNoted()) raise(SIGKILL);
                return platform::FileFault::None;
            });
            EditAndSaveInvoice(2);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(killed, &status, 0), killed);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_TRUE(documents::DocumentRewriteNoted()) << "killed while the rewrite's note was on disk";

        // Its next start, in this process: it claims the folder and frees what its earlier run left (the
        // server after the login, on "Si" to the question about what stopped workstations left).
        core::WorkstationNumber = c.killed;
        core::IsServerWorkstation = c.killed == 1;
        messages.Clear();
        messages.answers = {core::AnswerYes};
        messages.defaultAnswer = core::AnswerNo;  // a wait gives up rather than retries for ever
        app::QuitRequested = false;
        ASSERT_EQ(app::ClaimArchiveFolder(), app::FolderClaim::Claimed);
        app::FreeLocksAtStart();
        app::AskAboutLocksLeftBehind();
        EXPECT_FALSE(app::QuitRequested);
        EXPECT_EQ(messages.Contains("Risultano collegate le postazioni"), c.killed == 1);

        running.Send("save");
        EXPECT_EQ(running.Receive(), "saved waits 0 questions 0");
        EXPECT_TRUE(running.Finish());
        EXPECT_FALSE(documents::DocumentRewriteNoted());
        documents::CurrentDocumentNumber = 1;
        ASSERT_TRUE(documents::LoadDocument());
        ASSERT_NE(documents::CurrentDocumentLines, nullptr);
        EXPECT_EQ(documents::CurrentDocumentLines->REC.QTA1, 3);
    }
}
