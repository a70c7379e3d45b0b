#include "core/param_files.h"

#include <QDir>
#include <chrono>

#include "core/folders.h"
#include "core/paths.h"
#include "support/cpu_clock.h"
#include "support/test_support.h"

using namespace core;

class ParamFilesTest : public testing_support::BaseFolderTest {};

namespace {
bool SaveLines(const std::string& path, bool backups, std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return SaveParameterText(path, text, backups, nullptr, "Impostazioni non salvate");
}
int CountSvCopies(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList({"tbSys.Sv?"}, QDir::Files).size();
}
}  // namespace

TEST_F(ParamFilesTest, SavingTwiceLeavesOldAndOneSvCopy) {
    const std::string path = SysFolder + "tbSys.dat";
    ASSERT_TRUE(SaveLines(path, true, {"primo"}));
    EXPECT_FALSE(Exists("Dati/Sys/tbSys.Old"));  // nothing to copy yet
    ASSERT_TRUE(SaveLines(path, true, {"secondo"}));
    EXPECT_EQ(ReadFile("Dati/Sys/tbSys.Old"), "primo\r\n");
    EXPECT_EQ(CountSvCopies(SysFolder), 1);
    EXPECT_EQ(ReadFile("Dati/Sys/tbSys.dat"), "secondo\r\n");
}

TEST_F(ParamFilesTest, ReaderFallsBackToOldCopy) {
    const std::string path = SysFolder + "tbSys.dat";
    ASSERT_TRUE(SaveLines(path, true, {"vecchio"}));
    ASSERT_TRUE(SaveLines(path, true, {"nuovo"}));
    // The main file becomes unreadable.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), QFileDevice::Permissions()));
    platform::TextReader r;
    bool mainRead = true;
    std::string line;
    if (!QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly)) {  // root reads everything
        ASSERT_TRUE(OpenParameterFile(r, mainRead, path, true));
        EXPECT_FALSE(mainRead);
        r.ReadLine(line);
        EXPECT_EQ(line, "vecchio");
    }
    QFile::remove(QString::fromStdString(path));
    ASSERT_TRUE(OpenParameterFile(r, mainRead, path, true));
    EXPECT_FALSE(mainRead);
    r.ReadLine(line);
    EXPECT_EQ(line, "vecchio");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ParamFilesTest, MissingFileWarnsOnlyWhenInstalled) {
    RunMode = 2;
    platform::TextReader r;
    bool mainRead = true;
    EXPECT_FALSE(OpenParameterFile(r, mainRead, SysFolder + "tbultima.dat", true));
    EXPECT_TRUE(messages.shown.empty());
    RunMode = 1;
    EXPECT_FALSE(OpenParameterFile(r, mainRead, SysFolder + "tbultima.dat", false));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(OpenParameterFile(r, mainRead, SysFolder + "tbultima.dat", true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Attenzione! File parametri \"tbultima\" non trovato");
}

TEST_F(ParamFilesTest, FolderListWithFiveLinesPutsXmlUnderTheServerFolder) {
    WriteFile("Dati/3Dir_Sys.dat", ".Ditta2\r\n.Ditta2\r\n.Ditta2\\DocPdf\r\n.Ditta2\\Pdf\r\n\r\n");
    ASSERT_TRUE(ReadFolderListFile());
    EXPECT_EQ(ServerFolder, ".Ditta2");
    EXPECT_EQ(ArchivesFolder, ".Ditta2");
    EXPECT_EQ(ExchangeFolder, ".Ditta2\\Pdf");
    EXPECT_EQ(EInvoiceFolder, ".Ditta2/Xml");
    EXPECT_TRUE(Exists("Dati/Ditta2/Xml"));

    ASSERT_TRUE(WriteFolderListFile(false));
    EXPECT_EQ(ReadFile("Dati/3Dir_Sys.dat"), ".Ditta2\r\n.Ditta2\r\n.Ditta2\\DocPdf\r\n.Ditta2\\Pdf\r\n\r\n.Ditta2/Xml\r\n");
}

TEST_F(ParamFilesTest, SetWorkingFoldersTrimsAndFillsEveryArchiveFolder) {
    SetWorkingFolders(" .Archivi ", ".W", ".D", ".P", ".X");
    for (const std::string* f : {&ServerFolder, &DueDatesFolder, &WarehouseJournalFolder, &ArchivesFolder,
                                 &SharedDataFolder, &AccountStatementsFolder}) {
        EXPECT_EQ(*f, ".Archivi");
    }
    EXPECT_EQ(WorkingFolder, ".W");
    EXPECT_EQ(CodeTablesFolder, ".W");
    EXPECT_EQ(ExchangeFolder, ".P");
    EXPECT_EQ(EInvoiceFolder, ".X");
    EXPECT_TRUE(ExtraFolder.empty());
}

TEST_F(ParamFilesTest, CopyInBlocks) {
    for (int size : {0, 1, 512, 1024, 1025}) {
        std::string bytes(static_cast<size_t>(size), '\0');
        for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7);
        WriteFile("Dati/src.bin", bytes);
        CopyFileInBlocks(DataFolder + "src.bin", DataFolder + "dst.bin");
        EXPECT_EQ(ReadFile("Dati/dst.bin"), bytes) << size;
    }
    WriteFile("Dati/a.dat", "x");
    CopyFileInBlocks(DataFolder + "a.dat", " " + DataFolder + "A.DAT ");  // same name: nothing
    CopyFileInBlocks(DataFolder + "missing.dat", DataFolder + "b.dat");
    EXPECT_FALSE(Exists("Dati/b.dat"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ParamFilesTest, RunModeIsDecidedOncePerRun) {
    DetectRunMode();
    EXPECT_EQ(RunMode, 2);
    WriteInstallMarker(DataFolder + "D_Install.txt");
    DetectRunMode();
    EXPECT_EQ(RunMode, 2);
    EXPECT_EQ(ReadFile("Dati/D_Install.txt").substr(0, 2), "T:");
}

// The one test that lets the real wait run: a few hundredths of a second, to show that it sleeps on the
// monotonic clock (so a wall-clock jump such as midnight cannot stretch or end it) and does not spin.
// What is bounded holds on a busy machine: the wait lasts at least its time, and the processor time of
// this thread, which a spinning wait would fill, stays small however long the sleep is stretched.
TEST_F(ParamFilesTest, RealWaitSleepsOnTheMonotonicClockWithoutSpinning) {
    SetWaitFunctionForTests(nullptr);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = testing_support::ThreadCpuSeconds();
    BusyWaitSeconds(0.05);
    const double cpu = testing_support::ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    for (double none : {0.0, -1.0}) BusyWaitSeconds(none);  // nothing to wait for: returns at once
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    SetWaitFunctionForTests([](double) {});
    EXPECT_GE(wall, 0.05);
    EXPECT_LT(total, 60.0);  // a hang only
    EXPECT_LT(cpu, 0.025);   // a spinning wait would burn about the whole 0.05 s
}
