// A settings save whose renames failed after its note leaves its temporaries in the data, system and archive
// folders for the next start to put in place. The start finishes the note before it removes leftovers, and keeps
// every temporary a note it could not finish still names, in every folder; a temporary no note names goes.
#include <QDir>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "archives/archive_model.h"
#include "archives/option_lines.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "first_start.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/whole_file.h"
#include "support/test_support.h"

namespace {

using platform::FileFault;
using platform::FileFaultPoint;

// Temporaries no note names, as a save killed before its note leaves them.
const char* const kUnnamedLeftovers[] = {"Dati/BRndkey.DAT.a1b2c3d4.tmp~", "Dati/Sys/tbSys.dat.e5f6a7b8.tmp~",
                                         "Dati/Archivi/FORNITOR.DAT.c9d0e1f2.tmp~"};

// The targets of the save below and their safety copies: the renames that fail.
bool SavedTarget(const std::string& path) {
    const std::string name = core::UpperCase(core::GetFileNameOfPath(path));
    for (const char* base : {"TBSYS.", "BRNDKEY.", "3DIR_SYS.", "CLIENTI.DAT", "CLIENTI_M."})
        if (name.rfind(base, 0) == 0) return true;
    return false;
}

class StartLeftoversTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Each reading of the messages' clock 10 seconds later: the same failure in the next case is told again,
        // never taken for a repetition.
        core::SetMessageClockForTests([] {
            static double now = 0;
            return now += 10;
        });
        testing_support::FirstStartWithNamedBusiness(Base());
        ASSERT_FALSE(HasFatalFailure());
        app::CloseProgramData();
        Start();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        app::CloseProgramData();
        core::SetMessageClockForTests(nullptr);
        BaseFolderTest::TearDown();
    }
    void Start() {
        core::ResetParameterFileState();
        archives::ResetOptionFileState();
        app::QuitRequested = false;
        app::InitProgramFolders();
        ASSERT_FALSE(app::QuitRequested);
    }
    static void FailRenamesOfTheSave() {
        platform::SetFileFaultHook([](const FileFaultPoint& p) {
            return p.step == platform::FileStep::Rename && SavedTarget(p.path) ? FileFault::NoSpace : FileFault::None;
        });
    }
    std::string Shown() const {
        std::string all;
        for (const auto& m : messages.shown) all += m.text + "\n";
        return all;
    }
    // The temporaries in the three folders, by their paths under the base folder.
    std::vector<std::string> TemporariesOnDisk() const {
        std::vector<std::string> found;
        for (const char* folder : {"Dati", "Dati/Sys", "Dati/Archivi"})
            for (const QString& name : QDir(QString::fromStdString(Base() + folder)).entryList(QDir::Files))
                if (platform::IsTemporaryFileName(name.toStdString()))
                    found.push_back(folder + ("/" + name.toStdString()));
        return found;
    }
};

}  // namespace

// The save ("Dati Sistema" with the business data and the clients' options, in three folders) left decided by
// its note; then a start that finishes it, or one whose renames fail too and leaves the note for the next.
TEST_F(StartLeftoversTest, TheStartFinishesTheNoteFirstAndKeepsWhatANoteStillNames) {
    struct Case {
        const char* what;
        bool startCannotFinish;
    };
    for (const Case& c : {Case{"the start finishes the note", false},
                          Case{"the start cannot finish it, the next one does", true}}) {
        SCOPED_TRACE(c.what);
        const bool checkVat = !archives::ClientsArchive->DAT.ControllarePivaOk;
        core::DefaultVatRate = 4;
        core::CompanyHeaderLines[1] = "Ferramenta Nuova";
        archives::ClientsArchive->DAT.ControllarePivaOk = checkVat;
        messages.Clear();
        FailRenamesOfTheSave();
        {
            core::SettingsSave save;
            EXPECT_FALSE(core::SaveSystemSettings() && core::SaveCompanyDataFile() &&
                         archives::SaveArchiveOptions(*archives::ClientsArchive) && save.Commit());
        }
        platform::SetFileFaultHook({});
        EXPECT_TRUE(messages.Contains("sar\xE0 completato al prossimo avvio")) << Shown();
        std::vector<std::string> named;
        ASSERT_TRUE(core::SettingsSaveTemporariesInUse(named));
        // Named in each of the three folders: the check below sees what it checks.
        for (const char* folder : {"/Dati/", "/Dati/Sys/", "/Dati/Archivi/"}) {
            bool seen = false;
            const std::string in = folder;
            for (const std::string& path : named) {
                const size_t at = path.rfind(in);
                seen = seen || (at != std::string::npos && path.find('/', at + in.size()) == std::string::npos);
            }
            EXPECT_TRUE(seen) << folder;
        }
        for (const char* leftover : kUnnamedLeftovers) WriteFile(leftover, "avanzo");
        // The program stops there (killed: nothing saved at its end, which would finish the note itself).
        app::CloseProgramData(false);

        if (c.startCannotFinish) {
            FailRenamesOfTheSave();
            ASSERT_NO_FATAL_FAILURE(Start());
            platform::SetFileFaultHook({});
            app::CloseProgramData(false);
            EXPECT_TRUE(messages.Contains("non completato")) << Shown();
            ASSERT_TRUE(Exists("Dati/Sys/salvataggio-impostazioni~"));
            for (const std::string& path : named) EXPECT_TRUE(platform::FileExists(path)) << path << " removed early";
            for (const char* leftover : kUnnamedLeftovers) EXPECT_FALSE(Exists(leftover)) << leftover;
        }

        messages.Clear();
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_TRUE(messages.Contains("rimasto in sospeso \xE8 stato completato")) << Shown();
        EXPECT_FALSE(messages.Contains("non \xE8 stato applicato"));
        EXPECT_FALSE(Exists("Dati/Sys/salvataggio-impostazioni~"));
        EXPECT_EQ(core::DefaultVatRate, 4);
        EXPECT_EQ(core::CompanyHeaderLines[1], "Ferramenta Nuova");
        archives::LoadLocalArchiveOptions(*archives::ClientsArchive);
        EXPECT_EQ(archives::ClientsArchive->DAT.ControllarePivaOk, checkVat);
        EXPECT_EQ(TemporariesOnDisk(), std::vector<std::string>{});
        // Back to the old values for the next case.
        core::DefaultVatRate = 22;
        ASSERT_TRUE(core::SaveSystemSettings());
    }
}
