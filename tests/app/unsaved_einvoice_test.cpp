// What a new invoice's e-invoice page makes belongs to that invoice, through the program's menus and its
// windows under their real modal loops: an invoice left without a save after "Crea doc. Xml" takes its
// file, copies, registered name and life-cycle record away (the file moved where the user is told), so
// that the next invoice of that number starts with none of them; an invoice that another workstation's
// save pushes to the next number at its own save takes its record along. And the lines window's linked
// file, whatever the case of its extension.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <sys/wait.h>
#include <unistd.h>

#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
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
        client = AddClient({{1, "Bianchi Costruzioni S.p.A."},
                            {3, "Via Emilia 40"},
                            {6, "40100"},
                            {4, "Bologna"},
                            {5, "BO"},
                            {9, "00743110157"}});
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
             QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcDescription), "Consulenza tecnica"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcQuantity), "2"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcPrice), "100"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcVat), "22"));
             Child<QPushButton>(Lines(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([] {
                auto* w = EInvoiceWindow();
                w->CheckBox_Altre6x->setChecked(true);
                w->RadioButton_Prv6->click();
                w->Ed_CodUf1->setText("ABC1234");
                w->BitBtn1->click();  // "Crea doc. Xml"
            })
            .Then([&s] { return s.SawMessage("FatturaPA in formato XML creata con successo."); })
            .Then([] { return EInvoiceWindow() != nullptr; });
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
    // Works the windows of a main-menu command with the script (each command its own script: a script
    // answers message windows for as long as it lives).
    void Run(testing_support::ModalScript& s, const std::string& path) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        s.Start();
        action->trigger();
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
        bool builtRecorded = false;
        std::string builtPhases;
        ToBuiltEInvoice(s);
        s.Do([&] {
             builtPhases = Phases(&builtRecorded);
             EInvoiceWindow()->Button_Dett->click();  // back to the lines
         })
            .WaitForWindow("TFormMfat3")
            .Do([&] {
                s.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche": no
                ClickButton("BitBtn1");                 // "Annulla"
            });
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
        // Built, the invoice had its file, its copy, its name and its emission.
        EXPECT_EQ(builtPhases, "1|" + name + "||");
        EXPECT_TRUE(builtRecorded);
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
             QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcDescription), "Cavo di rete"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcQuantity), "1"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcPrice), "50"));
             EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcVat), "22"));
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

// Another workstation saves invoice 1 while this one builds the e-invoice of its own new invoice 1: the save
// moves it to number 2. With the printed number its own, the invoice keeps its file, its name and its
// record, now under number 2; with the printed number following the internal one, the file states a number
// the invoice no longer has and is taken away as if unsaved, the user told to create it again. Either way
// its linked file takes the new number's name. Invoice 1 shows nothing of either.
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
            ReadDocumentKey(true, false);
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
        EXPECT_FALSE(IsXmlFileNameRegistered(core::FileBaseName(name)));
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
