// The element editor driven offscreen: values typed into the real grid, saved, found again after
// reloading the archive from disk; checks answered through the recording message backend; locks
// held by another workstation; the article stock movement through the documents' hook.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>

#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/ui/window_kit.h"
#include "core/named_locks.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::FieldSpec;

namespace {

class ElementEditorTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetArchiveGlobals();
        core::ArchivesFolder = ".Archivi/";
        core::SetTodayAndFormatVersion(12, 3, 2024);
        core::ThousandsSeparatorMode = 0;
        WriteFile("Dati/Archivi/.keep", "");
    }
    void TearDown() override {
        SetInserTestDriver(nullptr);
        SetArchiveSearchHook(nullptr);
        ArchiveServices = {};
        core::MultiWorkstationEnabled = false;
        core::WorkstationNumber = 1;
        ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }

    // The clients archive: code, name, VAT, fiscal code, a short date, an amount, a locked field.
    RecArchivio& MakeClients() {
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        ClientsArchive->NUMARCH = 1;
        testing_support::DefineFields(*ClientsArchive, {FieldSpec("CODICE", 6), FieldSpec("Ragione Sociale", 30),
                                                        FieldSpec("Partita IVA", 11), FieldSpec("Codice Fiscale", 16),
                                                        FieldSpec("Data", 8), FieldSpec("Fido Concesso", 10, 1, 12),
                                                        FieldSpec("Bloccato", 10)});
        ClientsArchive->DatiCampi[5].NUMOK = 2;
        ClientsArchive->DatiCampi[7].MODIF = 2;
        testing_support::WriteAndLoadArchive(*ClientsArchive,
                                             {testing_support::MakeRecord(*ClientsArchive, {"000001", "Primo"})});
        ClientsArchive->DAT.ControllarePivaOk = true;
        ClientsArchive->DAT.ControllareCFisOk = true;
        ClientsArchive->DAT.CAMPO_EL_CONTR = 2;
        EXPECT_TRUE(SaveArchiveOptions(*ClientsArchive));
        return *ClientsArchive;
    }

    static void Type(TFormInser& w, int row, const std::string& text) {
        w.StringGridk2->setCurrentCell(row, 2);
        w.StringGridk2->item(row, 2)->setText(platform::ToQt(text));  // the cell editor's commit
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.StringGridk2, &enter);
    }
    static std::string Cell(TFormInser& w, int row) { return core::GridCell(w.StringGridk2, row, 2); }
};

TEST_F(ElementEditorTest, InsertedClientIsSavedLoggedAndFoundAfterReload) {
    RecArchivio& clients = MakeClients();
    SetInserTestDriver([&](TFormInser& w) {
        EXPECT_EQ(w.windowTitle(), "Inserisci Cliente");
        EXPECT_EQ(w.StringGridk2->rowCount(), 7);
        EXPECT_EQ(core::GridCell(w.StringGridk2, 1, 1), "* Ragione Sociale");
        EXPECT_EQ(w.BitBtn1->text(), "&Salva");
        Type(w, 0, "000007");
        Type(w, 1, "  Rossi   Mario  ");
        Type(w, 2, "1234567890");          // 10 digits: padded, then found wrong
        Type(w, 3, "rssmra80a01h501u");    // upper-cased and accepted
        Type(w, 4, "05/03/2018");
        Type(w, 5, "1234567");
        EXPECT_EQ(Cell(w, 1), "Rossi Mario");
        EXPECT_EQ(Cell(w, 2), "01234567890");
        EXPECT_EQ(Cell(w, 3), "RSSMRA80A01H501U");
        EXPECT_EQ(Cell(w, 4), "05/03/18");
        EXPECT_EQ(Cell(w, 5), "1234567,00");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, false, true, false));
    EXPECT_TRUE(messages.Contains("Partita IVA errata"));
    EXPECT_FALSE(messages.Contains("Codice Fiscale errato"));
    std::vector<std::string> log;
    ASSERT_TRUE(platform::ReadTextLines(core::GetActivityLogPath(1), log));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Inserisci Cliente: Rossi Mario"), std::string::npos);

    ASSERT_TRUE(LoadArchive(clients, "CLIENTI", false, true));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Primo", "Rossi Mario"}));
    PuntElem added = clients.PE->Psucc;
    ASSERT_NE(added, nullptr);

    // Reopening shows the same values; a change is saved in place.
    SetInserTestDriver([&](TFormInser& w) {
        EXPECT_EQ(w.windowTitle(), "Modifica Cliente");
        EXPECT_EQ(Cell(w, 2), "01234567890");
        EXPECT_EQ(Cell(w, 5), "1234567,00");
        Type(w, 1, "Rossi Maria");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&clients, added, EditorModify));
    ASSERT_TRUE(LoadArchive(clients, "CLIENTI", false, true));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Primo", "Rossi Maria"}));
    EXPECT_EQ(testing_support::FieldColumn(clients, 5), (std::vector<std::string>{"", "05/03/18"}));
}

