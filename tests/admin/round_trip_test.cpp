// Backup and restore are each other's inverse: a business's data folder backed up (by hand and by the
// periodic run), lost and restored comes back file by file for everything the backup covers, each
// file in the folder it came from; a backup damaged or cut afterwards is refused before anything
// changes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>

#include "admin/backup.h"
#include "admin/backup_contents.h"
#include "admin/restore.h"
#include "core/dates.h"
#include "core/program_values.h"
#include "data_folder_fixture.h"
#include "platform/file_find.h"
#include "support/fault_hooks.h"
#include "support/test_support.h"

using namespace admin;

namespace {

class RoundTripTest : public admin_test::DataFolderTest {
protected:
    // "Salvataggio Dati" onto a memory stick, into a new folder "Salvataggio ..." there: the set's folder.
    std::string SaveOntoStick() {
        EXPECT_TRUE(platform::MakeFolder(Base() + "Chiavetta"));
        ManualBackupChoice choice;
        choice.paths[0] = Base() + "Chiavetta";
        choice.newFolder = 1;
        EXPECT_EQ(RunManualSave(choice), BackupResult::Written);
        return Base() + "Chiavetta/" + NewBackupFolderName(1);
    }
    // The data compared file by file, so that a failure names the file.
    void ExpectSameData(const std::map<std::string, std::string>& expected) {
        const std::map<std::string, std::string> now = CoveredData();
        for (const auto& [path, bytes] : expected) {
            const auto it = now.find(path);
            if (it == now.end()) ADD_FAILURE() << "missing after the restore: " << path;
            else EXPECT_TRUE(it->second == bytes) << "different after the restore: " << path;
        }
        for (const auto& [path, bytes] : now)
            EXPECT_TRUE(expected.count(path)) << "not there before: " << path;
    }

    // One file of a backup set damaged: its new bytes ("-" removes it).
    struct SetDamage {
        const char* what;
        std::string file;  // in the set
        std::function<std::string(const std::string&)> damage;
        std::string told;
    };
    // The set put back whole into its folder and one file damaged; the restore of everything from it is
    // refused with the text told, before anything changes: the data as they were, no note, nothing kept
    // aside.
    void ExpectDamagedSetRefused(const std::string& setFolder, const std::map<std::string, std::string>& set,
                                 const SetDamage& c, const std::map<std::string, std::string>& data) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(set.count(c.file)) << c.file;
        for (const auto& [name, bytes] : set) WriteFile(setFolder + name, bytes);
        const std::string damaged = c.damage(set.at(c.file));
        if (damaged == "-")
            ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + setFolder + c.file)));
        else
            WriteFile(setFolder + c.file, damaged);
        messages.Clear();
        const RestoreResult restored = RunRestoreCopy(EverythingFrom(Base() + setFolder), {});
        EXPECT_EQ(restored.items, 0);
        EXPECT_TRUE(restored.failed);
        EXPECT_FALSE(restored.dataChanged);
        EXPECT_TRUE(messages.Contains("Ripristino non eseguito: "));
        EXPECT_TRUE(messages.Contains(c.told)) << (messages.shown.empty() ? "" : messages.shown.back().text);
        EXPECT_TRUE(messages.Contains("Nessun dato \xE8 stato modificato."));
        EXPECT_TRUE(CoveredData() == data);
        EXPECT_FALSE(platform::FileExists(RestoreJournalPath()));
        EXPECT_TRUE(QDir(QString::fromStdString(core::OtherFolder)).entryList({"Prima del ripristino *"}).isEmpty());
    }
};

}  // namespace

