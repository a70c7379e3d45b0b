// Every save of a file the user names, through the window that holds the command: the name the save will
// really write is settled first (its kind's extension put on whatever the dialog confirmed), and a file of
// that name is replaced only after the user's yes to "Confermi riscrittura" naming it; a no leaves it byte for
// byte. Adding lines to an item list replaces nothing and asks nothing.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <functional>

#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_editor.h"
#include "archives/search.h"
#include "archives/ui/field_activation_entry.h"
#include "archives/ui/tform_ricer.h"
#include "core/dates.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/ui/named_file_chooser.h"
#include "documents/detail_summary.h"
#include "documents/summary_parameters.h"
#include "documents/ui/tform_ftdesc.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_sysfat.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "einvoice/conservation.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_shaxml.h"
#include "print_window_support.h"
#include "platform/cp1252.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/printing_entries.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_antstgrf.h"
#include "printing/ui/tform_email.h"
#include "printing/ui/tform_exptot.h"
#include "printing/ui/tform_stanag.h"
#include "support/modal_script.h"

namespace {

using testing_support::WhenShown;

// Planted in the written file before each save; comparing the file with it afterwards tells a kept
// file from a replaced one.
constexpr const char* kKept = "salvato prima";

// Returns "<manca>" when the file cannot be opened, so a missing file never equals kKept or any
// real content, and "not <manca>" proves the save left a file there.
std::string Slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<manca>");
}

