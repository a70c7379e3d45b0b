// The periodic backup: which folder a run writes, what a set holds, the files the filter leaves out,
// the newer-only rule, the blocking file, and a copy that fails half-way leaving the previous backup
// as it was.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "admin/backup.h"
#include "admin/backup_contents.h"
#include "admin/file_copy.h"
#include "admin/restore.h"
#include "admin_fixture.h"
#include "core/companies.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "platform/file_find.h"
#include "support/fault_hooks.h"
#include "support/forked_workstation.h"
#include "support/power_cut.h"

using namespace admin;

namespace {

class BackupTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        WriteFile("Dati/Archivi/CLIENTI.A1R", "clienti");
        WriteFile("Dati/Archivi/FT18A1.KEY", "chiavi");
    }
    // The top-level files of a folder of the base folder.
    std::set<std::string> TopFiles(const std::string& relative) const {
        std::set<std::string> names;
        for (const platform::FolderEntry& e : platform::ListFolder(Base() + relative))
            if (!e.folder) names.insert(e.name);
        return names;
    }
    static std::string Target(int n) { return n == 3 ? "Altri/Salva3-Mar" : "Altri/Salva" + std::to_string(n); }
    std::set<int> Written() const {
        std::set<int> written;
        for (int n = 1; n <= 3; ++n)
            if (Exists(Target(n) + "/0-Data.txt")) written.insert(n);
        return written;
    }
};

}  // namespace

// The folder order 3, 2, 1: the first due and confirmed folder takes the set, except folder 1 with
// interval 0 in an automatic run, which is written every time.
TEST_F(BackupTest, OneDueFolderPerRunInTheOrderThreeTwoOne) {
    struct Case {
        const char* what;
        std::array<int, 3> last;  // last dates of folders 1..3 as day-key offsets from today; 0 = never
        std::array<bool, 3> enabled;
        bool confirm;
        std::vector<int> answers;
        bool byUser;
        int interval1;
        std::set<int> written;
    };
    const int never = -100000;
    const Case cases[] = {
        {"all due", {never, never, never}, {true, true, true}, false, {}, false, 7, {3}},
        {"folder 3 due and confirmed", {never, never, never}, {true, true, true}, true, {core::AnswerYes}, false, 7, {3}},
        {"folder 3 written yesterday", {never, never, -1}, {true, true, true}, false, {}, false, 7, {2}},
        {"no to folder 3", {never, never, never}, {true, true, true}, true, {core::AnswerNo}, false, 7, {}},
        {"no to 3, folder 1 interval 0", {never, never, never}, {true, true, true}, true,
         {core::AnswerNo, core::AnswerYes}, false, 0, {1}},
        {"interval 0 adds folder 1", {never, never, never}, {true, true, true}, false, {}, false, 0, {3, 1}},
        {"interval 0, disabled folder 1", {never, 0, -1}, {false, true, true}, false, {}, false, 0, {1}},
        {"interval 0 by hand", {never, never, never}, {true, true, true}, false, {}, true, 0, {3}},
        {"folder 3 off", {never, never, never}, {true, true, false}, false, {}, false, 7, {2}},
        {"clock moved back", {never, 0, 5}, {true, true, true}, false, {}, false, 7, {1}},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 3; ++n) QDir(QString::fromStdString(Base() + Target(n))).removeRecursively();
        core::BackupFolder1LastDate = c.last[0] == never ? 0 : Today() + c.last[0];
        core::BackupFolder2LastDate = c.last[1] == never ? 0 : Today() + c.last[1];
        core::BackupFolder3LastDate = c.last[2] == never ? 0 : Today() + c.last[2];
        const std::array<int, 3> before = {core::BackupFolder1LastDate, core::BackupFolder2LastDate,
                                           core::BackupFolder3LastDate};
        core::BackupFolder1Enabled = c.enabled[0];
        core::BackupFolder2Enabled = c.enabled[1];
        core::BackupFolder3Enabled = c.enabled[2];
        core::ConfirmBeforeBackup = c.confirm;
        core::BackupFolder1IntervalDays = c.interval1;
        messages.Clear();
        messages.answers = c.answers;
        RunPeriodicBackup(c.byUser);
        EXPECT_EQ(Written(), c.written) << c.what;
        const std::array<int, 3> after = {core::BackupFolder1LastDate, core::BackupFolder2LastDate,
                                          core::BackupFolder3LastDate};
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(after[n - 1], c.written.count(n) ? Today() : before[n - 1]) << c.what << " folder " << n;
        if (c.confirm) {
            EXPECT_TRUE(messages.Contains("Confermi salvataggio periodico dei dati")) << c.what;
        }
    }
}

