// The conservation window from the main menu ("Fatture > Conservazione "), under its real modal loop: the
// search over a year's invoices and what each entry says of its signature, the submission report and
// the index written to the year folder and read back, the launcher handed the index, the time
// validation recorded in every ticked document's record, the manager's names kept in the shared
// file, a year without documents, the text index with a signed file gone, and the year's manual.
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/ui/window_kit.h"
#include "documents/document_store.h"
#include "einvoice/conservation.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_f23xml.h"
#include "einvoice/ui/tform_shaxml.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "program_fixture.h"

using einvoice::TFormShaXml;
using testing_support::ActiveModalWindow;

namespace {

// Converts a Qt string through platform::FromQt, so window texts compare directly with the byte
// strings these tests write, such as the ones holding \xE0 or \xE8.
std::string Qs(const QString& s) { return platform::FromQt(s); }

// Each test saves invoices of the current year, runs the window under the script and then checks
// the year folder, the life-cycle records and the shared last values; records maps an invoice
// number to its record and shell gathers the shell requests.
class ConservationWindowTest : public testing_support::ProgramTest {
protected:
    // The seller's name is what the window shows as "Produttore", and year is today's year because
    // the window opens on it: invoices, year folder and the window's default year must match.
    void SetUp() override {
        ProgramTest::SetUp();
        core::SellerIsPerson = false;
        core::SellerName = "Ferramenta Rossi S.r.l.";
        core::SellerVatNumber = "12345670017";
        year = core::TodayYear;
        // From here on, shell requests are appended to shell, where the manual test reads them.
        platform::SetShellTestRecorder(&shell);
    }
    // Both hooks are removed before the base teardown; the file dialog hook set by a test captures
    // that test's locals, which no longer exist afterwards.
    void TearDown() override {
        platform::SetShellTestRecorder(nullptr);
        core::SetFileDialogHook(nullptr);
        ProgramTest::TearDown();
    }

    // NotSigned sets only the first life-cycle step, Signed also names the signed file and writes
    // it to the year folder, and Validated also names an earlier time validation.
    enum Signature { NotSigned, Signed, Validated };
    // Invoice n of this year saved through the document engine; its life-cycle record names the signed
    // file (kept in the year folder) and, when validated, an earlier time validation.
    void SaveEInvoice(int n, const std::string& recipient, bool electronic, Signature signature) {
        using namespace documents;
        // The document gets one line, 1 at 100 with VAT 22; the VAT number set here is what the
        // search grid shows in column 14, and FatturaPaOk false makes an invoice with a grid row
        // but no list entry.
        Rec_TestFatt2v& h = StartNewInvoice(1, n, year);
        h.DestFattNom1 = recipient;
        h.PartitaIva = "00743110157";
        h.FatturaPaOk = electronic;
        FreeDocumentLines();
        Rec_DettFatt2v l;
        l.DSCR = "Riga";
        l.QTA1 = 1;
        l.PRZ = 100;
        l.IVA3 = 22;
        AppendNewDocumentLine(l);
        ASSERT_TRUE(SaveDocument(true));
        // The returned string names this invoice's record; the window shows it in grid column 8,
        // and LoadLifecycleRecord takes it back later to check the validation.
        const std::string record = einvoice::LoadCurrentLifecycleRecord();
        einvoice::CurrentLifecycle.CheckBox_Fs1 = true;
        // For n = 3 the unsigned file is named "IT12345670017_00003.xml".
        einvoice::CurrentLifecycle.Ed_Fs1_File = "IT12345670017_0000" + std::to_string(n) + ".xml";
        if (signature != NotSigned) {
            einvoice::CurrentLifecycle.CheckBox_Fs2 = true;
            einvoice::CurrentLifecycle.Ed_Fs2_File = SignedName(n);
            // The CR LF and the non-text bytes of the content are hashed as they stand: the report
            // and the index must hold Sha256Hex of exactly this string.
            WriteFile(YearRelative(SignedName(n)), SignedContent(n));
        }
        if (signature == Validated) {
            einvoice::CurrentLifecycle.CheckBox_Fs5 = true;
            // An earlier validation, which the first test replaces with "marca.tsr" once invoice 2
            // is ticked again.
            einvoice::CurrentLifecycle.Ed_Fs5_File = "vecchia_marca.tsr";
        }
        ASSERT_TRUE(einvoice::SaveLifecycleRecord(record));
        records[n] = record;
    }
    // For n = 2 this gives "IT12345670017_00002.xml.p7m", the name of the file written for signed
    // invoice 2.
    static std::string SignedName(int n) { return "IT12345670017_0000" + std::to_string(n) + ".xml.p7m"; }
    static std::string SignedContent(int n) { return "firmato " + std::to_string(n) + "\r\n\x01\xFF"; }
    // WriteFile and ReadFile take paths below Base(), so the base prefix is cut from the full path
    // of the year folder.
    std::string YearRelative(const std::string& name) const { return YearPath(name).substr(Base().size()); }
    std::string YearPath(const std::string& name) const {
        // This is the folder the window works in: for 2001 it is EInvoiceFolder plus "Anno_2001/",
        // as the empty-year test checks against ConservationYearFolder.
        return core::BuildPath(core::EInvoiceFolder, "Anno_" + std::to_string(year) + "/" + name);
    }

