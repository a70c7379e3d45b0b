// Switching a running program to several workstations from "Utilità > Dati Sistema > Multiutenza",
// through its windows: the new set-up takes effect at once (the server's shared files started, its
// presence taken, the archives read again), a workstation whose server is not running can leave or go
// on from the network question without being trapped, and a server folder without the archives is
// refused before it is stored.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>

#include "admin/ui/tform_datsys.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "platform/cp1252.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {

class WorkstationSetupTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // "Dati Sistema" is chosen from the menu of a main window shown and activated; the business is named, so
        // that its first activation opens nothing over the window.
        core::SellerName = "Ferramenta Bianchi S.r.l.";
        core::SellerVatNumber = "07643520567";
        ShowMainWindow();
        // The network question's pauses are not waited for.
        core::SetWaitFunctionForTests([](double) {});
    }
    void TearDown() override {
        core::ReleasePresence();
        core::SetWaitFunctionForTests(nullptr);
        ProgramTest::TearDown();
    }
    // "Utilità > Dati Sistema" with the script working its windows.
    void OpenSystemSettings(ModalScript& s) {
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > &Dati Sistema")->trigger();
    }
    // On the workstation tab `work` sets the controls, then "OK".
    void SetUpThroughTheWindow(ModalScript& s, const std::function<void(admin::TFormDatSys&)>& work) {
        s.WaitForWindow("TFormDatSys").Do([work] {
            auto* w = ActiveModalWindowOf<admin::TFormDatSys>();
            ASSERT_NE(w, nullptr);
            w->PageControl1->setCurrentWidget(w->TabSheet_Multiutenza);
            work(*w);
            w->BitBtn_OK->click();
        });
        OpenSystemSettings(s);
    }
    static void Workstation(admin::TFormDatSys& w, int number) {
        if (!w.CheckBox_Multi->isChecked()) w.CheckBox_Multi->click();
        w.SpinEdit_MaxPost->setValue(2);
        w.SpinEdit_Utente->setValue(number);
        w.Edit_Nome->setText(number == 1 ? "SERVER" : "CASSA");
    }
    // This workstation's token in the slot file of the archive folder (-1 when the file is not there).
    int32_t Token(int w) const {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        int32_t v = -1;
        if (bytes.size() >= size_t(w + 1) * 4) std::memcpy(&v, bytes.data() + w * 4, 4);
        return v;
    }
    static int Clients() {
        return archives::ClientsArchive ? archives::CountElements(archives::ClientsArchive->PE) : -1;
    }
};

}  // namespace

// The single workstation becomes the server of two: no restart, no network question, no "duplicate
// code"; its shared files are there, its presence and token too, and its archives are loaded.
TEST_F(WorkstationSetupTest, TheServerSwitchedOnWorksAtOnce) {
    AddClient({{1, "Rossi Srl"}});
    ModalScript s;
    SetUpThroughTheWindow(s, [](admin::TFormDatSys& w) { Workstation(w, 1); });
    ASSERT_TRUE(s.Finished());
    EXPECT_FALSE(s.SawMessage("Rete non disponibile")) << testing::PrintToString(s.Messages());
    EXPECT_FALSE(s.SawMessage("duplicato"));
    // The message names the folder on disk, as the user finds it, not the stored ".Archivi/".
    EXPECT_TRUE(
        s.SawMessage("Nuove impostazioni applicate: dati caricati dalla cartella \"" + Base() + "Dati/Archivi\""))
        << testing::PrintToString(s.Messages());
    EXPECT_FALSE(app::QuitRequested);
    EXPECT_TRUE(core::MultiWorkstationEnabled);
    EXPECT_TRUE(core::IsServerWorkstation);
    EXPECT_TRUE(Exists("Dati/Archivi/InfoMu.dat"));
    EXPECT_TRUE(Exists("Dati/Archivi/InfoMuCf.dat"));
    EXPECT_GT(Token(1), 0);
    EXPECT_TRUE(core::IsWorkstationConnected(1));
    EXPECT_EQ(Clients(), 1);
    // The next activations check the token quietly.
    core::ResetPresenceCheckTime();
    EXPECT_FALSE(app::RunStartCheck());
    EXPECT_FALSE(app::QuitRequested);
}