// On several workstations the wait notice of a set is shown once, its text following the work (the wait for the
// other workstations' saves, then the copy), and put away once at its end: shown, put away and shown again
// between the parts, it is a new window each time, which the window manager may leave blank.
TEST_F(BackupTest, OneWaitNoticeForTheWholeSet) {
    struct Waits : core::RecordingMessageBackend {
        std::vector<std::string> events;
        void ShowWaitWindow(const std::string& text, bool withBar) override {
            events.push_back((waitShown ? "text: " : "show: ") + text);
            RecordingMessageBackend::ShowWaitWindow(text, withBar);
        }
        void HideWaitWindow() override {
            if (waitShown) events.push_back("hide");
            RecordingMessageBackend::HideWaitWindow();
        }
    } waits;
    core::SetMessageBackend(&waits);
    ASSERT_TRUE(testing_support::BecomeServer(2));
    EXPECT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    core::SetMessageBackend(&messages);
    EXPECT_EQ(waits.events, (std::vector<std::string>{"show: Attesa dei salvataggi in corso sulle altre postazioni",
                                                      "text: Copia di backup su " + Base() + "Altri/Salva3-Mar",
                                                      "hide"}));
}

TEST_F(BackupTest, AFolderThatCannotBeMadeIsReportedAndTheNextOneTakesTheSet) {
    WriteFile("Altri/Salva3-Mar", "un file al posto della cartella");
    EXPECT_EQ(RunPeriodicBackup(false), BackupResult::Failed);
    EXPECT_TRUE(messages.Contains("Non si riesce a salvare su: " + Base() + "Altri/Salva3-Mar"));
    EXPECT_EQ(Written(), (std::set<int>{2}));
    EXPECT_EQ(core::BackupFolder3LastDate, 0);
    EXPECT_EQ(core::BackupFolder2LastDate, Today());
}

// A drive that is not mounted: its folder is never made on the local disk.
TEST_F(BackupTest, OnlyOneFolderLevelIsMade) {
    core::BackupFolder3Path = Base() + "Chiavetta/Copie";
    core::BackupFolder3Monthly = false;
    RunPeriodicBackup(false);
    EXPECT_FALSE(Exists("Chiavetta"));
    EXPECT_TRUE(messages.Contains("Non si riesce a salvare su: " + Base() + "Chiavetta/Copie"));
}

TEST_F(BackupTest, BlockingFileStopsEveryRunBeforeAnythingIsWritten) {
    WriteFile("Dati/NoSalvataggioPeriodico.txt", "");
    for (bool byUser : {false, true}) {
        EXPECT_EQ(RunPeriodicBackup(byUser), BackupResult::Blocked);
        EXPECT_TRUE(messages.Contains("Salvataggi bloccati dalla presenza del file: \"NoSalvataggioPeriodico.txt\""));
    }
    EXPECT_FALSE(Exists("Altri/Salva1"));
    EXPECT_FALSE(Exists("Altri/Salva2"));
    EXPECT_FALSE(Exists("Altri/Salva3-Mar"));
    EXPECT_EQ(core::BackupFolder3LastDate, 0);
}

