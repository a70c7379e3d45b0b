// The life-cycle windows of issued and received e-invoices, worked as a user does: the record shown
// and edited, notifications chosen (copied into the year folder, their outcome read from the notification,
// only one about the invoice's own file, once) and shown through their stylesheet, rows cleared and added, the closing question, the remembered
// time validation, a record that cannot be written, the launcher's choice of the signed file, a
// received signed invoice shown through its document, and hostile files chosen in either window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

#include <chrono>

#include "admin/backup.h"
#include "admin/restore.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/hostile_xml.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/outside_xml.h"
#include "einvoice/purchase_record.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/lifecycle_files.h"
#include "einvoice/ui/tform_acqxml.h"
#include "einvoice/ui/tform_conxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/cp1252.h"
#include "platform/file_result.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "support/cpu_clock.h"
#include "support/info_pages.h"
#include "support/pipe_file.h"
#include "ui/issued_invoice_fixture.h"

using namespace einvoice;

namespace {

std::string Qs(const QString& s) { return platform::FromQt(s); }

std::string ReadFileOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void ClickCell(QTableWidget* grid, int row, int col) {
    grid->scrollToItem(grid->item(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, col)).center());
}

// Leaves an edit as the user does: the text typed, then the focus elsewhere, then the queued handling.
void TypeAndLeave(QLineEdit* edit, const std::string& text) {
    edit->setText(platform::ToQt(text));
    emit edit->editingFinished();
    QApplication::processEvents();
}

class LifecycleWindowTest : public IssuedInvoiceTest {
protected:
    void SetUp() override {
        IssuedInvoiceTest::SetUp();
        SetVsXml3TestDriver([this](TFormVsXml3& w) {
            shownXsl.push_back(core::FileBaseName(Qs(w.Panel_XslPath->text())) + ".xsl");
            shownPage = w.WebBrowser1->toPlainText().toStdString();
            shownCheck = Qs(w.Label_Firma->text());
        });
        core::SetMessageClockForTests([] {
            static double now = 0;
            return now += 10;
        });
    }
    void TearDown() override {
        platform::SetFileFaultHook(nullptr);
        IssuedInvoiceTest::TearDown();
    }
    // The file dialog answers with these paths in turn (empty: cancelled).
    void AnswerDialogs(std::vector<std::string> paths) {
        dialogAnswers = std::move(paths);
        core::SetFileDialogHook([this](bool, const std::string& title, const std::string&, const std::string& filter) {
            dialogTitles.push_back(title);
            dialogFilters.push_back(filter);
            if (dialogAnswers.empty()) return std::string();
            std::string next = dialogAnswers.front();
            dialogAnswers.erase(dialogAnswers.begin());
            return next;
        });
    }
    // A received invoice's signed file, put in "Scambio/", chosen in its window and viewed; the record saved.
    void ChooseAndViewReceived(const std::string& name, const std::string& bytes) {
        WriteFile("Scambio/" + name, bytes);
        AnswerDialogs({Base() + "Scambio/" + name});
        SetAcqXmlTestDriver([](TFormAcqXml& w) {
            if (!w.CheckBox_Fs2->isChecked()) w.CheckBox_Fs2->click();
            w.BitBtn_Fs2_Sel->click();
            w.Button_Fs2_Vis->click();
            w.BitBtn_Salva->click();
        });
        EXPECT_TRUE(EditPurchaseLifecycle());
    }
    // The current invoice's record, emitted from a file in the e-invoice folder.
    std::string Emit() {
        EXPECT_TRUE(EmitOwnFile());
        return LifecycleRecordPath();
    }
    std::vector<std::string> RecordLines(const std::string& path) {
        std::vector<std::string> lines;
        EXPECT_TRUE(platform::ReadTextLines(path, lines));
        return lines;
    }
    std::vector<std::string> dialogAnswers, dialogTitles, dialogFilters, shownXsl;
    std::string shownPage, shownCheck;
};

}  // namespace

