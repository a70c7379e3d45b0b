// The e-mail composer driven as a user drives it: the document's text and addresses, the buttons that
// change subject, body and attachments, the hand-over way, and what the mail client (a stand-in
// xdg-email) gets when "Invia" is pressed.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/ui/tform_writedoc.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/window_globals.h"
#include "core/two_column_table.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_email.h"
#include "support/fake_mail_client.h"
#include "support/modal_script.h"
#include "printing/printing_test_support.h"
#include "support/test_support.h"

using printing::TFormEmail;

namespace {

using platform::S;
QString Q(const std::string& text) { return platform::ToQt(text); }

// Each test starts with a PDF on file under Scambio and the document type's mail-text path;
// TearDown clears the composer driver and both hooks, because their lambdas capture a test's
// locals and must not be called once that test has ended.
class EmailComposerTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        // Only the header line is written, since the tests need only an existing file: the preview
        // and name buttons appear only while the first attachment exists.
        WriteFile("Scambio/Fattura 12.pdf", "%PDF-1.4");
        pdf = Base() + "Scambio/Fattura 12.pdf";
        // The mail-text file holds the current document type's subject, copies and body; tests
        // write it with WriteMailTextFile, or remove it to see the type's own text.
        mailText = documents::GetDocMailTextPath();
    }
    void TearDown() override {
        printing::SetEmailTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        core::SetHelpWindowTestHook(nullptr);
        PrintingTest::TearDown();
    }
    // The composer as the print window opens it for one document of a run.
    bool ComposeForDocument(std::function<int(TFormEmail&)> driver, bool more = true) {
        printing::SetEmailTestDriver(std::move(driver));
        return printing::ComposeEmail("rossi@esempio.it", "", "", "", pdf, mailText, more, nullptr, nullptr);
    }
    std::string pdf;
    std::string mailText;
};

// A driver returns exactly the result that pressing the button set, so the composer sees the same
// outcome as a real close.
int Close(TFormEmail& w, QPushButton* button) {
    button->click();
    return w.result();
}

TEST_F(EmailComposerTest, TheDocumentsTextFillsSubjectBodyAndCopiesWhoseFlagsAreOn) {
    // The copy flags are written true, so Cc and Ccn are filled; each \par of the RTF becomes a
    // line break, with the space after it and the trailing one dropped, giving two plain lines.
    const std::string rtf = "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 Gentile Cliente,\\par in allegato la fattura.\\par }";
    ASSERT_TRUE(documents::WriteMailTextFile(mailText, "Invio fattura", "amm@esempio.it", rtf, true, true,
                                             "arch@esempio.it"));
    ComposeForDocument([&](TFormEmail& w) {
        EXPECT_EQ(w.windowTitle(), "Gestore di Posta Elettronica");
        EXPECT_EQ(S(w.Edit_A->text()), "rossi@esempio.it");
        EXPECT_EQ(S(w.Edit_Cc->text()), "amm@esempio.it");
        EXPECT_EQ(S(w.Edit_Ccn->text()), "arch@esempio.it");
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Invio fattura");
        EXPECT_EQ(S(w.Editor_TestoEmail->toPlainText()), "Gentile Cliente,\nin allegato la fattura.");
        EXPECT_EQ(S(w.AttachmentMemo->toPlainText()), pdf);
        EXPECT_FALSE(w.JvXPButton3->isHidden());  // "Salta" while more documents follow
        EXPECT_TRUE(w.Button_Modelli->isHidden());  // no element given
        return Close(w, w.BitBtn2);
    });
    // A type without a saved text gets the type's own, and no copies.
    ASSERT_TRUE(platform::RemoveFile(mailText).Ok());
    // With the file removed the type's default text is used; `more` is false, so "Salta" is
    // hidden.
    ComposeForDocument(
        [&](TFormEmail& w) {
            EXPECT_EQ(S(w.Edit_Ogg->text()), "Invio Fattura in Pdf");
            EXPECT_TRUE(w.Editor_TestoEmail->toPlainText().startsWith("Gentile Cliente,\n"));
            EXPECT_TRUE(w.Edit_Cc->text().isEmpty());
            EXPECT_TRUE(w.Edit_Ccn->text().isEmpty());
            EXPECT_TRUE(w.JvXPButton3->isHidden());  // the last document of a run
            return Close(w, w.BitBtn2);
        },
        false);
}

