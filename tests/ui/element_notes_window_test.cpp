// The element's notes window from the editor: viewing an element shows its notes read-only and
// never saves them, changing it saves what was typed; a destination table that cannot be saved is
// reported and nothing is picked.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include "archives/element_editor.h"
#include "archives/element_list_fixture.h"
#include "archives/element_notes.h"
#include "archives/goods_destinations.h"
#include "archives/ui/tform_arnote.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_tab_d_m.h"
#include "element_editor_fixture.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/pdf_tools.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::FieldSpec;

namespace {

class ElementNotesWindowTest : public testing_support::ElementEditorFixture {
protected:
    void SetUp() override {
        ElementEditorFixture::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        ClientsArchive->NUMARCH = 1;
        testing_support::DefineFields(*ClientsArchive, {FieldSpec("CODICE", 6), FieldSpec("Ragione Sociale", 30)});
        testing_support::WriteAndLoadArchive(*ClientsArchive,
                                             {testing_support::MakeRecord(*ClientsArchive, {"000001", "Primo"})});
        ASSERT_NE(ClientsArchive->PE, nullptr);
        ASSERT_TRUE(SaveNoteLines(*ClientsArchive, ClientsArchive->PE->CodiceInt, {"vecchia nota"}));
    }
    void TearDown() override {
        SetArNoteTestDriver(nullptr);
        SetTabDMTestDriver(nullptr);
        ElementEditorFixture::TearDown();
    }
    std::vector<std::string> StoredNotes() {
        std::vector<std::string> lines;
        LoadNoteLines(*ClientsArchive, ClientsArchive->PE->CodiceInt, lines, false);
        return lines;
    }
};

}  // namespace

