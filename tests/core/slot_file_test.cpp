// The slot file shared by several workstations: layout, the lock protocol with its retries and
// questions, change notices, presence tokens, and two real processes racing for one slot.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdint>
#include <fstream>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

namespace {

std::vector<double> g_waits;
void RecordWait(double seconds) { g_waits.push_back(seconds); }

class SlotFileTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 3;
        core::WorkstationNumber = 1;
        g_waits.clear();
        core::SetWaitFunctionForTests(&RecordWait);
    }
    void TearDown() override {
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::WorkstationNumber = 1;
        BaseFolderTest::TearDown();
    }
    int32_t Record(int n) const {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        if (bytes.size() < static_cast<size_t>(n + 1) * 4) return -999;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + n * 4);
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    void SetRecord(int n, int32_t v) {
        std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        for (int i = 0; i < 4; ++i) bytes[n * 4 + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        WriteFile("Dati/Archivi/InfoMu.dat", bytes);
    }
    // Switches the simulated workstation: every workstation keeps its own token.
    void Workstation(int n) {
        core::WorkstationNumber = n;
        core::IsServerWorkstation = n == 1;
    }
};

TEST_F(SlotFileTest, CreatedFileIs411LittleEndianRecordsWithHeaderOne) {
    ASSERT_TRUE(core::CreateSlotFile());
    const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
    ASSERT_EQ(bytes.size(), 1644u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(4), std::string(1640, '\0'));
}

TEST_F(SlotFileTest, ExclusiveLockReleaseLeavesNoticesForTheOtherWorkstations) {
    ASSERT_TRUE(core::CreateSlotFile());
    Workstation(1);
    EXPECT_FALSE(core::LockSlot(53, false));
    EXPECT_EQ(Record(53), 10001) << "exclusive, held by workstation 1";
    EXPECT_FALSE(core::UnlockSlot(53, true, false));
    EXPECT_EQ(Record(53), 0);
    EXPECT_EQ(Record(53 + 10 * 1 + 140), 0) << "no notice for the workstation that released";
    EXPECT_EQ(Record(213), 3);
    EXPECT_EQ(Record(223), 3);

    Workstation(2);
    EXPECT_TRUE(core::ClearSlot(53)) << "a notice was pending: reload";
    EXPECT_FALSE(core::ClearSlot(53));
    EXPECT_EQ(Record(213), 0);
    EXPECT_EQ(Record(223), 3) << "workstation 3 still has its notice";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SlotFileTest, SharedUsesCountDownAndDoNotNotify) {
    ASSERT_TRUE(core::CreateSlotFile());
    SetRecord(51, 2);
    EXPECT_FALSE(core::UnlockSlot(51, true, true));
    EXPECT_EQ(Record(51), 1);
    EXPECT_EQ(Record(51 + 10 * 2 + 140), 0);
    // Releasing a free slot is only traced and leaves it free.
    SetRecord(52, 0);
    EXPECT_FALSE(core::UnlockSlot(52, false, false));
    EXPECT_EQ(Record(52), 0);
    // A damaged record below zero is released as free, never counted further down.
    for (int32_t damaged : {-1, INT32_MIN}) {
        SetRecord(52, damaged);
        EXPECT_FALSE(core::UnlockSlot(52, false, false));
        EXPECT_EQ(Record(52), 0);
    }
}

TEST_F(SlotFileTest, ClearOwnNoticeOnRelease) {
    ASSERT_TRUE(core::CreateSlotFile());
    Workstation(2);
    SetRecord(51 + 10 * 2 + 140, 3);
    EXPECT_FALSE(core::LockSlot(51, true));
    EXPECT_EQ(Record(51), 1);
    EXPECT_FALSE(core::UnlockSlot(51, false, true));
    EXPECT_EQ(Record(51), 0);
    EXPECT_EQ(Record(51 + 10 * 2 + 140), 0);
}