// Every file of the data is copied whatever its extension (a receipt ".jpeg", a contract ".docx", a name
// without one): only program files, the system's thumbnails, the program's own temporary files and notes
// ("...~") and the workstations' shared files (locks and presence) are no data and are left out.
TEST_F(BackupTest, EveryFileButProgramFilesAndTemporariesIsCopied) {
    for (const char* name : {"a.jpeg", "b.html", "c.EXE", "d", "e.txt", "f.A1R", "Lettera a Rossi.rtf", "InfoMu.dat",
                             "InfoMuCf.dat", "InfoMuPs.dat", "g.docx", "Thumbs.db", "h.tmp~", "ripristino-in-corso~"})
        WriteFile(std::string("Dati/Archivi/") + name, name);
    QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi/Sotto.dat"));  // a folder is never copied
    RunPeriodicBackup(false);
    EXPECT_EQ(TopFiles("Altri/Salva3-Mar"),
              (std::set<std::string>{"0-Contenuto.txt", "0-Data.txt", "CLIENTI.A1R", "FT18A1.KEY", "a.jpeg", "b.html",
                                     "d", "e.txt", "f.A1R", "g.docx", "Lettera a Rossi.rtf"}));
    struct Case {
        const char* name;
        bool skipped;
    } cases[] = {{"x.A1R", false},  {"x.dat", false}, {"x.pdf", false},        {"x.DB", true},   {"x.rtf", false},
                 {"x.cap", true},   {"x.Inf", true},  {"x.dll", true},         {"x.hlp", true},  {"x.", false},
                 {"x.jpeg", false}, {"x.0A", false},  {"cartella/x", false},   {"x.tmp~", true}, {"nota~", true},
                 {"x.docx", false}, {"x.p7m", false}, {"cartella/x.exe", true}};
    for (const Case& c : cases) EXPECT_EQ(IsBackupSkippedExtension(c.name), c.skipped) << c.name;
}

// Every copy keeps its source's modification time, so a copy with the source's time and size is the
// same file and is kept; any other (older, newer: the source may be an older file a restore put back,
// or another size) is replaced. With newer-only off every file is copied.
TEST_F(BackupTest, NewerOnlyKeepsACopyOfTheSameTimeAndSize) {
    WriteFile("Dati/Archivi/e.txt", "nuovo");
    struct Case {
        const char* copy;
        int seconds;  // the copy's time from the source's; 0 the same
        bool newerOnly;
        bool kept;
    } cases[] = {{"vecch", 0, true, true},    {"vecchio", 0, true, false}, {"vecch", -3600, true, false},
                 {"vecch", 3600, true, false}, {"vecch", 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.copy) + " " + std::to_string(c.seconds));
        WriteFile("Altri/Salva3-Mar/e.txt", c.copy);
        SameTime("Altri/Salva3-Mar/e.txt", "Dati/Archivi/e.txt");
        if (c.seconds != 0) Touch("Altri/Salva3-Mar/e.txt", c.seconds);
        core::BackupNewerFilesOnly = c.newerOnly;
        core::BackupFolder3LastDate = 0;
        ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
        EXPECT_EQ(ReadFile("Altri/Salva3-Mar/e.txt"), c.kept ? c.copy : "nuovo");
        EXPECT_EQ(ReadFile("Altri/Salva3-Mar/CLIENTI.A1R"), "clienti");
        EXPECT_EQ(platform::FileModifiedTime(Base() + "Altri/Salva3-Mar/CLIENTI.A1R"),
                  platform::FileModifiedTime(Base() + "Dati/Archivi/CLIENTI.A1R"));
    }
}