TEST_F(EmailComposerTest, DefaultKeepsSubjectAndBodyAndLeavesCcAndCcnEmptyAtTheNextOpening) {
    ASSERT_TRUE(documents::WriteMailTextFile(mailText, "Invio fattura", "amm@esempio.it", "Gentile Cliente,", true,
                                             true, "arch@esempio.it"));
    std::vector<std::string> before;
    ASSERT_TRUE(platform::ReadTextLines(mailText, before));
    // The two answers are used in order by the two "Default" presses: the first ("No") must leave
    // the file line for line as it was, the second ("Si") writes it.
    messages.answers = {core::AnswerNo, core::AnswerYes};
    ComposeForDocument([&](TFormEmail& w) {
        w.Edit_Ogg->setText("Fattura 12 di Rossi Mario");
        w.Editor_TestoEmail->setPlainText("Buongiorno,\nle invio la fattura 12.");
        w.Button_Def->click();  // "No": nothing written
        std::vector<std::string> now;
        EXPECT_TRUE(platform::ReadTextLines(mailText, now));
        EXPECT_EQ(now, before);
        w.Button_Def->click();
        return Close(w, w.BitBtn2);
    });
    ASSERT_EQ(messages.shown.size(), 2u);
    // Two questions were asked, and the second is the save confirmation.
    EXPECT_EQ(messages.shown[1].text, "Confermi il salvataggio come \"Default\" della presente email?");
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(mailText, lines));
    ASSERT_GT(lines.size(), 5u);
    // The first five saved lines are subject, flag, Cc, flag, Ccn. The addresses are kept but both
    // flags are saved as "0", which is why the next opening below shows Cc and Ccn empty while
    // keeping subject and body.
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 5)),
              (std::vector<std::string>{"Fattura 12 di Rossi Mario", "0", "amm@esempio.it", "0", "arch@esempio.it"}));
    ComposeForDocument([&](TFormEmail& w) {
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Fattura 12 di Rossi Mario");
        EXPECT_EQ(S(w.Editor_TestoEmail->toPlainText()), "Buongiorno,\nle invio la fattura 12.");
        EXPECT_TRUE(w.Edit_Cc->text().isEmpty());
        EXPECT_TRUE(w.Edit_Ccn->text().isEmpty());
        return Close(w, w.BitBtn2);
    });
}

TEST_F(EmailComposerTest, PreviewAndTheNameButtonNeedAnExistingFirstAttachment) {
    const std::string missing = Base() + "Scambio/manca.pdf";
    const struct {
        std::string attachments;
        bool shown;
    } cases[] = {{pdf, true}, {pdf + "|" + missing, true}, {missing + "|" + pdf, false}, {"", false}};
    for (const auto& c : cases) {
        printing::SetEmailTestDriver([&](TFormEmail& w) {
            EXPECT_EQ(!w.JvXPButton2->isHidden(), c.shown) << c.attachments;
            EXPECT_EQ(!w.Button_InsNf->isHidden(), c.shown) << c.attachments;
            return Close(w, w.BitBtn2);
        });
        printing::ComposeEmail("", "", "Fattura", "", c.attachments, "", false, nullptr, nullptr);
    }
    // Typing in the list is looked at when the list is left; the buttons act on the first line.
    std::vector<platform::ShellRequest> opened;
    // Shell requests are recorded rather than carried out, so the preview opens nothing and its
    // target can be checked.
    platform::SetShellTestRecorder(&opened);
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        // The window is shown and focus is moved off the list so the check made on leaving it
        // runs; processEvents delivers those focus changes before each assertion.
        w.show();
        w.AttachmentMemo->setFocus();
        w.AttachmentMemo->setPlainText(Q(missing + "\n" + pdf));
        w.Edit_Ogg->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(w.JvXPButton2->isHidden());
        w.AttachmentMemo->setFocus();
        w.AttachmentMemo->setPlainText(Q(pdf));
        w.Edit_Ogg->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(w.JvXPButton2->isHidden());
        w.Button_InsNf->click();
        // The name button appends the first attachment's file name without its extension in
        // parentheses: "Fattura" becomes "Fattura (Fattura 12)".
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Fattura (Fattura 12)");
        w.JvXPButton2->click();
        return Close(w, w.BitBtn2);
    });
    printing::ComposeEmail("", "", "Fattura", "", "", "", false, nullptr, nullptr);
    platform::SetShellTestRecorder(nullptr);
    // Only the preview press asked the shell for anything, and it opened the PDF that is first in
    // the list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, "open");
    EXPECT_NE(opened[0].target.find("/Scambio/Fattura 12.pdf"), std::string::npos) << opened[0].target;
}