TEST_F(RoundTripTest, ADataFolderBackedUpLostAndRestoredComesBackFileByFile) {
    MakeDataFolder(true);
    const std::map<std::string, std::string> before = CoveredData();
    for (const char* path :
         {"Archivi/CLIENTI.A1R", "Archivi/CLIENTI.Sr", "Archivi/Xml/Anno_2017/IT01234567890_20171.cdx",
          "Archivi/Xml/Anno_2018/IT01234567890_20181.xml.p7m", "Archivi/DocPdf/Fattura 1.pdf",
          "Archivi/Fattura Def.Pdp", "Archivi/Logo1.bmp", "Archivi/Clienti.mlc", "Archivi/Dati/d1/F000000001.jpg",
          "Sys/tbSys.dat", "Sys/tbultima.dat", "Sys/CLIENTI_m.Dat", "BRndkey.DAT"})
        ASSERT_TRUE(before.count(path)) << path;
    // The invoices' mirror set.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                            [](const auto& f) { return f.first.find(".KE_") != std::string::npos; }));

    ASSERT_TRUE(platform::MakeFolder(Base() + "Chiavetta"));
    struct Case {
        const char* what;
        bool manual;
    } cases[] = {{"manual backup", true}, {"periodic backup", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string set;
        if (c.manual) {
            ManualBackupChoice choice;
            choice.paths[0] = Base() + "Chiavetta";
            choice.newFolder = 2;
            ASSERT_EQ(RunManualSave(choice), BackupResult::Written);
            set = Base() + "Chiavetta/" + NewBackupFolderName(2);
        } else {
            core::BackupFolder3LastDate = 0;
            ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
            set = BackupTargetFolder(3);
        }
        RemoveFolder("Dati");
        messages.Clear();
        const RestoreResult restored = RunRestoreCopy(EverythingFrom(set), {});
        EXPECT_GT(restored.items, 0);
        EXPECT_TRUE(restored.dataChanged);
        EXPECT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
        ExpectSameData(before);
        // Nothing of the set's own reached the archive folder, and the note of the run is gone.
        for (const char* stray : {"0-Data.txt", "0-Contenuto.txt", "tbSys.dat", "BRndkey.DAT", "Fattura 1.pdf"})
            EXPECT_FALSE(Exists(std::string("Dati/Archivi/") + stray)) << stray;
        EXPECT_FALSE(platform::FileExists(RestoreJournalPath()));
    }
}

// The life-cycle windows take any file into a year folder under its own name: a delivery receipt
// photographed as ".jpeg", the supply contract as ".docx", a note without extension. A backup holds them
// with the rest of the data, and after the data folder is lost the restore gives each back byte for byte
// into its year folder, the whole data folder as it was.
TEST_F(RoundTripTest, LifecycleFilesOfAnyExtensionComeBackByteForByte) {
    MakeDataFolder(true);
    const std::map<std::string, std::string> taken = {
        {"Archivi/Xml/Anno_2018/ricevuta_consegna.jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
        {"Archivi/Xml/Anno_2018/contratto_fornitura.docx", std::string("PK\x03\x04\x14\0\x06\0contratto", 17)},
        {"Archivi/Xml/Anno_2017/verbale_di_consegna", "consegnato il 12/12/2017\r\n"},
        {"Archivi/Xml/Anno_2018/IT01234567890_20181.xml.p7m.tsr", std::string("marca\0temporale", 15)},
    };
    for (const auto& [path, bytes] : taken) WriteFile("Dati/" + path, bytes);
    const std::map<std::string, std::string> before = CoveredData();
    const std::string set = SaveOntoStick();
    ASSERT_FALSE(HasFailure());
    for (const auto& [path, bytes] : taken) {
        const std::string inSet = path.substr(std::string("Archivi/").size());
        EXPECT_TRUE(ReadFile(set.substr(Base().size()) + "/" + inSet) == bytes) << "not in the backup: " << inSet;
    }
    RemoveFolder("Dati");
    messages.Clear();
    const RestoreResult restored = RunRestoreCopy(EverythingFrom(set), {});
    ASSERT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
    for (const auto& [path, bytes] : taken)
        EXPECT_TRUE(ReadFile("Dati/" + path) == bytes) << "not restored as it was: " << path;
    ExpectSameData(before);
}

// A file of a kind the backups leave out that an earlier version took into a year folder ("notifiche_sdi.db")
// is not in the set, and a restore of everything leaves it where it is: a restore never removes what it
// could not have given back.
TEST_F(RoundTripTest, AFileOfAKindBackupsLeaveOutStaysThroughARestoreOfEverything) {
    MakeDataFolder(true);
    const std::string kept = "Dati/Archivi/Xml/Anno_2018/notifiche_sdi.db";
    WriteFile(kept, "SQLite format 3");
    const std::string set = SaveOntoStick();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Exists(set.substr(Base().size()) + "/Xml/Anno_2018/notifiche_sdi.db"));
    const RestoreResult restored = RunRestoreCopy(EverythingFrom(set), {});
    ASSERT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
    EXPECT_EQ(ReadFile(kept), "SQLite format 3");
}

// A set damaged after it was made (a byte changed, a file cut short or gone, its list cut, a settings
// file overwritten with zeros) is refused with a message naming what is wrong, and nothing of the data
// changes: no file, no copy of the data aside, no note left behind (only the error list grows).
TEST_F(RoundTripTest, ADamagedOrCutBackupIsRefusedBeforeAnythingChanges) {
    MakeDataFolder(true);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string setFolder = "Altri/Salva3-Mar/";
    const std::map<std::string, std::string> set = Tree(setFolder);
    const std::string invoiceYear = "Xml/Anno_2018/IT01234567890_20181.cdx";
    ASSERT_TRUE(set.count("CLIENTI.A1R") && set.count(invoiceYear) && set.count("tbSys.dat"));
    // The data differ from the set, so that a restore would show.
    WriteFile("Dati/Archivi/Fattura Def.Pdp", "modello cambiato");
    const std::map<std::string, std::string> data = CoveredData();
    testing_support::ShowEveryMessage();  // the same refusal for two cases

    const SetDamage cases[] = {
        {"a byte changed", "CLIENTI.A1R",
         [](std::string b) {
             b[b.size() / 2] ^= 0x20;
             return b;
         },
         "il file CLIENTI.A1R del salvataggio \xE8 danneggiato"},
        {"cut short", "CLIENTI.A1R", [](const std::string& b) { return b.substr(0, b.size() / 2); },
         "il file CLIENTI.A1R del salvataggio \xE8 danneggiato"},
        {"a file gone", invoiceYear, [](const std::string&) { return std::string("-"); },
         "nel salvataggio manca il file Xml/Anno_2018/IT01234567890_20181.cdx"},
        {"the list cut", kBackupContentsName, [](const std::string& b) { return b.substr(0, b.size() / 2); },
         "elenco incompleto"},
        {"settings zeroed", "tbSys.dat", [](const std::string& b) { return std::string(b.size(), '\0'); },
         "il file tbSys.dat del salvataggio \xE8 danneggiato"},
    };
    for (const SetDamage& c : cases) ExpectDamagedSetRefused(setFolder, set, c, data);
}

// A restore between two states of the data, the process killed at each step of its write path in
// turn; then the start's first step. The data are those from before the restore or those of the
// backup, never a mix; no staged file and no note are left, and once the restore had begun the start
// says what became of it (undone, or finished with the folder that keeps the data from before).
TEST_F(RoundTripTest, ARestoreKilledAtAnyStepLeavesTheOldDataOrTheRestoredOneAndIsTold) {
    MakeDataFolder(false);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string set = BackupTargetFolder(3);
    const std::map<std::string, std::string> restoredData = CoveredData();
    // The data move on after the backup: every kind of file changes.
    WriteFile("Dati/Archivi/CLIENTI.A1R", OneFieldRecords({"Rossi", "Bianchi", "Neri"}));
    WriteFile("Dati/Archivi/FORNITOR.A1R", OneFieldRecords({"Gialli"}));
    WriteFile("Dati/Archivi/Xml/Anno_2018/IT01234567890_00001.xml", "<FatturaElettronica cambiata/>");
    WriteFile("Dati/Archivi/DocPdf/Fattura 1.pdf", "%PDF-1.4 fattura 1 cambiata");
    WriteCompanyData("Rossi Spa");
    core::TimedBackupHour = 9;
    ASSERT_TRUE(core::SaveSystemSettings());
    const std::map<std::string, std::string> oldData = CoveredData();
    const std::map<std::string, std::string> oldTree = Tree("Dati");
    ASSERT_NE(oldData, restoredData);
    const auto putOldDataBack = [&] { PutDataFolderBack(oldTree); };
    const int steps =
        testing_support::CountWriteSteps([&] { ASSERT_TRUE(RunRestoreCopy(EverythingFrom(set), {}).items > 0); });
    ASSERT_EQ(CoveredData(), restoredData);
    putOldDataBack();
    testing_support::ShowEveryMessage();
    int old = 0, restored = 0, undone = 0, finished = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetFileFaultHook(testing_support::KillingFaultHook(k, false, true));
            RunRestoreCopy(EverythingFrom(set), {});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const bool begun = platform::FileExists(RestoreJournalPath());
        messages.Clear();
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        const InterruptedRestore outcome = FinishInterruptedRestore();
        platform::SetFileFaultHook({});
        const std::map<std::string, std::string> now = CoveredData();
        if (now == oldData) {
            ++old;
        } else if (now == restoredData) {
            ++restored;
        } else {
            for (const auto& [path, bytes] : now)
                ADD_FAILURE() << path << (oldData.count(path) && oldData.at(path) == bytes ? " old" : "")
                              << (restoredData.count(path) && restoredData.at(path) == bytes ? " restored" : "");
        }
        for (const auto& [path, bytes] : Tree("Dati"))
            EXPECT_EQ(path.find("salvataggio-in-corso"), std::string::npos) << path;
        EXPECT_FALSE(platform::FileExists(RestoreJournalPath()));
        const QStringList aside = QDir(QString::fromStdString(core::OtherFolder)).entryList({"Prima del ripristino *"});
        if (!begun) {
            // Not begun, or ended: killed at the sync that puts the going of its note on the disk.
            EXPECT_EQ(outcome, InterruptedRestore::None);
            EXPECT_TRUE(now == oldData || now == restoredData);
        } else if (outcome == InterruptedRestore::Undone) {
            ++undone;
            EXPECT_EQ(now, oldData);
            EXPECT_TRUE(messages.Contains("si \xE8 interrotto prima di modificare i dati"));
            EXPECT_TRUE(aside.isEmpty());
        } else {
            ++finished;
            EXPECT_EQ(outcome, InterruptedRestore::Finished);
            EXPECT_EQ(now, restoredData);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(messages.Contains("I dati di prima del ripristino sono in: " + core::OtherFolder +
                                          aside.front().toStdString()));
            // The data from before are there whole.
            const std::map<std::string, std::string> kept =
                Tree("Altri/" + aside.front().toStdString() + "/Archivi");
            EXPECT_EQ(kept.at("CLIENTI.A1R"), oldData.at("Archivi/CLIENTI.A1R"));
        }
        putOldDataBack();
    }
    EXPECT_GT(undone, 0);
    EXPECT_GT(finished, 0);
    EXPECT_GT(restored, 0);
    std::printf("[ figures  ] restore killed at %d steps: %d left the old data (%d undone at the start), %d the "
                "restored data (%d finished at the start)\n",
                steps, old, undone, restored, finished);
}