TEST_F(LifecycleWindowTest, TheRecordIsShownEditedAndSavedWithSalva) {
    const std::string record = Emit();
    WriteFile(
        "Xml/IT12345670017_00A2X.xml.p7m",
        testing_support::TestSigner().Sign(ReadFile("Xml/IT12345670017_00A2X.xml"), testing_support::SignedForm::Der));
    AnswerDialogs({Base() + "Xml/IT12345670017_00A2X.xml.p7m"});
    SetConXmlTestDriver([&](TFormConXml& w) {
        EXPECT_EQ(Qs(w.windowTitle()), "Dati relativi all\x92" "emissione e archiviazione del documento");
        EXPECT_TRUE(w.CheckBox_Fs1->isChecked());
        EXPECT_EQ(Qs(w.CheckBox_Fs1->text()),
                  "Fase 1 - Emissione del documento digitale (Xml) N.15 Anno 2018 di Bianchi Costruzioni S.p.A.");
        EXPECT_EQ(Qs(w.Ed_Fs1_File->text()), "IT12345670017_00A2X.xml");
        EXPECT_EQ(Qs(w.Ed_Dir_Att->text()), Base() + "Xml/Anno_2018");
        EXPECT_TRUE(w.GroupBox_Fs1->isVisible());
        EXPECT_FALSE(w.GroupBox_Fs2->isVisible());
        EXPECT_EQ(w.StringGrid_Fs4->rowCount(), 6);
        // Phase 2 ticked shows its group; the document's date goes into the signature's.
        w.CheckBox_Fs2->click();
        EXPECT_TRUE(w.GroupBox_Fs2->isVisible());
        w.BitBtn_Fs2_Sel->click();
        w.SpeedButton_Fs2_Doc->click();
        EXPECT_EQ(Qs(w.Ed_Fs2_Data->text()), "03/04/2018");
        w.CheckBox_Fs3->click();
        w.Cb_Fs3_CanTra->setCurrentIndex(1);
        TypeAndLeave(w.Ed_Fs3_DataTra, "5/4/18");
        EXPECT_EQ(Qs(w.Ed_Fs3_DataTra->text()), "05/04/2018");
        // The phase-1 file is shown through the stylesheet of its version.
        w.Button_Fs1_Vis->click();
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_EQ(shownXsl, std::vector<std::string>{"fatturapa_v1.2.xsl"});
    const std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(lines[5], "1");
    EXPECT_EQ(lines[7], "03/04/2018");
    EXPECT_EQ(lines[8], "1");
    EXPECT_EQ(lines[9], "05/04/2018");
    EXPECT_EQ(lines[10], "1");
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1-2-3|IT12345670017_00A2X.xml|IT12345670017_00A2X.xml.p7m|");
    EXPECT_TRUE(EditEInvoiceLifecycle(true, nullptr));  // skipped: true at once
}

// The record holding the signed file stays with its invoice when the client's fiscal code is added to the
// header afterwards: the window opened again shows the signature phase with its file.
TEST_F(LifecycleWindowTest, TheSignedPhaseStaysInViewWhenTheHeaderGetsTheFiscalCode) {
    documents::CurrentDocumentHeader.REC.NumDoc = 15;
    Emit();
    WriteFile("Xml/Anno_2018/IT12345670017_00A2X.xml.p7m", "firmato");
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs2->click();
        w.Ed_Fs2_File->setText("IT12345670017_00A2X.xml.p7m");
        w.BitBtn_Salva->click();
    });
    ASSERT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    documents::CurrentDocumentHeader.REC.CodiceFisc = "BNCCST80A01A944Q";
    bool signedShown = false;
    std::string signedFile;
    SetConXmlTestDriver([&](TFormConXml& w) {
        signedShown = w.CheckBox_Fs2->isChecked() && w.GroupBox_Fs2->isVisible();
        signedFile = Qs(w.Ed_Fs2_File->text());
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_TRUE(signedShown);
    EXPECT_EQ(signedFile, "IT12345670017_00A2X.xml.p7m");
}

TEST_F(LifecycleWindowTest, ANotificationIsChosenCopiedRecognisedAndShownThroughItsStylesheet) {
    const std::string record = Emit();
    const std::string fixture = testing_support::SourceDir() + "/tests/fixtures/einvoice/notifications/";
    WriteFile("Xml/IT12345670017_00A2X_RC_001.xml", ReadFileOf(fixture + "IT12345670017_00A2X_RC_001.xml"));
    WriteFile("Xml/IT12345670017_00A2X_NS_001.xml", ReadFileOf(fixture + "IT12345670017_00A2X_NS_001.xml"));
    AnswerDialogs({Base() + "Xml/IT12345670017_00A2X_NS_001.xml", Base() + "Xml/IT12345670017_00A2X_RC_001.xml"});
    SetConXmlTestDriver([&](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        ClickCell(w.StringGrid_Fs4, 1, 2);
        EXPECT_EQ(w.CurrentNotificationRow(), 1);
        w.BitBtn_Fs4_Sel->click();
        TypeAndLeave(w.Ed_Fs4_DataNot, "31/3/2018");
        TypeAndLeave(w.Ed_Fs4_Annot, "scartata: partita IVA");
        ClickCell(w.StringGrid_Fs4, 2, 1);
        EXPECT_EQ(Qs(w.Ed_Fs4_Numr->text()), "2");
        EXPECT_EQ(Qs(w.Ed_Fs4_FileNot->text()), "");
        w.BitBtn_Fs4_Sel->click();
        EXPECT_EQ(Qs(w.Ed_Fs4_FileNot->text()), "IT12345670017_00A2X_RC_001.xml");
        EXPECT_EQ(Qs(w.Label_Fs4_FileNot->text()), "File \"Ricevuta di consegna\"");
        EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, 2, 2), "3");
        w.Button_Fs4_Vis->click();
        // Back on row 1: its outcome and its label follow.
        ClickCell(w.StringGrid_Fs4, 1, 3);
        EXPECT_EQ(Qs(w.Label_Fs4_FileNot->text()), "File \"Notifica di scarto\"");
        w.Button_Fs4_Vis->click();
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_EQ(shownXsl, (std::vector<std::string>{"RC_v1.1.xsl", "NS_v1.1.xsl"}));
    EXPECT_NE(shownPage.find("Errori riscontrati"), std::string::npos);
    // Both files are in the year folder; the dialogs offered the notification names of this invoice.
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X_RC_001.xml"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X_NS_001.xml"));
    ASSERT_EQ(dialogFilters.size(), 2u);
    EXPECT_EQ(dialogFilters[0].rfind("FatturaPA.Xml|IT12345670017_00A2X*.Xml|", 0), 0u) << dialogFilters[0];
    const std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(lines[46], "2");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 47, lines.begin() + 52),
              (std::vector<std::string>{"1", "31/03/2018", "1", "IT12345670017_00A2X_NS_001.xml",
                                        "scartata: partita IVA"}));
    EXPECT_EQ(lines[63 + 2], "3");
}

