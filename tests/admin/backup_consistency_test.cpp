// A backup taken while another workstation saves: workstation 2, a process of its own, saves invoices in
// a loop (their lines change at every save) while workstation 1 takes fifty backups. Every set is a
// picture of one moment: each invoice's header totals are those of its lines and the two sets of the
// archive agree; and a set restored gives invoices whose totals match.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "admin/backup.h"
#include "admin/restore.h"
#include "admin_fixture.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "platform/file_find.h"
#include "support/forked_workstation.h"

using namespace admin;
using testing_support::ForkedWorkstation;

namespace {

constexpr int kInvoices = 3;
constexpr int kBackups = 50;

class BackupConsistencyTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 2;
        core::WorkstationNumber = 1;
        core::IsServerWorkstation = true;
        ASSERT_TRUE(core::CreateSlotFile());
        // A busy archive is tried again at once, and "Riprovare?" answered yes: both sides wait for the
        // other as long as it takes, without the real pauses.
        core::SetWaitFunctionForTests([](double) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
        messages.defaultAnswer = core::AnswerYes;
        for (int n = 1; n <= kInvoices; ++n) ASSERT_TRUE(SaveInvoiceLines(n, 2, 0, true));
    }
    void TearDown() override {
        core::SetWaitFunctionForTests(nullptr);
        AdminTest::TearDown();
    }

    // Invoice `number` with `count` lines whose prices depend on `round`, its totals made as the editor
    // makes them before a save.
    static bool SaveInvoiceLines(int number, int count, int round, bool isNew) {
        using namespace documents;
        if (isNew) {
            StartNewDocument(number, number);
        } else {
            CurrentDocumentNumber = number;
            if (!LoadDocument()) return false;
            CurrentRecipientCode = CurrentDocumentKey.PartyCode;
            FreeDocumentLines();
        }
        for (int i = 0; i < count; ++i) {
            Rec_DettFatt2v line;
            line.DSCR = "Riga " + std::to_string(i + 1);
            line.QTA1 = 1 + i;
            line.PRZ = 10 * (round % 9 + 1) + i;
            line.IVA3 = 22;
            AppendNewDocumentLine(line);
        }
        RecalculateDocumentTotals();
        return SaveDocument(isNew);
    }

    // The sales invoices of 2018 in `folder` checked as the integrity check does: false, with the error
    // list's lines, when any is broken, its totals are not those of its lines or its two sets differ.
    static bool InvoicesSound(const std::string& folder, std::string& found) {
        using namespace documents;
        const std::string kept = core::SharedDataFolder;
        core::SharedDataFolder = folder;
        core::DeleteFileIfExists(core::GetArchiveErrorListPath());
        IntegrityHeaderErrors = IntegrityLineErrors = IntegrityMirrorErrors = 0;
        bool errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        core::SharedDataFolder = kept;
        found = platform::FileExists(core::GetArchiveErrorListPath()) ? ReadPath(core::GetArchiveErrorListPath()) : "";
        return !errorFound && IntegrityHeaderErrors + IntegrityLineErrors + IntegrityMirrorErrors == 0;
    }
};

}  // namespace

TEST_F(BackupConsistencyTest, BackupsTakenWhileAnotherWorkstationSavesAreEachOneMoment) {
    const std::string stop = Base() + "Altri/fine-salvataggi.txt";
    ForkedWorkstation saving([stop](ForkedWorkstation& self) {
        core::WorkstationNumber = 2;
        core::IsServerWorkstation = false;
        self.Send("pronto");
        int saves = 0;
        for (int round = 1; !platform::FileExists(stop); ++round) {
            if (!SaveInvoiceLines(1 + round % kInvoices, 2 + round % 4, round, false)) return false;
            ++saves;
        }
        self.Send(std::to_string(saves));
        return true;
    });
    ASSERT_TRUE(saving.Started());
    ASSERT_EQ(saving.Receive(), "pronto");
    std::vector<std::string> sets;
    for (int n = 1; n <= kBackups; ++n) {
        ManualBackupChoice choice;
        choice.paths[0] = Base() + "Copie/" + std::to_string(n);
        ASSERT_TRUE(platform::MakeFolder(choice.paths[0]));
        ASSERT_EQ(RunManualSave(choice), BackupResult::Written) << n;
        sets.push_back(choice.paths[0]);
    }
    WriteFile("Altri/fine-salvataggi.txt", "");
    const int saves = std::stoi("0" + saving.Receive());
    ASSERT_TRUE(saving.Finish());
    EXPECT_GT(saves, kBackups) << "the other workstation saved all along";
    std::printf("[ figures  ] %d backups while the other workstation saved %d times\n", kBackups, saves);

    for (const std::string& set : sets) {
        std::string found;
        EXPECT_TRUE(InvoicesSound(set, found)) << set << "\n" << found;
    }
    // Any set restored gives invoices whose totals are those of their lines.
    for (const std::string& set : {sets.front(), sets[kBackups / 2], sets.back()}) {
        RestoreRequest request;
        request.source = set;
        request.options.all = true;
        const RestoreResult restored = RunRestoreCopy(request, {});
        ASSERT_FALSE(restored.failed) << set;
        std::string found;
        EXPECT_TRUE(InvoicesSound(core::SharedDataFolder, found)) << set << "\n" << found;
        EXPECT_EQ(ReadFile("Dati/Archivi/" + std::string("FT_18A1.KEY")).size(), ReadPath(set + "/FT_18A1.KEY").size());
    }
}