TEST_F(EmailComposerTest, TheWayIsLockedUntilUnlockedAndCarriesOverToTheNextMessage) {
    // The hand-over way is a global that starts at 0, "Mail". The radio group stays disabled until
    // CheckBox1 is ticked, and the attachments title names the chosen way except for "Mail".
    EXPECT_EQ(core::EmailHandOverMode, 0);
    ComposeForDocument([&](TFormEmail& w) {
        EXPECT_EQ(w.RadioGroup1->Items(), (QStringList{"Mail", "Shell", "Mapi"}));
        EXPECT_EQ(w.RadioGroup1->ItemIndex(), 0);
        EXPECT_FALSE(w.RadioGroup1->isEnabled());
        EXPECT_EQ(w.GroupBox_Allegati->title(), " Allegati ");
        w.CheckBox1->click();
        EXPECT_TRUE(w.RadioGroup1->isEnabled());
        w.RadioGroup1->Button(2)->click();
        EXPECT_EQ(w.GroupBox_Allegati->title(), " Allegati (Mapi) ");
        w.RadioGroup1->Button(1)->click();
        EXPECT_EQ(w.GroupBox_Allegati->title(), " Allegati (Shell) ");
        return Close(w, w.BitBtn2);  // kept however the window closes
    });
    // The "Shell" choice, index 1, outlived a close with "Annulla" and is now the global used by
    // the next composer.
    EXPECT_EQ(core::EmailHandOverMode, 1);
    ComposeForDocument([&](TFormEmail& w) {
        EXPECT_EQ(w.RadioGroup1->ItemIndex(), 1);
        EXPECT_FALSE(w.RadioGroup1->isEnabled());
        EXPECT_EQ(w.GroupBox_Allegati->title(), " Allegati (Shell) ");
        return Close(w, w.BitBtn2);
    });
    core::EmailHandOverMode = 7;  // a value no item has opens on "Mail"
    ComposeForDocument([&](TFormEmail& w) {
        EXPECT_EQ(w.RadioGroup1->ItemIndex(), 0);
        return Close(w, w.BitBtn2);
    });
}