// Everything a set holds: archives, photos, the e-invoice folder and the two last year folders, the
// document PDF folder in a folder of its own (never again at the top, where a restore would take it for
// the archive folder's), the settings files from the folders where they live, and the list of contents.
TEST_F(BackupTest, ASetHoldsArchivesPhotosInvoiceFilesAndSettings) {
    WriteFile("Dati/Archivi/Dati/d3/F001_000000003.jpg", "foto");
    WriteFile("Dati/Archivi/Dati/d3/Altro.jpg", "non una foto");
    WriteFile("Dati/Archivi/Xml/IT01_00001.xml", "xml");
    WriteFile("Dati/Archivi/Xml/Anno_2018/IT01_00002.xml", "xml 2018");
    WriteFile("Dati/Archivi/Xml/Anno_2017/IT01_00003.xml", "xml 2017");
    WriteFile("Dati/Archivi/Xml/Anno_2016/IT01_00004.xml", "xml 2016");
    WriteFile("Dati/Archivi/DocPdf/Fattura 1.pdf", "pdf");
    WriteFile("Dati/Archivi/DocPdf/nota.doc", "doc");
    WriteFile("Dati/BRndkey.DAT", "azienda");
    WriteFile("Dati/Sys/tbSys.dat", "sistema");
    WriteFile("Dati/Sys/tbultima.dat", "ultimi");
    WriteFile("Dati/Sys/CLIENTI_m.Dat", "opzioni clienti");
    RunPeriodicBackup(false);
    const std::map<std::string, std::string> set = Tree("Altri/Salva3-Mar");
    std::set<std::string> names;
    for (const auto& [name, bytes] : set) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"0-Contenuto.txt", "0-Data.txt", "CLIENTI.A1R", "FT18A1.KEY",
                                            "Dati/d3/F001_000000003.jpg", "Xml/IT01_00001.xml",
                                            "Xml/Anno_2018/IT01_00002.xml", "Xml/Anno_2017/IT01_00003.xml",
                                            "DocPdf/Fattura 1.pdf", "DocPdf/nota.doc", "BRndkey.DAT", "tbSys.dat",
                                            "tbultima.dat", "CLIENTI_m.Dat"}));
    EXPECT_EQ(set.at("tbSys.dat"), "sistema");
    EXPECT_EQ(set.at("BRndkey.DAT"), "azienda");
    EXPECT_EQ(set.at("0-Data.txt").rfind(" >>> Ultimo salvataggio >>> ", 0), 0u);
    // The settings are copied whatever their dates; the staging folders are gone.
    WriteFile("Dati/Sys/tbSys.dat", "sistema 2");
    Touch("Dati/Sys/tbSys.dat", -7200);
    core::BackupFolder3LastDate = 0;
    RunPeriodicBackup(false);
    EXPECT_EQ(ReadFile("Altri/Salva3-Mar/tbSys.dat"), "sistema 2");
    for (const auto& [name, bytes] : Tree("Altri/Salva3-Mar")) EXPECT_EQ(name.find("salvataggio-in-corso"), std::string::npos);
}

TEST_F(BackupTest, MonthlyFolderNames) {
    struct Case {
        const char* path;
        int month;
        const char* name;
    } cases[] = {{"D:\\Copie\\", 12, "D:\\Copie-Dic"}, {".Salva3", 3, ".Salva3-Mar"}, {"/mnt/copie/", 1, "/mnt/copie-Gen"}};
    for (const Case& c : cases) EXPECT_EQ(MonthlyBackupFolderPath(c.path, c.month), c.name) << c.path;
    core::CurrentCompanyIndex = 2;
    EXPECT_EQ(BackupTargetFolder(3), Base() + "Altri/Salva3-Mar_02");
    core::CurrentCompanyIndex = 0;
}