// A backup killed at each step of its write path in turn, over the earlier backup of the same folder.
// Then the next start, or at once a restore from the folder: the folder holds the earlier set or the new
// one, whole, and nothing staged is left; the restore gives back the data of one of the two moments.
TEST_F(RoundTripTest, ABackupKilledAtAnyStepLeavesTheOldSetOrTheNewOneAndBothRestore) {
    MakeDataFolder(false);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string setFolder = "Altri/Salva3-Mar";
    // The set's files; its list records the data's file times, which the restores below change: the
    // list is checked by every restore instead.
    const auto setTree = [&] {
        std::map<std::string, std::string> tree = Tree(setFolder);
        tree.erase("0-Data.txt");
        tree.erase(kBackupContentsName);
        // The temporary file of the marker's own save, when the kill came then: no file of the set.
        std::erase_if(tree, [](const auto& f) { return f.first.rfind("0-Data.txt.", 0) == 0; });
        return tree;
    };
    const std::map<std::string, std::string> oldFiles = Tree(setFolder), oldSet = setTree(), oldData = CoveredData();
    // The data move on: files change and new ones come.
    WriteFile("Dati/Archivi/CLIENTI.A1R", OneFieldRecords({"Rossi", "Bianchi", "Neri"}));
    WriteFile("Dati/Archivi/Xml/Anno_2018/IT01234567890_00002.xml", "<FatturaElettronica numero=\"2\"/>");
    WriteFile("Dati/Archivi/DocPdf/Fattura 1.pdf", "%PDF-1.4 fattura 1 cambiata");
    WriteFile("Dati/Archivi/Lettera a Neri.rtf", "{\\rtf1 Gentile Neri}");
    const std::map<std::string, std::string> newTree = Tree("Dati"), newData = CoveredData();
    const auto putSetBack = [&] {
        RemoveFolder(setFolder);
        for (const auto& [name, bytes] : oldFiles) WriteFile(setFolder + "/" + name, bytes);
        core::BackupFolder3LastDate = 0;
    };
    const auto putNewDataBack = [&] {
        const std::map<std::string, std::string> now = Tree("Dati");
        for (const auto& [path, bytes] : newTree) {
            if (!now.count(path) || now.at(path) != bytes) WriteFile("Dati/" + path, bytes);
        }
        for (const auto& [path, bytes] : now) {
            if (!newTree.count(path)) {
                ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Dati/" + path)));
            }
        }
        for (const QString& aside :
             QDir(QString::fromStdString(core::OtherFolder)).entryList({"Prima del ripristino *"}))
            RemoveFolder("Altri/" + aside.toStdString());
    };
    putSetBack();
    const int steps =
        testing_support::CountWriteSteps([] { ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written); });
    const std::map<std::string, std::string> newSet = setTree();
    ASSERT_NE(newSet, oldSet);
    testing_support::ShowEveryMessage();
    int oldKept = 0, newMade = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        putSetBack();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetFileFaultHook(testing_support::KillingFaultHook(k, k % 3 == 0, true));
            RunPeriodicBackup(false);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        messages.Clear();
        // Every other time the next start comes first; otherwise the restore finds the folder as the
        // kill left it.
        if (k % 2 == 1) {
            FinishStoppedBackups();
            const std::map<std::string, std::string> now = setTree();
            EXPECT_TRUE(now == oldSet || now == newSet);
            for (const auto& [name, bytes] : now)
                EXPECT_EQ(name.find("salvataggio-in-corso"), std::string::npos) << name;
        }
        const RestoreResult restored = RunRestoreCopy(EverythingFrom(Base() + setFolder), {});
        platform::SetFileFaultHook({});
        EXPECT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
        const std::map<std::string, std::string> set = setTree(), data = CoveredData();
        if (set == oldSet) {
            ++oldKept;
            EXPECT_TRUE(data == oldData);
        } else {
            ++newMade;
            EXPECT_TRUE(set == newSet);
            EXPECT_TRUE(data == newData);
        }
        for (const auto& [name, bytes] : set) EXPECT_EQ(name.find("salvataggio-in-corso"), std::string::npos) << name;
        putNewDataBack();
    }
    EXPECT_GT(oldKept, 0);
    EXPECT_GT(newMade, 0);
    std::printf("[ figures  ] backup killed at %d steps: %d left the earlier set, %d the new one\n", steps, oldKept,
                newMade);
}

