#include "app/startup.h"
#include "app/tform1.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/initial_archives.h"
#include "core/window_placement.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/named_locks.h"
#include "core/paths.h"
#include "core/users.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/system_settings.h"
#include "core/ui/tform_dirlav.h"
#include "support/test_support.h"

using namespace app;

class StartupTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        SetInstallation(testing_support::SourceDir() + "/share", Base().substr(0, Base().size() - 1));
        core::DetectRunMode();  // no marker: a first run, which lays down the standard archives
    }
    void TearDown() override {
        CloseProgramData();
        core::SetDirLavTestDriver(nullptr);
        BaseFolderTest::TearDown();
    }
    // The folder of a server started on several workstations, its settings saved and the program closed.
    void MakeServerFolder(int workstations) {
        WriteFile("Dati/Archivi/Clienti.A1R", "");
        InitProgramFolders();
        ASSERT_TRUE(testing_support::BecomeServer(workstations));
        ASSERT_TRUE(core::SaveCompanyDataFile());
        ASSERT_TRUE(core::SaveSystemSettings());
        CloseProgramData();
    }
};

TEST_F(StartupTest, CommandLineSwitches) {
    struct Case {
        std::vector<const char*> args;
        bool alt, ignore;
    } cases[] = {{{"brevoria"}, false, false},
                 {{"brevoria", "2"}, true, false},
                 {{"brevoria", "0"}, false, true},
                 {{"brevoria", "x"}, false, false}};
    for (auto& c : cases) {
        ReadCommandLine(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
        EXPECT_EQ(core::AltWindowLayoutMode, c.alt);
        EXPECT_EQ(core::IgnoreStoredWindowState, c.ignore);
    }
}

TEST_F(StartupTest, FoldersDefaultToTheArchiveFolderUnderData) {
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(core::DataFolder, Base() + "Dati/");
    EXPECT_EQ(core::SysFolder, Base() + "Dati/Sys/");
    EXPECT_EQ(core::TempFolder, Base() + "Altri/Tmp/");
    EXPECT_EQ(core::ServerFolder, ".Archivi/");
    EXPECT_EQ(core::EInvoiceFolder, ".Archivi/Xml");
    ASSERT_NE(archives::ClientsArchive, nullptr);
    EXPECT_EQ(archives::ClientsArchive->NOME_ARCH7, "CLIENTI");
    EXPECT_EQ(archives::ContactsArchive->NOME_ARCH7, "CONTATTI");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupTest, MissingArchiveFolderOffersTheDefaultAndStopsWhenRefused) {
    archives::EnsureStandardArchives("");  // the default folder holds the standard archives
    WriteFile("Dati/3Dir_Sys.dat", ".Ditta\r\n.Ditta\r\n.Ditta\\DocPdf\r\n.Ditta\\Pdf\r\n\r\n.Ditta\\Xml\r\n");
    core::SetDirLavTestDriver([](core::TFormDirLav&) { return 0; });  // the window is closed with Annulla

    // "No" to changing the folder, "Si" to the default: the start goes on with ".Archivi".
    messages.answers = {core::AnswerNo, core::AnswerYes};
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Percorso \".Ditta\" non trovato. Vuoi modificare il percorso?");
    EXPECT_EQ(messages.shown[1].text, "Percorso di Default \".Archivi\"?");
    EXPECT_EQ(core::ArchivesFolder, ".Archivi");
    CloseProgramData();

    // Both refused: the program must stop.
    messages.Clear();
    messages.answers = {core::AnswerNo, core::AnswerNo};
    InitProgramFolders();
    EXPECT_TRUE(QuitRequested);
    EXPECT_EQ(archives::ClientsArchive, nullptr);
}

// Something other than a file under the clients archive's name: the start names it, and does not ask
// for another archive folder, which is there.
TEST_F(StartupTest, AClientsArchiveThatIsAFolderIsNamedAsSuch) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi/CLIENTI.A1R")));
    InitProgramFolders();
    EXPECT_TRUE(QuitRequested);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("CLIENTI.A1R\" non \xE8 un file di dati ma una cartella"), std::string::npos)
        << messages.shown[0].text;
    EXPECT_FALSE(messages.Contains("Vuoi modificare il percorso"));
}