TEST_F(SlotFileTest, BusySlotRetriesWithGrowingWaitsThenAsks) {
    ASSERT_TRUE(core::CreateSlotFile());
    SetRecord(51, 1);  // another workstation's shared use: shared uses do not stack
    Workstation(2);
    messages.answers = {core::AnswerYes, core::AnswerNo};
    EXPECT_TRUE(core::LockSlot(51, true));
    EXPECT_EQ(g_waits, (std::vector<double>{0.5, 1, 1.5, 2, 0.5, 1, 1.5, 2}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Archivio occupato, riprovare?");
    EXPECT_EQ(messages.shown[1].text, "Archivio occupato, riprovare?");
    EXPECT_EQ(Record(51), 1);
}

// One question per action of the user: once "No" was answered, the user is told once that the action was
// not done and why, and the other slots the action tries (one or a group) are refused at once, with no wait
// and no question; the next action asks again. A job the program starts itself is an action of its own, named
// in what it is told, and the action it came in the middle of goes on as it was. A server that frees a slot
// left behind has not given up.
TEST_F(SlotFileTest, AfterTheUserGaveUpTheActionTakesNoOtherSlotUntilTheNextAction) {
    ASSERT_TRUE(core::CreateSlotFile());
    SetRecord(51, core::SlotExclusive + 3);
    SetRecord(52, core::SlotExclusive);
    Workstation(2);
    core::BeginUserAction();
    EXPECT_FALSE(core::LockSlot(393, true));
    messages.answers = {core::AnswerNo};
    EXPECT_TRUE(core::LockSlot(51, true));
    EXPECT_TRUE(core::WaitGivenUp());
    g_waits.clear();
    EXPECT_TRUE(core::LockSlot(52, false));
    EXPECT_TRUE(core::LockSlot(70, true)) << "even a free slot: the action is over";
    EXPECT_TRUE(core::LockSlotGroup({53, 60}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text.rfind("Operazione non eseguita: l'archivio \xE8 occupato. Il blocco \xE8 stato "
                                           "lasciato dalla postazione N\xB0 3, che non risulta collegata",
                                           0),
              0u)
        << messages.shown[1].text;
    EXPECT_TRUE(g_waits.empty());
    EXPECT_EQ(Record(70), 0);
    EXPECT_FALSE(core::UnlockSlot(393, false, false)) << "what the action holds is given back";
    EXPECT_EQ(Record(393), 0);

    {
        // The timer's job, in the middle of the action that gave up: it asks, and is told by its own name.
        core::ProgramAction job("Salvataggio periodico dei dati non eseguito");
        EXPECT_FALSE(core::WaitGivenUp());
        messages.Clear();
        messages.answers = {core::AnswerNo};
        EXPECT_TRUE(core::LockSlotGroup({52, 60}));
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, "Archivio occupato, riprovare?");
        EXPECT_EQ(messages.shown[1].text,
                  "Salvataggio periodico dei dati non eseguito: l'archivio \xE8 in uso da un'altra postazione.");
    }
    EXPECT_TRUE(core::WaitGivenUp()) << "the action it came in the middle of is still over";

    core::BeginUserAction();
    EXPECT_FALSE(core::WaitGivenUp());
    EXPECT_FALSE(core::LockSlot(70, true));
    EXPECT_FALSE(core::UnlockSlot(70, false, false));
    messages.Clear();
    messages.answers = {core::AnswerNo, core::AnswerYes};
    Workstation(1);
    EXPECT_FALSE(core::LockSlot(51, false)) << "the server freed the slot workstation 3 left, and took it";
    EXPECT_FALSE(core::WaitGivenUp());
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(Record(51), core::SlotExclusive + 1);
}

// A routine called under its caller's hold takes the slot again at once, whichever way each takes it: no wait,
// no question, nothing written; only the last release lets the slot go, with what the inner release asked for
// (the other workstations' notices). A slot this run holds is taken again even after the user gave up another
// one in the action. A group holding such a slot is refused at once, told once, as this run would otherwise
// wait on itself. A hold the file no longer names as this workstation's is waited for as any other.
TEST_F(SlotFileTest, ASlotThisRunHoldsIsTakenAgainWithoutWaitingForItself) {
    ASSERT_TRUE(core::CreateSlotFile());
    Workstation(2);
    core::BeginUserAction();
    const int notice1 = 53 + 10 * 1 + 140, notice2 = 53 + 10 * 2 + 140, notice3 = 53 + 10 * 3 + 140;
    for (const bool outerShared : {true, false}) {
        for (const bool innerShared : {true, false}) {
            SCOPED_TRACE(std::string(outerShared ? "shared" : "exclusive") + " then " +
                         (innerShared ? "shared" : "exclusive"));
            EXPECT_FALSE(core::LockSlot(53, outerShared));
            const int32_t held = Record(53);
            EXPECT_FALSE(core::LockSlot(53, innerShared));
            EXPECT_EQ(Record(53), held);
            EXPECT_FALSE(core::UnlockSlot(53, true, false));
            EXPECT_EQ(Record(53), held) << "still the outer hold's";
            EXPECT_EQ(Record(notice1), 0) << "no notice while held";
            EXPECT_FALSE(core::UnlockSlot(53, false, false));
            EXPECT_EQ(Record(53), 0);
            EXPECT_EQ(Record(notice1), core::SlotNoticePending);
            EXPECT_EQ(Record(notice3), core::SlotNoticePending);
            EXPECT_EQ(Record(notice2), 0) << "none for this workstation";
            SetRecord(notice1, 0);
            SetRecord(notice3, 0);
        }
    }
    EXPECT_TRUE(g_waits.empty());
    EXPECT_TRUE(messages.shown.empty());

    SetRecord(51, core::SlotExclusive + 3);
    EXPECT_FALSE(core::LockSlot(70, false));
    messages.answers = {core::AnswerNo};
    EXPECT_TRUE(core::LockSlot(51, true));
    ASSERT_TRUE(core::WaitGivenUp());
    g_waits.clear();
    messages.Clear();
    EXPECT_FALSE(core::LockSlot(70, true)) << "held already: no wait to give up";
    EXPECT_FALSE(core::UnlockSlot(70, false, false));
    EXPECT_EQ(Record(70), core::SlotExclusive + 2);

    core::BeginUserAction();
    EXPECT_TRUE(core::LockSlotGroup({52, 70}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Operazione non eseguita: l'archivio \xE8 in uso da un'altra operazione in corso su questa postazione.");
    EXPECT_EQ(Record(52), 0) << "nothing of the group taken";
    EXPECT_TRUE(g_waits.empty());

    // The slot file made anew meanwhile, and the slot taken by workstation 3: waited for, and asked about.
    core::BeginUserAction();
    messages.Clear();
    SetRecord(70, core::SlotExclusive + 3);
    messages.answers = {core::AnswerNo};
    EXPECT_TRUE(core::LockSlot(70, false));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text.rfind("Archivio occupato", 0), 0u) << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].text.find("questa postazione"), std::string::npos) << messages.shown[0].text;
    EXPECT_EQ(Record(70), core::SlotExclusive + 3);
}

// A group of slots is taken all at once or not at all: one busy slot leaves every other one free (the
// group never holds some while it waits for the rest), the wait is the single slot's, and the release
// gives back only the group's own shared uses.
TEST_F(SlotFileTest, AGroupOfSlotsIsTakenWholeOrNotAtAll) {
    ASSERT_TRUE(core::CreateSlotFile());
    const std::vector<int> group = {51, 52, 70, 393};
    struct Case {
        const char* what;
        int busySlot;  // held by another workstation (0: none)
        int32_t busyValue;
        std::vector<int> answers;
        bool failed;
    } cases[] = {
        {"all free", 0, 0, {}, false},
        {"one held exclusively, give up", 70, core::SlotExclusive, {core::AnswerNo}, true},
        {"one held shared, give up", 393, core::SlotShared, {core::AnswerNo}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(core::CreateSlotFile());
        if (c.busySlot) SetRecord(c.busySlot, c.busyValue);
        g_waits.clear();
        messages.Clear();
        messages.answers = c.answers;
        EXPECT_EQ(core::LockSlotGroup(group), c.failed);
        for (int slot : group)
            EXPECT_EQ(Record(slot), slot == c.busySlot ? c.busyValue : c.failed ? 0 : core::SlotShared) << slot;
        EXPECT_EQ(messages.Contains("Archivio occupato, riprovare"), c.failed);
        const std::vector<double> waits = c.failed ? std::vector<double>{0.5, 1, 1.5, 2} : std::vector<double>{};
        EXPECT_EQ(g_waits, waits);
    }
    // Held by the group; meanwhile another workstation took slot 52 over (the server's "Sbloccare"):
    // the release leaves that one as it is.
    SetRecord(52, core::SlotExclusive);
    core::UnlockSlotGroup(group);
    EXPECT_EQ(Record(51), 0);
    EXPECT_EQ(Record(52), core::SlotExclusive);
    EXPECT_EQ(Record(70), 0);
    EXPECT_EQ(Record(393), 0);
    // A slot out of the file makes the group fail at once, nothing written and nothing asked.
    messages.Clear();
    EXPECT_TRUE(core::LockSlotGroup({51, 411}));
    EXPECT_EQ(Record(51), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// Every hold names its holder: an exclusive one in the slot (10000 + the workstation's number), a shared
// one in the holders file beside it. A wait names the holder, and tells when it has stopped; freeing what
// stopped workstations left frees their holds and this workstation's from an earlier run, while what a
// running workstation and this run hold stays, and so does a hold whose holder is not told.
TEST_F(SlotFileTest, HoldsNameTheirHolderAndWhatStoppedWorkstationsHeldIsFreed) {
    ASSERT_TRUE(core::CreateSlotFile());
    const auto holder = [this](int record) {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMuTi.dat");
        if (bytes.size() < static_cast<size_t>(record + 1) * 4) return 0;
        return static_cast<int>(static_cast<unsigned char>(bytes[static_cast<size_t>(record) * 4]));
    };
    // Workstation 3 runs: it holds its presence and the suppliers' slot exclusively, and waits.
    testing_support::ForkedWorkstation running([](testing_support::ForkedWorkstation& self) {
        core::WorkstationNumber = 3;
        const bool held = core::HoldPresence() && !core::LockSlot(52, false);
        self.Send(held ? "held" : "failed");
        self.Receive();
        return held;
    });
    ASSERT_EQ(running.Receive(), "held");
    EXPECT_EQ(Record(52), 10003);
    // Workstation 2 held the clients' slot shared and the articles' slot exclusively, and stopped.
    Workstation(2);
    EXPECT_FALSE(core::LockSlot(51, true));
    EXPECT_FALSE(core::LockSlot(53, false));
    EXPECT_EQ(Record(51), 1);
    EXPECT_EQ(holder(51), 2);
    EXPECT_EQ(Record(53), 10002);
    // An earlier run of workstation 1 held slot 60, an older program slot 61 (no holder told).
    SetRecord(60, 10001);
    SetRecord(61, core::SlotExclusive);

    Workstation(1);
    ASSERT_TRUE(core::HoldPresence());
    EXPECT_FALSE(core::LockSlot(70, true)) << "held by this run";
    struct Wait {
        int slot;
        const char* question;
    } waits[] = {
        {52, "Archivio occupato dalla postazione N\xB0 3, riprovare?"},
        {53, "Archivio occupato. Il blocco \xE8 stato lasciato dalla postazione N\xB0 2, che non risulta collegata"},
        {60, "Archivio occupato. Il blocco \xE8 stato lasciato da questa postazione in una sessione precedente"},
        {61, "Archivio occupato, riprovare?"},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.slot);
        messages.Clear();
        messages.answers = {core::AnswerNo, core::AnswerNo};  // gives up; the server does not take it over
        EXPECT_TRUE(core::LockSlot(w.slot, false));
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown[0].text.rfind(w.question, 0), 0u) << messages.shown[0].text;
    }

    EXPECT_TRUE(core::ClearAbsentWorkstations());
    EXPECT_EQ(Record(51), 0);
    EXPECT_EQ(holder(51), 0);
    EXPECT_EQ(Record(53), 0);
    EXPECT_EQ(Record(60), 0);
    EXPECT_EQ(Record(52), 10003) << "the running workstation keeps its hold";
    EXPECT_EQ(Record(70), 1) << "this run keeps its hold";
    EXPECT_EQ(holder(70), 1);
    EXPECT_EQ(Record(61), core::SlotExclusive) << "a holder not told is not freed";
    // The articles were held exclusively by a workstation that stopped: the running ones reload them.
    EXPECT_EQ(Record(53 + 10 * 1 + 140), core::SlotNoticePending);
    EXPECT_EQ(Record(53 + 10 * 3 + 140), core::SlotNoticePending);
    EXPECT_EQ(Record(53 + 10 * 2 + 140), 0);
    running.Send("end");
    EXPECT_TRUE(running.Finish());
    core::DropPresenceHold();
}

// The server may free a busy slot only when the workstation holding it is not running: asked "Sbloccare
// l'Archivio", "Si" frees it (an archive held exclusively leaves a notice for the running workstations, this
// one too: it may have been changed half-way) and takes it as any free slot. The hold of a running
// workstation, or of a holder the slot does not name, is never offered; nor is a workstation that is not the
// server. Each "No" is told once.
TEST_F(SlotFileTest, TheServerFreesOnlyASlotLeftBehindByAWorkstationThatIsNotRunning) {
    testing_support::ForkedWorkstation running([](testing_support::ForkedWorkstation& self) {
        core::WorkstationNumber = 2;
        self.Send(core::HoldPresence() ? "up" : "failed");
        self.Receive();
        return true;
    });
    ASSERT_EQ(running.Receive(), "up");
    struct Case {
        const char* what;
        int workstation;
        int32_t held;
        std::vector<int> answers;
        std::vector<std::string> asked;
        int32_t after;  // the slot's value afterwards
    } cases[] = {
        {"left behind, freed", 1, core::SlotExclusive + 3, {core::AnswerNo, core::AnswerYes},
         {"Archivio occupato.", "Sbloccare l'Archivio?"}, core::SlotExclusive + 1},
        {"left behind, kept", 1, core::SlotExclusive + 3, {core::AnswerNo, core::AnswerNo},
         {"Archivio occupato.", "Sbloccare l'Archivio?", "Operazione non eseguita"}, core::SlotExclusive + 3},
        {"running holder", 1, core::SlotExclusive + 2, {core::AnswerNo},
         {"Archivio occupato dalla postazione N\xB0 2, riprovare?",
          "Operazione non eseguita: l'archivio \xE8 in uso dalla postazione N\xB0 2."},
         core::SlotExclusive + 2},
        {"holder not named", 1, core::SlotExclusive, {core::AnswerNo},
         {"Archivio occupato, riprovare?", "Operazione non eseguita: l'archivio \xE8 in uso da un'altra postazione."},
         core::SlotExclusive},
        {"not the server", 2, core::SlotExclusive + 3, {core::AnswerNo},
         {"Archivio occupato.", "Operazione non eseguita"}, core::SlotExclusive + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(core::CreateSlotFile());
        SetRecord(53, c.held);
        Workstation(c.workstation);
        core::BeginUserAction();
        messages.Clear();
        messages.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(core::LockSlot(53, false), c.after != core::SlotExclusive + c.workstation);
        ASSERT_EQ(messages.shown.size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i)
            EXPECT_EQ(messages.shown[i].text.rfind(c.asked[i], 0), 0u) << messages.shown[i].text;
        EXPECT_EQ(Record(53), c.after);
        const bool freed = c.after == core::SlotExclusive + 1;
        EXPECT_EQ(Record(53 + 10 * 1 + 140), freed ? core::SlotNoticePending : 0) << "this workstation reloads";
        EXPECT_EQ(Record(53 + 10 * 2 + 140), freed ? core::SlotNoticePending : 0) << "the running one reloads";
        EXPECT_EQ(Record(53 + 10 * 3 + 140), 0) << "the one that is gone has nothing to reload";
    }
    running.Send("end");
    EXPECT_TRUE(running.Finish());
}

TEST_F(SlotFileTest, MissingFileAsksNetworkQuestionAndOffersToStop) {
    messages.answers = {core::AnswerNo, core::AnswerYes};
    bool quit = false;
    core::QuitRequestFlag = &quit;
    EXPECT_TRUE(core::LockSlot(51, false));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Rete non disponibile, riprovare?");
    EXPECT_EQ(messages.shown[1].text, "La rete potrebbe essere non attiva. Vuoi uscire dal programma?");
    EXPECT_TRUE(quit);
    EXPECT_TRUE(core::LockSlot(51, false)) << "a stop request refuses at once";
    EXPECT_EQ(messages.shown.size(), 2u);
    core::QuitRequestFlag = nullptr;
}

TEST_F(SlotFileTest, SingleWorkstationNeverTouchesTheFile) {
    core::MultiWorkstationEnabled = false;
    EXPECT_FALSE(core::LockSlot(51, false));
    EXPECT_FALSE(core::UnlockSlot(51, true, true));
    EXPECT_FALSE(core::ClearSlot(51));
    EXPECT_FALSE(core::CheckPresenceToken());
    EXPECT_FALSE(Exists("Dati/Archivi/InfoMu.dat"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SlotFileTest, RecordsOutsideTheFileAreRefusedWithoutOpeningIt) {
    // No file at all: a refused number must not reach the network question.
    EXPECT_TRUE(core::LockSlot(411, false));
    EXPECT_TRUE(core::ClearSlot(300));  // 300 + 10 + 140 = 450
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(g_waits.empty());
}

TEST_F(SlotFileTest, DuplicateWorkstationNumberIsDetectedByTheFirstStart) {
    ASSERT_TRUE(core::CreateSlotFile());
    bool firstForce = true;
    EXPECT_FALSE(core::CheckPresenceToken(firstForce));
    const int firstToken = core::PresenceToken;
    EXPECT_FALSE(firstForce);
    EXPECT_EQ(Record(1), firstToken);
    EXPECT_GE(firstToken, 1);

    // A second start of workstation 1 writes its own token.
    core::ResetPresenceCheckTime();
    bool secondForce = true;
    EXPECT_FALSE(core::CheckPresenceToken(secondForce));
    EXPECT_NE(Record(1), firstToken);

    // The first start checks again and finds somebody else's token.
    core::PresenceToken = firstToken;
    core::ResetPresenceCheckTime();
    EXPECT_TRUE(core::CheckPresenceToken(firstForce));
    // Within the next 300 seconds the check does not touch the file.
    EXPECT_FALSE(core::CheckPresenceToken(firstForce));
}

TEST_F(SlotFileTest, ConnectedUsersAndTheWarning) {
    core::MaxWorkstations = 10;
    ASSERT_TRUE(core::CreateSlotFile());
    SetRecord(1, 77);
    SetRecord(3, 88);
    EXPECT_EQ(core::ListConnectedUsers(), "1  - 3");
    Workstation(1);
    core::WarnOtherUsersConnected();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Attenzione! Per questioni di integrit\xE0 dei dati fare uscire dal programma gli altri Utenti "
              "(utenti collegati - 3)");

    // Workstation 1 must not blank the "1" of workstation 10.
    messages.Clear();
    SetRecord(3, 0);
    SetRecord(10, 99);
    core::WarnOtherUsersConnected();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("(utenti collegati - 10)"), std::string::npos) << messages.shown[0].text;

    core::ReleasePresence();
    EXPECT_EQ(Record(1), 0);
    EXPECT_EQ(core::ListConnectedUsers(), "10");
    messages.Clear();
    Workstation(10);
    core::WarnOtherUsersConnected();  // only this workstation: nothing to say
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SlotFileTest, OnlyTheServerMayUseServerOptions) {
    Workstation(2);
    EXPECT_TRUE(core::RejectUnlessServer());
    EXPECT_TRUE(messages.Contains("Opzione utilizzabile solo dal Server"));
    Workstation(1);
    EXPECT_FALSE(core::RejectUnlessServer());
}

int ReadCounter(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    in >> n;
    return n;
}

void WriteCounter(const std::string& path, int n) {
    std::ofstream out(path, std::ios::trunc);
    out << n;
}

void YieldWait(double) { sched_yield(); }

// Runs `body` in a child process as workstation 2 and in this process as workstation 1.
template <typename Body>
void RaceTwoProcesses(Body body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::WorkstationNumber = 2;
        _exit(body() ? 0 : 1);
    }
    core::WorkstationNumber = 1;
    const bool parentOk = body();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(parentOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

constexpr int RaceRounds = 1000;

TEST_F(SlotFileTest, TwoProcessesNeverHoldTheExclusiveSlotTogether) {
    ASSERT_TRUE(core::CreateSlotFile());
    core::SetWaitFunctionForTests(&YieldWait);
    messages.defaultAnswer = core::AnswerYes;  // "Archivio occupato, riprovare": always retry
    const std::string counter = Base() + "counter.txt";
    const std::string holder = Base() + "holder.txt";
    WriteCounter(counter, 0);
    RaceTwoProcesses([&] {
        for (int i = 0; i < RaceRounds; ++i) {
            if (core::LockSlot(51, false)) return false;
            // Nobody else may be inside: a second holder would overwrite the marker or lose an increment.
            WriteCounter(holder, core::WorkstationNumber);
            WriteCounter(counter, ReadCounter(counter) + 1);
            if (ReadCounter(holder) != core::WorkstationNumber) return false;
            if (core::UnlockSlot(51, true, false)) return false;
        }
        return true;
    });
    EXPECT_EQ(ReadCounter(counter), 2 * RaceRounds);
    EXPECT_EQ(Record(51), 0) << "no lock left behind";
}

TEST_F(SlotFileTest, TwoProcessesNeverHoldTheSameNamedLock) {
    core::WorkstationUserName = "RACE";
    core::SetWaitFunctionForTests(&YieldWait);
    core::ResetNamedLocks();
    const std::string counter = Base() + "counter.txt";
    const std::string holder = Base() + "holder.txt";
    WriteCounter(counter, 0);
    RaceTwoProcesses([&] {
        for (int i = 0; i < RaceRounds; ++i) {
            while (!core::TryAcquireNamedLock("RECARC1000123")) {
                if (core::LockFileFailed) return false;
                sched_yield();
            }
            WriteCounter(holder, core::WorkstationNumber);
            WriteCounter(counter, ReadCounter(counter) + 1);
            if (ReadCounter(holder) != core::WorkstationNumber) return false;
            if (!core::ReleaseNamedLock("RECARC1000123")) return false;
        }
        return true;
    });
    EXPECT_EQ(ReadCounter(counter), 2 * RaceRounds);
    const std::string bytes = ReadFile("Dati/Archivi/InfoMuCf.dat");
    ASSERT_EQ(bytes.size(), 400u) << "one record for INIZIO and exactly one for the raced name";
    core::NamedLockRecord r{};
    std::memcpy(&r, bytes.data() + 200, 200);
    EXPECT_EQ(core::NamedLockRecordName(r), "RECARC1000123");
    EXPECT_EQ(r.inUse, 0) << "the last release freed it";
}

}  // namespace
