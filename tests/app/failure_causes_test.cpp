// Failures whose cause is no single write, each told once for that cause: the settings windows opened and
// cancelled on a full disk (nothing written, nothing told), an archive's structure file replaced by something
// that is no readable file, a data folder on a disk mounted read-only, and a data folder that is gone in the
// middle of a session (its network share no longer mounted).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/settings_rules.h"
#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_sysazi.h"
#include "archives/element_editor.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/document_records.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "program_fixture.h"
#include "support/fault_hooks.h"
#include "support/pipe_file.h"
#include "support/test_seller.h"

namespace {

using platform::FileFault;
using platform::FileFaultPoint;

class FailureCausesTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        core::SetMessageBackend(&messages);
        // An installation in use: its business data, settings and mark of a first start on disk.
        testing_support::SetMilanSeller("Ferramenta Rossi S.r.l.");
        ASSERT_TRUE(core::SaveCompanyDataFile());
        ASSERT_TRUE(admin::SaveAllSettingsFiles());
        core::WriteInstallMarker(core::BuildDataFolderPath(core::kInstallMarkerFile));
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        admin::SetDatSysTestDriver(nullptr);
        admin::SetSysAziTestDriver(nullptr);
        archives::SetInserTestDriver(nullptr);
        ProgramTest::TearDown();
    }

    // The program closed and started again on the same base folder, its main window shown and activated,
    // with `hook` on the file layer from its first step to the last.
    void Restart(platform::FileFaultHook hook = {}, platform::FaultSteps steps = platform::FaultSteps::Writes) {
        app::QuitRequested = true;
        delete window;
        window = nullptr;
        app::ResetMainWindowState();
        app::QuitRequested = false;
        core::RunMode = 0;
        messages.Clear();
        platform::SetFileFaultHook(std::move(hook), steps);
        window = new app::TForm1(Base() + "brevoria-test");
        window->show();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        platform::SetFileFaultHook({});
    }

    // The texts of the messages shown (questions and wait windows left out).
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        for (const auto& m : messages.shown)
            if (m.kind == "message") told.push_back(m.text);
        return told;
    }
    std::vector<std::string> ToldNaming(const std::string& fragment) const {
        std::vector<std::string> told;
        for (const std::string& t : Told())
            if (t.find(fragment) != std::string::npos) told.push_back(t);
        return told;
    }
};

// The step that writes a window's placement or a grid's column widths belongs to every window.
bool IsLayoutFile(const std::string& path) {
    const std::string name = core::GetFileNameOfPath(path);
    return name.find(".pos") != std::string::npos || name.rfind("LC_", 0) == 0;
}

}  // namespace

