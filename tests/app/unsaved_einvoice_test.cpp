// What a new invoice's e-invoice page makes belongs to that invoice, through the program's menus and its
// windows under their real modal loops: an invoice left without a save after "Crea doc. Xml" takes its
// file, copies, registered name and life-cycle record away (the file moved where the user is told), so
// that the next invoice of that number starts with none of them; an invoice that another workstation's
// save pushes to the next number at its own save takes its record along. And the lines window's linked
// file, whatever the case of its extension.
#include <gtest/gtest-spi.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <QSpinBox>

#include <cstdio>
#include <map>
#include <set>

#include "admin/ui/tform_cancdc.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/date_fields.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "einvoice_state_check.h"
#include "invoice_steps.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

class UnsavedEInvoiceTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
        client = AddBianchiCostruzioni();
    }
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
    static einvoice::TFormDocXml* EInvoiceWindow() { return ActiveModalWindowOf<einvoice::TFormDocXml>(); }

    // From "Fatture > Nuova" to the e-invoice window of a new invoice of one line, its file built; with
    // `linked`, that file linked to the invoice first ("Inserisci allegato").
    void ToBuiltEInvoice(testing_support::ModalScript& s, const std::string& linked = {}) {
        ToNewInvoiceLines(s);
        s.Do([linked] {
             if (!linked.empty()) {
                 core::SetFileDialogHook(
                     [linked](bool, const std::string&, const std::string&, const std::string&) { return linked; });
                 Child<QPushButton>(Lines(), "Button_Allegato")->click();
                 core::SetFileDialogHook(nullptr);
             }
             TypeLine(1, "Consulenza tecnica", "2", "100", "22");
             Child<QPushButton>(Lines(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([] {
                auto* w = EInvoiceWindow();
                testing_support::ChoosePrivateBuyer(*w);
                w->BitBtn1->click();  // "Crea doc. Xml"
            })
            .Then([&s] { return s.SawMessage("FatturaPA in formato XML creata con successo."); })
            .Then([] { return EInvoiceWindow() != nullptr; });
    }

    // From "Fatture > Nuova": a new invoice of one line saved with its e-invoice ("Salva doc.").
    void SaveNewInvoiceWithItsEInvoice() {
        testing_support::ModalScript s;
        ToBuiltEInvoice(s);
        s.Do([] { EInvoiceWindow()->Button_Salva->click(); });
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
    }
    // "Fatture > Cancella" of invoice 1, worked by the script.
    void DeleteInvoiceOne(testing_support::ModalScript& s) {
        s.WaitForWindow("TFormCancDc").Do([] {
            auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
            w->RadioGroupScelta->Button(1)->click();
            w->SpinEditDal->setValue(1);
            w->SpinEditAl->setValue(1);
            w->BitBtnCancella->click();
        });
        Run(s, "&Fatture > Cancella");
    }

    // The file of invoice 1 of this year, as the transmitter and the progressive name it.
    static std::string FileName() { return "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, 1) + ".xml"; }
    static std::string YearFolder() {
        return core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(core::TodayYear));
    }
    // The phases of the current document's life-cycle record and its file ("1|name||"), and whether the
    // record file is there.
    static std::string Phases(bool* recorded = nullptr) {
        const std::string status = einvoice::GetEInvoiceLifecycleStatus();
        if (recorded) *recorded = core::FileExistsAt(einvoice::LifecycleRecordPath());
        return status;
    }
    // The line of a script's message that follows `label`.
    static std::string LineAfter(const testing_support::ModalScript& s, const std::string& label) {
        for (const std::string& m : s.Messages()) {
            const size_t at = m.find(label);
            if (at == std::string::npos) continue;
            const size_t start = at + label.size();
            return m.substr(start, m.find('\n', start) - start);
        }
        return {};
    }

    void SaveRenumbered(bool printedFollows);

    int client = 0;
};

}  // namespace

TEST_F(UnsavedEInvoiceTest, AnInvoiceLeftUnsavedTakesItsEInvoiceAwayFromTheNextOfItsNumber) {
    const std::string name = FileName();
    std::string told;
    {
        testing_support::ModalScript s;
        bool builtRecorded = false, builtRegistered = true;
        std::string builtPhases, builtShown;
        ToBuiltEInvoice(s);
        s.Do([&] {
             builtPhases = Phases(&builtRecorded);
             builtShown = platform::FromQt(EInvoiceWindow()->Label_Xml->text());
             builtRegistered = IsXmlFileNameRegistered(core::FileBaseName(name));
             EInvoiceWindow()->Button_Dett->click();  // back to the lines
         })
            .WaitForWindow("TFormMfat3")
            .Do([&] {
                s.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche": no
                ClickButton("BitBtn1");                 // "Annulla"
            });
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
        // Built, the invoice's file waits for the save where nothing is sent from: no record, no name yet.
        EXPECT_EQ(builtPhases, "|||");
        EXPECT_FALSE(builtRecorded);
        EXPECT_EQ(builtShown, name);
        EXPECT_FALSE(builtRegistered);
        EXPECT_TRUE(s.SawMessage("Vuoi salvare le modifiche"));
        EXPECT_TRUE(
            s.SawMessage("Il documento non \xE8 stato salvato: la fattura elettronica creata per esso non "
                         "\xE8 da inviare."));
        told = LineAfter(s, "Il file \xE8 stato spostato in:\n");
    }
    // Left unsaved: nothing of it stays where files are sent from, nor under its name or number; the file is
    // where the user was told.
    EXPECT_EQ(told, core::BuildPath(core::JoinSubfolder(core::EInvoiceFolder, "Scartati"),
                                    core::FileBaseName(name) + "_non_salvato.xml"));
    std::string kept;
    EXPECT_TRUE(platform::ReadWholeFile(told, 1 << 20, kept)) << told;
    EXPECT_NE(kept.find("<Denominazione>Bianchi Costruzioni S.p.A.</Denominazione>"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(core::BuildPath(core::EInvoiceFolder, name)));
    EXPECT_FALSE(platform::FileExists(core::BuildPath(YearFolder(), name)));
    EXPECT_FALSE(IsXmlFileNameRegistered(core::FileBaseName(name)));

    // The next new invoice gets number 1 again: no phase, no file of the other, before and after its save.
    std::string openPhases, shownFile;
    bool openRecorded = true;
    {
        testing_support::ModalScript s;
        ToNewInvoiceLines(s);
        s.Do([&] {
             EXPECT_EQ(CurrentDocumentNumber, 1);
             openPhases = Phases(&openRecorded);
             TypeLine(1, "Cavo di rete", "1", "50", "22");
             Child<QPushButton>(Lines(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([&] {
                auto* w = EInvoiceWindow();
                w->PageControl1->setCurrentWidget(w->TabSheet5_Txt);  // "Testo": the file of the number
                shownFile = platform::FromQt(w->Memo1->toPlainText());
                w->Button_Dett->click();
            })
            .WaitForWindow("TFormMfat3")
            .Do([] { ClickButton("BitBtn3"); });  // "Salva"
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
    }
    EXPECT_EQ(openPhases, "|||");
    EXPECT_FALSE(openRecorded);
    EXPECT_EQ(shownFile.find("Bianchi"), std::string::npos) << shownFile;
    LoadInvoice(1);
    EXPECT_NE(CurrentDocumentHeader.REC.DestFattNom1.find("Bianchi"), std::string::npos);
    EXPECT_EQ(Phases(), "|||");
    EXPECT_FALSE(platform::FileExists(core::BuildPath(core::EInvoiceFolder, name)));
}

// The number of a deleted invoice whose e-invoice was made ("Numeri non riutilizzabili" the deletion called
// it) typed for a new invoice: asked, with the file it had; "No", the default (Return), takes the number
// proposed, "Si" the one typed.
TEST_F(UnsavedEInvoiceTest, ANumberTheDeletionCalledNotReusableIsAskedAboutWhenTyped) {
    for (int n = 0; n < 2; ++n) ASSERT_NO_FATAL_FAILURE(SaveNewInvoiceWithItsEInvoice());
    {
        testing_support::ModalScript s;
        DeleteInvoiceOne(s);
        ASSERT_TRUE(s.Finished());
        EXPECT_TRUE(s.SawMessage("Numeri non riutilizzabili (fattura elettronica gi\xE0 creata): 1"));
    }
    for (const int answer : {int(testing_support::ModalScript::PressReturn), int(core::AnswerNo), int(core::AnswerYes)}) {
        SCOPED_TRACE(answer == core::AnswerYes ? "Si" : answer == core::AnswerNo ? "No" : "Invio");
        int chosen = 0;
        testing_support::ModalScript s;
        ToNewInvoiceLines(s, [&s, answer] {
            auto* w = ActiveModalWindow();
            w->findChild<QCheckBox*>("CheckBox_Mod")->setChecked(true);
            w->findChild<QSpinBox*>("SpinEdit1")->setValue(1);
            s.Answers().push_back(answer);
        });
        s.Do([&s, &chosen] {
            chosen = CurrentDocumentNumber;
            s.Answers().push_back(core::AnswerNo);
            ClickButton("BitBtn1");  // "Annulla"
        });
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
        EXPECT_TRUE(
            s.SawMessage("Il numero 1 era di una fattura cancellata la cui fattura elettronica (IT12345670017_" +
                         invoice_steps::Progressive(core::TodayYear, 1) + ") era gi\xE0 stata creata"));
        EXPECT_EQ(chosen, answer == core::AnswerYes ? 1 : 3);
    }
}

// "Cancella" when the folder the deleted invoice's e-invoice goes to cannot be made (a file stands at its
// name): told once, naming it and why; nothing is deleted, the invoice keeps its file, record and name; the
// file taken away, the deletion done once.
TEST_F(UnsavedEInvoiceTest, ADeletionWhoseScartatiCannotBeMadeDeletesNothingAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(SaveNewInvoiceWithItsEInvoice());
    const std::string name = FileName();
    const std::string blocking = einvoice::RefusedEInvoiceFolder();
    ASSERT_TRUE(platform::WriteTextLines(blocking, {"non una cartella"}));
    {
        testing_support::ModalScript s;
        DeleteInvoiceOne(s);
        ASSERT_TRUE(s.Finished());
        std::vector<std::string> told;
        for (const std::string& m : s.Messages())
            if (m.find("Cancellat") != std::string::npos || m.find(blocking) != std::string::npos) told.push_back(m);
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? "" : told.front() + " / " + told.back());
        // Once, in words: what stands where the folder should be, never the system's number.
        EXPECT_EQ(told.front(), "Errore: Nessun documento cancellato: Impossibile creare la cartella " + blocking +
                                    ": al suo posto c'\xE8 un file con lo stesso nome")
            << told.front();
    }
    LoadInvoice(1);
    EXPECT_TRUE(IsLiveDocument());
    EXPECT_EQ(Phases(), "1|" + name + "||");
    EXPECT_TRUE(platform::FileExists(core::BuildPath(core::EInvoiceFolder, name)));
    EXPECT_EQ(FindRegisteredXmlFileName(core::TodayYear, 1, 0), core::FileBaseName(name));
    ASSERT_TRUE(platform::RemoveFile(blocking));
    {
        testing_support::ModalScript s;
        DeleteInvoiceOne(s);
        ASSERT_TRUE(s.Finished());
        EXPECT_TRUE(s.SawMessage("Cancellato Documento N. 1"));
        EXPECT_TRUE(s.SawMessage(core::FileBaseName(name) + "_cancellato.xml"));
    }
    LoadInvoice(1);
    EXPECT_FALSE(IsLiveDocument());
    EXPECT_FALSE(platform::FileExists(core::BuildPath(core::EInvoiceFolder, name)));
    EXPECT_FALSE(platform::FileExists(core::BuildPath(YearFolder(), name)));
}

// The check that nothing waits to be sent that no invoice names looks at the e-invoice folder where the
// program keeps it (the folder setting is relative to the data folder: listed as written, from the test's
// own working folder, it is empty), and fails on a file no invoice names.
TEST_F(UnsavedEInvoiceTest, TheCheckOfWhatWaitsToBeSentSeesTheFolderAndCanFail) {
    ASSERT_NO_FATAL_FAILURE(SaveNewInvoiceWithItsEInvoice());
    EXPECT_TRUE(platform::ListFolder(core::EInvoiceFolder).empty()) << core::EInvoiceFolder;
    einvoice_state::GivenNames given;
    einvoice_state::ExpectEInvoicesStateTheirInvoices(given, {});
    ASSERT_FALSE(HasFailure());
    const std::string stray = core::BuildPath(core::EInvoiceFolder, "IT12345670017_ZZZZZ.xml");
    ASSERT_TRUE(platform::WriteTextLines(stray, {"<p:FatturaElettronica/>"}));
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        einvoice_state::GivenNames again;
        einvoice_state::ExpectEInvoicesStateTheirInvoices(again, {});
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("IT12345670017_ZZZZZ.xml is no invoice's file"),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
}

// Another workstation saves invoice 1 while this one builds the e-invoice of its own new invoice 1: the save
// moves it to number 2. With the printed number its own, the invoice keeps its file, its name and its
// record, now under number 2; with the printed number following the internal one, the file states a number
// the invoice no longer has and is set aside, the user told to create it again (its name stays its own, under
// its new number). Either way its linked file takes the new number's name. Invoice 1 shows nothing of either.
void UnsavedEInvoiceTest::SaveRenumbered(bool printedFollows) {
    ResetCurrentDocument();
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear = core::TodayYear;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    PrintedNumberFollowsInternal = printedFollows;
    ASSERT_TRUE(WriteDocParamsFile(GetDocParamsPath(1)));

    const std::string linked = core::BuildPath(core::ResolveFolderOrData(core::ExchangeFolder), "ordine.pdf");
    ASSERT_TRUE(platform::WriteTextLines(linked, {"%PDF-1.4 ordine"}));
    testing_support::ModalScript s;
    ToBuiltEInvoice(s, linked);
    const int party = client;
    s.Do([party] {
        // The other workstation: its invoice 1, saved through the document engine in a process of its own.
        const pid_t other = fork();
        if (other == 0) {
            core::SetMessageBackend(nullptr);
            CurrentDocumentNumber = 1;
            InitDocumentKeyRecord();
            ResetDocumentHeader();
            FreeDocumentLines();
            Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
            CurrentDocumentKey.PartyCode = CurrentRecipientCode = h.NOMECLIFATT = party;
            h.NUM_FATT = 1;
            h.DGG = h.DMM = 1;
            h.DAA = uint16_t(core::TodayYear);
            h.DestFattNom1 = "Cliente dell'altra postazione";
            Rec_DettFatt2v l;
            l.DSCR = "Riga";
            l.QTA1 = 1;
            l.PRZ = 10;
            l.IVA3 = 22;
            AppendNewDocumentLine(l);
            RecalculateDocumentTotals();  // as the other workstation's editor does before its save
            _exit(SaveDocument(true) ? 0 : 1);
        }
        int status = -1;
        EXPECT_EQ(waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EInvoiceWindow()->Button_Salva->click();  // "Salva doc."
    });
    Run(s, "&Fatture > Nuova");
    ASSERT_TRUE(s.Finished());
    EXPECT_TRUE(s.SawMessage("Documento esistente. E' stato modificato il numero del nuovo documento da 1 a 2"));
    const std::string name = FileName();
    const std::string file = core::BuildPath(core::EInvoiceFolder, name);

    LoadInvoice(2);
    EXPECT_NE(CurrentDocumentHeader.REC.DestFattNom1.find("Bianchi"), std::string::npos);
    EXPECT_EQ(CurrentDocumentHeader.REC.NUM_FATT, printedFollows ? 2 : 1);
    // The linked file follows the internal number in its name.
    const std::string attached = DocumentAttachedFilePath();
    EXPECT_EQ(attached.substr(attached.size() - 6), "-2.pdf");
    EXPECT_TRUE(platform::FileExists(attached)) << attached;
    if (!printedFollows) {
        EXPECT_EQ(Phases(), "1|" + name + "||");
        EXPECT_TRUE(platform::FileExists(file));
        EXPECT_TRUE(platform::FileExists(core::BuildPath(YearFolder(), name)));
        EXPECT_TRUE(IsXmlFileNameRegistered(core::FileBaseName(name)));
    } else {
        EXPECT_EQ(Phases(), "|||");
        EXPECT_TRUE(s.SawMessage("Crearla di nuovo dal documento salvato"));
        const std::string told = LineAfter(s, "Il file \xE8 stato spostato in:\n");
        EXPECT_TRUE(platform::FileExists(told)) << told;
        EXPECT_EQ(core::GetFileNameOfPath(told), core::FileBaseName(name) + "_numero_cambiato.xml");
        EXPECT_FALSE(platform::FileExists(file));
        // The file was never promoted: its name was given to no document, and neither number holds it.
        EXPECT_EQ(FindRegisteredXmlFileName(core::TodayYear, 2, 0), "");
        EXPECT_EQ(FindRegisteredXmlFileName(core::TodayYear, 1, 0), "");
    }
    LoadInvoice(1);
    EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "Cliente dell'altra postazione");
    EXPECT_EQ(Phases(), "|||");
    EXPECT_FALSE(platform::FileExists(DocumentAttachedFilePath()));
}

TEST_F(UnsavedEInvoiceTest, AnInvoiceRenumberedAtItsSaveTakesItsFileAndRecordToItsNewNumber) { SaveRenumbered(false); }

TEST_F(UnsavedEInvoiceTest, AnInvoiceRenumberedAtItsSaveWithItsPrintedNumberHasItsFileTakenAway) {
    SaveRenumbered(true);
}

// "Inserisci File Collegato al Documento": a PDF chosen with its extension in any case is copied under the
// document's attached-file name in the documents' PDF folder, and "Visualizza" hands that copy to the
// desktop. The invoice left unsaved takes its copy away; the file chosen stays where it was.
TEST_F(UnsavedEInvoiceTest, ALinkedFileIsCopiedAndOpensAgainWhateverTheCaseOfItsExtension) {
    std::vector<platform::ShellRequest> opened;
    platform::SetShellTestRecorder(&opened);
    for (const std::string chosenName : {"preventivo.pdf", "Contratto.PDF", "scansione.Pdf"}) {
        SCOPED_TRACE(chosenName);
        const std::string chosen = core::BuildPath(core::ResolveFolderOrData(core::ExchangeFolder), chosenName);
        ASSERT_TRUE(platform::WriteTextLines(chosen, {"%PDF-1.4 " + chosenName}));
        core::SetFileDialogHook([&](bool, const std::string& title, const std::string&, const std::string&) {
            EXPECT_EQ(title, "File da collegare");
            return chosen;
        });
        std::string attached, bytes;
        bool shownBefore = true, shownAfter = false;
        {
            testing_support::ModalScript s;
            ToNewInvoiceLines(s);
            s.Do([&] {
                auto* lines = Lines();
                shownBefore = !Child<QPushButton>(lines, "Button_Vedi")->isHidden();
                Child<QPushButton>(lines, "Button_Allegato")->click();
                shownAfter = !Child<QPushButton>(lines, "Button_Vedi")->isHidden();
                opened.clear();
                Child<QPushButton>(lines, "Button_Vedi")->click();  // "Visualizza"
                attached = opened.empty() ? "" : opened.back().target;
                if (attached.rfind("file://", 0) == 0) attached.erase(0, 7);
                EXPECT_TRUE(platform::ReadWholeFile(attached, 1 << 20, bytes)) << attached;
                s.Answers().push_back(core::AnswerNo);  // nothing saved, should the new invoice count as changed
                ClickButton("BitBtn1");                 // "Annulla"
            });
            Run(s, "&Fatture > Nuova");
            ASSERT_TRUE(s.Finished());
            EXPECT_FALSE(s.SawMessage("Errore"));
        }
        core::SetFileDialogHook(nullptr);
        EXPECT_FALSE(shownBefore);
        EXPECT_TRUE(shownAfter);
        const std::string folder = core::ResolveFolderOrData(core::DocPdfFolder);
        EXPECT_EQ(core::GetFolderOfPath(attached), core::GetFolderOfPath(core::BuildPath(folder, "x.pdf")));
        const std::string attachedName = core::GetFileNameOfPath(attached);
        EXPECT_EQ(attachedName.substr(0, 5), "FT_" + std::to_string(core::TodayYear % 100)) << attachedName;
        EXPECT_EQ(attachedName.substr(attachedName.size() - 6), "-1.pdf") << attachedName;
        EXPECT_NE(bytes.find(chosenName), std::string::npos);
        EXPECT_FALSE(platform::FileExists(attached));
        EXPECT_TRUE(platform::FileExists(chosen));
    }
    platform::SetShellTestRecorder(nullptr);
}

// A built e-invoice states its document as saved, through every road of the editing session and the
// deletion window: an edit of a saved invoice rebuilt and left unsaved, a renumbering with and without a
// build, a new invoice renumbered after its build, a deletion by range and of the whole year. Each case ends
// with every invoice's file, register entry and life-cycle record equal to the invoice as saved, no file to
// send that no invoice names, and no name of a file given to two invoices.
namespace {

// One thing the user does.
struct FollowStep {
    enum Kind { New, Edit, DeleteRange, DeleteYear, Sign, PdfPhases, Notify } kind = New;
    int number = 0;    // New: the printed number typed in the header (0: as proposed); Edit, Sign, PdfPhases:
                       // the invoice (internal number); DeleteRange: the first deleted
    int to = 0;        // DeleteRange: the last deleted
    int renumber = 0;  // the printed number typed in "Testata" (0: none)
    bool redate = false;  // the date moved to another day of its month in "Testata"
    double price = 0;  // New: the line's price; Edit: the price typed (0: unchanged)
    bool buildFirst = false;  // New: "Crea doc. Xml" before the renumber too
    bool build = true;        // "Crea doc. Xml" (after the renumber)
    bool save = true;         // "Salva doc." (or "Salva"), else "Annulla" answered "No"
    bool transmit = true;     // Sign: the transmission recorded after the signature (phases 1-2-3, else 1-2)
    int outcome = 0;          // Notify: the notification recorded (year_folder.h's outcome: 1 refused, 3 delivered)
    std::string progressive;  // Edit: the "Progressivo file" typed before the build (empty: as it stands)
    std::vector<std::string> told;     // messages shown (fragments)
    std::vector<std::string> notTold;  // messages never shown (fragments)
};

struct FollowCase {
    const char* name;
    std::vector<FollowStep> steps;
};

const char* const kEditLeft = "Le modifiche al documento non sono state salvate";
const char* const kBuildAgain = "Crearla di nuovo dal documento salvato";
const char* const kDuplicate = "Nome file duplicato";
const char* const kSavedWithData = ", con i dati della fattura elettronica.";
const char* const kBuiltOnly =
    "Il documento non \xE8 stato modificato: \xE8 cambiata solo la sua fattura elettronica, "
    "appena creata con \"Crea doc. Xml\", che resta solo se si salva il documento";
const char* const kKeptSigned =
    "\xE8 gi\xE0 stato firmato e resta com'\xE8: quello da firmare e inviare \xE8 il nuovo file";
const char* const kKeptSent = "\xE8 gi\xE0 stato trasmesso e resta com'\xE8; il suo esito non \xE8 registrato";
const char* const kToSend = "quello da firmare e inviare \xE8 il nuovo file";
const char* const kRefusedKept = "\xE8 stato scartato dal Sistema di Interscambio (Notifica di scarto del 10/01/";
const char* const kDeliveredAsked = "risulta consegnata o messa a disposizione del destinatario (Ricevuta di consegna";
const char* const kNotToSend =
    "NON \xE8 da inviare: il Sistema di Interscambio lo scarterebbe come duplicato (codice "
    "00404)";

// A new invoice: at the number proposed, or at `number` typed in the number window; with its printed
// number typed in "Testata" when `printed`.
FollowStep NewInvoice(double price, int number = 0, int printed = 0) {
    FollowStep s;
    s.price = price;
    s.number = number;
    s.renumber = printed;
    return s;
}
FollowStep Edit(int invoice, double price, int renumber, bool build, bool save) {
    FollowStep s;
    s.kind = FollowStep::Edit;
    s.number = invoice;
    s.price = price;
    s.renumber = renumber;
    s.build = build;
    s.save = save;
    return s;
}
FollowStep Step(FollowStep::Kind kind, int number, int to = 0) {
    FollowStep s;
    s.kind = kind;
    s.number = number;
    s.to = to;
    return s;
}
// The notification `outcome` recorded for the invoice's file, dated 10 January.
FollowStep Notified(int number, int outcome) {
    FollowStep s = Step(FollowStep::Notify, number);
    s.outcome = outcome;
    return s;
}
// The invoice's file recorded as signed, not sent (phases 1-2).
FollowStep SignedOnly(int number) {
    FollowStep s = Step(FollowStep::Sign, number);
    s.transmit = false;
    return s;
}
FollowStep Told(FollowStep s, std::vector<std::string> told, std::vector<std::string> notTold = {}) {
    s.told = std::move(told);
    s.notTold = std::move(notTold);
    return s;
}

class EInvoiceFollowsDocumentTest : public UnsavedEInvoiceTest, public testing::WithParamInterface<FollowCase> {
protected:
    // The line's description names the step that wrote the invoice: a file says whose it is.
    static std::string Description(size_t step) { return "Articolo del passo " + std::to_string(step); }

    // From the lines window: "Testata", the printed number typed or the date moved, "Dettaglio".
    static void Header(testing_support::ModalScript& s, const FollowStep& step) {
        if (step.renumber == 0 && !step.redate) return;
        s.Do([] { Child<QPushButton>(Lines(), "BitBtn5")->click(); })  // "Testata"
            .WaitForWindow("TFormMfat1")
            .Do([number = step.renumber, redate = step.redate] {
                auto* w = ActiveModalWindowOf<TFormMfat1>();
                if (number > 0) {
                    w->Edit2->selectAll();
                    QTest::keyClicks(w->Edit2, QString::number(number));
                }
                if (redate) {
                    const QDate d = w->DateTimePicker1->date();
                    w->DateTimePicker1->setDate(QDate(d.year(), d.month(), d.day() == 2 ? 3 : 2));
                }
                ClickButton("BitBtn3");  // "Dettaglio"
            })
            .WaitForWindow("TFormMfat3");
    }
    // From the lines window: "Fattura PA", "Crea doc. Xml" when `build`, then "Salva doc.", or back to the
    // lines with "Dettaglio".
    static void EInvoicePage(testing_support::ModalScript& s, bool build, bool save,
                             const std::string& progressive = {}) {
        s.Do([] { Child<QPushButton>(Lines(), "Button_FtPa")->click(); }).WaitForWindow("TFormDocXml");
        if (build)
            s.Do([progressive] {
                 testing_support::ChoosePrivateBuyer(*EInvoiceWindow());
                 if (!progressive.empty()) EInvoiceWindow()->Ed_ProgrFile1->setText(platform::ToQt(progressive));
                 EInvoiceWindow()->BitBtn1->click();  // "Crea doc. Xml"
             }).Then([] { return EInvoiceWindow() != nullptr; });
        if (save) {
            s.Do([] { EInvoiceWindow()->Button_Salva->click(); });  // "Salva doc."
        } else {
            s.Do([] { EInvoiceWindow()->Button_Dett->click(); }).WaitForWindow("TFormMfat3");
        }
    }
    // Leaves the lines window: "Salva", or "Annulla" answered "No".
    static void LeaveLines(testing_support::ModalScript& s, bool save) {
        s.Do([&s, save] {
            if (save) {
                ClickButton("BitBtn3");  // "Salva"
            } else {
                s.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche": no
                ClickButton("BitBtn1");                 // "Annulla"
            }
        });
    }

    void RunStep(const FollowStep& step, size_t index, testing_support::ModalScript& s) {
        switch (step.kind) {
        case FollowStep::New: {
            ToNewInvoiceLines(s, [number = step.number] {
                if (number > 0) {
                    auto* w = ActiveModalWindow();
                    w->findChild<QCheckBox*>("CheckBox_Mod")->setChecked(true);
                    w->findChild<QSpinBox*>("SpinEdit1")->setValue(number);
                }
            });
            s.Do([index, price = step.price] {
                TypeLine(1, platform::ToQt(Description(index)), "2", QString::number(int(price)), "22");
            });
            if (step.buildFirst) EInvoicePage(s, true, false);
            Header(s, step);
            EInvoicePage(s, step.build, step.save);
            if (!step.save) LeaveLines(s, false);
            Run(s, "&Fatture > Nuova");
            break;
        }
        case FollowStep::Edit: {
            s.WaitForWindow("TFormNumFat")
                .Do([number = step.number] {
                    ActiveModalWindow()->findChild<QSpinBox*>("SpinEdit1")->setValue(number);
                    ClickButton("BitBtn1");  // "Modifica"
                })
                .WaitForWindow("TFormMfat3");
            if (step.price > 0)
                s.Do([price = step.price] {
                    EXPECT_TRUE(TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcPrice),
                                               QString::number(int(price))));
                });
            Header(s, step);
            if (step.build) {
                EInvoicePage(s, true, step.save, step.progressive);
                if (!step.save) LeaveLines(s, false);
            } else {
                LeaveLines(s, step.save);
            }
            Run(s, "&Fatture > &Modifica");
            break;
        }
        case FollowStep::DeleteRange:
        case FollowStep::DeleteYear: {
            const bool year = step.kind == FollowStep::DeleteYear;
            s.WaitForWindow("TFormCancDc").Do([&step, year] {
                auto* w = ActiveModalWindowOf<admin::TFormCancDc>();
                w->RadioGroupScelta->Button(year ? 2 : 1)->click();
                if (!year) {
                    w->SpinEditDal->setValue(step.number);
                    w->SpinEditAl->setValue(step.to);
                }
                w->BitBtnCancella->click();
            });
            Run(s, "&Fatture > Cancella");
            break;
        }
        case FollowStep::Sign:
        case FollowStep::PdfPhases: {
            // The life-cycle record given what the user records in its window: the signed file and the
            // transmission of the e-invoice; or a PDF and its signed file for a document sent on paper.
            LoadInvoice(step.number);
            const std::string recordPath = einvoice::LoadCurrentLifecycleRecord();
            const bool pdf = step.kind == FollowStep::PdfPhases;
            const std::string signedName = pdf ? "doc_old.pdf.p7m" : einvoice::CurrentLifecycle.Ed_Fs1_File + ".p7m";
            ASSERT_TRUE(platform::WriteTextLines(core::BuildPath(YearFolder(), signedName), {"firmato"}));
            if (pdf) {
                ASSERT_TRUE(platform::WriteTextLines(core::BuildPath(YearFolder(), "doc_old.pdf"), {"%PDF-1.4"}));
                einvoice::CurrentLifecycle.CheckBox_Fs1 = true;
                einvoice::CurrentLifecycle.Ed_Fs1_File = "doc_old.pdf";
            }
            ASSERT_TRUE(einvoice::RecordSignedFile(recordPath, signedName));
            m_signed.insert(CurrentDocumentLines ? CurrentDocumentLines->REC.DSCR : "");
            if (!pdf && step.transmit) {
                ASSERT_TRUE(einvoice::RecordTransmission());
            }
            break;
        }
        case FollowStep::Notify: {
            // A notification of the exchange system about the sent file, as the life-cycle window records it.
            LoadInvoice(step.number);
            const std::string recordPath = einvoice::LoadCurrentLifecycleRecord();
            einvoice::CurrentLifecycle.CheckBox_Fs4 = true;
            einvoice::NotificationRow& row = einvoice::CurrentLifecycle.StringGrid_Fs4[1];
            row[1] = "10/01/" + std::to_string(core::TodayYear);
            row[2] = std::to_string(step.outcome);
            row[3] = core::FileBaseName(einvoice::CurrentLifecycle.Ed_Fs1_File) + "_notifica.xml";
            ASSERT_TRUE(einvoice::SaveLifecycleRecord(recordPath));
            break;
        }
        }
    }

    // After an edit that typed a new "Progressivo file" and built: the invoice has one file to send, the one its
    // record names, under the new progressive when the edit was saved and under the old one when it was left;
    // the other name has no file where anything is sent or signed from, and the name left by a save went to
    // "Scartati" with its copies. `first`: the invoice's file was its first build's (`FileName()`).
    void ExpectProgressiveFollowed(const FollowStep& step, bool first) {
        LoadInvoice(step.number);
        einvoice::LoadCurrentLifecycleRecord();
        const std::string recorded = core::UpperText(einvoice::CurrentLifecycle.Ed_Fs1_File);
        const std::string typed = core::UpperText("_" + step.progressive + ".xml");
        const std::string old = core::UpperText(FileName());
        if (first && step.save) {
            ASSERT_GE(recorded.size(), typed.size());
            EXPECT_EQ(recorded.substr(recorded.size() - typed.size()), typed) << recorded;
        } else if (first) {
            EXPECT_EQ(recorded, old);
        }
        std::vector<std::string> sendable;
        for (const std::string& folder : {std::string(core::EInvoiceFolder), YearFolder()})
            for (const platform::FolderEntry& e : einvoice_state::ListDataFolder(folder)) {
                const std::string upper = core::UpperText(e.name);
                if (e.folder || !platform::MatchesFileMask(e.name, "*.xml")) continue;
                sendable.push_back(upper);
                EXPECT_EQ(upper, recorded) << core::BuildPath(folder, e.name) << " is a second file of the invoice";
            }
        EXPECT_EQ(sendable.size(), 2u) << "the file and its year-folder copy";
        // Saved: the old file, as "<old name>_precedente"; left: the build, as "…_<progressive>_non_salvato".
        const std::string asideMark = step.save ? core::FileBaseName(old) + "_PRECEDENTE"
                                                : core::UpperText("_" + step.progressive + "_NON_SALVATO");
        bool setAside = false;
        for (const platform::FolderEntry& e : einvoice_state::ListDataFolder(einvoice::RefusedEInvoiceFolder()))
            setAside |= !e.folder && core::UpperText(e.name).find(asideMark) != std::string::npos;
        EXPECT_TRUE(setAside) << "the file no longer the invoice's is not in " << einvoice::RefusedEInvoiceFolder();
    }

    // Every live invoice's e-invoice states it as saved (einvoice_state_check.h).
    void ExpectEInvoicesStateTheirInvoices() { einvoice_state::ExpectEInvoicesStateTheirInvoices(m_givenTo, m_signed); }
    std::map<std::string, std::string> m_givenTo;  // every file name given in the case -> the invoice's description
    std::set<std::string> m_signed;                // invoices whose signature the user recorded

    static void LoadInvoiceArchive() {
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = core::TodayYear;
        SetCurrentSeries(0);
        LoadCurrentDocParams();
    }
};

}  // namespace

TEST_P(EInvoiceFollowsDocumentTest, EveryInvoicesFileRegisterEntryAndRecordStateItAsSaved) {
    const FollowCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size() && !HasFailure(); ++i) {
        const FollowStep& step = c.steps[i];
        SCOPED_TRACE("passo " + std::to_string(i));
        testing_support::ModalScript s;
        if (step.kind == FollowStep::DeleteYear) s.Answers().push_back(core::AnswerYes);
        // A rebuild of a signed (or sent) invoice: its file and copies as they stand, never written over.
        std::map<std::string, std::string> sentFiles;
        std::string sentName, description;
        if (step.kind == FollowStep::Edit && step.build) {
            LoadInvoice(step.number);
            description = CurrentDocumentLines ? CurrentDocumentLines->REC.DSCR : "";
            einvoice::LoadCurrentLifecycleRecord();
            if (m_signed.count(description)) {
                sentName = einvoice::CurrentLifecycle.Ed_Fs1_File;
                for (const std::string& path :
                     {core::BuildPath(core::EInvoiceFolder, sentName), core::BuildPath(YearFolder(), sentName),
                      core::BuildPath(YearFolder(), einvoice::CurrentLifecycle.Ed_Fs2_File)})
                    ASSERT_TRUE(platform::ReadWholeFile(path, 1 << 20, sentFiles[path])) << path;
            }
        }
        RunStep(step, i, s);
        if (step.kind != FollowStep::Sign && step.kind != FollowStep::PdfPhases && step.kind != FollowStep::Notify) {
            ASSERT_TRUE(s.Finished());
        }
        for (const std::string& text : step.told) EXPECT_TRUE(s.SawMessage(text)) << text;
        for (const std::string& text : step.notTold) EXPECT_FALSE(s.SawMessage(text)) << text;
        EXPECT_FALSE(s.SawMessage(kDuplicate));
        if (step.kind == FollowStep::Edit && step.build && step.save) {
            for (const auto& [path, bytes] : sentFiles) {
                std::string now;
                EXPECT_TRUE(platform::ReadWholeFile(path, 1 << 20, now) && now == bytes) << path << " changed";
            }
            // The invoice's file now is the rebuild's, under another name than the sent one; not signed.
            LoadInvoice(step.number);
            einvoice::LoadCurrentLifecycleRecord();
            if (!sentName.empty()) {
                EXPECT_NE(core::UpperText(einvoice::CurrentLifecycle.Ed_Fs1_File), core::UpperText(sentName));
            }
            m_signed.erase(description);
        }
        if (step.kind == FollowStep::Edit && !step.progressive.empty()) ExpectProgressiveFollowed(step, i == 1);
        ExpectEInvoicesStateTheirInvoices();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EInvoiceFollowsDocumentTest,
    testing::Values(
        FollowCase{"EditedRebuiltAndLeft",
                   {NewInvoice(100), Told(Edit(1, 300, 0, true, false),
                                          {"Vuoi salvare le modifiche", kEditLeft, "_non_salvato.xml"}, {kBuiltOnly})}},
        // A rebuild of an invoice at each phase of its life: only a file never signed nor sent is written over;
        // a signed or sent one stays as it is, and the rebuild takes the name of a new sending, told.
        FollowCase{"RebuiltAtPhase1",
                   {NewInvoice(100), Told(Edit(1, 300, 0, true, true), {kSavedWithData}, {kKeptSigned, kKeptSent})}},
        FollowCase{"RebuiltAtPhases12",
                   {NewInvoice(100), SignedOnly(1), Told(Edit(1, 300, 0, true, true), {kKeptSigned, kSavedWithData})}},
        FollowCase{"RebuiltAtPhases123",
                   {NewInvoice(100), Step(FollowStep::Sign, 1),
                    Told(Edit(1, 300, 0, true, true), {kKeptSent, kSavedWithData}, {kKeptSigned}),
                    Edit(1, 400, 0, true, true)}},
        // What the rebuild proposes follows the sending's outcome: a refused file is sent again under the same
        // number; a delivered one is corrected by a credit note, so a new file is asked for first and is no file
        // to send (the exchange system would refuse it as a duplicate).
        FollowCase{"RebuiltAfterARefusal",
                   {NewInvoice(100), Step(FollowStep::Sign, 1), Notified(1, 1),
                    Told(Edit(1, 300, 0, true, true), {kRefusedKept, kToSend, kSavedWithData},
                         {kDeliveredAsked, kNotToSend})}},
        FollowCase{"RebuiltAfterADelivery",
                   {NewInvoice(100), Step(FollowStep::Sign, 1), Notified(1, 3),
                    Told(Edit(1, 300, 0, true, true), {kDeliveredAsked, kNotToSend, kSavedWithData},
                         {kToSend, "- inviarla"})}},
        // A new "Progressivo file" typed in an edit and built: left, the invoice keeps its one file; saved, the
        // file under the old name is no longer sendable beside the new one.
        FollowCase{"ANewProgressiveBuiltAndLeft", {NewInvoice(100), [] {
                                                       FollowStep s = Told(Edit(1, 300, 0, true, false), {kEditLeft});
                                                       s.progressive = "00099";
                                                       return s;
                                                   }()}},
        FollowCase{"ANewProgressiveBuiltAndSaved", {NewInvoice(100), [] {
                                                        FollowStep s = Edit(1, 300, 0, true, true);
                                                        s.progressive = "00099";
                                                        return s;
                                                    }()}},
        FollowCase{"RebuiltAfterSendingAndLeft",
                   {NewInvoice(100), Step(FollowStep::Sign, 1), Told(Edit(1, 300, 0, true, false), {kEditLeft})}},
        FollowCase{"RenumberedWithoutABuildThenANewInvoiceOfTheOldNumber",
                   {NewInvoice(100), Told(Edit(1, 0, 5, false, true), {kBuildAgain, "_numero_cambiato.xml"}),
                    NewInvoice(50, 0, 1)}},
        FollowCase{"RenumberedWithABuildThenANewInvoiceOfTheOldNumber",
                   {NewInvoice(100), Told(Edit(1, 0, 5, true, true), {}, {kBuildAgain}), NewInvoice(50, 0, 1)}},
        FollowCase{"RedatedWithoutABuild", {NewInvoice(100), [] {
                                                FollowStep s = Told(Edit(1, 0, 0, false, true), {kBuildAgain, " del "});
                                                s.redate = true;
                                                return s;
                                            }()}},
        FollowCase{"RenumberedRebuiltAndLeft",
                   {NewInvoice(100), Told(Edit(1, 0, 5, true, false), {kEditLeft})}},
        FollowCase{"ANewInvoiceRenumberedAfterItsBuildAndBuiltAgain",
                   {[] {
                       FollowStep s = Told(NewInvoice(100), {kSavedWithData}, {kBuildAgain});
                       s.buildFirst = true;
                       s.renumber = 7;
                       return s;
                   }()}},
        FollowCase{"ANewInvoiceRenumberedAfterItsBuildAndSavedWithoutOne",
                   {[] {
                       FollowStep s = Told(NewInvoice(100), {kBuildAgain, "_numero_cambiato.xml"}, {kSavedWithData});
                       s.buildFirst = true;
                       s.renumber = 7;
                       s.build = false;
                       return s;
                   }()}},
        FollowCase{"DeletedByRangeThenANewInvoiceOfItsNumber",
                   {NewInvoice(100), NewInvoice(80), Step(FollowStep::Sign, 2),
                    Told(Step(FollowStep::DeleteRange, 2, 2), {"_cancellato"}), NewInvoice(50, 2)}},
        FollowCase{"APaperDocumentDeletedByRangeThenANewInvoiceOfItsNumber",
                   {NewInvoice(100), [] {
                        FollowStep s = NewInvoice(80);
                        s.build = false;
                        s.save = true;
                        return s;
                    }(),
                    Step(FollowStep::PdfPhases, 2), Told(Step(FollowStep::DeleteRange, 2, 2), {"_cancellato"}),
                    NewInvoice(50)}},
        FollowCase{"TheWholeYearDeletedThenANewInvoiceOne",
                   {NewInvoice(100), Step(FollowStep::Sign, 1), Step(FollowStep::DeleteYear, 0),
                    NewInvoice(50)}}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });
