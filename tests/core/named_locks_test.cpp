// Named locks of the shared file "InfoMuCf.dat": record layout, the lock rules, the reset of the
// server and the question of the retrying variant, with two workstations simulated on one folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>
#include <unistd.h>
#include <cstddef>
#include <cstring>

#include "core/company_data.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "platform/liveness.h"
#include "support/test_support.h"

namespace {

class NamedLockTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 3;
        Workstation(1, "SERVER");
    }
    void TearDown() override {
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::WorkstationNumber = 1;
        core::WorkstationUserName.clear();
        BaseFolderTest::TearDown();
    }
    void Workstation(int n, const std::string& user) {
        core::WorkstationNumber = n;
        core::IsServerWorkstation = n == 1;
        core::WorkstationUserName = user;
    }
    std::string File() const { return ReadFile("Dati/Archivi/InfoMuCf.dat"); }
    core::NamedLockRecord RecordAt(size_t index) const {
        core::NamedLockRecord r{};
        const std::string bytes = File();
        if (bytes.size() >= (index + 1) * 200) std::memcpy(&r, bytes.data() + index * 200, 200);
        return r;
    }
};

TEST_F(NamedLockTest, RecordLayoutMatchesTheFile) {
    static_assert(offsetof(core::NamedLockRecord, inUse) == 0);
    static_assert(offsetof(core::NamedLockRecord, workstation) == 1);
    static_assert(offsetof(core::NamedLockRecord, userLength) == 2);
    static_assert(offsetof(core::NamedLockRecord, nameLength) == 101);
    core::ResetNamedLocks();
    const std::string bytes = File();
    ASSERT_EQ(bytes.size(), 200u) << "one record after the reset";
    std::string expected(200, '\0');
    expected[0] = 1;                 // in use
    expected[1] = 1;                 // workstation 1
    expected[2] = 6;                 // user name length
    expected.replace(3, 6, "SERVER");
    expected[101] = 6;               // lock name length
    expected.replace(102, 6, "INIZIO");
    EXPECT_EQ(bytes, expected);
}

TEST_F(NamedLockTest, ResetEmptiesTheFileOfEveryOtherLock) {
    core::ResetNamedLocks();
    Workstation(2, "MARIO");
    ASSERT_TRUE(core::TryAcquireNamedLock("CLIENTI 12"));
    ASSERT_TRUE(core::TryAcquireNamedLock("FT_24A1.TST"));
    EXPECT_EQ(File().size(), 600u);
    Workstation(1, "SERVER");
    core::ResetNamedLocks();
    EXPECT_EQ(File().size(), 200u);
    EXPECT_EQ(core::NamedLockRecordName(RecordAt(0)), "INIZIO");
}

TEST_F(NamedLockTest, SecondWorkstationIsRefusedAndToldWhoHoldsTheName) {
    core::ResetNamedLocks();
    Workstation(2, "MARIO");
    EXPECT_TRUE(core::TryAcquireNamedLock(" clienti 12 "));
    EXPECT_EQ(core::LockHolderText, "") << "a new name has no holder yet";
    Workstation(3, "ANNA");
    EXPECT_FALSE(core::TryAcquireNamedLock("CLIENTI 12"));
    EXPECT_FALSE(core::LockFileFailed);
    EXPECT_EQ(core::LockHolderText, "2 - MARIO");
    // The holder itself is refused a second time too.
    Workstation(2, "MARIO");
    EXPECT_FALSE(core::TryAcquireNamedLock("clienti 12"));
    EXPECT_EQ(core::LockHolderText, "2 - MARIO");
    EXPECT_TRUE(core::ReleaseNamedLock("CLIENTI 12"));
    Workstation(3, "ANNA");
    EXPECT_TRUE(core::TryAcquireNamedLock("CLIENTI 12"));
    EXPECT_EQ(core::LockHolderText, "2 - MARIO") << "the last one who released it";
    const core::NamedLockRecord r = RecordAt(1);
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.workstation, 3);
    EXPECT_EQ(core::NamedLockRecordUser(r), "ANNA");
    EXPECT_EQ(File().size(), 400u) << "the record is reused, not appended again";
}