TEST_F(ElementEditorTest, LockedFieldCannotBeTypedAndEmptyControlFieldAsksBeforeInserting) {
    RecArchivio& clients = MakeClients();
    SetInserTestDriver([&](TFormInser& w) {
        Type(w, 6, "prova");
        w.StringGridk2->setCurrentCell(0, 2);  // leaving the row restores it
        EXPECT_EQ(Cell(w, 6), "");
        EXPECT_TRUE(messages.Contains("Campo \"Bloccato\" non modificabile (sbloccabile da Archivi ... Dati Campi)"));
        messages.answers = {core::AnswerNo};
        w.BitBtn1->click();  // "Ragione Sociale" is empty: "No" keeps the window open, nothing inserted
        EXPECT_TRUE(messages.Contains("Campo \"Ragione Sociale\" vuoto confermi inserimento"));
        EXPECT_EQ(CountElements(clients.PE), 1);
        w.StringGridk2->setCurrentCell(1, 2);
        Type(w, 1, "Bianchi");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, false, false, false));
    EXPECT_EQ(CountElements(clients.PE), 2);
}

TEST_F(ElementEditorTest, SameFieldForVatAndFiscalCodeReportsOnceAndDuplicateIsWarned) {
    RecArchivio& clients = MakeClients();
    clients.DAT.ContrDuplInserOk = true;
    EditorCheckRoles roles = GetEditorCheckRoles(clients, EditorInsert);
    EXPECT_EQ(roles.vat, 3);
    EXPECT_EQ(roles.fiscal, 4);
    EXPECT_EQ(roles.duplicate, 2);
    roles.fiscal = roles.vat;
    FieldValues values = ValuesFromRecord(clients, testing_support::MakeRecord(clients, {}));
    values[3] = "RSSMRA80A01H501U";  // a valid fiscal code in the shared field: no error
    ConfirmFieldValue(clients, roles, EditorInsert, 3, nullptr, values);
    values[3] = "12345";
    ConfirmFieldValue(clients, roles, EditorInsert, 3, nullptr, values);
    int errors = 0;
    for (const auto& m : messages.shown) errors += m.text.find("Dati Fiscali errati") != std::string::npos;
    EXPECT_EQ(errors, 1);
    values[2] = "primo";
    ConfirmFieldValue(clients, roles, EditorInsert, 2, nullptr, values);
    EXPECT_TRUE(messages.Contains("ATTENZIONE, campo duplicato"));
    // "+" takes the value of the row above.
    values[2] = "+";
    const std::string above = "Sopra";
    ConfirmFieldValue(clients, roles, EditorInsert, 2, &above, values);
    EXPECT_EQ(values[2], "Sopra");
}

TEST_F(ElementEditorTest, DeleteRemovesTheElementFromMemoryAndFile) {
    RecArchivio& clients = MakeClients();
    SetInserTestDriver([&](TFormInser& w) {
        EXPECT_EQ(w.windowTitle(), "Cancella Cliente");
        EXPECT_EQ(w.BitBtn1->text(), "Cancella");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&clients, clients.PE, EditorDelete));
    EXPECT_EQ(clients.PE, nullptr);
    ASSERT_TRUE(LoadArchive(clients, "CLIENTI", false, true));
    EXPECT_EQ(CountElements(clients.PE), 0);
}