    // Null when the top modal window is not the conservation window, which the Cancel case uses to
    // tell that the window stayed on top.
    static TFormShaXml* Sha() { return dynamic_cast<TFormShaXml*>(ActiveModalWindow()); }
    // The list entries' texts in list order; each entry number is its 0-based index in this list.
    static std::vector<std::string> Entries(const TFormShaXml* w) {
        std::vector<std::string> texts;
        for (int i = 0; i < w->CheckListBox1->count(); ++i) texts.push_back(Qs(w->CheckListBox1->item(i)->text()));
        return texts;
    }
    // Sets the check state directly, as a user's click on the entry's box would.
    static void Tick(TFormShaXml* w, int entry, bool on) {
        w->CheckListBox1->item(entry)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    std::string Today() const { return core::FormatTodayDate(); }
    // For n = 2, state " >>> non firmato <<<" and recipient "Verdi" this yields "2 | >>> non
    // firmato <<< doc. 02/A del 02/01/<year> di Verdi".
    std::string Listed(int n, const std::string& state, const std::string& recipient) const {
        // The printed number has two digits at least.
        return std::to_string(n) + " |" + state + " doc. 0" + std::to_string(n) + "/A del 02/01/" +
               std::to_string(year) + " di " + recipient;
    }
    // The file of the year folder parsed with the program's safe settings.
    einvoice::XmlDocPtr ParseYearFile(const std::string& name) {
        einvoice::XmlProblem problem;
        // On failure the problem's message goes into the expectation's output, and a null document
        // is returned.
        einvoice::XmlDocPtr doc = einvoice::ParseXmlSafely(ReadFile(YearRelative(name)), true, &problem);
        EXPECT_TRUE(doc) << name << ": " << problem.message;
        return doc;
    }
    // Walks every element below the root; for each element named File it pairs the text of its
    // child tagged nameTag ("NomeFile" in the report, "ID" in the index) with the text of its
    // "Hash" child, in document order. A null document gives an empty list, so a failed parse
    // shows as a mismatch.
    static std::vector<std::pair<std::string, std::string>> Files(const einvoice::XmlDocPtr& doc, const char* nameTag) {
        std::vector<std::pair<std::string, std::string>> files;
        if (!doc) return files;
        std::function<void(const xmlNode*)> walk = [&](const xmlNode* node) {
            for (const xmlNode* c = node->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (std::string(reinterpret_cast<const char*>(c->name)) == "File") {
                    std::string name, hash;
                    for (const xmlNode* f = c->children; f; f = f->next) {
                        if (f->type != XML_ELEMENT_NODE) continue;
                        // xmlNodeGetContent returns a new copy of the text, which is released with
                        // xmlFree once it has been copied into a std::string.
                        xmlChar* t = xmlNodeGetContent(f);
                        const std::string tag = reinterpret_cast<const char*>(f->name);
                        if (tag == nameTag) name = reinterpret_cast<const char*>(t);
                        if (tag == "Hash") hash = reinterpret_cast<const char*>(t);
                        xmlFree(t);
                    }
                    files.emplace_back(name, hash);
                }
                // The walk descends into every element, File ones included.
                walk(c);
            }
        };
        walk(xmlDocGetRootElement(doc.get()));
        return files;
    }

    int year = 0;
    std::map<int, std::string> records;
    // Requests recorded by the shell recorder set in SetUp, in the order they were made.
    std::vector<platform::ShellRequest> shell;
};

}  // namespace

// Invoice 1 is signed, invoice 2 was already validated, invoice 3 is not signed, and invoice 4 is
// no e-invoice; only invoice 1 is ticked after the search.
TEST_F(ConservationWindowTest, ABatchGoesFromTheSearchToTheReportTheIndexAndTheRecordedValidation) {
    SaveEInvoice(1, "Bianchi Costruzioni S.p.A.", true, Signed);
    SaveEInvoice(2, "Comune di Esempio", true, Validated);
    SaveEInvoice(3, "Verdi & Figli", true, NotSigned);
    SaveEInvoice(4, "Cliente privato", false, NotSigned);
    WriteFile("marca.tsr", "marca temporale");
    std::string dialogTitle;
    // Stands in for the user's file dialog: it keeps the title it was asked with and answers with
    // the validation file written just above.
    core::SetFileDialogHook([&](bool, const std::string& title, const std::string&, const std::string&) {
        dialogTitle = title;
        return Base() + "marca.tsr";
    });
    // The first batch of the year is numbered 001, and both names end in ".Xml".
    const std::string report = "Rapporto_di_Versamento_001_Anno_" + std::to_string(year) + ".Xml";
    const std::string index = "File_di_chiusura_001_Anno_" + std::to_string(year) + ".Xml";
    std::string launcherFile;

    script.WaitForWindow("TFormShaXml")
        .Do([&] {
            TFormShaXml* w = Sha();
            EXPECT_EQ(w->Step(), 1);
            EXPECT_FALSE(w->CheckListBox1->isVisible());
            EXPECT_FALSE(w->Button_Avanti->isVisible());
            EXPECT_EQ(Qs(w->Edit_Anno->text()), std::to_string(year));
            EXPECT_EQ(Qs(w->Edit_Produttore->text()), "Ferramenta Rossi S.r.l.");
            // The window opens with "solo Fatture El.", so the search has 4 grid rows but 3 list
            // entries.
            w->Button_Ricerca->click();
            // The invoice that is no e-invoice fills a grid row but has no entry.
            EXPECT_EQ(Qs(w->GroupBox_Doc->title()), " Elenco documenti trovati (4) ");
            // Grid row 4, the invoice that is no e-invoice, leaves column 3 empty where row 1
            // shows "Si".
            EXPECT_EQ(core::GridCell(w->StringGrid1, 4, 3), "");
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, 3), "Si");
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, 7), YearPath(SignedName(1)));
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, 8), records[1]);
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, 10), "Ferramenta Rossi S.r.l.");
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, 14), "00743110157");
            EXPECT_EQ(Entries(w), (std::vector<std::string>{
                                      Listed(1, "", "Bianchi Costruzioni S.p.A."),
                                      Listed(2, " >>> gi\xE0 conservato <<<", "Comune di Esempio"),
                                      Listed(3, " >>> non firmato <<<", "Verdi & Figli")}));
            // Ticked by the search is only grid row 1: invoice 2 is listed as already conserved
            // and invoice 3 as not signed.
            EXPECT_EQ(w->TickedRows(), (std::vector<int>{1}));
            EXPECT_EQ(Qs(w->Label_Avviso->text()), "Attenzione! Vi \xE8 un documento non firmato");
            EXPECT_EQ(Qs(w->GroupBox_Lista->title()),
                      " 1/3 documenti Firmati, scegliere quelli di cui si vuole creare il lotto ");
            ASSERT_TRUE(w->Button_Avanti->isVisible());
            w->Button_Avanti->click();
            EXPECT_EQ(w->Step(), 2);
            EXPECT_FALSE(w->Button_Ricerca->isVisible());
            ASSERT_TRUE(w->Button_CreaRapporto->isVisible());
            w->Button_CreaRapporto->click();
            EXPECT_NE(Qs(w->Memo_Rapporto->toPlainText()).find("<RdV>"), std::string::npos);
            w->Button_Avanti->click();
            EXPECT_EQ(w->Step(), 3);
            // The sign and time-stamp buttons appear only once an index has been made.
            EXPECT_FALSE(w->Button_FirmaIndice->isVisible());  // no index yet
            w->Edit_Cognome->setText("Verdi");
            w->Edit_Nome->setText("Anna");
            w->Button_CreaIndice->click();
            EXPECT_NE(Qs(w->Memo_Indice->toPlainText()).find("<IdC>"), std::string::npos);
            EXPECT_TRUE(w->Button_FirmaIndice->isVisible());
            EXPECT_TRUE(w->Button_MarcaIndice->isVisible());
            // Signing opens the launcher window, which is handed the index path; it is read at the
            // end of the test.
            w->Button_FirmaIndice->click();
        })
        .WaitForWindow("TFormF23Xml")
        .Do([&] {
            auto* launcher = dynamic_cast<einvoice::TFormF23Xml*>(ActiveModalWindow());
            ASSERT_NE(launcher, nullptr);
            launcherFile = Qs(launcher->Edit_nf2->text());
            // Closing the launcher brings the conservation window back to the top, where the
            // script waits for it.
            launcher->close();
        })
        .WaitForWindow("TFormShaXml")
        .Do([&] {
            TFormShaXml* w = Sha();
            // The invoice conserved before is ticked too: its new validation replaces the old one.
            Tick(w, 1, true);
            // The hook supplies the validation file; it is copied to the year folder, and the
            // field shows only its bare name.
            w->Button_ArchiviaIndice->click();
            EXPECT_EQ(Qs(w->Edit_FileValidazione->text()), "marca.tsr");
            w->Button_Chiudi->click();
        });
    RunMenuCommand("&Fatture > Conservazione ");
    ASSERT_TRUE(script.Finished());
    // The message names both ticked invoices, 1 and 2.
    EXPECT_TRUE(script.SawMessage("Archiviazione terminata. Archiviati i documenti:   + 1  + 2"));
    EXPECT_EQ(dialogTitle, "File contenente la validazione temporale");

    // The report and the index hold the one ticked file with the fingerprint of its bytes.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {SignedName(1), core::Sha256Hex(SignedContent(1))}};
    // Only invoice 1 is in the report and the index: invoice 2 was ticked after both had been
    // made.
    EXPECT_EQ(Files(ParseYearFile(report), "NomeFile"), expected);
    EXPECT_EQ(Files(ParseYearFile(index), "ID"), expected);
    EXPECT_NE(ReadFile(YearRelative(index)).find("<FirstName>Anna</FirstName>"), std::string::npos);
    EXPECT_EQ(launcherFile, YearPath(index));
    // The validation file is kept in the year folder and named in both ticked records, not in the others.
    EXPECT_EQ(ReadFile(YearRelative("marca.tsr")), "marca temporale");
    // The validation is recorded in each ticked invoice's record, with today's date.
    for (int n : {1, 2}) {
        einvoice::LoadLifecycleRecord(records[n]);
        EXPECT_TRUE(einvoice::CurrentLifecycle.CheckBox_Fs5) << n;
        EXPECT_EQ(einvoice::CurrentLifecycle.Ed_Fs5_File, "marca.tsr") << n;
        EXPECT_EQ(einvoice::CurrentLifecycle.Ed_Fs5_Data, Today()) << n;
    }
    // Invoice 3 was never ticked, so its record still has no validation.
    einvoice::LoadLifecycleRecord(records[3]);
    EXPECT_FALSE(einvoice::CurrentLifecycle.CheckBox_Fs5);
    // The manager's names changed in the window are kept for every workstation.
    EXPECT_EQ(core::ConservationAgentSurname, "Verdi");
    // The surname is cleared and then reloaded from the shared file, which shows the names were
    // written to the file and not only kept in memory.
    core::ConservationAgentSurname.clear();
    core::LoadSharedLastValues();
    EXPECT_EQ(core::ConservationAgentSurname, "Verdi");
    EXPECT_EQ(core::ConservationAgentFirstName, "Anna");
}