// A backup without its list (made before the lists, or the list lost) is checked file by file as the
// program loads its files, and must hold every file of the data that belongs with those it holds;
// otherwise it is refused, naming the file, before anything changes. Whole, it is restored.
TEST_F(RoundTripTest, ABackupWithoutListIsCheckedAsTheLoadReadsItBeforeAnythingChanges) {
    MakeDataFolder(true);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string setFolder = "Altri/Salva3-Mar/";
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + setFolder + kBackupContentsName)));
    std::map<std::string, std::string> set = Tree(setFolder);
    const auto named = [&set](const char* prefix, const char* extension) {
        for (const auto& [name, bytes] : set)
            if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0)
                return name;
        return std::string();
    };
    const std::string invoiceKeys = named("FT_", ".KEY"), invoiceLines = named("FT_", ".DTT");
    ASSERT_FALSE(invoiceKeys.empty() || invoiceLines.empty());
    const std::string clients = set.count("CLIENTI.A1R") ? "CLIENTI.A1R" : "Clienti.A1R";
    ASSERT_TRUE(set.count(clients));
    WriteFile("Dati/Archivi/Fattura Def.Pdp", "modello cambiato");  // the data differ from the set
    const std::map<std::string, std::string> data = CoveredData();
    testing_support::ShowEveryMessage();

    const SetDamage cases[] = {
        {"records cut", clients, [](const std::string& b) { return b.substr(0, b.size() - 7); },
         "il file " + clients + " del salvataggio \xE8 danneggiato"},
        {"records of zeros", clients,
         [](std::string b) {
             std::fill(b.begin() + static_cast<long>(b.size() / 2), b.end(), '\0');
             return b;
         },
         "il file " + clients + " del salvataggio \xE8 danneggiato"},
        {"suppliers' records gone", "FORNITOR.A1R", [](const std::string&) { return std::string("-"); },
         "nel salvataggio manca il file FORNITOR.A1R (presente negli archivi attuali)"},
        {"invoice lines gone", invoiceLines, [](const std::string&) { return std::string("-"); },
         "nel salvataggio manca il file " + invoiceLines + " (presente negli archivi attuali)"},
        {"invoice keys cut", invoiceKeys, [](const std::string& b) { return b.substr(0, b.size() - 1); },
         "il file " + invoiceKeys + " del salvataggio \xE8 danneggiato"},
        {"structure of zeros", "ARTICOLI.A1K", [](const std::string& b) { return std::string(b.size(), '\0'); },
         "il file ARTICOLI.A1K del salvataggio \xE8 danneggiato"},
        {"settings of zeros", "tbSys.dat", [](const std::string& b) { return std::string(b.size(), '\0'); },
         "il file tbSys.dat del salvataggio \xE8 danneggiato"},
    };
    for (const SetDamage& c : cases) ExpectDamagedSetRefused(setFolder, set, c, data);
    // Whole, the set without list comes back.
    for (const auto& [name, bytes] : set) WriteFile(setFolder + name, bytes);
    messages.Clear();
    const RestoreResult restored = RunRestoreCopy(EverythingFrom(Base() + setFolder), {});
    EXPECT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
    EXPECT_EQ(ReadFile("Dati/Archivi/Fattura Def.Pdp"), "modello di stampa");
}