// "Dati Sistema" and "Dati Azienda" opened, a value changed and "Annulla" pressed, on a disk with no room
// left: the windows write nothing and tell nothing, and the program goes on with the settings it had.
TEST_F(FailureCausesTest, SettingsWindowsOpenedAndCancelledOnAFullDiskWriteAndTellNothing) {
    struct Case {
        const char* path;
        std::function<void()> driver;
    };
    const std::vector<Case> cases = {
        {"&Utilit\xE0 > &Dati Sistema",
         [] {
             admin::SetDatSysTestDriver([](admin::TFormDatSys& w) {
                 w.SpinEdit_Iva->setValue(core::DefaultVatRate == 4 ? 10 : 4);
                 w.BitBtn_Annulla->click();
                 return w.result();
             });
         }},
        {"&Utilit\xE0 > Dati Azienda",
         [] {
             admin::SetSysAziTestDriver([](admin::TFormSysAzi& w) {
                 w.Edit15->setText("Altra intestazione");
                 w.BitBtn_Annulla->click();
                 return w.result();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int rate = core::DefaultVatRate;
        const std::string letterhead = core::CompanyHeaderLines[1];
        const std::vector<std::string> lastValues = core::KeptLastValues();
        c.driver();
        messages.Clear();
        std::vector<std::string> written;
        platform::SetFileFaultHook([&written](const FileFaultPoint& p) {
            if (IsLayoutFile(p.path)) return FileFault::None;
            written.push_back(p.path);
            return FileFault::NoSpace;
        });
        QAction* action = window->FindMenuAction(c.path);
        ASSERT_NE(action, nullptr);
        action->trigger();
        platform::SetFileFaultHook({});
        EXPECT_EQ(written, std::vector<std::string>{}) << "nothing written";
        EXPECT_EQ(Told(), std::vector<std::string>{}) << "nothing told";
        EXPECT_EQ(core::DefaultVatRate, rate);
        EXPECT_EQ(core::CompanyHeaderLines[1], letterhead);
        EXPECT_EQ(core::KeptLastValues(), lastValues);
    }
}

// The clients' structure file replaced by a pipe, a folder, a device or a file the user may not read: the
// next start tells it once, naming the file and what stands there, and never as an archive missing from the
// disk; nothing waits for the pipe's other end.
TEST_F(FailureCausesTest, AStructureFileThatIsNoReadableFileIsToldOnceForWhatItIs) {
    const std::string path = platform::FindPathCaseInsensitive(core::BuildPath(core::ArchivesFolder, "CLIENTI.A1K"));
    const std::string structure = ReadFile(path.substr(Base().size()));
    ASSERT_FALSE(structure.empty());
    struct Case {
        const char* what;
        const char* cause;
    };
    for (const Case& c : {Case{"pipe", "non \xE8 un file ordinario"}, Case{"cartella", "\xE8 una cartella"},
                          Case{"dispositivo", "non \xE8 un file ordinario"}, Case{"illeggibile", "accesso negato"}}) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        platform::FileFaultHook hook;
        if (what != "illeggibile") {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
        }
        if (what == "pipe") {
            ASSERT_TRUE(testing_support::MakePipe(path));
        } else if (what == "cartella") {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        } else if (what == "dispositivo") {
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
        } else {
            hook = [path](const FileFaultPoint& p) {
                return p.step == platform::FileStep::Open && p.path == path ? FileFault::Denied : FileFault::None;
            };
        }
        Restart(hook, platform::FaultSteps::WritesAndOpens);
        const std::vector<std::string> told = ToldNaming("CLIENTI");
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(Told());
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.cause), std::string::npos) << told[0];
        EXPECT_EQ(told[0].find("non e' su disco"), std::string::npos) << told[0];
        if (what == "cartella")
            QDir(QString::fromStdString(path)).removeRecursively();
        else if (what != "illeggibile")
            QFile::remove(QString::fromStdString(path));
        WriteFile(path.substr(Base().size()), structure);
    }
}

// The data folder on a disk mounted read-only: the start tells it in one message, and a new invoice's
// save is told plainly as not done (nothing was written, so there is nothing to look for in the list).
TEST_F(FailureCausesTest, AReadOnlyDataFolderIsToldOnceAtTheStartAndANewInvoiceIsToldNotSaved) {
    const int client = AddClient({{1, "Bianchi Costruzioni S.p.A."}});
    SaveInvoice(client, {22}, 1);
    const std::string data = Base() + "Dati/";
    Restart(testing_support::ReadOnlyDiskHook(data), platform::FaultSteps::WritesAndOpens);
    ASSERT_FALSE(app::QuitRequested);
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE(told[0].find("\"" + Base() + "Dati\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("disco protetto da scrittura"), std::string::npos) << told[0];

    using namespace documents;
    const std::string keys = DocArchivePath("KEY", false);
    const std::string before = ReadFile(keys.substr(Base().size()));
    Rec_TestFatt2v& h = StartNewInvoice(client, 2, core::TodayYear);
    h.DestFattNom1 = "Bianchi Costruzioni S.p.A.";
    FreeDocumentLines();
    Rec_DettFatt2v line;
    line.DSCR = "Tubo rame";
    line.QTA1 = 2;
    line.PRZ = 100;
    line.IVA3 = 22;
    AppendNewDocumentLine(line);
    RecalculateDocumentTotals();
    messages.Clear();
    platform::SetFileFaultHook(testing_support::ReadOnlyDiskHook(data), platform::FaultSteps::WritesAndOpens);
    EXPECT_FALSE(SaveDocument(true));
    platform::SetFileFaultHook({});
    const std::vector<std::string> refused = Told();
    ASSERT_EQ(refused.size(), 1u) << testing::PrintToString(refused);
    EXPECT_NE(refused[0].find("Nel salvataggio del documento N. 2"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find(data), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("disco protetto da scrittura"), std::string::npos) << refused[0];
    EXPECT_EQ(refused[0].find("potrebbe risultare salvato"), std::string::npos) << refused[0];
    EXPECT_EQ(ReadFile(keys.substr(Base().size())), before);
    // Once the disk takes writes again, the same invoice is saved at its number.
    EXPECT_TRUE(SaveDocument(true));
    EXPECT_EQ(CurrentDocumentNumber, 2);
}

// The data folder's share no longer mounted in the middle of a session (the folder it was mounted on left
// empty): a command that reads the archives tells it once, naming the folder, and the lists in memory stay
// as they were read; once the share is back, a new client takes the code after the last one on file (a list
// emptied by the failed reading proposed the first codes again).
TEST_F(FailureCausesTest, ADataFolderGoneInTheMiddleOfASessionIsToldOnceAndTheListsAreKept) {
    archives::RecArchivio& clients = *archives::ClientsArchive;
    const int codeField = clients.DAT.NUMC_CODICE_AUT;
    ASSERT_GT(codeField, 0);
    for (int i = 1; i <= 3; ++i) {
        const std::string code = archives::FormatAutomaticCode(clients, i);
        AddClient({{1, "Cliente " + std::to_string(i)}});
        archives::PuntElem last = archives::FindLastElement(clients.PE);
        ASSERT_NE(last, nullptr);
        std::string record = last->STR_ELEM.s.str();
        archives::SetFieldText(clients, record, code, codeField);
        ASSERT_EQ(archives::SaveModifiedElement(clients, last, last->STR_ELEM.s.str(), record, "Clienti", false),
                  archives::ElementUpdate::Written);
    }
    const int listed = archives::CountElements(clients.PE);
    std::string proposed;
    // The code the element editor proposes, in the row of the code field.
    const std::string codeName = core::TrimBlanks(clients.DatiCampi[size_t(codeField)].NomeCampo);
    archives::SetInserTestDriver([&proposed, codeName](archives::TFormInser& w) {
        for (int r = 0; r < w.StringGridk2->rowCount(); ++r)
            if (core::TrimBlanks(core::GridCell(w.StringGridk2, r, 1)) == codeName)
                proposed = core::GridCell(w.StringGridk2, r, 2);
        return int(QDialog::Rejected);
    });

    const QString data = QString::fromStdString(Base() + "Dati");
    ASSERT_TRUE(QDir().rename(data, data + "-smontata"));
    ASSERT_TRUE(QDir().mkpath(data));
    messages.Clear();
    for (const char* command : {"&Clienti > Nuovo", "&Fatture > Nuova"}) {
        SCOPED_TRACE(command);
        messages.Clear();
        proposed.clear();
        window->FindMenuAction(command)->trigger();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_NE(told[0].find("\"" + Base() + "Dati/Archivi\" non \xE8 raggiungibile"), std::string::npos) << told[0];
        EXPECT_EQ(proposed, "") << "no window opened on the archives it could not read";
        EXPECT_EQ(archives::CountElements(clients.PE), listed);
    }

    ASSERT_TRUE(QDir(data).removeRecursively());
    ASSERT_TRUE(QDir().rename(data + "-smontata", data));
    messages.Clear();
    window->FindMenuAction("&Clienti > Nuovo")->trigger();
    EXPECT_EQ(Told(), std::vector<std::string>{});
    EXPECT_EQ(core::TrimBlanks(proposed), archives::FormatAutomaticCode(clients, 4));
}