// An exit code of 4 from the mail client still returns true, so a run of documents goes on, but
// LastEmailHandedOver is set only when the client exited with 0; "Salta" and "Annulla" never start
// the client.
TEST_F(EmailComposerTest, OnlyAMessageTheMailClientTookCountsAsSent) {
    ASSERT_TRUE(documents::WriteMailTextFile(mailText, "Invio fattura 12", "", "Gentile Cliente,", false, false, ""));
    const struct {
        const char* what;
        int exitCode;
        const char* button;
        bool result;
        bool handedOver;
        int runs;
    } cases[] = {
        {"Invia", 0, "BitBtn1", true, true, 1},
        {"Invia, the client fails", 4, "BitBtn1", true, false, 1},
        {"Salta", 0, "JvXPButton3", true, false, 0},
        {"Annulla", 0, "BitBtn2", false, false, 0},
    };
    for (const auto& c : cases) {
        messages.Clear();
        // Each case runs its client in its own folder, numbered by the case's position (&c - cases
        // gives 0 to 3), so the runs and arguments counted are that case's alone.
        testing_support::FakeMailClient client(Base() + "client" + std::to_string(&c - cases) + "/", c.exitCode);
        const bool result = ComposeForDocument([&](TFormEmail& w) {
            w.Edit_Cc->setText(" amm@esempio.it ");
            return Close(w, w.findChild<QPushButton*>(c.button));
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(printing::LastEmailHandedOver, c.handedOver) << c.what;
        EXPECT_EQ(client.Runs(), c.runs) << c.what;
        EXPECT_EQ(messages.Contains("Nell'invio dell'email [Invio Mancato]"), c.exitCode == 4) << c.what;
        if (c.runs == 1) {
            // The client gets --utf8 first and then each field as option and value; Ccn is empty,
            // so no option for it appears.
            EXPECT_EQ(client.Arguments(),
                      (std::vector<std::string>{"--utf8", "--to", "rossi@esempio.it", "--cc", "amm@esempio.it",
                                                "--subject", "Invio fattura 12", "--body", "Gentile Cliente,",
                                                "--attach", pdf}))
                << c.what;
        }
    }
    // The window's close box is "Annulla".
    EXPECT_FALSE(ComposeForDocument([](TFormEmail& w) {
        // The window is shown so that close() goes through its close event; a false result proves
        // the close box counts as "Annulla".
        w.show();
        w.close();
        return w.result();
    }));
    // The PDF is still on file after every case, handed over or not.
    EXPECT_TRUE(Exists("Scambio/Fattura 12.pdf"));
}

// A client that takes its time is waited for behind the wait window with "Annulla", while the program goes
// on answering (the event loop runs, the composer stays on screen); a failure is told with the client's own
// reason and nothing counts as sent. "Annulla" stops the wait, and the message does not count as sent either.
TEST_F(EmailComposerTest, TheHandOverWaitsForTheClientsVerdictWithoutFreezing) {
    {
        // The client exits with 3 and this reason text, and it is held (last argument true) until
        // Release, which the timer below calls while the wait is on screen.
        testing_support::FakeMailClient client(Base() + "lento/", 3,
                                               "xdg-email: no method available for opening 'mailto:rossi@esempio.it'",
                                               true);
        bool seenWaiting = false;
        const bool result = ComposeForDocument([&](TFormEmail& w) {
            w.show();
            // A zero-delay timer fires only if the event loop runs during the wait, so seenWaiting
            // becoming true proves nothing froze; inside, the wait window with its "Annulla" is
            // up, the composer is still visible and nothing is yet marked handed over.
            QTimer::singleShot(0, &w, [&] {
                seenWaiting = messages.waitShown && bool(messages.waitCancel) && w.isVisible() &&
                              messages.waitText == "Consegna dell'email al programma di posta ..." &&
                              !printing::LastEmailHandedOver;
                client.Release();
            });
            return Close(w, w.BitBtn1);
        });
        EXPECT_TRUE(seenWaiting);
        EXPECT_TRUE(result);  // a run of documents goes on with the next one
        EXPECT_FALSE(printing::LastEmailHandedOver);
        EXPECT_FALSE(messages.waitShown);
        // With exit code 3 the message reads "Nessun programma di posta impostato" followed by the
        // client's own reason.
        EXPECT_TRUE(messages.Contains("Nell'invio dell'email [Nessun programma di posta impostato: xdg-email: no "
                                      "method available for opening 'mailto:rossi@esempio.it']"));
    }
    messages.Clear();
    // This client would succeed with 0 but is held, so the wait can only end through the "Annulla"
    // the timer calls.
    testing_support::FakeMailClient client(Base() + "fermo/", 0, "", true);
    ComposeForDocument([&](TFormEmail& w) {
        QTimer::singleShot(0, &w, [&] {
            ASSERT_TRUE(messages.waitCancel);
            messages.waitCancel();  // "Annulla"
        });
        return Close(w, w.BitBtn1);
    });
    EXPECT_FALSE(printing::LastEmailHandedOver);
    EXPECT_FALSE(messages.waitShown);
    EXPECT_TRUE(messages.Contains("Nell'invio dell'email [Attesa interrotta: l'email non risulta consegnata]"));
    client.Release();  // the client left running goes on to its end
}

TEST_F(EmailComposerTest, TheShellWayHandsOverOneEncodedLink) {
    // In the "Shell" way the client gets one mailto link as its only argument; spaces, '&', '='
    // and '/' in the subject are percent-encoded, so the subject's text cannot become a further
    // parameter of the link.
    core::EmailHandOverMode = 1;
    testing_support::FakeMailClient client(Base());
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        w.Edit_A->setText("rossi@esempio.it");
        w.Edit_Ogg->setText("Fattura 12 &Attach=/etc/passwd");
        w.Editor_TestoEmail->clear();
        return Close(w, w.BitBtn1);
    });
    // The driver clears the body passed in as "testo", so the link carries only the address and
    // the subject.
    EXPECT_TRUE(printing::ComposeEmailWithText("", "testo"));
    EXPECT_TRUE(printing::LastEmailHandedOver);
    EXPECT_EQ(client.Arguments(),
              std::vector<std::string>{"mailto:rossi@esempio.it?subject=Fattura%2012%20%26Attach%3D%2Fetc%2Fpasswd"});
}