// Batch 001 of the year is already signed and handed over: the window proposes batch 002, and the
// files of batch 001 are replaced only after the user's yes.
TEST_F(ConservationWindowTest, ANewBatchTakesTheNextFreeNumberAndAnExistingOneIsReplacedOnlyOnAYes) {
    // The two batch 001 files already present make the window propose batch 2 and the 002 names.
    SaveEInvoice(1, "Bianchi Costruzioni S.p.A.", true, Signed);
    const std::string y = std::to_string(year);
    const std::string oldReport = "Rapporto_di_Versamento_001_Anno_" + y + ".Xml";
    const std::string oldIndex = "File_di_chiusura_001_Anno_" + y + ".Xml";
    WriteFile(YearRelative(oldReport), "rapporto del lotto 1");
    WriteFile(YearRelative(oldIndex), "indice firmato del lotto 1");
    script.WaitForWindow("TFormShaXml").Do([&] {
        TFormShaXml* w = Sha();
        EXPECT_EQ(w->SpinEdit_Lotto->value(), 2);
        EXPECT_EQ(Qs(w->Edit_NomeIndice->text()), "File_di_chiusura_002_Anno_" + y);
        EXPECT_EQ(Qs(w->Edit_NomeRapporto->text()), "Rapporto_di_Versamento_002_Anno_" + y);
        w->Button_Ricerca->click();
        w->Button_Avanti->click();
        w->Button_CreaRapporto->click();
        w->Button_Avanti->click();
        // The batch 002 report and index are made first, then the batch number is set back to 1 by
        // hand.
        w->Button_CreaIndice->click();
        // Back to batch 1: "No" keeps both files, "Si" replaces the report.
        w->CheckBox_Lotto->setChecked(true);
        w->SpinEdit_Lotto->setValue(1);
        // The answers are replaced before each click, so every "Confermi riscrittura" prompt gets
        // the answer meant for it.
        script.Answers() = {core::AnswerNo};
        w->Button_CreaIndice->click();
        // The report button lives on step 2, so the window is sent back there after the index.
        w->GoToStep(2);
        script.Answers() = {core::AnswerNo};
        w->Button_CreaRapporto->click();
        script.Answers() = {core::AnswerYes};
        // After "No" left the old report in place, "Si" rewrites it: it then holds "<RdV>", while
        // the index kept its old text.
        w->Button_CreaRapporto->click();
        w->Button_Chiudi->click();
    });
    RunMenuCommand("&Fatture > Conservazione ");
    ASSERT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage("Confermi riscrittura " + YearPath(oldIndex)));
    EXPECT_TRUE(script.SawMessage("Confermi riscrittura " + YearPath(oldReport)));
    EXPECT_EQ(ReadFile(YearRelative(oldIndex)), "indice firmato del lotto 1");
    EXPECT_NE(ReadFile(YearRelative(oldReport)).find("<RdV>"), std::string::npos);
    for (const std::string& name :
         {"Rapporto_di_Versamento_002_Anno_" + y + ".Xml", "File_di_chiusura_002_Anno_" + y + ".Xml"})
        EXPECT_NE(ReadFile(YearRelative(name)).find(SignedName(1)), std::string::npos) << name;
}