// A backup that fails at any write of its copy leaves the previous backup byte for byte, says so, and
// does not record the date; a failure among the final renames is finished by the next run.
TEST_F(BackupTest, AnInterruptedBackupLeavesThePreviousOneIntact) {
    for (int i = 0; i < 6; ++i) WriteFile("Dati/Archivi/DOC" + std::to_string(i) + ".DTT", std::string(1000 + i, 'a'));
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::map<std::string, std::string> previous = Tree("Altri/Salva3-Mar");
    for (int i = 0; i < 6; ++i) {
        WriteFile("Dati/Archivi/DOC" + std::to_string(i) + ".DTT", std::string(2000 + i, 'b'));
        Touch("Dati/Archivi/DOC" + std::to_string(i) + ".DTT", 60);
    }
    WriteFile("Dati/Archivi/NUOVO.DAT", "nuovo");

    // The earlier set as each run below finds it: its files (its empty folders, which a run makes again, are
    // steps of every run alike).
    const auto restorePrevious = [&] {
        QDir(QString::fromStdString(Base() + "Altri/Salva3-Mar")).removeRecursively();
        for (const auto& [name, bytes] : previous) WriteFile("Altri/Salva3-Mar/" + name, bytes);
        for (const auto& [name, bytes] : previous)
            if (name != "0-Data.txt") Touch("Altri/Salva3-Mar/" + name, 0);
    };
    int steps = 0;
    platform::SetFileFaultHook([&steps](const platform::FileFaultPoint&) {
        ++steps;
        return platform::FileFault::None;
    });
    // Counted on a copy of the situation: the run is made again for every step below.
    const std::map<std::string, std::string> sources = Tree("Dati/Archivi");
    restorePrevious();
    core::BackupFolder3LastDate = 0;
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    platform::SetFileFaultHook({});
    const std::map<std::string, std::string> complete = Tree("Altri/Salva3-Mar");
    ASSERT_GT(steps, 10);

    int intact = 0, finishedLater = 0;
    for (int failing = 1; failing <= steps; ++failing) {
        restorePrevious();
        core::BackupFolder3LastDate = Today() - 30;
        messages.Clear();
        core::ResetMessages();  // the same error within three seconds is otherwise shown once
        platform::FileStep failedStep = platform::FileStep::Open;
        int seen = 0;
        platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
            if (++seen != failing) return platform::FileFault::None;
            failedStep = p.step;
            return p.step == platform::FileStep::Write ? platform::FileFault::Torn : platform::FileFault::Fail;
        });
        const BackupResult result = RunPeriodicBackup(false);
        platform::SetFileFaultHook({});
        if (result == BackupResult::Written) {
            // Only the marker may fail without failing the set.
            EXPECT_EQ(Tree("Altri/Salva3-Mar").size(), complete.size()) << failing;
            continue;
        }
        EXPECT_EQ(result, BackupResult::Failed) << failing;
        EXPECT_EQ(core::BackupFolder3LastDate, Today() - 30) << failing;
        EXPECT_TRUE(messages.Contains("Salvataggio dei dati non riuscito su: ")) << failing;
        EXPECT_FALSE(messages.Contains("Salvataggio Dati terminato")) << failing;
        std::map<std::string, std::string> now = Tree("Altri/Salva3-Mar");
        std::erase_if(now, [](const auto& f) { return f.first.find("salvataggio-in-corso") != std::string::npos; });
        if (now == previous) {
            ++intact;
        } else {
            // A rename of the last phase failed, or the sync of a folder it made to rename into: the next run
            // completes the new set.
            EXPECT_TRUE(failedStep == platform::FileStep::Rename || failedStep == platform::FileStep::Sync) << failing;
            core::BackupFolder3LastDate = 0;
            ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written) << failing;
            std::map<std::string, std::string> after = Tree("Altri/Salva3-Mar");
            after.erase("0-Data.txt");
            std::map<std::string, std::string> expected = complete;
            expected.erase("0-Data.txt");
            EXPECT_EQ(after, expected) << failing;
            ++finishedLater;
        }
    }
    EXPECT_GT(intact, 5);
    EXPECT_GT(finishedLater, 0);
    EXPECT_EQ(Tree("Dati/Archivi"), sources);
}

// A set written into a new folder puts its e-invoice folder in place in one step: stopped at any write,
// sync or rename, the folder is not there and the failure speaks of no earlier set (there was none), or it
// holds the staged set, which the next start finishes as the run would have: its marker and its empty year
// folders too; complete, it holds every file with its bytes, and the empty year folders too.
TEST_F(BackupTest, ASetInANewFolderIsAbsentOrWholeAtEveryStop) {
    for (int i = 0; i < 5; ++i) WriteFile("Dati/Archivi/Xml/IT01_0000" + std::to_string(i) + ".xml", "xml " + std::to_string(i));
    WriteFile("Dati/Archivi/Xml/Anno_2018/IT01_00010.xml", "xml 2018");
    const std::string target = "Altri/Salva3-Mar";
    const auto fresh = [&] {
        QDir(QString::fromStdString(Base() + target)).removeRecursively();
        core::BackupFolder3LastDate = 0;
    };
    int steps = 0;
    fresh();
    platform::SetFileFaultHook([&steps](const platform::FileFaultPoint&) {
        ++steps;
        return platform::FileFault::None;
    });
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    platform::SetFileFaultHook({});
    std::map<std::string, std::string> complete = Tree(target);
    complete.erase("0-Data.txt");
    EXPECT_EQ(complete.at("Xml/IT01_00003.xml"), "xml 3");
    EXPECT_EQ(complete.at("Xml/Anno_2018/IT01_00010.xml"), "xml 2018");
    EXPECT_TRUE(platform::FolderExists(Base() + target + "/Xml/Anno_2017")) << "the empty year folder stays";
    ASSERT_GT(steps, 10);

    int absent = 0, finishedLater = 0;
    for (int failing = 1; failing <= steps; ++failing) {
        fresh();
        messages.Clear();
        core::ResetMessages();
        int seen = 0;
        platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
            if (++seen != failing) return platform::FileFault::None;
            return p.step == platform::FileStep::Write ? platform::FileFault::Torn : platform::FileFault::Fail;
        });
        const BackupResult result = RunPeriodicBackup(false);
        platform::SetFileFaultHook({});
        std::map<std::string, std::string> now = Tree(target);
        now.erase("0-Data.txt");
        if (result == BackupResult::Written) {
            EXPECT_EQ(now, complete) << failing;
            continue;
        }
        // Decided (its note written), the staged set is finished by the next start; else nothing is left.
        const bool decided = Exists(target + "/.salvataggio-in-corso~/pronto.tmp~");
        std::erase_if(now, [](const auto& f) { return f.first.find("salvataggio-in-corso") != std::string::npos; });
        if (now.empty() && !decided) {
            EXPECT_FALSE(platform::FolderExists(Base() + target)) << failing;
            EXPECT_FALSE(messages.Contains("Il salvataggio precedente")) << failing;
            ++absent;
            continue;
        }
        // Stopped once decided: the next start completes the set, marker and empty folders included.
        FinishStoppedBackups();
        now = Tree(target);
        EXPECT_EQ(now.count("0-Data.txt"), 1u) << failing;
        now.erase("0-Data.txt");
        EXPECT_EQ(now, complete) << failing;
        EXPECT_TRUE(platform::FolderExists(Base() + target + "/Xml/Anno_2017")) << failing;
        ++finishedLater;
    }
    EXPECT_GT(absent, 5);
    EXPECT_GT(finishedLater, 0);
}