// A notification is taken in only when it reads as one of the exchange system's, is about the invoice's own
// file (its "NomeFile", with or without the signature's extension) and is not in the table already; its
// outcome is the one it states, whatever its name says. Any other file chosen is told, naming it and why,
// and leaves the table, the record and the year folder as they were.
TEST_F(LifecycleWindowTest, OnlyANotificationAboutTheInvoicesOwnFileIsTakenInAndOnlyOnce) {
    const std::string record = Emit();
    const std::string fixture = testing_support::SourceDir() + "/tests/fixtures/einvoice/notifications/";
    const std::string receipt = ReadFileOf(fixture + "IT12345670017_00A2X_RC_001.xml");
    std::string otherFile = receipt;
    otherFile.replace(otherFile.find("00A2X.xml.p7m"), 5, "00002");
    struct Case {
        std::string name, bytes;
        std::string told;  // empty: taken in
        int outcome;
        char stands = 'f';  // what stands at the name: a file, a pipe ('p'), a folder ('d')
    };
    const std::vector<Case> cases = {
        {"IT12345670017_00A2X_RC_001.xml", receipt, "", 3},
        {"IT12345670017_00A2X_RC_001.xml", receipt, "\xE8 gi\xE0 registrata per questo documento (riga 1)", 0},
        {"IT12345670017_00002_RC_001.xml", otherFile,
         "riguarda il file IT12345670017_00002.xml.p7m, non il file IT12345670017_00A2X.xml di questo documento", 0},
        {"IT12345670017_00A2X_NS_002.xml", "", "non \xE8 una notifica del Sistema di Interscambio: \xE8 vuoto", 0},
        {"IT12345670017_00A2X_MC_001.xml", "%PDF-1.4 ricevuta", "non \xE8 una notifica del Sistema di Interscambio", 0},
        {"IT12345670017_00A2X_MC_002.xml", "<?xml version=\"1.0\"?><FatturaElettronica/>",
         "il suo contenuto \xE8 <FatturaElettronica>", 0},
        // Named as a receipt, it is a discard: taken in as what it states.
        {"IT12345670017_00A2X_RC_009.xml", ReadFileOf(fixture + "IT12345670017_00A2X_NS_001.xml"), "", 1},
        // What is no file is told for what it is, never waited on.
        {"IT12345670017_00A2X_RC_010.xml", "", ": non \xE8 un file ordinario", 0, 'p'},
        {"IT12345670017_00A2X_RC_011.xml", "", ": \xE8 una cartella", 0, 'd'},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const std::string path = Base() + "Posta/" + c.name;
        if (c.stands == 'p') {
            ASSERT_TRUE(testing_support::MakePipe(path));
        } else if (c.stands == 'd') {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        } else {
            WriteFile("Posta/" + c.name, c.bytes);
        }
        paths.push_back(path);
    }
    AnswerDialogs(paths);
    SetConXmlTestDriver([&](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        int row = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ClickCell(w.StringGrid_Fs4, row, 2);
            messages.Clear();
            w.BitBtn_Fs4_Sel->click();
            if (c.told.empty()) {
                EXPECT_TRUE(messages.shown.empty());
                EXPECT_EQ(Qs(w.Ed_Fs4_FileNot->text()), c.name);
                EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, row, 2), std::to_string(c.outcome));
                ++row;
                continue;
            }
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find(c.name), std::string::npos) << messages.shown[0].text;
            EXPECT_NE(messages.shown[0].text.find(c.told), std::string::npos) << messages.shown[0].text;
            EXPECT_EQ(Qs(w.Ed_Fs4_FileNot->text()), "");
            EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, row, 3), "");
        }
        w.BitBtn_Salva->click();
    });
    ASSERT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    const std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(lines[46], "2");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 47, lines.begin() + 51),
              (std::vector<std::string>{"1", "", "3", "IT12345670017_00A2X_RC_001.xml"}));
    EXPECT_EQ(lines[63 + 2], "1");
    for (const Case& c : cases)
        EXPECT_EQ(Exists("Xml/Anno_2018/" + c.name), c.told.empty() || c.name == cases[0].name) << c.name;
}

// Files the user takes into the year folder through the life-cycle window keep their own names, whatever the
// extension: a notification as ".xml" or signed ".xml.p7m", a PDF, a delivery receipt photographed as ".jpeg",
// the supply contract as ".docx", a note without one, a short or a double extension (taken through the
// phase-5 chooser, which takes any file: the notifications' takes notifications only). The manual backup
// holds every one (its end message names its folder), and after the year folder is lost the restore gives
// each back byte for byte. A kind the backups leave out (a database ".db", a program, a temporary "~" file)
// is refused by each chooser that takes any file, saying why, and never reaches the year folder: nothing the
// program took in is missing from a backup.
TEST_F(LifecycleWindowTest, EveryKindOfFileTakenIntoTheYearFolderComesBackFromABackupAndKindsLeftOutAreRefused) {
    Emit();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"IT12345670017_00A2X_RC_001.xml", "<?xml version=\"1.0\"?><RicevutaConsegna/>"},
        {"IT12345670017_00A2X_MT_001.xml.p7m", std::string("0\x82\x01\0firmato", 12)},
        {"ricevuta_pec.pdf", "%PDF-1.4\n"},
        {"ricevuta_consegna.jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
        {"contratto_fornitura.docx", std::string("PK\x03\x04\x14\0\x06\0contratto", 17)},
        {"verbale_di_consegna", "consegnato il 12/04/2018\r\n"},
        {"nota.md", "# nota\n"},
        {"allegati.tar.gz", std::string("\x1F\x8B\x08\0", 4)},
    };
    const std::vector<std::string> refused = {"notifiche_sdi.db", "visore.exe", "appunti.txt~"};
    std::vector<std::string> chosen;
    for (const auto& [name, bytes] : files) {
        WriteFile("Posta/" + name, bytes);
        chosen.push_back(Base() + "Posta/" + name);
    }
    // Each refused kind offered to the signed-file and time-validation choosers in turn.
    for (const std::string& name : refused) {
        WriteFile("Posta/" + name, "dati");
        for (int chooser = 0; chooser < 2; ++chooser) chosen.push_back(Base() + "Posta/" + name);
    }
    AnswerDialogs(chosen);
    std::vector<std::string> shownAfterRefusal;
    SetConXmlTestDriver([&](TFormConXml& w) {
        w.CheckBox_Fs2->click();
        w.CheckBox_Fs5->click();
        for (const auto& [name, bytes] : files) {
            w.BitBtn_Fs5_Sel->click();
            EXPECT_EQ(Qs(w.Ed_Fs5_File->text()), name);
        }
        for (const std::string& name : refused) {
            for (QPushButton* button : {w.BitBtn_Fs2_Sel, w.BitBtn_Fs5_Sel}) {
                messages.Clear();
                button->click();
                EXPECT_TRUE(messages.Contains("Il file \"" + name + "\" non viene preso: i file ")) << name;
                EXPECT_TRUE(messages.Contains("non sono compresi nei salvataggi dei dati (backup)")) << name;
            }
            shownAfterRefusal.push_back(Qs(w.Ed_Fs2_File->text()) + "|" + Qs(w.Ed_Fs5_File->text()));
        }
        // Phase 2 has no file: its tick goes, or the record is not saved.
        w.CheckBox_Fs2->click();
        w.BitBtn_Salva->click();
    });
    ASSERT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    for (const auto& [name, bytes] : files) ASSERT_EQ(ReadFile("Xml/Anno_2018/" + name), bytes) << name;
    for (const std::string& name : refused) EXPECT_FALSE(Exists("Xml/Anno_2018/" + name)) << name;
    for (const std::string& fields : shownAfterRefusal) EXPECT_EQ(fields, "|" + files.back().first) << fields;

    ASSERT_TRUE(platform::MakeFolder(Base() + "Chiavetta"));
    core::BackupFolder1LastDate = 0;  // the installation's default says "backed up today"
    // The archive folder holds something: a backup of nothing is no backup.
    const std::string archive = core::AddTrailingBackslash(core::ResolveFolderOrData(core::ServerFolder));
    WriteFile(archive.substr(Base().size()) + "Lettera a Bianchi.rtf", "{\\rtf1 Gentile Bianchi}");
    admin::ManualBackupChoice choice;
    choice.paths[0] = Base() + "Chiavetta";
    choice.newFolder = 1;
    messages.Clear();
    const std::string set = Base() + "Chiavetta/" + admin::NewBackupFolderName(1);
    ASSERT_EQ(admin::RunManualSave(choice), admin::BackupResult::Written) << [&] {
        std::string all;
        for (const auto& m : messages.shown) all += m.text + "\n";
        return all;
    }();
    EXPECT_TRUE(messages.Contains("Salvataggio Dati terminato in: " + set));
    ASSERT_TRUE(QDir(QString::fromStdString(Base() + "Xml")).removeRecursively());
    admin::RestoreRequest request;
    request.source = set;
    request.options.all = true;
    ASSERT_FALSE(admin::RunRestoreCopy(request, {}).failed);
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(ReadFile("Xml/Anno_2018/" + name) == bytes) << "not restored as it was: " << name;
}