// A data folder where nothing can be written is told as the program starts, naming the folder.
TEST_F(StartupTest, AnUnwritableDataFolderIsToldAtTheStart) {
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    const std::string data = Base() + "Dati/";
    platform::SetFileFaultHook([&data](const platform::FileFaultPoint& p) {
        const bool inData = p.path.rfind(data, 0) == 0 && p.path.find("prova-scrittura~") != std::string::npos;
        return inData && p.step == platform::FileStep::Write ? platform::FileFault::Fail : platform::FileFault::None;
    });
    InitProgramFolders();
    platform::SetFileFaultHook({});
    EXPECT_FALSE(QuitRequested);
    std::string shown;
    for (const auto& m : messages.shown) shown += m.text + "\n";
    // Both folders refused for one cause, told in one message.
    EXPECT_TRUE(messages.Contains("nelle cartelle dei dati \"" + Base() + "Dati\" e \"" + Base() +
                                  "Dati/Archivi\" non si pu\xF2 scrivere"))
        << shown;
    EXPECT_EQ(messages.shown.size(), 1u) << shown;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data + "prova-scrittura~")));
}

// What killed saves and a start killed at its writability check left goes at the next start: the temporaries of
// whole-file saves and the write probe, in the data, system and archive folders; a file of another name stays,
// one that only looks like a temporary too.
TEST_F(StartupTest, TheStartRemovesWhatKilledSavesAndStartsLeftAndNothingElse) {
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    const std::vector<std::string> leftovers = {"Dati/prova-scrittura~", "Dati/prova-scrittura~.k3j5h2a9.tmp~",
                                                "Dati/BRndkey.DAT.ab12cd34.tmp~", "Dati/Sys/tbSys.dat.zz99yy88.tmp~",
                                                "Dati/Archivi/prova-scrittura~"};
    const std::vector<std::string> kept = {"Dati/nota.tmp~", "Dati/Sys/lettera.doc", "Dati/copia.ABCDEFGH.tmp~",
                                           "Dati/Sys/bozza.ab12.tmp~"};
    for (const std::string& file : leftovers) WriteFile(file, "resto");
    for (const std::string& file : kept) WriteFile(file, "dell'utente");
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    for (const std::string& file : leftovers) EXPECT_FALSE(Exists(file)) << file;
    for (const std::string& file : kept) EXPECT_TRUE(Exists(file)) << file;
}