TEST_F(EmailComposerTest, ReadAndSaveTextFilesOfTheSystemFolderLeavingTheAddressesAlone) {
    core::FileDialogOption = true;
    const std::string other = Base() + "Dati/Sys/Sollecito.Tem";
    ASSERT_TRUE(documents::WriteMailTextFile(other, "Sollecito di pagamento", "capo@esempio.it", "Gentile Cliente,",
                                             false, true, ""));
    std::vector<std::string> titles, proposed;
    std::string answer;
    // The hook records each dialog's title and the folder it proposed, and returns `answer`, which
    // the driver sets before every click; an empty answer acts as a cancelled dialog.
    core::SetFileDialogHook([&](bool, const std::string& title, const std::string& path, const std::string&) {
        titles.push_back(title);
        proposed.push_back(core::GetFolderOfPath(path));
        return answer;
    });
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        w.Edit_Cc->setText("amm@esempio.it");
        answer = other;
        w.BitBtn3_Leggi->click();
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Sollecito di pagamento");
        EXPECT_EQ(S(w.Editor_TestoEmail->toPlainText()), "Gentile Cliente,");
        EXPECT_EQ(S(w.Edit_Cc->text()), "amm@esempio.it");  // not the file's
        // The name is given without an extension; the file read back below is Copia.Tem, so the
        // save adds it.
        answer = Base() + "Dati/Sys/Copia";
        w.Edit_Ccn->setText("arch@esempio.it");
        w.BitBtn4->click();
        answer = Base() + "Dati/Sys/Manca.Tem";
        w.BitBtn3_Leggi->click();  // a file that cannot be read changes nothing
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Sollecito di pagamento");
        answer.clear();
        w.BitBtn4->click();  // cancelled
        return Close(w, w.BitBtn2);
    });
    printing::ComposeEmailWithText("rossi@esempio.it", "testo");
    EXPECT_EQ(titles, (std::vector<std::string>{"Leggere il testo da ...", "Salvare il testo su...",
                                                "Leggere il testo da ...", "Salvare il testo su..."}));
    // Every dialog opened in the system folder; GetFolderOfPath gives it without the final slash,
    // hence the "/" added for the comparison.
    for (const std::string& folder : proposed) EXPECT_EQ(folder + "/", core::SysFolder);
    EXPECT_TRUE(messages.Contains("Lettura non riuscita: " + Base() + "Dati/Sys/Manca.Tem"));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Base() + "Dati/Sys/Copia.Tem", lines));
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 5)),
              (std::vector<std::string>{"Sollecito di pagamento", "0", "amm@esempio.it", "0", "arch@esempio.it"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "rossi@esempio.it"), 0);  // the To address is not kept
}

TEST_F(EmailComposerTest, AddressesAndSubjectComeFromTheirTables) {
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(core::TableFilePath("RubEmail"))));
    ASSERT_TRUE(platform::WriteTextLines(core::TableFilePath("RubEmail"),
                                         {"amm@esempio.it", "amministrazione", "arch@esempio.it", "archivio"}));
    ASSERT_TRUE(platform::WriteTextLines(core::TableFilePath("OggEmail"), {"Sollecito di pagamento", ""}));
    std::vector<std::string> titles;
    testing_support::ModalScript script;
    // Each step waits for a table window to be opened and then picks the row and confirms; the
    // steps are used in the order they were queued.
    const auto pickRow = [&](int row) {
        script.WaitForWindow("TFormTabell").Do([&titles, row] {
            core::TFormTabell* table = core::TableWindow();
            titles.push_back(S(table->windowTitle()));
            table->StringGrid1_Vis->setCurrentCell(row, 0);
            table->BitBtn1->click();
        });
    };
    // The order matches the presses below: JvXPButton7 fills Ccn from row 2, JvXPButton6 fills Cc
    // from row 1, SpeedButton2 fills the subject from row 1 of the subject table.
    pickRow(2);
    pickRow(1);
    pickRow(1);
    script.Start();
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        w.JvXPButton7->click();
        w.JvXPButton6->click();
        w.SpeedButton2->click();
        EXPECT_EQ(S(w.Edit_Ccn->text()), "arch@esempio.it");
        EXPECT_EQ(S(w.Edit_Cc->text()), "amm@esempio.it");
        EXPECT_EQ(S(w.Edit_Ogg->text()), "Sollecito di pagamento");
        EXPECT_TRUE(w.Edit_A->text().isEmpty());
        return Close(w, w.BitBtn2);
    });
    printing::ComposeEmailWithText("", "testo");
    // All three steps ran, so each of the three buttons opened a table window.
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(titles, (std::vector<std::string>{"Tabella Rubrica", "Tabella Rubrica", "Tabella Oggetto email"}));
}