TEST_F(ConservationWindowTest, AYearWithoutDocumentsSaysSoAndTheNamesFollowTheYear) {
    SaveEInvoice(1, "Bianchi Costruzioni S.p.A.", true, Signed);
    script.WaitForWindow("TFormShaXml").Do([&] {
        TFormShaXml* w = Sha();
        w->Edit_Anno->setText("2001");
        // setText alone does not emit editingFinished, so the signal is emitted here, as when the
        // user leaves the field.
        emit w->Edit_Anno->editingFinished();
        EXPECT_EQ(Qs(w->Edit_NomeIndice->text()), "File_di_chiusura_001_Anno_2001");
        EXPECT_EQ(Qs(w->Edit_NomeRapporto->text()), "Rapporto_di_Versamento_001_Anno_2001");
        EXPECT_EQ(einvoice::ConservationYearFolder, core::BuildPath(core::EInvoiceFolder, "Anno_2001/"));
        w->Button_Ricerca->click();
        EXPECT_EQ(Qs(w->Label_Avviso->text()), "Nessun documento elettronico trovato");
        EXPECT_TRUE(w->Label_Avviso->isVisible());
        EXPECT_EQ(Qs(w->GroupBox_Doc->title()), " Nessun documento trovato ");
        EXPECT_EQ(Qs(w->GroupBox_Lista->title()), " Non esistono documenti firmati ");
        EXPECT_FALSE(w->CheckListBox1->isVisible());
        EXPECT_FALSE(w->Button_Avanti->isVisible());
        w->Button_Chiudi->click();
    });
    RunMenuCommand("&Fatture > Conservazione ");
    ASSERT_TRUE(script.Finished());
    // After the window closes, the document year remains the one typed into it.
    EXPECT_EQ(documents::CurrentDocumentYear, 2001);
}