// A blank archive folder is the data folder: the photo and archived-file folders go there, and the
// folder the program was started from stays empty.
TEST_F(StartupTest, BlankArchiveFolderIsNotCheckedAndIsTheDataFolder) {
    QTemporaryDir startedFrom;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom.path()));
    WriteFile("Dati/3Dir_Sys.dat", "\r\n\r\n\r\n\r\n\r\n\r\n");
    InitProgramFolders();
    QDir::setCurrent(previous);
    EXPECT_FALSE(QuitRequested);
    EXPECT_FALSE(messages.Contains("non trovato"));
    EXPECT_TRUE(QDir(startedFrom.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << QDir(startedFrom.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
    for (const char* folder : {"Dati/Dati/d0", "Dati/Dati/d9", "Dati/File_Archiviati/Clienti"}) {
        EXPECT_TRUE(QFileInfo(QString::fromStdString(Base() + folder)).isDir()) << folder;
    }
}

TEST_F(StartupTest, TimedBackupRunsOnceAtOrAfterItsTime) {
    // Folder 1 with no interval takes a set at every automatic run: its date tells each run apart.
    WriteFile("Dati/Archivi/CLIENTI.A1R", "clienti");
    core::PeriodicBackupEnabled = true;
    core::ConfirmBeforeBackup = false;
    core::BackupFolder1Enabled = true;
    core::BackupFolder2Enabled = core::BackupFolder3Enabled = false;
    core::BackupFolder1IntervalDays = 0;
    core::BackupFolder1LastDate = 0;
    const int today = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    core::TimedBackupEnabled = true;
    core::TimedBackupHour = 13;
    core::TimedBackupMinute = 30;
    ArmTimedBackup(true);
    EXPECT_FALSE(CheckTimedBackup(13, 29));
    EXPECT_EQ(core::BackupFolder1LastDate, 0);
    EXPECT_TRUE(CheckTimedBackup(13, 30));
    EXPECT_EQ(core::BackupFolder1LastDate, today);
    EXPECT_TRUE(Exists("Altri/Salva1/0-Data.txt"));
    core::BackupFolder1LastDate = 0;
    EXPECT_FALSE(CheckTimedBackup(14, 0));
    EXPECT_EQ(core::BackupFolder1LastDate, 0);
}

TEST_F(StartupTest, CompanySwitchKeepsThisWorkstationsCopies) {
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    WriteFile("Dati/Ditta2/Clienti.A1R", "");
    InitProgramFolders();
    WriteFile("Dati/Sys/tbSys.dat", "vecchia\r\n");
    WriteFile("Dati/Ditta2/tbultima.dat", "generale\r\n");
    WriteFile("Dati/Ditta2/tbSys_01.dat", "postazione\r\n");

    SwitchCompany(".Ditta2", false, true);
    EXPECT_EQ(core::ServerFolder, ".Ditta2");
    EXPECT_EQ(ReadFile("Dati/Archivi/tbSys_01.dat"), "vecchia\r\n");
    // The workstation's own copy wins; without one, the company's common file is taken.
    EXPECT_EQ(ReadFile("Dati/Sys/tbSys.dat"), "postazione\r\n");
    EXPECT_EQ(ReadFile("Dati/Sys/tbultima.dat"), "generale\r\n");
    EXPECT_NE(ReadFile("Dati/3Dir_Sys.dat").find(".Ditta2/"), std::string::npos);

    SwitchCompany("  ", true, true);  // a blank folder changes nothing
    EXPECT_EQ(core::ServerFolder, ".Ditta2");
}

// With access control on, closing the company choice at start still asks for the login: rights must
// come from someone who logged in during this run.
TEST_F(StartupTest, ClosedCompanyChoiceAtStartStillAsksForTheLogin) {
    std::vector<std::string> lines;
    for (int s = 1; s <= 100; ++s) {
        const std::array<std::string, 6> u = s == 1 ? std::array<std::string, 6>{"L", "", "MARIO", "PW1", "", "Si Bool"}
                                                    : std::array<std::string, 6>{"", "", "", "", "", "Si Bool"};
        for (const std::string& l : u) lines.push_back(core::ScrambleText(l));
    }
    lines.push_back(core::ScrambleText("RTOL PAV"));
    lines.push_back(core::ScrambleText("Si Bool"));
    InitProgramFolders();
    ASSERT_TRUE(platform::WriteTextLines(core::BuildPath(core::ArchivesFolder, "TamberPkey.dat"), lines));
    core::CompanyChoiceWindow = [] { return false; };  // the choice is closed
    core::PasswordHashIterations = 1000;  // the old-form password is stored hashed: keep it quick
    int asked = 0;
    std::string typed;
    core::SetLoginDialogFunction([&](std::string& name, std::string& password) {
        ++asked;
        name = "MARIO";
        password = typed;
        return true;
    });
    struct Case {
        bool atStart;
        const char* password;
        bool result;
        int asked;
        const char* user;
    } cases[] = {{true, "PW1", true, 1, "MARIO"}, {true, "NO", false, 5, ""}, {false, "NO", true, 0, ""}};
    for (const Case& c : cases) {
        asked = 0;
        typed = c.password;
        core::SessionUserName.clear();
        QuitRequested = false;
        EXPECT_EQ(RunCompanyChoice(c.atStart), c.result) << c.password;
        EXPECT_EQ(asked, c.asked) << c.password;
        EXPECT_EQ(core::SessionUserName, c.user) << c.password;
        EXPECT_EQ(QuitRequested, !c.result) << c.password;
    }
    core::CompanyChoiceWindow = nullptr;
    core::SetLoginDialogFunction(nullptr);
    core::PasswordHashIterations = 120000;
}

#include <QGuiApplication>

#include "core/company_data.h"
#include "core/program_values.h"
#include "core/slot_file.h"

// On a network the program is named after the workstation's user, so each copy is told apart in the
// task bar; a single workstation keeps the program's own name.
TEST_F(StartupTest, MultiWorkstationProgramTitleCarriesTheWorkstationUser) {
    const QString before = QGuiApplication::applicationDisplayName();
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    InitProgramFolders();
    core::ProgramName = "Tamber";
    core::WorkstationUserName = "BANCO 2";
    EXPECT_FALSE(RunStartCheck());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), before);

    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 2;
    core::IsServerWorkstation = false;
    ASSERT_TRUE(core::CreateSlotFile());
    EXPECT_FALSE(RunStartCheck());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Tamber BANCO 2");
    core::MultiWorkstationEnabled = false;
    QGuiApplication::setApplicationDisplayName(before);
}