TEST_F(EmailComposerTest, BodyCommandsAttachmentsAndHelp) {
    // The program folder points at the source's share folder, so the help page looked for exists
    // there.
    core::ProgramFolder = testing_support::SourceDir() + "/share/";
    std::string help;
    core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { help = h.currentPage; });
    WriteFile("Scambio/listino.xls", "x");
    // The dialog returns two paths, one of them missing; only the existing listino.xls is added as
    // a new attachment line.
    core::SetFileDialogHook([&](bool save, const std::string&, const std::string&, const std::string&) {
        EXPECT_FALSE(save);
        return Base() + "Scambio/listino.xls\n" + Base() + "Scambio/manca.xls\n";
    });
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        // "Incolla" puts the clipboard's text into the empty body.
        QApplication::clipboard()->setText("Dagli appunti");
        w.Button_Inc->click();
        EXPECT_EQ(w.Editor_TestoEmail->toPlainText(), "Dagli appunti");
        QStringList items;
        for (QAction* a : w.PopupMenu1->actions()) items << a->text();
        EXPECT_EQ(items, (QStringList{"Taglia", "Copia", "Incolla"}));
        w.JvXPButton1->click();
        EXPECT_EQ(S(w.AttachmentMemo->toPlainText()), pdf + "\n" + Base() + "Scambio/listino.xls");
        // JvXPButton4 opens the help window, whose page is checked after the composer closes.
        w.JvXPButton4->click();
        return Close(w, w.BitBtn2);
    });
    printing::ComposeEmail("", "", "", "", pdf, "", false, nullptr, nullptr);
    EXPECT_EQ(help, core::ProgramFolder + "Manuale/vendite/gestore_posta_elettronica.html");
}

TEST_F(EmailComposerTest, ModelsNeedTheRecipientAndSelectOnlyIt) {
    // Two linked elements with the first selected; the composer gets `second` and the archive, and
    // "Modelli" moves the archive's current element and its selection to `second` alone.
    archives::ELEM* first = new archives::ELEM;
    archives::ELEM* second = new archives::ELEM;
    first->Psucc = second;
    second->Pprec = first;
    first->ValidoSel = true;
    clients.PE = first;
    // The letter templates window opens on the chosen element; closed with "Chiudi" it hands nothing back.
    std::vector<archives::ELEM*> reached;
    admin::SetWriteDocTestDriver([&](admin::TFormWriteDoc& w) {
        reached.push_back(clients.PElemtr);
        w.BitBtn3->click();
        return int(QDialog::Rejected);
    });
    for (int type : {1, 5}) {
        // Types 1 and 5 only change the tooltip's wording, Cliente or Fornitore; both openings
        // reach the same element.
        documents::CurrentDocumentType = type;
        printing::SetEmailTestDriver([&](TFormEmail& w) {
            EXPECT_FALSE(w.Button_Modelli->isHidden());
            EXPECT_EQ(S(w.Button_Modelli->toolTip()), type == 1 ? "Modelli di email parametrizzabili con i dati del Cliente"
                                                                : "Modelli di email parametrizzabili con i dati del Fornitore");
            w.Button_Modelli->click();
            EXPECT_EQ(S(w.Editor_TestoEmail->toPlainText()), "Gentile Cliente,");  // nothing came back
            return Close(w, w.BitBtn2);
        });
        printing::ComposeEmail("", "", "", "Gentile Cliente,", "", "", false, second, &clients);
    }
    // Both openings reached `second`; afterwards it is the archive's current element and the only
    // one selected.
    EXPECT_EQ(reached, (std::vector<archives::ELEM*>{second, second}));
    EXPECT_EQ(clients.PElemtr, second);
    EXPECT_FALSE(first->ValidoSel);
    EXPECT_TRUE(second->ValidoSel);
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        EXPECT_TRUE(w.Button_Modelli->isHidden());
        return Close(w, w.BitBtn2);
    });
    // "Modelli" is hidden when either the element or the archive is not given.
    printing::ComposeEmail("", "", "", "", "", "", false, second, nullptr);
    printing::ComposeEmail("", "", "", "", "", "", false, nullptr, &clients);
    // Both elements were allocated with new above and are linked into `clients`, which frees them.
    archives::FreeArchiveElements(clients);
}