// The manual run changes the settings for one run only; the chosen folder's date stays.
TEST_F(BackupTest, ManualSaveKeepsTheSettingsAndReportsOnlyASuccess) {
    core::BackupFolder2IntervalDays = 19;
    core::BackupFolder2LastDate = Today() - 1;
    ManualBackupChoice choice;
    choice.folder = 2;
    choice.paths[0] = ".Salva1";
    choice.paths[1] = ".Salva2";
    choice.paths[2] = ".Salva3";
    EXPECT_EQ(RunManualSave(choice), BackupResult::Written);
    EXPECT_TRUE(messages.Contains("Salvataggio Dati terminato"));
    EXPECT_EQ(Written(), (std::set<int>{2}));
    EXPECT_EQ(core::BackupFolder2IntervalDays, 19);
    EXPECT_EQ(core::BackupFolder2LastDate, Today());
    EXPECT_TRUE(core::BackupFolder1Enabled && core::BackupFolder3Enabled);

    // "Si, crea la cartella" with the stamp: a sub-folder of the chosen folder.
    choice.newFolder = 2;
    EXPECT_EQ(RunManualSave(choice), BackupResult::Written);
    EXPECT_TRUE(Exists("Altri/Salva2/Salvataggio " + core::ProgramName + " " + core::FormatTodayStamp() + "/CLIENTI.A1R"));

    // A failed copy is never called finished.
    messages.Clear();
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::Fail : platform::FileFault::None;
    });
    choice.newFolder = 0;
    EXPECT_EQ(RunManualSave(choice), BackupResult::Failed);
    platform::SetFileFaultHook({});
    EXPECT_FALSE(messages.Contains("Salvataggio Dati terminato"));
    EXPECT_TRUE(messages.Contains("Salvataggio dei dati non riuscito su: "));
}

TEST_F(BackupTest, ExchangeModeMakesTheExchangeFolder) {
    ManualBackupChoice choice;
    choice.exchangeMode = true;
    choice.paths[0] = DefaultExchangeFolder();
    choice.newFolder = 1;
    EXPECT_EQ(RunManualSave(choice), BackupResult::Written);
    EXPECT_TRUE(Exists("Scambio/Salvataggio " + core::ProgramName + "/CLIENTI.A1R"));
}