// The letters, the year's conservation manual and the installation's mark are backed up and come back,
// into a new installation too (which then starts as the installation it was); files made after the
// backup do not stay beside the restored data: they go with the rest of the present data to "Prima del
// ripristino". The e-invoice years the backup leaves out stay as they are.
TEST_F(RoundTripTest, LettersManualAndInstallationMarkComeBackAndLaterFilesGoAside) {
    MakeDataFolder(true);
    WriteFile("Dati/D_Install.txt", "T:01/02/2016\r\n");
    WriteFile("Dati/Archivi/Xml/Anno_2018/Manuale_Conservazione_2018.rtf", "{\\rtf1 Manuale 2018}");
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::map<std::string, std::string> before = CoveredData();
    for (const char* path :
         {"Archivi/Lettera a Rossi.rtf", "Archivi/Xml/Anno_2018/Manuale_Conservazione_2018.rtf", "D_Install.txt"})
        ASSERT_TRUE(before.count(path)) << path;
    const std::string set = BackupTargetFolder(3);
    const std::string older = "Dati/Archivi/Xml/Anno_2016/IT01234567890_20161.xml";
    const std::string olderBytes = ReadFile(older);

    const char* later[] = {"Archivi/Lettera a Verdi.rtf", "Archivi/Xml/Anno_2018/IT01234567890_20189.xml",
                           "Archivi/DocPdf/Fattura 9.pdf", "Archivi/Dati/d1/F000000009.jpg", "Archivi/NUOVO.A1K"};
    for (const char* path : later) WriteFile(std::string("Dati/") + path, std::string("dopo il salvataggio ") + path);
    WriteFile("Dati/Archivi/Lettera a Rossi.rtf", "{\\rtf1 Gentile Rossi, cambiata}");
    messages.Clear();
    const RestoreResult restored = RunRestoreCopy(EverythingFrom(set), {});
    ASSERT_FALSE(restored.failed) << (messages.shown.empty() ? "" : messages.shown.back().text);
    ExpectSameData(before);
    EXPECT_EQ(ReadFile(older), olderBytes);
    const std::string aside = restored.asideFolder.substr(Base().size());
    for (const char* path : later) {
        const std::string relative = std::string(path).substr(std::string("Archivi/").size());
        EXPECT_EQ(ReadFile(aside + "Archivi/" + relative), std::string("dopo il salvataggio ") + path) << path;
    }
    EXPECT_EQ(ReadFile(aside + "Archivi/Lettera a Rossi.rtf"), "{\\rtf1 Gentile Rossi, cambiata}");

    // A new installation: nothing of the data folder is left.
    RemoveFolder("Dati");
    ASSERT_FALSE(RunRestoreCopy(EverythingFrom(set), {}).failed);
    ExpectSameData(before);
    EXPECT_EQ(ReadFile("Dati/D_Install.txt"), "T:01/02/2016\r\n");
}