TEST_F(NamedLockTest, NamesAreNormalised) {
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"C:\\Dati\\FT_24A1.TST", "FT_24A1.TST"},
        {"  clienti 0001 ", "CLIENTI 0001"},
        {"/srv/dati/ft_24a1.tst", "FT_24A1.TST"},
        {"A\\B", "A\\B"},  // a backslash without an extension is part of the name
    };
    for (const auto& c : cases) EXPECT_EQ(core::NormalizeLockName(c.given), c.stored) << c.given;
}

TEST_F(NamedLockTest, ReleasingAnUnknownNameAppendsAFreeRecord) {
    EXPECT_TRUE(core::ReleaseNamedLock("Listino 5"));
    const core::NamedLockRecord r = RecordAt(0);
    EXPECT_EQ(File().size(), 200u);
    EXPECT_EQ(r.inUse, 0);
    EXPECT_EQ(core::NamedLockRecordName(r), "LISTINO 5");
}

std::vector<double> g_waits;
void RecordWait(double seconds) { g_waits.push_back(seconds); }

TEST_F(NamedLockTest, UnreachableFileWaitsAsksAndIsNeverReplaced) {
    // A folder in the file's place cannot be opened nor created, even by root: an unreachable share.
    QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi/InfoMuCf.dat"));
    g_waits.clear();
    core::SetWaitFunctionForTests(&RecordWait);
    bool quit = false;
    core::QuitRequestFlag = &quit;
    messages.answers = {core::AnswerYes, core::AnswerNo, core::AnswerNo};
    EXPECT_FALSE(core::TryAcquireNamedLock("DOC 2"));
    EXPECT_TRUE(core::LockFileFailed);
    EXPECT_EQ(g_waits, (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 0.5, 1, 1.5}));
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Rete non disponibile, riprovare?");
    EXPECT_EQ(messages.shown[1].text, "Rete non disponibile, riprovare?");
    EXPECT_EQ(messages.shown[2].text, "La rete potrebbe essere non attiva. Vuoi uscire dal programma?");
    EXPECT_FALSE(quit);
    // The retrying variant asks no busy question when the file could not be opened.
    messages.Clear();
    messages.answers = {core::AnswerNo, core::AnswerNo};
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("DOC 2", "Fatture"));
    EXPECT_FALSE(messages.Contains("risulta occupato"));
    core::QuitRequestFlag = nullptr;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Base() + "Dati/Archivi/InfoMuCf.dat")).isDir());
}

TEST_F(NamedLockTest, UnneededLocksNeverTouchTheFile) {
    EXPECT_TRUE(core::TryAcquireNamedLock(""));
    core::MultiWorkstationEnabled = false;
    EXPECT_TRUE(core::TryAcquireNamedLock("X"));
    EXPECT_TRUE(core::TryAcquireNamedLock("X"));
    EXPECT_TRUE(core::AcquireNamedLockWithRetry("X", "Clienti"));
    core::ResetNamedLocks();
    core::MultiWorkstationEnabled = true;
    core::WorkstationNumber = 0;
    EXPECT_TRUE(core::TryAcquireNamedLock("X"));
    EXPECT_FALSE(Exists("Dati/Archivi/InfoMuCf.dat"));
}

TEST_F(NamedLockTest, RetryingVariantAsksWithTheHolder) {
    core::ResetNamedLocks();
    Workstation(2, "MARIO");
    platform::LivenessHold running;  // workstation 2 runs
    ASSERT_TRUE(running.Hold(core::GetPresenceFilePath(), 2));
    ASSERT_TRUE(core::TryAcquireNamedLock("CLIENTI 7"));
    Workstation(3, "ANNA");
    messages.answers = {core::AnswerYes, core::AnswerNo};
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("CLIENTI 7", "Clienti"));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              "L'Archivio Clienti risulta occupato dalla postazione N\xB0 2 - MARIO. Riprovare?");

    // Answered Yes after the holder let go: granted on the next try.
    messages.Clear();
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("CLIENTI 7", ""));
    EXPECT_EQ(messages.shown[0].text, "L'Archivio risulta occupato dalla postazione N\xB0 2 - MARIO. Riprovare?");
    Workstation(2, "MARIO");
    core::ReleaseNamedLock("CLIENTI 7");
    Workstation(3, "ANNA");
    EXPECT_TRUE(core::AcquireNamedLockWithRetry("CLIENTI 7", "Clienti"));
}