// A company other than the first backs up into its own folders only: ".Salva1" with its suffix (and a new
// folder inside that one), the exchange folder with the same suffix. The end message names the folder,
// and the set's list names the company; a list made before the company was recorded still reads.
TEST_F(BackupTest, ManualSavesOfAnotherCompanyGoIntoItsOwnFoldersAndNameIt) {
    core::CurrentCompanyIndex = 1;
    core::CurrentCompanyName = "BETA SPA";
    struct Case {
        bool exchange;
        int newFolder;
        std::string folder;
    };
    const std::string saved = "Salvataggio " + core::ProgramName;
    const Case cases[] = {
        {false, 0, "Altri/Salva1_01"}, {false, 1, "Altri/Salva1_01/" + saved}, {true, 1, "Scambio_01/" + saved}};
    EXPECT_EQ(DefaultExchangeFolder(), Base() + "Scambio_01/");
    for (const Case& c : cases) {
        messages.Clear();
        ManualBackupChoice choice;
        choice.exchangeMode = c.exchange;
        choice.newFolder = c.newFolder;
        choice.paths[0] = c.exchange ? DefaultExchangeFolder() : ".Salva1";
        EXPECT_EQ(RunManualSave(choice), BackupResult::Written) << c.folder;
        EXPECT_TRUE(Exists(c.folder + "/CLIENTI.A1R")) << c.folder;
        EXPECT_TRUE(messages.Contains("Salvataggio Dati terminato in: " + Base() + c.folder)) << c.folder;
        BackupContents contents;
        std::string failure;
        ASSERT_TRUE(contents.Read(Base() + c.folder, failure)) << failure;
        EXPECT_EQ(contents.Company(), "BETA SPA") << c.folder;
    }
    EXPECT_FALSE(Exists("Altri/Salva1"));
    EXPECT_FALSE(Exists("Scambio"));
    core::CurrentCompanyIndex = 0;
    core::CurrentCompanyName.clear();

    // Lists without the company line, as earlier sets hold them; a cut list is still refused.
    BackupContents old;
    std::string failure;
    const std::string entry = "5\t1\t" + std::string(64, 'A') + "\tCLIENTI.A1R\r\n";
    EXPECT_TRUE(old.Parse("Contenuto del salvataggio\r\n" + entry + "Fine 1\r\n", failure)) << failure;
    EXPECT_TRUE(old.Present());
    EXPECT_EQ(old.Company(), "");
    EXPECT_NE(old.Find("CLIENTI.A1R"), nullptr);
    EXPECT_FALSE(old.Parse("Contenuto del salvataggio\r\nAzienda\tALFA\r\n" + entry + "Fine 2\r\n", failure));
    old.SetCompany("ALFA\tSRL\r\n");
    BackupContents back;
    ASSERT_TRUE(back.Parse(old.Text(), failure)) << failure;
    EXPECT_EQ(back.Company(), "ALFASRL");
}

// A set written over an earlier one whose files differ in case replaces them under their own names,
// and the target folder is listed for the batch, not once for every file it receives.
TEST_F(BackupTest, ASetReplacesFilesOfAnotherCaseAndListsEachFolderOnce) {
    for (int i = 0; i < 300; ++i) WriteFile("Dati/Archivi/Xml/IT01_" + std::to_string(10000 + i) + ".xml", "nuovo");
    WriteFile("Altri/Salva3-Mar/clienti.a1r", "vecchio");
    WriteFile("Altri/Salva3-Mar/Xml/it01_10007.XML", "vecchio");
    const long long listed = platform::FolderListingsMade();
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    EXPECT_LT(platform::FolderListingsMade() - listed, 100);
    const std::set<std::string> top = TopFiles("Altri/Salva3-Mar/");
    EXPECT_EQ(top.count("clienti.a1r"), 1u);
    EXPECT_EQ(top.count("CLIENTI.A1R"), 0u);
    EXPECT_EQ(ReadFile("Altri/Salva3-Mar/clienti.a1r"), "clienti");
    const std::set<std::string> xml = TopFiles("Altri/Salva3-Mar/Xml/");
    EXPECT_EQ(xml.size(), 300u);
    EXPECT_EQ(xml.count("it01_10007.XML"), 1u);
    EXPECT_EQ(ReadFile("Altri/Salva3-Mar/Xml/it01_10007.XML"), "nuovo");
}