namespace {

// True when the step writes the restore's note saying that the replacement has begun.
bool WritesReplacementNote(const platform::FileFaultPoint& p) {
    if (p.step != platform::FileStep::Write || p.path.find("ripristino-in-corso~") == std::string::npos || !p.data)
        return false;
    return std::string_view(static_cast<const char*>(p.data), p.size).find("sostituzione") != std::string_view::npos;
}

}  // namespace

// The note that the replacement has begun makes the next start move the staged files into place without
// looking at them again: it is written only once every staged file is on the disk.
TEST_F(RoundTripTest, TheNoteThatTheReplacementBeganFollowsTheSyncOfEveryStagedFile) {
    MakeDataFolder(false);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    int step = 0, note = 0, stagedSyncs = 0, stagedSyncsBeforeNote = 0;
    platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
        ++step;
        if (WritesReplacementNote(p) && note == 0) note = step;
        if (p.step == platform::FileStep::Sync && p.path.find("salvataggio-in-corso") != std::string::npos) {
            ++stagedSyncs;
            if (note == 0) ++stagedSyncsBeforeNote;
        }
        return platform::FileFault::None;
    });
    ASSERT_GT(RunRestoreCopy(EverythingFrom(BackupTargetFolder(3)), {}).items, 0);
    platform::SetFileFaultHook({});
    ASSERT_GT(note, 0);
    EXPECT_GT(stagedSyncs, 0);
    EXPECT_EQ(stagedSyncsBeforeNote, stagedSyncs);
}