void Put(const std::string& path, const std::string& bytes) {
    // Parent folders are created first, so a file can be planted in a folder nothing has made yet,
    // such as the year folder of the validation test.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

// The trailing backslash lets the tests build every expected path as folder + name.
std::string Folder(const std::string& folder) { return core::AddTrailingBackslash(core::ResolveFolderOrData(folder)); }

// The configuration chooser storing under a typed name; closed when the store was refused.
void StoreInChooser(const std::string& typed) {
    // The chooser is still visible after the store button only when the store did not go through
    // (for example after a No to the overwrite question); the second button then closes it, so the
    // modal chooser does not block the command that opened it.
    WhenShown<core::TFormScNfil>([typed](core::TFormScNfil* w) {
        w->Edit1->setText(QString::fromStdString(typed));
        w->BitBtn1->click();
        if (w->isVisible()) w->BitBtn2->click();
    });
}

class ReplacingFilesTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        // The fixed date matches the "15/03/2018" detail row and the "Anno_2018" folder that the
        // conservation saves use.
        core::SetTodayAndFormatVersion(15, 3, 2018);
        // With the option on, names come through the file dialog hook below; with it off, the
        // configuration chooser is used instead, as the chooser cases switch it.
        core::FileDialogOption = true;
        // The hook consumes the queued answers in order. An empty queue yields an empty name,
        // which acts as a cancel. That is how the dialog offered again after a No ends the save:
        // the first answer has already been used up.
        core::SetFileDialogHook([this](bool, const std::string&, const std::string&, const std::string&) {
            if (dialogAnswers.empty()) return std::string();  // cancelled
            const std::string answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        // Every driver is reset and the shared windows are freed, so a lambda set by one save or
        // test cannot drive a window opened by the next.
        documents::SetMfat3TestDriver(nullptr);
        documents::SetFtDescTestDriver(nullptr);
        documents::SetSysFatTestDriver(nullptr);
        documents::SetRiepDtTestDriver(nullptr);
        printing::SetEmailTestDriver(nullptr);
        archives::SetSearchWindowTestDriver(nullptr);
        einvoice::SetShaXmlTestDriver(nullptr);
        admin::SetEditorTestDriver(nullptr);
        admin::FreeEditorMainForm();
        documents::FreeLinesWindow();
        PrintWindowTest::TearDown();
    }

    // One save of a user-named file: the command as the user gives it through its window.
    struct Save {
        const char* command;
        // The planted file and the one the question must name. It can differ from typed: typed
        // "vendite.txt" writes "vendite.Laa", and typed "pagina.jpg" writes "pagina.bmp", because
        // the kind's extension replaces whatever was typed.
        std::string written;  // the file the save writes, there before it
        // Empty when the command takes its name from a field of its own window; no dialog answer
        // is then queued.
        std::string typed;    // what the file dialog answers (the name typed), none when typed in the window
        std::function<void()> run;
    };
    // The file is there: "No", the question's default, keeps it byte for byte (the dialog, offered again on
    // the name refused, is cancelled), "Si" lets the save replace it; the question names the file written both
    // times.
    void ExpectAskedBeforeReplacing(const Save& s) {
        // Failures inside the helper are labelled with the command, since every save runs through
        // this one function.
        SCOPED_TRACE(s.command);
        Put(s.written, kKept);
        const std::string question = "Confermi riscrittura " + s.written;
        messages.Clear();
        // Exactly one dialog answer per run. If the dialog is offered a second time, it finds the
        // queue empty and cancels.
        dialogAnswers = s.typed.empty() ? std::deque<std::string>{} : std::deque<std::string>{s.typed};
        s.run();
        // The first message shown must be exactly the question, with its "?", and it must default
        // to No. No answer is queued for this run.
        EXPECT_EQ(messages.shown.empty() ? std::string() : messages.shown.front().text, question + "?");
        EXPECT_TRUE(!messages.shown.empty() && messages.shown.front().defaultNo);
        EXPECT_EQ(Slurp(s.written), kKept);
        messages.Clear();
        // Second run: the same name and the same file, now answered Yes.
        messages.answers = {core::AnswerYes};
        dialogAnswers = s.typed.empty() ? std::deque<std::string>{} : std::deque<std::string>{s.typed};
        s.run();
        // Contains, not an exact match, because other messages may follow the question once the
        // save goes ahead.
        EXPECT_TRUE(messages.Contains(question));
        // The file must both have changed and still exist, so a save that deleted the file without
        // writing it fails here.
        EXPECT_NE(Slurp(s.written), kKept);
        EXPECT_NE(Slurp(s.written), "<manca>");
    }

    // The lines window with one line, as a document shows it.
    static documents::TFormMfat3& LinesWindow() {
        // Clearing before appending keeps the list at exactly one line, however often the window
        // is rebuilt. The adding test depends on this: its second copy adds the same single line,
        // so the list ends as one + one.
        documents::FreeDocumentLines();
        documents::Rec_DettFatt2v line;
        line.CODART = "VT10";
        line.DSCR = "Vite 10 mm";
        line.UM3 = "PZ";
        line.QTA1 = 100;
        line.PRZ = 0.1;
        line.IVA3 = 22;
        documents::AppendNewDocumentLine(line);
        documents::PrepareLinesWindow();
        documents::LineListToGrid(true);
        return *documents::FormMfat3();
    }
    static void Trigger(QObject& window, const char* action) {
        // Actions and buttons are found by object name. A missing one fails here with its name,
        // instead of the later call going through a null pointer.
        QAction* a = window.findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    static void Click(QObject& window, const char* button) {
        QPushButton* b = window.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // A small grid as the list windows hand it to the export and the prints: titles and two rows.
    void FillGrid() {
        // Row 0 holds the titles, and rows 1 and 2 hold the two people, as the cell table below
        // fills them.
        core::InitStringGrid(&grid, 3, 2, 1, 0);
        const char* cells[3][2] = {{"Nome", "Citta"}, {"Rossi", "Pavia"}, {"Bianchi", "Lodi"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) core::SetGridCell(&grid, r, c, cells[r][c]);
    }

    // Filled before each run and emptied by the file dialog hook, front first.
    std::deque<std::string> dialogAnswers;
    // A fixture member, so the export and tabular-print saves reach it through their [&] lambdas.
    QTableWidget grid;
};

}  // namespace

TEST_F(ReplacingFilesTest, EverySaveOfAUserNamedFileAsksBeforeReplacingTheFileItWrites) {
    const std::string lists = Folder(core::GetItemListFolder());
    const std::string shared = Folder(core::SharedDataFolder);
    const std::string exchange = Folder(core::ExchangeFolder);
    const std::string sys = Folder(core::SysFolder);
    const std::string data = Folder(core::DataFolder);
    const std::string archivesFolder = Folder(core::ArchivesFolder);
    FillGrid();
    // The client and invoice give the document print and the conservation window a saved document
    // to work on.
    const int bianchi = AddClient("Bianchi Spa");
    SaveInvoice(2, bianchi, "Bianchi Spa", {{"Cavo di rete", 1, 50, 10}});
    const std::vector<Save> saves = {
        {"Righe > Copia tutte le righe su (finestra di sistema)", lists + "clienti_abituali.Laa",
         lists + "clienti_abituali", [] { Trigger(LinesWindow(), "CopiaRighe1"); }},
        {"Righe > Copia tutte le righe su (gestione configurazioni)", lists + "clienti_abituali.Laa", "",
         [] {
             // This case uses the chooser. The option is switched back afterwards so that the
             // later saves, and the second run of this one, go through the dialog hook again.
             core::FileDialogOption = false;
             StoreInChooser("clienti_abituali");
             Trigger(LinesWindow(), "CopiaRighe1");
             core::FileDialogOption = true;
         }},
        {"Riepilogo dettaglio > Copia su", lists + "vendite.Laa", lists + "vendite.txt",
         [] {
             // A window with one detail row; the copy writes that row into the item list named
             // through the dialog.
             documents::TFormRiepDett w;
             documents::DetailRow row(documents::DetailColumnCount);
             row[documents::DcNumber] = "1";
             row[documents::DcDocument] = "Fattura";
             row[documents::DcDate] = "15/03/2018";
             row[documents::DcCode] = "VT10";
             row[documents::DcDescription] = "Vite 10 mm";
             row[documents::DcQuantity] = "100";
             row[documents::DcPrice] = "0,10";
             w.ShowRows({row}, false);
             w.JvXPButton2->click();
         }},
        {"E-mail > Salva", sys + "Sollecito.Tem", sys + "Sollecito",
         [] {
             printing::SetEmailTestDriver([](printing::TFormEmail& w) {
                 w.Edit_Ogg->setText("Sollecito di pagamento");
                 w.BitBtn4->click();
                 w.BitBtn2->click();
                 return w.result();
             });
             // The composer is opened with a recipient and body; the driver above fills the
             // subject and saves the text as a model under the typed name.
             printing::ComposeEmailWithText("rossi@esempio.it", "Gentile Cliente,");
         }},
        {"Parametri documenti > Salva testo email", shared + "Sollecito.Tem", shared + "Sollecito",
         [] {
             documents::SetSysFatTestDriver([](documents::TFormSysFat& w) {
                 Click(w, "Button_SalvaTesto");
                 return int(QDialog::Rejected);
             });
             // The test driver saves the email text from the parameters window and then rejects
             // the window, so no document parameters are stored.
             documents::EditDocumentParams(1);
         }},
        {"Ricerca > Memorizza", data + "Mensile." + archives::SearchConfigurationExtension(*archives::ClientsArchive),
         data + "Mensile",
         [] {
             archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { Click(w, "BitBtnMemorizza"); });
             // Only the store button is clicked; the name comes from the dialog, and the file
             // lands in the data folder under the clients archive's search extension.
             archives::SearchArchive(*archives::ClientsArchive, "Clienti", false, true, false);
         }},
        {"Attiva campi > Salva con nome", archivesFolder + "Ridotta.pac", archivesFolder + "Ridotta",
         [] {
             archives::TFormArcAtt w(*archives::ClientsArchive);
             Click(w, "Button3");
         }},
        {"Anteprima dati > File > Salva con nome", exchange + "nota.rtf", exchange + "nota",
         [] {
             // Text print mode is entered first; the save is then exercised in that mode.
             printing::TFormAnteprimaSt& w = printing::FormAnteprimaSt();
             w.EnterTextPrintMode();
             Trigger(w, "SalvaConNome1");
         }},
        {"Lettere > Salva con Nome", archivesFolder + "Lettera a Rossi.rtf", archivesFolder + "Lettera a Rossi",
         [] {
             admin::SetEditorTestDriver([](admin::TEditorMainForm& w) {
                 w.Editor->setPlainText("Gentile Rossi,");
                 w.FileSaveAsItem->trigger();
                 // The modified flag is cleared after the save, so the editor is not left holding
                 // unsaved changes when the rejected window closes.
                 w.Editor->document()->setModified(false);
                 return int(QDialog::Rejected);
             });
             admin::OpenLetterEditor("", true, false, false);
         }},
        {"Lettere > Salva Selezionato", archivesFolder + "Saluti.rtf", archivesFolder + "Saluti",
         [] {
             admin::SetEditorTestDriver([](admin::TEditorMainForm& w) {
                 w.Editor->setPlainText("Cordiali saluti");
                 w.Editor->selectAll();
                 // Only the selection is saved, yet the replace question must still name the full
                 // target path.
                 w.FileSaveSelectionItem->trigger();
                 w.Editor->document()->setModified(false);
                 return int(QDialog::Rejected);
             });
             admin::OpenLetterEditor("", true, false, false);
         }},
        {"Descrizione lunga > Salva", shared + "Consulenza.txt", shared + "Consulenza",
         [] {
             documents::SetFtDescTestDriver([](documents::TFormFtDesc& w) {
                 w.BitBtn4->click();
                 return int(QDialog::Rejected);
             });
             int32_t length = 60;
             documents::EditLongDescription("Consulenza tecnica", length);
         }},
        {"Esporta dati > Esporta", exchange + "clienti.txt", "",
         [&] {
             // The name and folder are typed into the export window itself, and "clienti" becomes
             // "clienti.txt" in the exchange folder.
             WhenShown<printing::TFormExpTot>([exchange](printing::TFormExpTot* w) {
                 w->Edit1->setText("clienti");
                 w->Edit2->setText(QString::fromStdString(exchange));
                 w->BitBtn_Esporta->click();
                 w->BitBtn1->click();
             });
             printing::ExportGrid(&grid, 2, 2, 0, "Clienti", "SS", false);
         }},
        {"Esporta dati > Memorizza configurazione", sys + "Mensile.~23", "",
         [&] {
             WhenShown<printing::TFormExpTot>([](printing::TFormExpTot* w) {
                 // The chooser handler is registered before the button that opens it, so it is
                 // already waiting when the chooser appears.
                 StoreInChooser("Mensile");
                 w->JvXPButton5->click();
                 w->BitBtn1->click();
             });
             printing::ExportGrid(&grid, 2, 2, 0, "Clienti", "SS", false);
         }},
        {"Stampa anagrafica > Stampa su file", exchange + "elenco.txt", "",
         [] {
             printing::TFormStAnag w(*archives::ClientsArchive);
             // The window is filled before the name is typed; "elenco" is written as "elenco.txt"
             // in the exchange folder.
             w.Fill();
             w.Edit1->setText("elenco");
             w.BitBtn_File->click();
         }},
        {"Stampa tabellare > PDF", exchange + "elenco.pdf", exchange + "elenco",
         [&] {
             WhenShown<printing::TFormAntStGrf>([](printing::TFormAntStGrf* w) {
                 w->BitBtn_Pdf->click();
                 w->BitBtn_Chiudi->click();
             });
             // A named string, because the call takes the mask as a non-const argument.
             std::string mask;
             printing::PrintGridTabular(&grid, 2, 0, 0, 0, -1, {}, mask, "", "Elenco", "", false);
         }},
        {"Stampa tabellare > Memorizza configurazione", sys + "Elenco.~16", "",
         [&] {
             WhenShown<printing::TFormAntStGrf>([](printing::TFormAntStGrf* w) {
                 StoreInChooser("Elenco");
                 w->JvXPButton5->click();
                 w->BitBtn_Chiudi->click();
             });
             std::string mask;
             printing::PrintGridTabular(&grid, 2, 0, 0, 0, -1, {}, mask, "", "Elenco", "", false);
         }},
        {"Riepilogo documenti > Memorizza", data + "Trimestre." + documents::SummaryConfigurationExtension, "",
         [] {
             documents::SetRiepDtTestDriver([](documents::TFormRiepDt& w) {
                 StoreInChooser("Trimestre");
                 w.JvXPButton5->click();
                 w.reject();
             });
             documents::SummaryParameters parameters;
             documents::AskSummaryParameters(parameters, 1);
         }},
        {"Stampa documento > PDF", exchange + "bianchi.pdf", exchange + "bianchi",
         [] {
             printing::SetFattStTestDriver([](printing::TFormFattSt& w) {
                 w.SpinEdit4->setValue(2);
                 w.BitBtn_Pdf->click();
                 return int(QDialog::Rejected);
             });
             printing::OpenDocumentPrintFromMenu(1, 1);
         }},
        {"Anteprima di stampa > Salva immagine", exchange + "pagina.bmp", exchange + "pagina.jpg",
         [] {
             // A small white page gives the preview an image to save; the name typed as ".jpg"
             // must still be written, and asked about, as ".bmp".
             printing::PageBitmap = QImage(40, 30, QImage::Format_RGB32);
             printing::PageBitmap.fill(Qt::white);
             printing::SetPreviewTestDriver([](printing::TFormAntpSt& w) {
                 w.Salva8bit1->trigger();
                 return int(QDialog::Rejected);
             });
             printing::ShowPrintPreview(false, "", 1, 1, 0, 0, 0);
         }},
        {"Conservazione > Crea rapporto di versamento",
         core::BuildPath(core::JoinSubfolder(core::EInvoiceFolder, "Anno_2018"), "Lotto_unico.Xml"), "",
         [] {
             einvoice::SetShaXmlTestDriver([](einvoice::TFormShaXml& w) {
                 w.Edit_NomeRapporto->setText("Lotto_unico");
                 w.Button_CreaRapporto->click();
             });
             einvoice::OpenConservationWindow(1);
         }},
    };
    // Every save is planted, refused and then accepted in turn. Each run plants its own file, so
    // saves that share a path (the two item-list copies) do not depend on one another.
    for (const Save& s : saves) ExpectAskedBeforeReplacing(s);
}

// "Aggiungi tutte le righe su" adds the document's lines after those of the list: nothing of the list is
// replaced, nothing is asked, with either way of choosing the list.
TEST_F(ReplacingFilesTest, AddingLinesToAnItemListAsksNothingAndKeepsTheList) {
    const std::string list = Folder(core::GetItemListFolder()) + "clienti_abituali.Laa";
    // The same expectations are checked through the system dialog and through the configuration
    // chooser.
    for (const bool systemDialog : {true, false}) {
        SCOPED_TRACE(systemDialog ? "system dialog" : "configuration chooser");
        core::FileDialogOption = systemDialog;
        const auto choose = [&] {
            // The dialog answer is queued in both modes; the chooser handler is added only when
            // the chooser is the way the name is given.
            dialogAnswers = {Folder(core::GetItemListFolder()) + "clienti_abituali"};
            if (!systemDialog) StoreInChooser("clienti_abituali");
        };
        choose();
        // The first copy creates the list; its content is the reference for what one copy writes.
        Trigger(LinesWindow(), "CopiaRighe1");
        // The chooser writes a new name in title case: the list is found whatever its case.
        const std::string one = Slurp(platform::FindPathCaseInsensitive(list));
        ASSERT_NE(one, "<manca>");
        messages.Clear();
        choose();
        // Adding the same single line after it must leave the first copy untouched, followed by
        // the added lines.
        Trigger(LinesWindow(), "AggiungiRighe1");
        EXPECT_FALSE(messages.Contains("Confermi riscrittura"));
        EXPECT_EQ(Slurp(platform::FindPathCaseInsensitive(list)), one + one);
        // Removing the list lets the next mode start with no list, so its first copy does not meet
        // a file to replace.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(platform::FindPathCaseInsensitive(list))));
    }
}

// The time validation of a new batch, chosen outside the year folder under the name of an earlier batch's
// ("marca.tsr"), is kept beside it under a numbered name: the earlier batch's records still name their file,
// which stays byte for byte.
TEST_F(ReplacingFilesTest, AValidationFileNeverReplacesAnEarlierBatchsFile) {
    const std::string year = core::AddTrailingBackslash(core::JoinSubfolder(core::EInvoiceFolder, "Anno_2018"));
    // The earlier batch's validation file, already in the year folder under the shared name.
    Put(year + "marca.tsr", "marca del lotto 1");
    // The new batch's file has the same name but sits outside the year folder; it is the file the
    // dialog picks.
    Put(Base() + "Posta/marca.tsr", "marca del lotto 2");
    dialogAnswers = {Base() + "Posta/marca.tsr"};
    std::string shown;
    einvoice::SetShaXmlTestDriver([&](einvoice::TFormShaXml& w) {
        Click(w, "Button_ArchiviaIndice");
        shown = platform::FromQt(w.Edit_FileValidazione->text());
    });
    einvoice::OpenConservationWindow(1);
    // The window shows the numbered name under which the new file was kept.
    EXPECT_EQ(shown, "marca_2.tsr");
    // The earlier file is byte for byte what was planted, and the new content sits beside it under
    // the numbered name.
    EXPECT_EQ(Slurp(year + "marca.tsr"), "marca del lotto 1");
    EXPECT_EQ(Slurp(year + "marca_2.tsr"), "marca del lotto 2");
}