// The staging folders that stopped backups leave in a backup folder are cleaned by the next start once
// nothing needs them; the one a backup at work holds (another process copying now) is left alone, and
// a restore from that folder waits for it to end.
TEST_F(BackupTest, TheNextStartCleansStagingLeftOversThatNothingNeeds) {
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string folder = Base() + "Altri/Salva3-Mar";
    const std::map<std::string, std::string> previous = Tree("Altri/Salva3-Mar");
    testing_support::ForkedWorkstation working([&](testing_support::ForkedWorkstation& self) {
        core::MultiWorkstationEnabled = true;
        core::WorkstationNumber = 3;
        CopyBatch batch;
        batch.SetRoot(folder);
        if (batch.CopyFile(Base() + "Dati/Archivi/CLIENTI.A1R", folder + "/Xml", "CLIENTI.A1R") !=
            CopyBatch::Copy::Done)
            return false;
        self.Send("copiato");
        self.Receive();  // until the test lets it commit
        return batch.Commit();
    });
    ASSERT_TRUE(working.Started());
    ASSERT_EQ(working.Receive(), "copiato");
    // Left by a backup killed before it was complete (no note), of this workstation and of another.
    WriteFile("Altri/Salva3-Mar/.salvataggio-in-corso~/CLIENTI.A1R", "copia interrotta");
    WriteFile("Altri/Salva3-Mar/.salvataggio-in-corso-2~/Xml/FT18A1.KEY", "copia interrotta");

    FinishStoppedBackups();
    std::map<std::string, std::string> now = Tree("Altri/Salva3-Mar");
    EXPECT_EQ(now.count(".salvataggio-in-corso-3~/Xml/CLIENTI.A1R"), 1u) << "the backup at work keeps its copy";
    std::erase_if(now, [](const auto& f) { return f.first.rfind(".salvataggio-in-corso-3~/", 0) == 0; });
    EXPECT_EQ(now, previous);
    RestoreRequest request;
    request.source = folder;
    request.options.all = true;
    EXPECT_TRUE(RunRestoreCopy(request, {}).failed);
    EXPECT_TRUE(messages.Contains("un salvataggio nella cartella " + folder + " \xE8 in corso"));

    working.Send("fine");
    ASSERT_TRUE(working.Finish());
    now = Tree("Altri/Salva3-Mar");
    EXPECT_EQ(now.at("Xml/CLIENTI.A1R"), "clienti");
    for (const auto& [name, bytes] : now) EXPECT_EQ(name.find("salvataggio-in-corso"), std::string::npos) << name;
}

// A power cut at any step of a set written over an earlier one, each state it may leave (names kept folder by
// folder) replayed and the program started on it: the folder holds the earlier set or the new one, whole, with
// no staging folder left; the staged set the start finishes has its marker.
TEST_F(BackupTest, APowerCutAtAnyStepLeavesTheEarlierSetOrTheNewOneAfterTheNextStart) {
    const std::string target = "Altri/Salva3-Mar";
    WriteFile("Dati/Archivi/DOC0.DTT", "vecchio");
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const auto withoutMarker = [](std::map<std::string, std::string> files) {
        files.erase("0-Data.txt");
        return files;
    };
    const std::map<std::string, std::string> previous = withoutMarker(Tree(target));
    WriteFile("Dati/Archivi/DOC0.DTT", "nuovo");
    Touch("Dati/Archivi/DOC0.DTT", 60);
    WriteFile("Dati/Archivi/NUOVO.DAT", "nuovo");
    core::BackupFolder3LastDate = Today() - 30;
    const std::string root = Base().substr(0, Base().size() - 1);
    std::vector<testing_support::PowerCutJournal::Files> states;
    std::map<std::string, std::string> complete;
    {
        testing_support::PowerCutJournal journal(root);
        ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
        journal.Stop();
        complete = withoutMarker(Tree(target));
        states = journal.States();
    }
    ASSERT_NE(previous, complete);
    // The starts' own syncs keep nothing a replay needs.
    platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
    int earlier = 0, fresh = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        testing_support::PowerCutJournal::Put(root, states[i]);
        const bool staged = states[i].count(target + "/.salvataggio-in-corso~/pronto.tmp~") > 0;
        FinishStoppedBackups();
        const std::map<std::string, std::string> all = Tree(target);
        for (const auto& [name, bytes] : all) EXPECT_EQ(name.find("salvataggio-in-corso"), std::string::npos) << name;
        const std::map<std::string, std::string> now = withoutMarker(all);
        EXPECT_TRUE(now == previous || now == complete);
        earlier += now == previous;
        fresh += now == complete;
        if (staged) {
            EXPECT_EQ(all.count("0-Data.txt"), 1u);
        }
    }
    platform::SetFileFaultHook({});
    EXPECT_GT(earlier, 0);
    EXPECT_GT(fresh, 0);
}