// The base folder is copied elsewhere (or moved) while it holds the note of a restore stopped as its files
// were being moved into place. The start in the copy finishes that restore in the copy's own folders, from
// the copy's staged files; the folder it was copied from is not touched.
TEST_F(RoundTripTest, ACopiedDataFolderFinishesItsOwnStoppedRestore) {
    MakeDataFolder(false);
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::map<std::string, std::string> restoredData = CoveredData();
    WriteFile("Dati/Archivi/CLIENTI.A1R", OneFieldRecords({"Rossi", "Bianchi", "Neri"}));
    WriteCompanyData("Rossi Spa");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed at the first move of a staged file.
        platform::SetFileFaultHook([moving = false](const platform::FileFaultPoint& p) mutable {
            if (WritesReplacementNote(p)) moving = true;
            if (p.step == platform::FileStep::Sync) return platform::FileFault::Skip;
            if (moving && p.step == platform::FileStep::Rename && p.path.find("ripristino") == std::string::npos &&
                p.path.find("pronto.tmp~") == std::string::npos)
                raise(SIGKILL);
            return platform::FileFault::None;
        });
        RunRestoreCopy(EverythingFrom(BackupTargetFolder(3)), {});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::map<std::string, std::string> original = Tree("Dati");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Copia")));
    for (const char* folder : {"Dati", "Altri"}) {
        QProcess copy;
        copy.start("cp", {"-a", QString::fromStdString(Base() + folder), QString::fromStdString(Base() + "Copia/")});
        ASSERT_TRUE(copy.waitForFinished(testing_support::kProgramHangMs));
        ASSERT_EQ(copy.exitCode(), 0);
    }

    testing_support::UseBaseFolder(Base() + "Copia/");
    messages.Clear();
    EXPECT_EQ(FinishInterruptedRestore(), InterruptedRestore::Finished);
    EXPECT_TRUE(messages.Contains("\xE8 stato completato ora"));
    EXPECT_TRUE(messages.Contains("I dati di prima del ripristino sono in: " + Base() + "Copia/Altri/"));
    std::map<std::string, std::string> copied = Tree("Copia/Dati");
    for (const auto& [path, bytes] : copied)
        EXPECT_EQ(path.find("salvataggio-in-corso"), std::string::npos) << "left staged in the copy: " << path;
    std::erase_if(copied, [](const auto& file) { return !IsCovered(file.first); });
    EXPECT_TRUE(copied == restoredData) << "the copy holds the restored data";
    EXPECT_TRUE(Tree("Dati") == original) << "the folder it was copied from is as it was";
}