TEST_F(LifecycleWindowTest, ClearingARowRemovesItsNumberAndPlusNumbersEveryRowAgain) {
    Emit();
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        ClickCell(w.StringGrid_Fs4, 3, 1);
        w.Button_Fs4_Canc->click();
        EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, 3, 0), "");
        EXPECT_EQ(Qs(w.Ed_Fs4_Numr->text()), "");
        w.Button_Fs4_Add->click();
        ASSERT_EQ(w.StringGrid_Fs4->rowCount(), 7);
        for (int r = 1; r < 7; ++r) EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, r, 0), std::to_string(r));
        w.BitBtn_Chiudi->click();
    });
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(EditEInvoiceLifecycle(false, nullptr));
}

TEST_F(LifecycleWindowTest, ClosingAsksOnlyAfterAChangeAndAnnullaKeepsTheWindowWithTheChange) {
    const std::string record = Emit();
    const std::string before = ReadFileOf(record);
    // Only moving through the table: closed without a question, nothing written.
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        w.CheckBox_Fs4->click();
        ClickCell(w.StringGrid_Fs4, 2, 1);
        ClickCell(w.StringGrid_Fs4, 4, 3);
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_FALSE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_TRUE(messages.shown.empty());

    // A note changed, closed by the title bar: "Annulla" keeps it, "Si" saves it.
    messages.answers = {core::AnswerCancel, core::AnswerYes};
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        ClickCell(w.StringGrid_Fs4, 1, 4);
        TypeAndLeave(w.Ed_Fs4_Annot, "telefonato al cliente");
        w.close();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, 1, 4), "telefonato al cliente");
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_TRUE(messages.Contains("Salvare le modifiche"));
    EXPECT_NE(ReadFileOf(record), before);
    EXPECT_EQ(RecordLines(record)[51], "telefonato al cliente");
}