TEST_F(ElementNotesWindowTest, NotesAreReadOnlyWhenViewingAndSavedWhenChanging) {
    struct Case {
        int mode;
        bool editable;
        std::vector<std::string> stored;
    } cases[] = {
        {EditorView, false, {"vecchia nota"}},
        {EditorDelete, false, {"vecchia nota"}},
        {EditorModify, true, {"nuova nota"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SaveNoteLines(*ClientsArchive, ClientsArchive->PE->CodiceInt, {"vecchia nota"}));
        bool notesShown = false;
        SetArNoteTestDriver([&](TFormArNote& w) {
            notesShown = true;
            EXPECT_EQ(platform::FromQt(w.RichEdit1->toPlainText()), "vecchia nota") << c.mode;
            EXPECT_EQ(w.RichEdit1->isReadOnly(), !c.editable) << c.mode;
            EXPECT_EQ(w.BitBtn1->isVisibleTo(&w), c.editable) << c.mode;
            // Typed anyway (the way a read-only check could be bypassed) and confirmed.
            w.RichEdit1->setPlainText("nuova nota");
            return int(QDialog::Accepted);
        });
        SetInserTestDriver([&](TFormInser& w) {
            w.BitBtn_Note->click();
            return int(QDialog::Rejected);
        });
        EditArchiveElement(ClientsArchive, ClientsArchive->PE, c.mode);
        EXPECT_TRUE(notesShown) << c.mode;
        EXPECT_EQ(StoredNotes(), c.stored) << c.mode;
    }
}

// Notes typed with letters the records cannot hold reach the notes file as their Latin letters, told once
// naming the field; a character with no Latin form is refused at "OK", naming the field, and the window
// stays open on the text as typed. "Copia in" writes the note as the records hold it.
TEST_F(ElementNotesWindowTest, TypedNotesReachTheFileAsTheRecordsHoldThem) {
    const QString chinese = QString::fromUtf8("Consegna a \xC5\x81\xC3\xB3\x64\xC5\xBA\nper \xE5\x8C\x97\xE4\xBA\xAC");
    const QString polish = QString::fromUtf8("Consegna a \xC5\x81\xC3\xB3\x64\xC5\xBA\nentro venerd\xC3\xAC");
    const std::string exchange = core::ExchangeFolder;
    core::ExchangeFolder = Base() + "Scambio/";
    WriteFile("Scambio/.keep", "");
    int refusedResult = -1;
    QString kept;
    SetArNoteTestDriver([&](TFormArNote& w) {
        w.RichEdit1->setPlainText(chinese);
        w.BitBtn1->click();
        refusedResult = w.result();
        kept = w.RichEdit1->toPlainText();
        w.RichEdit1->setPlainText(polish);
        w.BitBtn3->click();  // "Copia in"
        w.BitBtn1->click();
        return w.result();
    });
    SetInserTestDriver([&](TFormInser& w) {
        w.BitBtn_Note->click();
        return int(QDialog::Rejected);
    });
    EditArchiveElement(ClientsArchive, ClientsArchive->PE, EditorModify);
    EXPECT_EQ(refusedResult, int(QDialog::Rejected));
    EXPECT_EQ(kept, chinese);
    EXPECT_TRUE(
        messages.Contains("Campo \"Note\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, che "
                          "non hanno una lettera latina corrispondente: il testo non \xE8 stato accettato, "
                          "scriverlo senza"));
    EXPECT_TRUE(
        messages.Contains("Campo \"Note\": l'archivio non pu\xF2 contenere alcune lettere, scritte con la "
                          "lettera latina semplice: L barrata come \"L\", z con accento acuto come \"z\""));
    const std::vector<std::string> recorded = {
        "Consegna a L\xF3"
        "dz",
        "entro venerd\xEC"};
    EXPECT_EQ(StoredNotes(), recorded);
    std::vector<std::string> copied;
    EXPECT_TRUE(platform::ReadTextLines(Base() + "Scambio/App_Note.tmp", copied));
    EXPECT_EQ(copied, recorded);
    core::ExchangeFolder = exchange;
}

TEST_F(ElementNotesWindowTest, UnsavableDestinationTableIsReportedAndNothingIsPicked) {
    // No table yet: the window opens in edit mode; the table's folder does not exist.
    core::ArchivesFolder = Base() + "manca/del/tutto/";
    SetTabDMTestDriver([](TFormTab_D_M& w) {
        EXPECT_TRUE(w.editMode);
        core::SetGridCell(w.StringGrid1, 1, 0, "Magazzino");
        core::SetGridCell(w.StringGrid1, 1, 1, "Via Roma 1");
        w.StringGrid1->setCurrentCell(1, 0);
        w.BitBtn1->click();
        return w.result();
    });
    std::string result;
    ChooseDestination("Destinazioni", "Dm_1_1", "prima|via|citta|", result);
    EXPECT_TRUE(messages.Contains("non salvata"));
    EXPECT_FALSE(DestinationPickConfirmed);
    EXPECT_EQ(result, "prima|via|citta|");
}

// "Stampa" is offered: the print dialog first (nothing printed when cancelled), then the note as it stands,
// under the job name "Stampa".
TEST_F(ElementNotesWindowTest, StampaPrintsTheNoteAfterThePrintDialog) {
    ASSERT_TRUE(SaveNoteLines(*ClientsArchive, ClientsArchive->PE->CodiceInt, {"Chiamare prima delle 10"}));
    const std::string printed = Base() + "nota.pdf";
    QPrinter& printer = printing::ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    std::vector<bool> answers = {false, true};
    printing::SetGridPrintDialogHook([&answers](bool) {
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    SetArNoteTestDriver([&](TFormArNote& w) {
        EXPECT_FALSE(w.BitBtn5->isHidden());
        w.BitBtn5->click();  // the dialog cancelled
        EXPECT_FALSE(QFile::exists(QString::fromStdString(printed)));
        w.BitBtn5->click();
        return int(QDialog::Rejected);
    });
    SetInserTestDriver([&](TFormInser& w) {
        w.BitBtn_Note->click();
        return int(QDialog::Rejected);
    });
    EditArchiveElement(ClientsArchive, ClientsArchive->PE, EditorView);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(printer.docName(), "Stampa");
    EXPECT_NE(testing_support::PdfText(printed).find("Chiamare prima delle 10"), std::string::npos);
    printer.setOutputFileName(QString());
}