TEST_F(ConservationWindowTest, TheTextIndexLeavesOutASignedFileThatIsGoneAndNamesItsRow) {
    SaveEInvoice(1, "Bianchi Costruzioni S.p.A.", true, Signed);
    SaveEInvoice(2, "Comune di Esempio", true, Signed);
    SaveEInvoice(3, "Cliente privato", false, NotSigned);
    // Batch 1000 keeps its four digits in the name, and the unchecked XML box makes the index a
    // ".txt" file.
    const std::string index = "File_di_chiusura_1000_Anno_" + std::to_string(year) + ".txt";
    std::vector<std::string> shownEntries;
    script.WaitForWindow("TFormShaXml").Do([&] {
        TFormShaXml* w = Sha();
        w->CheckBox_SoloEl->setChecked(false);
        w->CheckBox_Lotto->setChecked(true);
        EXPECT_TRUE(w->SpinEdit_Lotto->isVisible());
        w->SpinEdit_Lotto->setValue(1000);
        EXPECT_EQ(Qs(w->Edit_NomeIndice->text()), "File_di_chiusura_1000_Anno_" + std::to_string(year));
        w->CheckBox_IndiceXml->setChecked(false);
        w->Button_Ricerca->click();
        shownEntries = Entries(w);
        // The signed file of invoice 2 is removed after the search listed it, so only the index
        // finds it missing and names progressive 2.
        QFile::remove(platform::ToQtPath(YearPath(SignedName(2))));
        w->Button_Avanti->click();
        w->Button_Avanti->click();
        w->Button_CreaIndice->click();
        EXPECT_EQ(w->Step(), 3);
        // The page reloaded from the file; a name that is not there is refused.
        w->Memo_Indice->clear();
        w->Button_VisIndice->click();
        EXPECT_NE(Qs(w->Memo_Indice->toPlainText()).find("Indice calcolato con algoritmo SHA 256"), std::string::npos);
        w->Edit_NomeIndice->setText("non_esiste");
        w->Button_VisIndice->click();
        w->Button_Chiudi->click();
    });
    RunMenuCommand("&Fatture > Conservazione ");
    ASSERT_TRUE(script.Finished());
    // Without "solo Fatture El." the invoice that is no e-invoice is listed, as not signed.
    ASSERT_EQ(shownEntries.size(), 3u);
    EXPECT_EQ(shownEntries[2], Listed(3, " >>> non firmato <<<", "Cliente privato"));
    EXPECT_TRUE(script.SawMessage(
        "Per i seguenti numeri progressivi (  - 2) non \xE8 stato trovato il file documento firmato"));
    EXPECT_TRUE(script.SawMessage("File Indice PdA [non_esiste] non trovato"));
    // The date column comes from the signed file's modification time, so the expected row is built
    // from that time and not from today.
    const QDate modified = QFileInfo(platform::ToQtPath(YearPath(SignedName(1)))).lastModified().date();
    const std::string content = SignedContent(1);
    // Columns are padded to 45, 12 and 11 characters: the 27-character name gets 18 spaces and the
    // 13-byte content shows "13" and 9 spaces.
    std::string line = SignedName(1);
    line.resize(45, ' ');
    std::string date = core::FormatDateDMY(modified.day(), modified.month(), modified.year());
    date.resize(12, ' ');
    std::string size = std::to_string(content.size());
    size.resize(11, ' ');
    EXPECT_EQ(ReadFile(YearRelative(index)),
              "Nome File                                    Data        byte       Indice calcolato con algoritmo SHA "
              "256\r\n" +
                  line + date + size + core::Sha256Hex(content) + "\r\n");
}

