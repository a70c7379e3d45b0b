#include "app/startup.h"

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/window_placement.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/service_hooks.h"
#include "core/system_settings.h"
#include "core/ui/tform_dirlav.h"
#include "support/test_support.h"

using namespace app;

class StartupTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        SetInstallation(testing_support::SourceDir() + "/share", Base().substr(0, Base().size() - 1));
    }
    void TearDown() override {
        CloseProgramData();
        core::SetDirLavTestDriver(nullptr);
        BaseFolderTest::TearDown();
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
    WriteFile("Dati/3Dir_Sys.dat", ".Ditta\r\n.Ditta\r\n.Ditta\\DocPdf\r\n.Ditta\\Pdf\r\n\r\n.Ditta\\Xml\r\n");
    WriteFile("Dati/Archivi/Clienti.A1R", "");
    core::SetDirLavTestDriver([](core::TFormDirLav&) { return 0; });  // the window is closed with Annulla

    // "No" to changing the folder, "Si" to the default: the start goes on with ".Archivi".
    messages.answers = {core::AnswerNo, core::AnswerYes};
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    ASSERT_GE(messages.shown.size(), 2u);  // the empty archive folder may add its load reports
    EXPECT_EQ(messages.shown[0].text, "Percorso \".Ditta\" non trovato. Vuoi modificare il percorso");
    EXPECT_EQ(messages.shown[1].text, "Percorso di Default \".Archivi\"");
    EXPECT_EQ(core::ArchivesFolder, ".Archivi");
    CloseProgramData();

    // Both refused: the program must stop.
    messages.Clear();
    messages.answers = {core::AnswerNo, core::AnswerNo};
    InitProgramFolders();
    EXPECT_TRUE(QuitRequested);
    EXPECT_EQ(archives::ClientsArchive, nullptr);
}

TEST_F(StartupTest, BlankArchiveFolderIsNotChecked) {
    WriteFile("Dati/3Dir_Sys.dat", "\r\n\r\n\r\n\r\n\r\n\r\n");
    InitProgramFolders();
    EXPECT_FALSE(QuitRequested);
    // The archive loads may report their missing files; the folder question must not come.
    EXPECT_FALSE(messages.Contains("Percorso"));
}

TEST_F(StartupTest, TimedBackupRunsOnceAtOrAfterItsTime) {
    int runs = 0;
    core::Services.RunPeriodicBackup = [&](bool) { ++runs; };
    core::TimedBackupEnabled = true;
    core::TimedBackupHour = 13;
    core::TimedBackupMinute = 30;
    ArmTimedBackup(true);
    EXPECT_FALSE(CheckTimedBackup(13, 29));
    EXPECT_TRUE(CheckTimedBackup(13, 30));
    EXPECT_FALSE(CheckTimedBackup(14, 0));
    EXPECT_EQ(runs, 1);
    core::Services.RunPeriodicBackup = nullptr;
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