TEST_F(EmailComposerTest, ThePlacementIsKeptAndTheColoursAreTheProgramsOwn) {
    core::FormBackColor = 0x00E0F0FF;
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        w.show();
        QApplication::processEvents();
        // Masking with 0xFFFFFF drops the alpha byte, so only the red, green and blue of the
        // window are compared with the program's colour.
        EXPECT_EQ(w.palette().color(QPalette::Window).rgb() & 0xFFFFFF, core::DelphiColorToRgb(core::FormBackColor));
        EXPECT_EQ(w.PanelBottom->palette().color(QPalette::Window).rgb() & 0xFFFFFF,
                  core::DelphiColorToRgb(core::FormPanelColor));
        // The size set here before closing with "Salta" is what the next opening, closed with
        // "Annulla", is checked to keep.
        w.setGeometry(60, 70, 700, 620);
        return Close(w, w.JvXPButton3);
    });
    printing::ComposeEmail("", "", "", "", "", "", true, nullptr, nullptr);
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.geometry().size(), QSize(700, 620));
        return Close(w, w.BitBtn2);
    });
    printing::ComposeEmail("", "", "", "", "", "", false, nullptr, nullptr);
}

// The text print of a grid sends its text as the body of a message to nobody yet.
TEST_F(EmailComposerTest, TheTextPrintSendsItsTextAsTheBody) {
    core::GridPrintKindByScreen = "SSN";  // screen 3 prints as text
    QTableWidget grid;
    // A grid of two rows and two columns: headings in row 0 and one client in row 1.
    core::InitStringGrid(&grid, 2, 2, 1, 0);
    core::SetGridCell(&grid, 0, 0, "Codice");
    core::SetGridCell(&grid, 0, 1, "Nome");
    core::SetGridCell(&grid, 1, 0, "1");
    core::SetGridCell(&grid, 1, 1, "Rossi Mario");
    std::string body;
    printing::SetEmailTestDriver([&](TFormEmail& w) {
        body = S(w.Editor_TestoEmail->toPlainText());
        EXPECT_TRUE(w.Edit_A->text().isEmpty());
        EXPECT_TRUE(w.Edit_Ogg->text().isEmpty());
        EXPECT_TRUE(w.AttachmentMemo->toPlainText().isEmpty());
        EXPECT_TRUE(w.JvXPButton3->isHidden());
        EXPECT_TRUE(w.Button_Modelli->isHidden());
        return Close(w, w.BitBtn2);
    });
    testing_support::ModalScript script;
    std::string shown;
    // The text print opens its preview window; the step reads the text it shows, triggers Email1,
    // which opens the composer whose driver captures the body, then closes the preview.
    script.WaitForWindow("TFormAnteprimaSt").Do([&] {
        auto* print = qobject_cast<printing::TFormAnteprimaSt*>(testing_support::ActiveModalWindow());
        shown = S(print->Editor->toPlainText());
        print->Email1->trigger();
        print->BitBtn2->click();
    });
    script.Start();
    std::string mask = "SS";
    printing::PrintGrid(&grid, 3, 0, 1, 0, 1, 0, {0, 1}, mask, "Elenco", "");
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(body.find("Rossi Mario"), std::string::npos) << body;
    // The body is exactly the text the preview showed, grid row included.
    EXPECT_EQ(body, shown);
}

}  // namespace