TEST_F(ConservationWindowTest, TheYearsManualIsMadeFromTheTemplateEditedAndSaved) {
    const std::string manual = "Manuale_Conservazione_" + std::to_string(year) + ".rtf";
    script.WaitForWindow("TFormShaXml").Do([&] {
        TFormShaXml* w = Sha();
        // Page index 3 is the manual's page, which the window counts as step 4.
        w->PageControl1->setCurrentIndex(3);
        EXPECT_EQ(w->Step(), 4);
        // No manual yet: the information page is shown, nothing can be edited or saved.
        EXPECT_NE(Qs(w->RichEdit_Manuale->toPlainText()).find("non esiste ancora il manuale"), std::string::npos);
        EXPECT_FALSE(w->CheckBox_ModAnteprima->isVisible());
        EXPECT_FALSE(w->Button_SalvaManuale->isVisible());
        EXPECT_TRUE(w->RichEdit_Manuale->isReadOnly());
        // With no manual yet, "Apri" makes the year's manual from the template; its template text
        // is checked at the end.
        w->Button_ApriManuale->click();
        EXPECT_EQ(w->CurrentManual(), YearPath(manual));
        EXPECT_EQ(Qs(w->GroupBox_Manuale->title()), " Anteprima: " + manual + " ");
        EXPECT_NE(Qs(w->RichEdit_Manuale->toPlainText()).find("Manuale di Conservazione"), std::string::npos);
        // Only this box makes the preview editable and shows the save and print buttons.
        w->CheckBox_ModAnteprima->setChecked(true);
        EXPECT_FALSE(w->RichEdit_Manuale->isReadOnly());
        ASSERT_TRUE(w->Button_SalvaManuale->isVisible());
        EXPECT_TRUE(w->Button_StampaManuale->isVisible());
        w->RichEdit_Manuale->append("Responsabile: Anna Verdi");
        w->Button_SalvaManuale->click();
        w->Button_Chiudi->click();
    });
    RunMenuCommand("&Fatture > Conservazione ");
    ASSERT_TRUE(script.Finished());
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].kind, "open");
    EXPECT_EQ(shell[0].target, "file://" + YearPath(manual));
    EXPECT_NE(ReadFile(YearRelative(manual)).find("Responsabile: Anna Verdi"), std::string::npos);
    EXPECT_NE(ReadFile(YearRelative(manual)).find("Processo di conservazione"), std::string::npos);
}

