// The signature and sending launcher: the pages each mode shows, the settings shared by the
// workstations, a real signing program that receives the file's path as its one argument, and the
// phases recorded only when the user confirms them.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

#include "core/dates.h"
#include "core/last_values.h"
#include "einvoice/launcher_settings.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_f23xml.h"
#include "einvoice_window_fixture.h"
#include "platform/cp1252.h"
#include "platform/shell.h"

using namespace einvoice;

namespace {

// Converts a Qt string to std::string through platform::FromQt, so an edit's text can be searched
// with std::string::find.
std::string Qs(const QString& s) { return platform::FromQt(s); }

// Every test starts from one document whose life-cycle record has phase 1 done and names an XML
// file that exists in the 2018 year folder. The tests differ only in the launcher settings, the
// mode passed to OpenSignSendLauncher and what the driver clicks.
class LauncherTest : public EInvoiceWindowFixture {
protected:
    void SetUp() override {
        EInvoiceWindowFixture::SetUp();
        // The document's life-cycle record in its year folder knows its phase-1 file (a name with a
        // blank, as users give).
        emission = Base() + "Xml/Anno_2018/IT12345670017 R9757.xml";
        // The returned record path must lie in the same year folder as the phase-1 file. rfind
        // from position 0 matches only at the start, so it works as a prefix test.
        // SaveLifecycleRecord then writes the fields set below to that record.
        record = LoadCurrentLifecycleRecord();
        ASSERT_EQ(record.rfind(Base() + "Xml/Anno_2018/", 0), 0u);
        WriteFile("Xml/Anno_2018/IT12345670017 R9757.xml", "<xml/>");
        CurrentLifecycle.CheckBox_Fs1 = true;
        // Only the bare name is stored here; emission, the path the signer test expects, is this
        // name joined to the year folder.
        CurrentLifecycle.Ed_Fs1_File = "IT12345670017 R9757.xml";
        ASSERT_TRUE(SaveLifecycleRecord(record));
    }
    void TearDown() override {
        // Clears the three process-wide hooks a test may install before the base teardown runs. No
        // later test then runs with a driver, shell recorder or file-dialog answer left over from
        // this one.
        SetF23XmlTestDriver(nullptr);
        platform::SetShellTestRecorder(nullptr);
        core::SetFileDialogHook(nullptr);
        EInvoiceWindowFixture::TearDown();
    }
    // The document's record as the file holds it now.
    LifecycleRecord StoredRecord() {
        // Reloads from disk so the assertions see what the launcher saved rather than what sits in
        // CurrentLifecycle. It returns a copy, so a later reload does not change a value already
        // taken.
        LoadLifecycleRecord(record);
        return CurrentLifecycle;
    }
    // A signing program that writes the number of its arguments and each argument, one per line.
    std::string MakeSigner() {
        const std::string out = Base() + "argomenti.txt";
        // The script writes to a .tmp file and renames it only once it is complete, so
        // WaitForFile, which checks only that the file exists, never reads half a file. With one
        // argument holding a path that contains a blank, the output is "1" and then the path. Had
        // the path been split at the blank, the first line would read 2.
        WriteFile("firma.sh", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" + out +
                                  ".tmp\" && mv \"" + out + ".tmp\" \"" + out + "\"\n");
        // Owner read, write and execute only; without the execute bit the script could not be
        // started as a program.
        QFile::setPermissions(QString::fromStdString(Base() + "firma.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return Base() + "firma.sh";
    }
    // The program's output once it has run (a generous deadline; polled, never a fixed sleep).
    std::string WaitForFile(const std::string& relative) {
        QElapsedTimer timer;
        timer.start();
        while (!Exists(relative) && timer.elapsed() < 60000) QThread::msleep(10);
        return Exists(relative) ? ReadFile(relative) : std::string();
    }
    // emission is the absolute path of the phase-1 file; record is the path of the life-cycle
    // record written in SetUp.
    std::string emission, record;
};

}  // namespace

// Mode 1 is signing alone: no tab bar, only the signing page, and archiving disabled until the
// program has been started.
TEST_F(LauncherTest, ARealSignerReceivesExactlyOneArgumentThePath) {
    const std::string signer = MakeSigner();
    LauncherSettings s;
    s.signProgram = signer;
    ASSERT_TRUE(WriteLauncherSettings(s));
    // The driver lambda receives the window and acts in the user's place; its assertions run while
    // the launcher has the window open.
    SetF23XmlTestDriver([](TFormF23Xml& w) {
        EXPECT_TRUE(w.SigningPhase());
        EXPECT_FALSE(w.PageControl1->tabBar()->isVisible());
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet_Fs2);
        EXPECT_TRUE(w.Button_Esegui2->isEnabled());
        EXPECT_EQ(w.Button_Esegui2->text(), "Apri programma per la Firma digitale");
        EXPECT_FALSE(w.Button_Arch2->isEnabled());
        EXPECT_TRUE(w.Label_doc2->isVisible());
        w.Button_Esegui2->click();
        EXPECT_TRUE(w.Button_Arch2->isEnabled());
    });
    // False because the driver never confirms archiving, so no phase is recorded. The signer runs
    // separately from the test, hence the wait that follows.
    EXPECT_FALSE(OpenSignSendLauncher(1));
    EXPECT_EQ(WaitForFile("argomenti.txt"), "1\n" + emission + "\n");
    EXPECT_FALSE(messages.Contains("Impossibile avviare"));
}

TEST_F(LauncherTest, ModeTwoShowsTheSendingPageOnlyAndRecordsTheSendingWhenConfirmed) {
    // The shared settings file holds CRLF-separated lines. Here the first line is "1" and the
    // eighth holds the sending link, which is the target the shell recorder must receive.
    WriteFile("Condivisi/tbF23Xml.dat", "1\r\n\r\n\r\n1\r\n\r\n\r\n\r\nhttps://pec.example/\r\n");
    std::vector<platform::ShellRequest> shell;
    // Shell requests are recorded in this vector instead of being opened, so the test can count
    // and inspect them.
    platform::SetShellTestRecorder(&shell);
    // Answers are consumed in order: the first confirmation gets No, the second Yes.
    messages.answers = {core::AnswerNo, core::AnswerYes};
    SetF23XmlTestDriver([this](TFormF23Xml& w) {
        EXPECT_FALSE(w.SigningPhase());
        EXPECT_FALSE(w.PageControl1->tabBar()->isVisible());
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet_Fs3);
        EXPECT_TRUE(w.Button_Esegui3->isVisible());
        EXPECT_FALSE(w.Button_Esegui2->isVisible());
        EXPECT_FALSE(w.Button_Arch2->isVisible());
        EXPECT_FALSE(w.Label_doc3->isVisible());
        EXPECT_TRUE(w.Edit_link3->isVisible());
        EXPECT_FALSE(w.Edit_pgm3->isVisible());
        EXPECT_FALSE(w.Edit_link3->isEnabled());  // settings locked until "Abilita modifiche"
        w.Button_Esegui3->click();
        ASSERT_TRUE(w.Button_Arch3->isEnabled());
        // The refusal leaves both the dialog result and the saved record unchanged, and the record
        // is checked as read back from disk.
        w.Button_Arch3->click();  // "No": nothing recorded
        EXPECT_FALSE(w.Result());
        EXPECT_FALSE(StoredRecord().CheckBox_Fs3);
        w.Button_Arch3->click();  // "Si"
        EXPECT_TRUE(w.Result());
    });
    // True because the sending phase was confirmed; exactly one shell request shows that only the
    // sending link was opened.
    EXPECT_TRUE(OpenSignSendLauncher(2));
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].target, "https://pec.example/");
    const LifecycleRecord stored = StoredRecord();
    EXPECT_TRUE(stored.CheckBox_Fs3);
    EXPECT_EQ(stored.Ed_Fs3_DataTra, core::FormatTodayDate());
    EXPECT_EQ(stored.TransmissionChannel, 0);
    // Saving phase 3 keeps the phase-1 file name that SetUp stored.
    EXPECT_EQ(stored.Ed_Fs1_File, "IT12345670017 R9757.xml");  // phase 1 kept
    EXPECT_TRUE(messages.Contains("La Fase 3, relativa alla Trasmissione del documento, \xE8 stata aggiornata"));
}