// Workstations 2 and 3 share the folder while the server restarts: 2 is editing an invoice (its named
// lock) and runs on; 3 stopped without releasing the client it held. The server's restart and
// "Sblocca Archivi" name the running workstation and ask before going on, keep its lock and its token,
// and free what 3 left behind; once 2 has ended, "Sblocca Archivi" starts the shared files afresh.
TEST_F(StartupTest, ServerRestartKeepsTheLocksOfWorkstationsStillWorking) {
    ASSERT_NO_FATAL_FAILURE(MakeServerFolder(3));

    int toEditing[2], fromEditing[2];
    ASSERT_EQ(pipe(toEditing), 0);
    ASSERT_EQ(pipe(fromEditing), 0);
    const pid_t editing = fork();
    ASSERT_GE(editing, 0);
    if (editing == 0) {
        char state = testing_support::StartAsWorkstation(2, "MARIO", "FT_2024A7") ? 'L' : 'F';
        (void)!write(fromEditing[1], &state, 1);
        char go = 0;
        (void)!read(toEditing[0], &go, 1);
        state = core::ReleaseNamedLock("FT_2024A7") ? 'R' : 'F';
        core::ReleasePresence();
        _exit(state == 'R' ? 0 : 1);
    }
    const pid_t stopped = fork();
    ASSERT_GE(stopped, 0);
    // The stopped one ends holding its lock.
    if (stopped == 0) _exit(testing_support::StartAsWorkstation(3, "ANNA", "CLIENTI12") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, 0), stopped);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char state = 0;
    ASSERT_EQ(read(fromEditing[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    auto token = [this](int w) {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        int32_t v = -1;
        if (bytes.size() >= size_t(w + 1) * 4) std::memcpy(&v, bytes.data() + w * 4, 4);
        return v;
    };
    const int32_t runningToken = token(2);
    ASSERT_NE(runningToken, 0);
    ASSERT_NE(token(3), 0) << "a workstation that stops leaves its token";

    // Refused locks tell a lock left behind (with the way to free it) from one in use.
    messages.answers = {core::AnswerNo, core::AnswerNo};
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("CLIENTI12", "Clienti"));
    EXPECT_FALSE(core::AcquireNamedLockWithRetry("FT_2024A7", ""));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("postazione N\xB0 3, che non risulta collegata"), std::string::npos)
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("\"Sblocca Archivi\""), std::string::npos);
    EXPECT_EQ(messages.shown[1].text, "L'Archivio risulta occupato dalla postazione N\xB0 2 - MARIO. Riprovare?");

    // The server starts again.
    messages.Clear();
    messages.answers = {};
    messages.defaultAnswer = core::AnswerYes;
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    EXPECT_TRUE(messages.shown.empty()) << "nothing is asked before the login";
    EXPECT_FALSE(core::TryAcquireNamedLock("CLIENTI12"));
    AskAboutLocksLeftBehind();  // after the login (here without access control: any user may)
    EXPECT_TRUE(messages.Contains("Risultano collegate le postazioni N\xB0 2:")) << "the running one is named";
    EXPECT_FALSE(core::TryAcquireNamedLock("FT_2024A7")) << "the invoice being edited stays locked";
    EXPECT_FALSE(core::LockHolderStale);
    EXPECT_TRUE(core::TryAcquireNamedLock("CLIENTI12")) << "what the stopped workstation left is free";
    core::ReleaseNamedLock("CLIENTI12");
    EXPECT_EQ(token(2), runningToken);
    EXPECT_EQ(token(3), 0);

    // "Sblocca Archivi" while workstation 2 still works: the same, once confirmed ("Si" is not Return's answer).
    messages.Clear();
    messages.answers = {core::AnswerYes};
    UnlockArchives();
    EXPECT_TRUE(messages.Contains("Risultano collegate le postazioni N\xB0 2:"));
    EXPECT_TRUE(messages.Contains("Archivi multiutenza sbloccati, esclusi i blocchi delle postazioni collegate"));
    EXPECT_FALSE(core::TryAcquireNamedLock("FT_2024A7"));
    EXPECT_EQ(token(2), runningToken);

    // Workstation 2 ends; then everything starts afresh without a question about it.
    const char go = 'G';
    ASSERT_EQ(write(toEditing[1], &go, 1), 1);
    ASSERT_EQ(waitpid(editing, &status, 0), editing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the running workstation kept its lock";
    for (int fd : {toEditing[0], toEditing[1], fromEditing[0], fromEditing[1]}) close(fd);
    messages.Clear();
    messages.answers = {core::AnswerYes};
    UnlockArchives();
    EXPECT_FALSE(messages.Contains("Risultano collegate"));
    EXPECT_TRUE(messages.Contains("Archivi multiutenza sbloccati"));
    EXPECT_TRUE(core::TryAcquireNamedLock("FT_2024A7"));
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::IsServerWorkstation = false;
}

#include "platform/liveness.h"

// A workstation starting while another one restores the archives stops before it reads or writes the data
// being replaced, and starts normally once the restore has ended (its hold gone with it).
TEST_F(StartupTest, AWorkstationStartingDuringARestoreStops) {
    ASSERT_NO_FATAL_FAILURE(MakeServerFolder(3));

    {
        platform::LivenessHold restoring;  // the restoring workstation's hold, an open file of its own
        ASSERT_TRUE(core::HoldRestoreRun(restoring));
        messages.Clear();
        InitProgramFolders();
        EXPECT_TRUE(QuitRequested);
        EXPECT_TRUE(messages.Contains("Un'altra postazione sta ripristinando gli archivi"));
        CloseProgramData();
    }
    QuitRequested = false;
    messages.Clear();
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    EXPECT_FALSE(messages.Contains("ripristinando"));
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::IsServerWorkstation = false;
}