TEST_F(LifecycleWindowTest, ADocumentThatIsNoEInvoiceHasNoTransmissionNorNotifications) {
    const std::string record = Emit();
    CurrentLifecycle.CheckBox_Fs3 = CurrentLifecycle.CheckBox_Fs4 = true;
    ASSERT_TRUE(SaveLifecycleRecord(record));
    documents::CurrentDocumentHeader.REC.FatturaPaOk = false;
    SetConXmlTestDriver([](TFormConXml& w) {
        EXPECT_FALSE(w.CheckBox_Fs3->isVisible());
        EXPECT_FALSE(w.CheckBox_Fs4->isVisible());
        EXPECT_FALSE(w.CheckBox_Fs3->isChecked());
        EXPECT_FALSE(w.GroupBox_Fs4->isVisible());
        EXPECT_EQ(Qs(w.CheckBox_Fs1->text()).find("digitale"), std::string::npos);
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    const std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[11], "");
}

TEST_F(LifecycleWindowTest, TheRememberedTimeValidationIsPastedIntoAnotherDocument) {
    Emit();
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs5->click();
        EXPECT_FALSE(w.BitBtn_Copy->isVisible());
        EXPECT_FALSE(w.BitBtn_Inc->isVisible());
        w.Ed_Fs5_Data->setText("19/04/2018");
        w.Ed_Fs5_File->setText("marca_aprile.tsr");
        ASSERT_TRUE(w.BitBtn_Copy->isVisible());
        w.BitBtn_Copy->click();
        EXPECT_TRUE(w.BitBtn_Inc->isVisible());
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    documents::CurrentDocumentHeader.REC.NUM_FATT = 16;
    SetConXmlTestDriver([](TFormConXml& w) {
        EXPECT_EQ(Qs(w.Ed_Fs5_File->text()), "");
        w.CheckBox_Fs5->click();
        ASSERT_TRUE(w.BitBtn_Inc->isVisible());
        w.BitBtn_Inc->click();
        EXPECT_EQ(Qs(w.Ed_Fs5_Data->text()), "19/04/2018");
        EXPECT_EQ(Qs(w.Ed_Fs5_File->text()), "marca_aprile.tsr");
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_EQ(RecordLines(LifecycleRecordPath())[13], "marca_aprile.tsr");
}

TEST_F(LifecycleWindowTest, ARecordThatCannotBeWrittenIsReportedAndTheWindowSaysSo) {
    const std::string record = Emit();
    const std::string before = ReadFileOf(record);
    SetConXmlTestDriver([](TFormConXml& w) {
        w.CheckBox_Fs3->click();
        w.BitBtn_Salva->click();
    });
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::Fail : platform::FileFault::None;
    });
    EXPECT_FALSE(EditEInvoiceLifecycle(false, nullptr));
    platform::SetFileFaultHook(nullptr);
    EXPECT_TRUE(messages.Contains("Nel salvataggio dei dati di archiviazione del documento: Scrittura non riuscita "
                                  "sul file " + record + ": errore del disco o della rete"));
    EXPECT_EQ(ReadFileOf(record), before);
}

TEST_F(LifecycleWindowTest, TheLauncherRecordsTheSignedFileTheUserChooses) {
    const std::string record = Emit();
    WriteFile(
        "Xml/IT12345670017_00A2X.xml.p7m",
        testing_support::TestSigner().Sign(ReadFile("Xml/IT12345670017_00A2X.xml"), testing_support::SignedForm::Der));
    AnswerDialogs({"", Base() + "Xml/IT12345670017_00A2X.xml.p7m"});
    std::string emission, recordPath, signedPath;
    GetEmissionFilePath(emission, recordPath);
    EXPECT_EQ(recordPath, record);
    // Cancelled: nothing recorded, the record on disk as it was.
    const std::string before = ReadFileOf(record);
    EXPECT_FALSE(ChooseAndRecordSignedFile(recordPath, signedPath));
    EXPECT_EQ(ReadFileOf(record), before);
    EXPECT_EQ(dialogTitles[0], "File dopo la firma digitale");
    EXPECT_EQ(dialogFilters[0].rfind("FatturaPA.p7m|IT12345670017_00A2X*.p7m|", 0), 0u);
    EXPECT_TRUE(ChooseAndRecordSignedFile(recordPath, signedPath));
    EXPECT_EQ(signedPath, Base() + "Xml/Anno_2018/IT12345670017_00A2X.xml.p7m");
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X.xml.p7m"));
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1-2|IT12345670017_00A2X.xml|IT12345670017_00A2X.xml.p7m|");
    EXPECT_EQ(CurrentLifecycle.Ed_Fs2_Data, "20/04/2018");
}

// Suppliers' files often share a name (fattura.pdf, or the FatturaPA.p7m a signing program writes):
// the copy of one received document's file never replaces the file another document's record names, not
// even when a second workstation takes the free name in the moment between the choice and the copy.
TEST_F(LifecycleWindowTest, AChosenFileNeverReplacesTheFileOfAnotherDocumentsRecord) {
    documents::CurrentDocumentType = 5;
    struct Document {
        int number;
        const char* recipient;
    };
    const Document documents[] = {{15, "Alfa S.r.l."}, {16, "Beta S.p.A."}, {17, "Gamma S.n.c."}};
    const auto select = [](const Document& d) {
        documents::CurrentDocumentHeader.NumDoc = d.number;
        documents::CurrentDocumentHeader.REC.NUM_FATT = d.number;
        documents::CurrentDocumentHeader.REC.DestFattNom1 = d.recipient;
    };
    // Phase 2 of a document through its window: the file chosen, the record saved; the name it keeps.
    const auto chooseSigned = [&](const Document& d, const std::string& source) {
        select(d);
        AnswerDialogs({source});
        std::string kept;
        SetAcqXmlTestDriver([&kept](TFormAcqXml& w) {
            if (!w.CheckBox_Fs2->isChecked()) w.CheckBox_Fs2->click();
            w.BitBtn_Fs2_Sel->click();
            kept = Qs(w.Ed_Fs2_File->text());
            w.BitBtn_Salva->click();
        });
        EXPECT_TRUE(EditPurchaseLifecycle());
        return kept;
    };
    // What the document's record names, and what that file of the year folder holds.
    const auto recordedFile = [&](const Document& d) {
        select(d);
        LoadCurrentPurchaseRecord();
        return std::make_pair(CurrentPurchase.Ed_Fs2_File, ReadFileOf(YearFolderFilePath(CurrentPurchase.Ed_Fs2_File)));
    };
    struct Case {
        const char* name;
        const char* second;
        const char* third;
        const char* fourth;
    } cases[] = {{"fattura.pdf", "fattura_2.pdf", "fattura_3.pdf", "fattura_4.pdf"},
                 {"FatturaPA.xml.p7m", "FatturaPA_2.xml.p7m", "FatturaPA_3.xml.p7m", "FatturaPA_4.xml.p7m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* supplier : {"fornitoreA", "fornitoreB", "fornitoreC"})
            WriteFile(std::string("Scambio/") + supplier + "/" + c.name, std::string("contenuto di ") + supplier);
        EXPECT_EQ(chooseSigned(documents[0], Base() + "Scambio/fornitoreA/" + c.name), c.name);
        EXPECT_EQ(chooseSigned(documents[1], Base() + "Scambio/fornitoreB/" + c.name), c.second);
        // The same file chosen again for its document is the one already there: nothing new.
        EXPECT_EQ(chooseSigned(documents[0], Base() + "Scambio/fornitoreA/" + c.name), c.name);
        // Another workstation takes the free name just before the copy lands: the copy takes the next.
        const std::string raced = Base() + "Xml/Anno_2018/" + c.third;
        platform::SetFileFaultHook([raced](const platform::FileFaultPoint& p) {
            if (p.step == platform::FileStep::Rename && p.path == raced &&
                !QFile::exists(QString::fromStdString(raced))) {
                QFile other(QString::fromStdString(raced));
                EXPECT_TRUE(other.open(QIODevice::WriteOnly));
                other.write("altra postazione");
            }
            return platform::FileFault::None;
        });
        EXPECT_EQ(chooseSigned(documents[2], Base() + "Scambio/fornitoreC/" + c.name), c.fourth);
        platform::SetFileFaultHook(nullptr);
        EXPECT_EQ(ReadFileOf(raced), "altra postazione");

        EXPECT_EQ(recordedFile(documents[0]),
                  std::make_pair(std::string(c.name), std::string("contenuto di fornitoreA")));
        EXPECT_EQ(recordedFile(documents[1]),
                  std::make_pair(std::string(c.second), std::string("contenuto di fornitoreB")));
        EXPECT_EQ(recordedFile(documents[2]),
                  std::make_pair(std::string(c.fourth), std::string("contenuto di fornitoreC")));
    }
}

// A signed file is measured before it is copied into the year folder, whichever window chooses it: one the
// signed-file reader would refuse (past its 10 MB, a 2 GB sparse file among them, or a pipe) is told with
// its reason, at once, and nothing of it reaches the year folder (where it would also go into every
// backup) nor the record; the invoice's file signed, in a file of exactly the limit, is taken, as is a PDF
// past it (the desktop's application reads it, within its own limit).
TEST_F(LifecycleWindowTest, ASignedFileTheReaderWouldRefuseIsToldAndNeverCopied) {
    const std::string record = Emit();
    documents::CurrentDocumentHeader.REC.NUM_FATT = 15;
    const std::string year = Base() + "Xml/Anno_2018/";
    ASSERT_TRUE(PrepareConservationYearFolder());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Scambio")));
    ASSERT_TRUE(testing_support::MakePipe(Base() + "Scambio/tubo.xml.p7m"));
    // A file of that size that holds no data: the disk gives it none.
    const auto sparse = [this](const std::string& name, qint64 size) {
        QFile file(QString::fromStdString(Base() + "Scambio/" + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return Base() + "Scambio/" + name;
    };
    // The emitted invoice signed, in Base64 lines padded with blank lines to the limit.
    std::string atLimit = testing_support::TestSigner().Sign(ReadFile("Xml/IT12345670017_00A2X.xml"),
                                                             testing_support::SignedForm::Base64);
    atLimit.resize(kOutsideXmlMaxBytes, '\n');
    WriteFile("Scambio/limite.xml.p7m", atLimit);
    const std::string tooLarge = " non viene preso: supera la dimensione massima di 10,0 MB.";
    const struct {
        const char* what;
        std::string path;
        std::string reason;  // after the path; empty: taken
    } cases[] = {
        {"2 GB sparse", sparse("grande.xml.p7m", 2LL << 30), tooLarge},
        {"one byte past the limit", sparse("oltre.xml.p7m", qint64(kOutsideXmlMaxBytes) + 1), tooLarge},
        {"a pipe", Base() + "Scambio/tubo.xml.p7m",
         " non viene preso: non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)."},
        {"at the limit", Base() + "Scambio/limite.xml.p7m", ""},
        {"a PDF past the limit", sparse("firmato.pdf", qint64(kOutsideXmlMaxBytes) + 1), ""},
    };
    // The year folder's files but the records the windows write (no copy, whole or begun, of a refused file).
    const auto yearFiles = [&year] {
        QStringList files;
        for (const QString& name : QDir(QString::fromStdString(year)).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!name.startsWith("FT-") && !name.startsWith("FF-") && !name.startsWith("PR-")) files << name;
        return files;
    };
    for (const auto& c : cases) {
        // Each of the three ways to the signed file: the issued invoice's window, the received one's, and
        // the signing launcher's choice.
        for (const char* way : {"issued", "received", "launcher"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + way);
            messages.Clear();
            const QStringList before = yearFiles();
            const std::string recordBefore = ReadFileOf(record);
            AnswerDialogs({c.path});
            std::string kept = "?";
            // Either window: the signed phase ticked, its file chosen, what the field then names.
            const auto choose = [&kept](auto& w) {
                if (!w.CheckBox_Fs2->isChecked()) w.CheckBox_Fs2->click();
                w.Ed_Fs2_File->clear();
                w.BitBtn_Fs2_Sel->click();
                kept = Qs(w.Ed_Fs2_File->text());
                // A phase is saved ticked only with its file: refused, the user takes the tick away.
                if (kept.empty()) w.CheckBox_Fs2->click();
                w.BitBtn_Chiudi->click();
            };
            const double from = testing_support::ThreadCpuSeconds();
            if (way == std::string("issued")) {
                documents::CurrentDocumentType = 1;
                SetConXmlTestDriver([&choose](TFormConXml& w) { choose(w); });
                EditEInvoiceLifecycle(false, nullptr);
            } else if (way == std::string("received")) {
                documents::CurrentDocumentType = 5;
                SetAcqXmlTestDriver([&choose](TFormAcqXml& w) { choose(w); });
                EditPurchaseLifecycle();
                documents::CurrentDocumentType = 1;
            } else {
                std::string emission, recordPath, signedPath;
                GetEmissionFilePath(emission, recordPath);
                const bool taken = ChooseAndRecordSignedFile(recordPath, signedPath);
                EXPECT_EQ(taken, c.reason.empty());
                kept = taken ? core::GetFileNameOfPath(signedPath) : "";
            }
            EXPECT_LT(testing_support::ThreadCpuSeconds() - from, 60.0);
            const std::string name = core::GetFileNameOfPath(c.path);
            if (c.reason.empty()) {
                EXPECT_EQ(kept, name);
                EXPECT_EQ(QFile(QString::fromStdString(year + name)).size(), QFile(QString::fromStdString(c.path)).size());
                continue;
            }
            EXPECT_EQ(kept, "");
            EXPECT_EQ(yearFiles(), before);
            if (way == std::string("launcher")) {
                EXPECT_EQ(ReadFileOf(record), recordBefore);
            }
            // Told once (the closing window's question about its ticked box apart).
            int told = 0;
            for (const auto& m : messages.shown) {
                if (m.kind != "message") continue;
                ++told;
                EXPECT_NE(m.text.find(c.path + c.reason), std::string::npos) << m.kind << ": " << m.text;
            }
            EXPECT_EQ(told, 1);
        }
    }
}

TEST_F(LifecycleWindowTest, AReceivedSignedInvoiceIsMarkedXmlShownAndRecorded) {
    documents::CurrentDocumentType = 5;
    documents::CurrentDocumentHeader.NumDoc = 9;
    const testing_support::TestSigner signer("Fornitore Firmatario");
    const std::string document =
        ReadFileOf(testing_support::SourceDir() + "/tests/fixtures/einvoice/viewer/fpr12_two_bodies.xml");
    WriteFile("Xml/IT01234567890_AB123.xml.p7m", signer.Sign(document, testing_support::SignedForm::Der));
    AnswerDialogs({Base() + "Xml/IT01234567890_AB123.xml.p7m"});
    SetAcqXmlTestDriver([](TFormAcqXml& w) {
        EXPECT_EQ(Qs(w.Ed_Fs1_Progr->text()), "9");  // completed from the document
        EXPECT_FALSE(w.CheckBox_Fs1->isChecked());
        w.CheckBox_Fs1->click();
        w.CheckBox_Fs2->click();
        w.BitBtn_Fs2_Sel->click();
        EXPECT_EQ(Qs(w.Ed_Fs2_File->text()), "IT01234567890_AB123.xml.p7m");
        EXPECT_TRUE(w.CheckBox_Xml->isChecked());
        w.Button_Fs2_Vis->click();
        w.BitBtn_Salva->click();
    });
    EXPECT_TRUE(EditPurchaseLifecycle());
    EXPECT_EQ(shownXsl, std::vector<std::string>{"fatturapa_v1.2.xsl"});
    EXPECT_NE(shownPage.find("Caff\xC3\xA8 Bianchi"), std::string::npos);
    EXPECT_NE(shownCheck.find("Firmatario: Fornitore Firmatario."), std::string::npos);
    const std::vector<std::string> lines = RecordLines(PurchaseRecordPath());
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "$cFA#1");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "9");
    EXPECT_EQ(lines[7], "IT01234567890_AB123.xml.p7m");
    EXPECT_EQ(lines[11], "1");
}

// A received signed file that is empty, or whose document is another signed file (signed twice), is told
// so when it is viewed, naming it, after the check of the signature that was read.
TEST_F(LifecycleWindowTest, AnEmptyOrTwiceSignedFileIsToldForWhatItIs) {
    documents::CurrentDocumentType = 5;
    documents::CurrentDocumentHeader.NumDoc = 9;
    const testing_support::TestSigner signer("Fornitore Firmatario");
    const std::string document =
        ReadFileOf(testing_support::SourceDir() + "/tests/fixtures/einvoice/viewer/fpr12_two_bodies.xml");
    const struct {
        const char* name;
        std::string bytes;
        std::string told;  // the last message
    } files[] = {
        {"IT01234567890_AB130.xml.p7m", "", "Errore: Il file firmato \xE8 vuoto (IT01234567890_AB130.xml.p7m)"},
        {"IT01234567890_AB131.xml.p7m",
         signer.Sign(signer.Sign(document, testing_support::SignedForm::Base64), testing_support::SignedForm::Der),
         "Errore: Il file firmato non contiene una fattura in formato Xml, ma un altro file firmato: il documento "
         "\xE8 stato firmato due volte (IT01234567890_AB131.xml.p7m)"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        messages.Clear();
        shownXsl.clear();
        ChooseAndViewReceived(f.name, f.bytes);
        EXPECT_TRUE(shownXsl.empty());
        std::vector<std::string> told;
        for (const auto& m : messages.shown)
            if (m.kind == "message") told.push_back(m.text);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), f.told);
    }
}

// A chosen file that begins with a byte-order mark is read past it, wherever its start is looked at: a
// plain XML with a UTF-8 mark, one in UTF-16, and a signed file whose document begins with the mark are
// each shown in the viewer through the stylesheet of their version (not handed to the desktop, nor called
// a file without an invoice), with no message.
TEST_F(LifecycleWindowTest, AFileBegunWithAByteOrderMarkIsShownInTheViewer) {
    documents::CurrentDocumentType = 5;
    documents::CurrentDocumentHeader.NumDoc = 9;
    const testing_support::TestSigner signer("Fornitore Firmatario");
    const std::string document =
        ReadFileOf(testing_support::SourceDir() + "/tests/fixtures/einvoice/viewer/fpr12_two_bodies.xml");
    std::string utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + document.substr(document.find("?>") + 2);
    const QString wide = QString::fromUtf8(utf16.data(), qsizetype(utf16.size()));
    utf16.assign("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), size_t(wide.size()) * 2);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"IT01234567890_AB124.xml", "\xEF\xBB\xBF" + document},
        {"IT01234567890_AB125.xml", utf16},
        {"IT01234567890_AB126.xml.p7m", signer.Sign("\xEF\xBB\xBF" + document, testing_support::SignedForm::Der)},
    };
    std::vector<platform::ShellRequest> shell;
    platform::SetShellTestRecorder(&shell);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        shownXsl.clear();
        shownPage.clear();
        messages.Clear();
        ChooseAndViewReceived(f.name, f.bytes);
        EXPECT_EQ(shownXsl, std::vector<std::string>{"fatturapa_v1.2.xsl"});
        EXPECT_NE(shownPage.find("Caff\xC3\xA8 Bianchi"), std::string::npos);
        for (const auto& m : messages.shown) EXPECT_EQ(m.kind, "wait") << m.text;
    }
    platform::SetShellTestRecorder(nullptr);
    EXPECT_TRUE(shell.empty());
}