TEST_F(LauncherTest, AnUnconfiguredToolOpensTheSettingsAndSavingRewritesAllTenLines) {
    // Neither signing choice is set in this ten-line file, so the settings open unlocked. Saving
    // must still write all ten lines, including the ninth and tenth, which the driver never
    // touches.
    WriteFile("Condivisi/tbF23Xml.dat",
              "\r\n\r\n\r\n1\r\n\r\n\r\n\r\nhttps://pec.example/\r\n1\r\nhttps://tsa.example/\r\n");
    const std::string signer = MakeSigner();
    SetF23XmlTestDriver([&](TFormF23Xml& w) {
        // Neither signing choice in the file: the settings open for editing, nothing can start.
        EXPECT_FALSE(w.RadioButton_pgm2->isChecked());
        EXPECT_FALSE(w.RadioButton_link2->isChecked());
        EXPECT_FALSE(w.Button_Esegui2->isEnabled());
        EXPECT_TRUE(w.Button_Sav2->isVisible());
        EXPECT_TRUE(w.RadioButton_pgm2->isEnabled());
        w.RadioButton_pgm2->click();
        w.Edit_pgm2->setText(QString::fromStdString(signer));
        // Choosing the program and giving its path is enough to enable Esegui2, even before
        // saving.
        EXPECT_TRUE(w.Button_Esegui2->isEnabled());
        // Saving locks the settings again: Save gives way to Ab2, the path edit is disabled and
        // the link choice is hidden.
        w.Button_Sav2->click();
        EXPECT_FALSE(w.Button_Sav2->isVisible());
        EXPECT_TRUE(w.Button_Ab2->isVisible());
        EXPECT_FALSE(w.Edit_pgm2->isEnabled());
        EXPECT_FALSE(w.RadioButton_link2->isVisible());
    });
    OpenSignSendLauncher(1);
    // Only the first line, now "1", and the fifth, now the program path, differ from the file as
    // it was read.
    EXPECT_EQ(ReadFile("Condivisi/tbF23Xml.dat"),
              "1\r\n\r\n\r\n1\r\n" + signer + "\r\n\r\n\r\nhttps://pec.example/\r\n1\r\nhttps://tsa.example/\r\n");
    // Both flags are process-wide and follow the saved file.
    EXPECT_TRUE(core::SigningConfigured);
    EXPECT_TRUE(core::PecSendingConfigured);
}