// The shared folder stops answering while the server works (its slot file is gone): at the next
// activation the network question comes once, and "Vuoi uscire dal programma" is obeyed. "No" goes on
// working, with no "duplicate code" and no question at the activations that follow; "Si" ends the program.
TEST_F(WorkstationSetupTest, ANetworkFailureAtTheTokenCheckIsNoDuplicateAndLeavesWhenAsked) {
    {
        ModalScript on;
        SetUpThroughTheWindow(on, [](admin::TFormDatSys& w) { Workstation(w, 1); });
        ASSERT_TRUE(on.Finished());
    }
    ASSERT_TRUE(core::MultiWorkstationEnabled);
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaves" : "stays");
        ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Dati/Archivi/InfoMu.dat")));
        core::ResetPresenceCheckTime();
        ModalScript s;
        s.Answers() = {core::AnswerNo, leave ? core::AnswerYes : core::AnswerNo};
        s.Start();
        const bool closes = app::RunStartCheck();  // the main window activated again
        EXPECT_EQ(s.CountMessages("Rete non disponibile, riprovare"), 1) << testing::PrintToString(s.Messages());
        EXPECT_EQ(s.CountMessages("Vuoi uscire dal programma"), 1) << testing::PrintToString(s.Messages());
        EXPECT_FALSE(s.SawMessage("duplicato"));
        EXPECT_EQ(closes, leave);
        EXPECT_EQ(app::QuitRequested, leave);
        if (leave) break;
        EXPECT_FALSE(app::RunStartCheck()) << "the activation after";
        EXPECT_EQ(s.CountMessages("Rete non disponibile"), 1);
        ASSERT_TRUE(core::CreateSlotFile());  // the folder answers again
    }
}

// On "OK", a server folder that does not exist or holds no archives is refused, and so is becoming a
// workstation other than the server on a folder whose server has not started the shared files yet: the
// window stays open on its workstation tab, and "Annulla" leaves the set-up as it was, on disk too.
TEST_F(WorkstationSetupTest, AServerFolderThatCannotWorkIsRefusedBeforeItIsStored) {
    QDir().mkpath(QString::fromStdString(Base() + "Vuota"));
    const std::string folders = ReadFile("Dati/3Dir_Sys.dat");
    const std::string serverFolder = core::ServerFolder;
    struct Case {
        std::string folder;
        int number;
        const char* refusal;
    };
    const Case cases[] = {{Base() + "Manca/", 1, "non esiste o non contiene gli archivi del programma"},
                          {Base() + "Vuota/", 1, "non esiste o non contiene gli archivi del programma"},
                          {serverFolder, 2, "il Server non ha ancora avviato la multiutenza"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ModalScript s;
        bool stillOpen = false;
        s.WaitForWindow("TFormDatSys")
            .Do([&] {
                auto* w = ActiveModalWindowOf<admin::TFormDatSys>();
                ASSERT_NE(w, nullptr);
                w->Edit_Server->setText(platform::ToQt(c.folder));
                Workstation(*w, c.number);
                w->PageControl1->setCurrentWidget(w->TabSheet_Predefiniti);
                w->BitBtn_OK->click();
            })
            .Then([&] {
                auto* w = ActiveModalWindowOf<admin::TFormDatSys>();
                if (!w) return false;
                stillOpen = w->PageControl1->currentWidget() == w->TabSheet_Multiutenza;
                w->BitBtn_Annulla->click();
                return true;
            });
        OpenSystemSettings(s);
        ASSERT_TRUE(s.Finished());
        EXPECT_TRUE(stillOpen) << "the workstation tab is shown again";
        EXPECT_TRUE(s.SawMessage(c.refusal)) << testing::PrintToString(s.Messages());
        EXPECT_EQ(core::ServerFolder, serverFolder);
        EXPECT_FALSE(core::MultiWorkstationEnabled);
        EXPECT_EQ(ReadFile("Dati/3Dir_Sys.dat"), folders);
    }
}