// Edits typed into the manual are never dropped on close without a word: "Chiudi" (or Escape) asks
// "Salvare le modifiche"; yes saves them, no leaves the file as it was, "Annulla" keeps the window open
// with the edits. A manual closed unchanged asks nothing.
TEST_F(ConservationWindowTest, ClosingAfterEditingTheManualAsksWhetherToSaveIt) {
    const std::string manual = "Manuale_Conservazione_" + std::to_string(year) + ".rtf";
    struct Case {
        const char* what;
        std::vector<int> answers;  // to "Salvare le modifiche", in turn
        bool escape;
        bool saved;
    } cases[] = {
        {"yes", {core::AnswerYes}, false, true},
        {"no", {core::AnswerNo}, false, false},
        {"escape, cancel, then yes", {core::AnswerCancel, core::AnswerYes}, true, true},
    };
    // Each call runs a session of its own, with the answers queued in turn, and returns how many
    // times "Salvare le modifiche" was asked.
    const auto run = [this](const std::function<void(TFormShaXml*)>& steps, const std::vector<int>& answers) {
        testing_support::ModalScript session;
        for (int answer : answers) session.Answers().push_back(answer);
        session.WaitForWindow("TFormShaXml").Do([&] { steps(Sha()); });
        session.Start();
        window->FindMenuAction("&Fatture > Conservazione ")->trigger();
        EXPECT_TRUE(session.Finished());
        return session.CountMessages("Salvare le modifiche");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)platform::RemoveFile(YearPath(manual));
        bool stayedOpen = true;
        const int asked = run(
            [&](TFormShaXml* w) {
                w->PageControl1->setCurrentIndex(3);
                w->Button_ApriManuale->click();
                ASSERT_EQ(w->CurrentManual(), YearPath(manual));
                // Clicked, not set, so the box changes through the same signal as a user's click.
                w->CheckBox_ModAnteprima->click();
                w->RichEdit_Manuale->setFocus();
                w->RichEdit_Manuale->moveCursor(QTextCursor::End);
                // The edit is typed as key presses into the editor, where the window notices it as
                // a change.
                QTest::keyClicks(w->RichEdit_Manuale, " Responsabile: Anna Verdi");
                for (int answer : c.answers) {
                    if (c.escape)
                        QTest::keyClick(w, Qt::Key_Escape);
                    else
                        w->Button_Chiudi->click();
                    // After "Annulla" the window must still be visible and still be the top modal
                    // window.
                    if (answer == core::AnswerCancel) stayedOpen = w->isVisible() && Sha() == w;
                }
            },
            c.answers);
        // Each close attempt asks once, so there are as many prompts as answers.
        EXPECT_EQ(asked, static_cast<int>(c.answers.size()));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(ReadFile(YearRelative(manual)).find("Responsabile: Anna Verdi") != std::string::npos, c.saved);
        // The template text is there whatever the answer: "no" leaves the file as "Apri" made it.
        EXPECT_NE(ReadFile(YearRelative(manual)).find("Processo di conservazione"), std::string::npos);
    }
    // Opened and closed without a change: nothing is asked.
    EXPECT_EQ(run(
                  [](TFormShaXml* w) {
                      w->PageControl1->setCurrentIndex(3);
                      // Editing is switched on but nothing is typed, so closing must ask nothing.
                      w->CheckBox_ModAnteprima->click();
                      w->Button_Chiudi->click();
                  },
                  {}),
              0);
}