// Several names in one pass of the file: each free one taken, each one in use refused with its holder,
// nothing appended twice; let go in one pass. Without multi-workstation mode every name is taken and the
// file is not touched.
TEST_F(NamedLockTest, SeveralNamesAreTakenInOnePassEachUnlessInUse) {
    core::ResetNamedLocks();
    Workstation(2, "MARIO");
    ASSERT_TRUE(core::TryAcquireNamedLock("KEYFAT2026A7"));
    Workstation(3, "ANNA");
    std::vector<std::string> refused;
    ASSERT_TRUE(core::TryAcquireNamedLocks({"KeyFat2026A6", "KeyFat2026A7", "KeyFat2026A8"}, refused));
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0], "");
    EXPECT_EQ(refused[1].rfind("2 - MARIO", 0), 0u) << refused[1];
    EXPECT_EQ(refused[2], "");
    ASSERT_EQ(File().size(), 4 * 200u) << "INIZIO, the name held, and the two taken";
    for (const size_t at : {size_t{2}, size_t{3}}) {
        EXPECT_EQ(RecordAt(at).inUse, 1);
        EXPECT_EQ(RecordAt(at).workstation, 3);
    }
    EXPECT_EQ(core::NamedLockRecordName(RecordAt(2)), "KEYFAT2026A6");
    Workstation(2, "MARIO");
    EXPECT_FALSE(core::TryAcquireNamedLock("KEYFAT2026A8"));
    EXPECT_EQ(core::LockHolderText, "3 - ANNA");

    Workstation(3, "ANNA");
    core::ReleaseNamedLocks({"KeyFat2026A6", "KeyFat2026A8"});
    EXPECT_EQ(RecordAt(2).inUse, 0);
    EXPECT_EQ(RecordAt(3).inUse, 0);
    EXPECT_EQ(RecordAt(1).inUse, 1) << "the other workstation's name kept";
    EXPECT_EQ(File().size(), 4 * 200u);

    const std::string before = File();
    core::MultiWorkstationEnabled = false;
    ASSERT_TRUE(core::TryAcquireNamedLocks({"KeyFat2026A7"}, refused));
    EXPECT_EQ(refused, std::vector<std::string>{""});
    EXPECT_EQ(File(), before);
}

// A lock whose workstation stopped without releasing it (its presence is gone) is refused with the way
// to free it; so is one this workstation left in an earlier run. One held by a running workstation, or
// by this same run, is refused as before.
TEST_F(NamedLockTest, LockLeftBehindIsRefusedWithTheWayToFreeIt) {
    core::ResetNamedLocks();
    Workstation(2, "MARIO");
    ASSERT_TRUE(core::TryAcquireNamedLock("CLIENTI 7"));
    ASSERT_TRUE(core::TryAcquireNamedLock("FT_2024A3"));
    const std::string advice = " Il blocco \xE8 stato lasciato dalla postazione N\xB0 2, che non risulta collegata "
                               "(uscita dal programma non regolare): per liberarlo usare \"Sblocca Archivi\" nel menu "
                               "Utilit\xE0.";
    Workstation(3, "ANNA");
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("CLIENTI 7", "Clienti"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "L'Archivio Clienti risulta occupato dalla postazione N\xB0 2 - MARIO." + advice + " Riprovare?");

    EXPECT_FALSE(core::TryAcquireNamedLock("FT_2024A3"));
    EXPECT_TRUE(core::LockHolderStale);

    // This workstation's own lock: from this run it is refused plainly, from an earlier run it is left behind.
    Workstation(2, "MARIO");
    EXPECT_FALSE(core::TryAcquireNamedLock("CLIENTI 7"));
    EXPECT_FALSE(core::LockHolderStale) << "held by this run";
    core::ResetNamedLockState();  // the program started again
    EXPECT_FALSE(core::TryAcquireNamedLock("CLIENTI 7"));
    EXPECT_TRUE(core::LockHolderStale);
    EXPECT_NE(core::StaleLockAdvice().find("da questa postazione in una sessione precedente"), std::string::npos);
}

}  // namespace