TEST_F(LauncherTest, ModeThreeGoesFromSigningToSendingAfterTheSignedFileIsArchived) {
    // Signing by link instead of by program. Mode 3 shows both pages with the tab bar and moves to
    // sending once the signed file is archived.
    LauncherSettings s;
    s.signByProgram = false;
    s.signByLink = true;
    s.signLink = "https://firma.example/";
    s.sendLink = "https://pec.example/";
    ASSERT_TRUE(WriteLauncherSettings(s));
    std::vector<platform::ShellRequest> shell;
    platform::SetShellTestRecorder(&shell);
    // The user chooses the signed file where the signing site left it; it is copied into the year folder.
    const std::string signedFile = testing_support::TestSigner().Sign(ReadFile("Xml/Anno_2018/IT12345670017 R9757.xml"),
                                                                      testing_support::SignedForm::Der);
    WriteFile("Scaricati/IT12345670017 R9757.xml.p7m", signedFile);
    core::SetFileDialogHook([this](bool, const std::string&, const std::string&, const std::string&) {
        return Base() + "Scaricati/IT12345670017 R9757.xml.p7m";
    });
    SetF23XmlTestDriver([](TFormF23Xml& w) {
        EXPECT_TRUE(w.PageControl1->tabBar()->isVisible());
        EXPECT_EQ(w.Button_Esegui2->text(), "Collegati al sito per la Firma digitale");
        EXPECT_FALSE(w.Button_Pec->isVisible());
        // Esegui2 opens the signing link through the shell. Arch2 takes the file the hook returns,
        // copies it into the year folder and records phase 2, which makes Result true.
        w.Button_Esegui2->click();
        w.Button_Arch2->click();
        EXPECT_TRUE(w.Result());
        // After archiving, the Pec button replaces the archive button, and the sending page
        // already names the .p7m file.
        EXPECT_TRUE(w.Button_Pec->isVisible());
        EXPECT_FALSE(w.Button_Arch->isVisible());
        EXPECT_TRUE(Qs(w.Edit_nf3->text()).find(".p7m") != std::string::npos);
        w.Button_Pec->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet_Fs3);
        EXPECT_FALSE(w.SigningPhase());
        EXPECT_FALSE(w.Button_Pec->isVisible());
    });
    // The result is true once the signed file is archived, whether or not the sending follows.
    EXPECT_TRUE(OpenSignSendLauncher(3));
    // Phase 2 went into the document's own record, with the copy in the year folder.
    const LifecycleRecord stored = StoredRecord();
    EXPECT_TRUE(stored.CheckBox_Fs2);
    EXPECT_EQ(stored.Ed_Fs2_File, "IT12345670017 R9757.xml.p7m");
    EXPECT_EQ(stored.Ed_Fs1_File, "IT12345670017 R9757.xml");
    EXPECT_EQ(ReadFile("Xml/Anno_2018/IT12345670017 R9757.xml.p7m"), signedFile);
    // Only the signing link was opened, because the driver never clicks the sending button.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].target, "https://firma.example/");
    EXPECT_TRUE(messages.Contains("Fase 2 - Archiviazione documento firmato conclusa"));
}

TEST_F(LauncherTest, NoFileToSignAndAProgramThatIsNotThereStartNothing) {
    // Two openings in mode 1: first with a program path that does not exist, then with a real
    // signer but no phase-1 file. Neither may reach the shell.
    LauncherSettings s;
    s.signProgram = Base() + "non_esiste";
    ASSERT_TRUE(WriteLauncherSettings(s));
    std::vector<platform::ShellRequest> shell;
    platform::SetShellTestRecorder(&shell);
    SetF23XmlTestDriver([](TFormF23Xml& w) { w.Button_Esegui2->click(); });
    OpenSignSendLauncher(1);
    EXPECT_TRUE(messages.Contains("non esiste o non \xE8 un programma eseguibile"));
    // A record without a phase-1 file: nothing to sign.
    LoadLifecycleRecord(record);
    CurrentLifecycle.CheckBox_Fs1 = false;
    CurrentLifecycle.Ed_Fs1_File.clear();
    ASSERT_TRUE(SaveLifecycleRecord(record));
    // A real signer this time, so the message can only come from the missing file and not from the
    // program.
    s.signProgram = MakeSigner();
    ASSERT_TRUE(WriteLauncherSettings(s));
    // Cleared so that the check below sees only the messages from the second opening.
    messages.Clear();
    OpenSignSendLauncher(1);
    EXPECT_TRUE(messages.Contains("Manca il file da firmare"));
    EXPECT_TRUE(shell.empty());
}