TEST_F(ElementEditorTest, ViewWalksTheChosenElementsAndStopsWhenClosed) {
    RecArchivio& clients = MakeClients();
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(InsertNewElement(clients, testing_support::MakeRecord(clients, {"", "E" + std::to_string(i)}), "x"),
                  nullptr);
    SetArchiveSearchHook([](RecArchivio& a, const std::string& title, bool, bool, bool) {
        EXPECT_EQ(title, "Clienti da Zorurozazore");
        SetAllElementsSelected(a.PE, true);
        return true;
    });
    std::vector<std::string> shown;
    SetInserTestDriver([&](TFormInser& w) {
        shown.push_back(platform::FromQt(w.Label1->text()) + (w.BitBtn1->isVisibleTo(&w) ? " Ok" : ""));
        if (shown.size() == 2) return int(QDialog::Rejected);  // closed: the walk stops
        w.BitBtn1->click();
        return w.result();
    });
    EditArchiveElements(&clients, EditorView);
    EXPECT_EQ(shown, (std::vector<std::string>{"Restano 2 Ok", "Restano 1 Ok"}));
}

TEST_F(ElementEditorTest, ElementLockedByAnotherWorkstationIsNotOpened) {
    RecArchivio& clients = MakeClients();
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    core::WorkstationUserName = "SERVER";
    ASSERT_TRUE(core::CreateSlotFile());
    core::ResetNamedLocks();
    std::string name;
    MakeElementLockName("RecArc", AClienti7, clients.PE->CodiceInt, name);
    core::WorkstationNumber = 2;
    core::WorkstationUserName = "MARIO";
    ASSERT_TRUE(core::TryAcquireNamedLock(name));
    core::WorkstationNumber = 1;
    core::WorkstationUserName = "SERVER";
    int shown = 0;
    SetInserTestDriver([&](TFormInser&) { return ++shown, int(QDialog::Rejected); });
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(EditArchiveElement(&clients, clients.PE, EditorModify));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(messages.Contains("risulta occupato dalla postazione"));
    // Viewing takes no lock.
    EXPECT_FALSE(EditArchiveElement(&clients, clients.PE, EditorView));
    EXPECT_EQ(shown, 1);
    core::MultiWorkstationEnabled = false;
}

TEST_F(ElementEditorTest, ChangedArticleQuantityRecordsOneMovementOfKind9) {
    AllocateArchive(ArticlesArchive, AArticoli78, "ARTICOLI");
    RecArchivio& articles = *ArticlesArchive;
    articles.NUMARCH = 0;
    articles.DAT.TipoArchArticoliOk = true;
    testing_support::DefineFields(articles, {FieldSpec("Codice Articolo", 10), FieldSpec("Descrizione", 20),
                                             FieldSpec("Unit\xE0 di Misura", 4),
                                             FieldSpec("Quantit\xE0 Attuale", 10, 1, 0)});
    testing_support::WriteAndLoadArchive(articles, {testing_support::MakeRecord(articles, {"A1", "Vite", "PZ", "10"})});
    articles.DAT.TipoArchArticoliOk = true;
    RebuildPredefinedFieldMap(articles);
    ASSERT_EQ(MapPredefinedField(articles, 22), 4);
    struct Movement { int kind; std::string old, fresh, code, party; };
    std::vector<Movement> moves;
    ArchiveServices.RecordStockAdjustment = [&](int kind, int, int, int, const std::string& quantity,
                                                const std::string& old, const std::string& fresh,
                                                const std::string& code, const std::string&, const std::string&,
                                                const std::string&, const std::string& party) {
        EXPECT_EQ(quantity, "");
        moves.push_back({kind, old, fresh, code, party});
    };
    SetInserTestDriver([&](TFormInser& w) {
        Type(w, 3, "7");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&articles, articles.PE, EditorModify));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].kind, 9);
    EXPECT_EQ(moves[0].old, "10");
    EXPECT_EQ(moves[0].fresh, "7");
    EXPECT_EQ(moves[0].code, "A1");
    EXPECT_EQ(moves[0].party, "Modifica Anagrafica");
}

TEST_F(ElementEditorTest, PresetsAndDirectSaveInsertWithoutShowingTheWindow) {
    RecArchivio& clients = MakeClients();
    ClearPresetFieldValues();
    AddPresetField("Verdi | Srl", 1);
    AddPresetFieldValue("ignored", 0, 0);
    EXPECT_EQ(PresetFieldNumbers, "1|");
    EXPECT_EQ(PresetFieldOffsets, "|");
    SetInserTestDriver([](TFormInser&) {
        ADD_FAILURE() << "a direct save shows no window";
        return 0;
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, true, false, true));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Primo", "Verdi   Srl"}));
}

}  // namespace