// Every page the information panes of the issued and received invoices' windows ask for, over every
// control and notification column, is one the program ships ("FormConXml", "FormAcqXml").
TEST_F(LifecycleWindowTest, EveryInformationPageThePanesAskForIsShipped) {
    testing_support::HelpPageRecorder pages;
    const std::string record = Emit();
    SetConXmlTestDriver([](TFormConXml& w) {
        w.show();
        testing_support::WalkInfoPanes(w);
        w.reject();
    });
    EditEInvoiceLifecycle(false, nullptr);
    documents::CurrentDocumentType = 5;
    SetAcqXmlTestDriver([](TFormAcqXml& w) {
        w.show();
        testing_support::WalkInfoPanes(w);
        w.reject();
    });
    EditPurchaseLifecycle();
    const auto asked = [&pages](const std::string& prefix) {
        return std::any_of(pages.names.begin(), pages.names.end(),
                           [&prefix](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(asked("FormConXml"));
    EXPECT_TRUE(asked("FormAcqXml"));
    EXPECT_EQ(pages.Missing(), "");
}

// A hostile file (nested entities, quadratic expansion, 100,000 nested elements, invalid UTF-8) chosen
// as the emitted file is refused (no build of this invoice's); standing in the year folder as the emitted
// file or the signed file (a record of before names them), or received signed: each view tells the file by
// name and why it is refused, at once and in bounded memory; the viewer still opens. Chosen as a notification
// it is refused at once, by name and reason, and never taken in; the window goes on to show a sound
// notification and save the record.
TEST_F(LifecycleWindowTest, HostileFilesChosenInEitherWindowAreRefusedByNameAndTheWindowGoesOn) {
    Emit();
    const testing_support::TestSigner signer;
    const std::string fixture = testing_support::SourceDir() + "/tests/fixtures/einvoice/notifications/";
    WriteFile("Xml/IT12345670017_00A2X_NS_001.xml", ReadFileOf(fixture + "IT12345670017_00A2X_NS_001.xml"));
    const std::string year = Base() + "Xml/Anno_2018/";
    // Each view under a memory budget and a clock; what was told meanwhile (the wait window apart). The
    // refusal itself takes milliseconds of processor time (the engine's tests bound it); the window adds
    // the laying out of the source page, 700 KB on one line for the nested elements, which a busy
    // machine may stretch to many seconds: the clock only tells a hang.
    const auto view = [&](QPushButton* button) {
        messages.Clear();
        const testing_support::XmlMemoryBudget budget(512u << 20);
        const auto from = std::chrono::steady_clock::now();
        button->click();
        EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(60));
        EXPECT_FALSE(budget.Refused());
        std::vector<core::RecordingMessageBackend::Entry> told;
        for (const auto& m : messages.shown)
            if (m.kind != "wait") told.push_back(m);
        return told;
    };
    const auto toldOnce = [](const std::vector<core::RecordingMessageBackend::Entry>& told, const std::string& path,
                             const char* reason) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].text.find("Il file Xml " + path + " non viene letto: "), std::string::npos) << told[0].text;
        EXPECT_NE(told[0].text.find(reason), std::string::npos) << told[0].text;
    };
    int n = 1;
    for (const testing_support::HostileXml& hostile : testing_support::HostileXmlFiles()) {
        SCOPED_TRACE(hostile.what);
        const std::string emitted = "ostile_" + std::to_string(n) + ".xml";
        const std::string notification = "IT12345670017_00A2X_NS_00" + std::to_string(n + 1) + ".xml";
        WriteFile("Xml/" + emitted, hostile.bytes);
        WriteFile("Xml/" + emitted + ".p7m", signer.Sign(hostile.bytes, testing_support::SignedForm::Der));
        WriteFile("Xml/" + notification, hostile.bytes);
        WriteFile("Xml/Anno_2018/" + emitted, hostile.bytes);
        WriteFile("Xml/Anno_2018/" + emitted + ".p7m", signer.Sign(hostile.bytes, testing_support::SignedForm::Der));
        AnswerDialogs({Base() + "Xml/" + emitted, Base() + "Xml/" + notification,
                       Base() + "Xml/IT12345670017_00A2X_NS_001.xml"});
        shownXsl.clear();
        SetConXmlTestDriver([&](TFormConXml& w) {
            w.CheckBox_Fs2->click();
            w.CheckBox_Fs4->click();
            const QString invoiceFile = w.Ed_Fs1_File->text();
            messages.Clear();
            w.BitBtn_Fs1_Sel->click();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find("Il file " + emitted +
                                                  " non viene preso come file prima della firma digitale"),
                      std::string::npos)
                << messages.shown[0].text;
            EXPECT_EQ(w.Ed_Fs1_File->text(), invoiceFile);
            w.Ed_Fs1_File->setText(QString::fromStdString(emitted));
            toldOnce(view(w.Button_Fs1_Vis), year + emitted, hostile.reason);
            w.Ed_Fs2_File->setText(QString::fromStdString(emitted + ".p7m"));
            toldOnce(view(w.Button_Fs2_Vis), year + emitted + ".p7m", hostile.reason);
            ClickCell(w.StringGrid_Fs4, 1, 3);
            messages.Clear();
            w.BitBtn_Fs4_Sel->click();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find("Il file " + notification + " non \xE8 una notifica"),
                      std::string::npos)
                << messages.shown[0].text;
            EXPECT_NE(messages.shown[0].text.find(hostile.reason), std::string::npos) << messages.shown[0].text;
            EXPECT_EQ(Qs(w.Ed_Fs4_FileNot->text()), "");
            EXPECT_FALSE(Exists("Xml/Anno_2018/" + notification));
            // A sound notification on the next row, about the invoice's own file, shows as ever.
            w.Ed_Fs1_File->setText(invoiceFile);
            ClickCell(w.StringGrid_Fs4, 2, 3);
            w.BitBtn_Fs4_Sel->click();
            EXPECT_TRUE(view(w.Button_Fs4_Vis).empty());
            w.BitBtn_Salva->click();
        });
        shownPage.clear();
        EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
        EXPECT_EQ(shownXsl, (std::vector<std::string>{"fatturapa_v1.2.xsl", "fatturapa_v1.2.xsl", "NS_v1.1.xsl"}));
        EXPECT_NE(shownPage.find("Errori riscontrati"), std::string::npos);
        EXPECT_EQ(CurrentLifecycle.Ed_Fs2_File, emitted + ".p7m");
        ++n;
    }

    // The received window: a hostile signed invoice chosen and viewed.
    documents::CurrentDocumentType = 5;
    n = 1;
    for (const testing_support::HostileXml& hostile : testing_support::HostileXmlFiles()) {
        SCOPED_TRACE(std::string(hostile.what) + " received");
        const std::string received = "ricevuta_" + std::to_string(n++) + ".xml.p7m";
        WriteFile("Xml/" + received, signer.Sign(hostile.bytes, testing_support::SignedForm::Pem));
        AnswerDialogs({Base() + "Xml/" + received});
        SetAcqXmlTestDriver([&](TFormAcqXml& w) {
            if (!w.CheckBox_Fs2->isChecked()) w.CheckBox_Fs2->click();
            w.BitBtn_Fs2_Sel->click();
            EXPECT_TRUE(w.CheckBox_Xml->isChecked());
            toldOnce(view(w.Button_Fs2_Vis), year + received, hostile.reason);
            w.BitBtn_Salva->click();
        });
        EXPECT_TRUE(EditPurchaseLifecycle());
        EXPECT_EQ(RecordLines(PurchaseRecordPath())[7], received);
    }
}
