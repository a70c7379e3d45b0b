// The element editor driven offscreen: values typed into the real grid, saved, found again after
// reloading the archive from disk; checks answered through the recording message backend; locks
// held by another workstation; the article stock movement through the documents' hook.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QApplication>

#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/municipality_fixture.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "element_editor_fixture.h"
#include "archives/search_groups.h"
#include "archives/ui/tform_riccat.h"
#include "archives/ui/tform_ricer.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/ui/window_kit.h"
#include "core/named_locks.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/ui/tform_antstgrf.h"
#include "support/test_support.h"
#include "support/window_controls.h"

using namespace archives;
using testing_support::FieldSpec;

namespace {

std::string ShownTexts(const core::RecordingMessageBackend& messages) {
    std::string all;
    for (const auto& e : messages.shown) all += e.text + "\n";
    return all;
}

class ElementEditorTest : public testing_support::ElementEditorFixture {
protected:
    void SetUp() override {
        ElementEditorFixture::SetUp();
        core::ThousandsSeparatorMode = 0;
    }
    void TearDown() override {
        SetSearchWindowTestDriver(nullptr);
        SetSearchGroupsTestDriver(nullptr);
        FreeSearchWindow();
        ArchiveServices = {};
        core::MultiWorkstationEnabled = false;
        core::WorkstationNumber = 1;
        ElementEditorFixture::TearDown();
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
        Type(w, 2, "1234567890");          // 10 digits that no zero makes a valid number: kept, found wrong
        Type(w, 3, "rssmra80a01h501u");    // upper-cased and accepted
        Type(w, 4, "05/03/2018");
        Type(w, 5, "1234567");
        EXPECT_EQ(Cell(w, 1), "Rossi Mario");
        EXPECT_EQ(Cell(w, 2), "1234567890");
        EXPECT_EQ(Cell(w, 3), "RSSMRA80A01H501U");
        EXPECT_EQ(Cell(w, 4), "05/03/18");
        EXPECT_EQ(Cell(w, 5), "1234567,00");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, false, true, false));
    EXPECT_TRUE(messages.Contains("Partita IVA errata: "));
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
        EXPECT_EQ(Cell(w, 2), "1234567890");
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

// "Salva" of a new client with "Segnala salvataggio" ticked says that the client was saved and under
// which code; the program-wide notice setting asks the same message without the box.
TEST_F(ElementEditorTest, SavedNewClientIsAnnouncedWithTheCodeItIsFoundBy) {
    struct Case {
        bool signal, notify;
        std::string typedCode, expected;  // expected "" : no message at all
    };
    const Case cases[] = {
        {true, false, "000007", "Inserimento effettuato: Cliente salvato con il codice 000007."},
        {false, true, "000008", "Inserimento effettuato: Cliente salvato con il codice 000008."},
        {false, false, "000009", ""},
    };
    RecArchivio& clients = MakeClients();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedCode);
        core::NotifyArchiveInsert = c.notify;
        messages.Clear();
        SetInserTestDriver([&](TFormInser& w) {
            w.CheckBox_Segnala->setChecked(c.signal);
            Type(w, 0, c.typedCode);
            Type(w, 1, "Cliente " + c.typedCode);
            w.BitBtn1->click();
            return w.result();
        });
        EXPECT_TRUE(InsertArchiveElement(&clients, false, true, false));
        std::vector<std::string> infos;
        for (const auto& m : messages.shown)
            if (m.kind == "message") infos.push_back(m.text);
        EXPECT_EQ(infos, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }
    // Without a code typed the element is named by its internal code.
    core::NotifyArchiveInsert = false;
    messages.Clear();
    SetInserTestDriver([&](TFormInser& w) {
        w.CheckBox_Segnala->setChecked(true);
        Type(w, 1, "Senza codice");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, false, true, false));
    PuntElem last = clients.PE;
    while (last->Psucc) last = last->Psucc;
    EXPECT_TRUE(messages.Contains("Cliente salvato con il codice " + std::to_string(last->CodiceInt) + "."));
}

// The town typed last, after the CAP and region: a CAP that is one of the town's (Roma has many) is kept
// without a question. A client abroad (fiscal country prefix not "IT") gets no Italian town list at all;
// an Italian one typing a town the list lacks gets the list.
TEST_F(ElementEditorTest, TownTypedAfterItsCapKeepsItAndAClientAbroadGetsNoItalianList) {
    std::vector<testing_support::MunicipalityRow> rows = testing_support::PostalRows();
    for (const char* cap : {"00150", "00184", "00199"}) rows.push_back({"ROMA", "RM", cap});
    WriteFile("Altri/Cap2014.cap", testing_support::BuildMunicipalityFile(rows));
    ResetMunicipalityState();
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ClientsArchive->NUMARCH = 1;
    testing_support::DefineFields(
        *ClientsArchive, {FieldSpec("Ragione Sociale", 30), FieldSpec("Citt\xE0", 30), FieldSpec("Provincia", 2),
                          FieldSpec("CAP", 5), FieldSpec("Regione", 20), FieldSpec("Prefisso fiscale paese (IT)", 2)});
    testing_support::WriteAndLoadArchive(*ClientsArchive, {});
    ClientsArchive->DAT.AggiornareCapOk = true;
    ASSERT_TRUE(SaveArchiveOptions(*ClientsArchive));
    int lists = 0;
    SetAggCapTestDriver([&](TFormAggCap& list) {
        ++lists;
        list.BitBtn2->click();
        return list.result();
    });
    struct Case {
        std::string country, cap, region, town;
        int lists;
        std::string townAfter, provinceAfter, capAfter;
    };
    const Case cases[] = {
        {"", "00184", "Lazio", "Roma", 0, "ROMA", "RM", "00184"},
        {"IT", "", "", "Roma", 1, "ROMA", "RM", ""},  // several CAPs, none picked: none put in
        {"FR", "75001", "", "Paris", 0, "Paris", "", "75001"},
        {"", "75001", "", "Paris", 1, "Paris", "", "75001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country + " " + c.town);
        lists = 0;
        messages.Clear();
        messages.defaultAnswer = core::AnswerNo;  // the element is not kept
        SetInserTestDriver([&](TFormInser& w) {
            Type(w, 0, "Cliente " + c.town);
            Type(w, 5, c.country);
            Type(w, 3, c.cap);
            Type(w, 4, c.region);
            Type(w, 1, c.town);
            EXPECT_EQ(Cell(w, 1), c.townAfter);
            EXPECT_EQ(Cell(w, 2), c.provinceAfter);
            EXPECT_EQ(Cell(w, 3), c.capAfter);
            EXPECT_EQ(Cell(w, 4), c.region.empty() && c.provinceAfter == "RM" ? "LAZIO" : c.region);
            w.BitBtn_Chiudi->click();
            return w.result();
        });
        InsertArchiveElement(ClientsArchive, false, true, false);
        EXPECT_EQ(lists, c.lists);
        EXPECT_FALSE(messages.Contains("Sostituire i dati scritti"));
    }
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
    roles.vat = roles.fiscal;
    FieldValues values = ValuesFromRecord(clients, testing_support::MakeRecord(clients, {}));
    values[4] = "RSSMRA80A01H501U";  // a valid fiscal code in the shared field: no error
    ConfirmFieldValue(clients, roles, EditorInsert, 4, nullptr, values);
    values[4] = "12345";
    ConfirmFieldValue(clients, roles, EditorInsert, 4, nullptr, values);
    int errors = 0;
    for (const auto& m : messages.shown) errors += m.text.find("Dati Fiscali errati") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // The message names the field and says what is wrong.
    EXPECT_TRUE(messages.Contains(
        "Dati Fiscali errati nel campo \"Codice Fiscale\": una Partita IVA ha 11 cifre, ne sono state scritte 5"));
    values[2] = "primo";
    ConfirmFieldValue(clients, roles, EditorInsert, 2, nullptr, values);
    EXPECT_TRUE(messages.Contains("ATTENZIONE, campo duplicato"));
    // "+" takes the value of the row above.
    values[2] = "+";
    const std::string above = "Sopra";
    ConfirmFieldValue(clients, roles, EditorInsert, 2, &above, values);
    EXPECT_EQ(values[2], "Sopra");
}

// A VAT number typed with its country prefix is valid: the number is stored without the prefix, never
// cut to the field's width with the prefix in it.
TEST_F(ElementEditorTest, VatNumberIsStoredWithoutItsCountryPrefix) {
    RecArchivio& clients = MakeClients();
    const EditorCheckRoles roles = GetEditorCheckRoles(clients, EditorInsert);
    ASSERT_EQ(roles.vat, 3);
    struct Case {
        const char* typed;
        const char* stored;
        bool reported;
    } cases[] = {{"12345670017", "12345670017", false},   {"IT12345670017", "12345670017", false},
                 {"it 12345670017", "12345670017", false}, {"IT 1234567 0017", "12345670017", false},
                 {"01234567897", "01234567897", true},    {"XX1234", "XX1234", true}};
    static double clock = 0;
    core::SetMessageClockForTests([] { return clock += 10; });  // no case hides the same error of the last
    for (const Case& c : cases) {
        messages.Clear();
        FieldValues values = ValuesFromRecord(clients, testing_support::MakeRecord(clients, {}));
        values[3] = c.typed;
        ConfirmFieldValue(clients, roles, EditorInsert, 3, nullptr, values);
        EXPECT_EQ(core::TrimBlanks(values[3]), c.stored) << c.typed;
        EXPECT_EQ(messages.Contains("Partita IVA errata"), c.reported) << c.typed;
    }
    core::SetMessageClockForTests(nullptr);
}

// A VAT number of another country (its prefix, or the client's country field) is kept as that country
// writes it, letters included; only a field too short for it refuses it, saying so, and the field keeps
// what it held. A new installation's client layout has room for it.
TEST_F(ElementEditorTest, AForeignVatNumberIsKeptAsItsCountryWritesIt) {
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ClientsArchive->NUMARCH = 1;
    testing_support::DefineFields(
        *ClientsArchive, {FieldSpec("CODICE", 6), FieldSpec("Ragione Sociale", 30), FieldSpec("Partita IVA", 16),
                          FieldSpec("Prefisso fiscale paese (IT)", 2)});
    testing_support::WriteAndLoadArchive(*ClientsArchive, {});
    RecArchivio& clients = *ClientsArchive;
    const EditorCheckRoles roles = GetEditorCheckRoles(clients, EditorInsert);
    ASSERT_EQ(roles.vat, 3);
    ASSERT_EQ(MapPredefinedField(clients, 50), 4);
    struct Case {
        const char* country;
        const char* typed;
        const char* stored;
        const char* message;  // a part of the message, or empty for none
    } cases[] = {
        {"FR", "FR40303265045", "FR40303265045", ""},
        {"", "FR 403 032 650 45", "FR40303265045", ""},
        {"NL", "123456789B01", "123456789B01", ""},
        {"ES", "ESX1234567X", "ESX1234567X", ""},
        {"FR", "FR4030*3265045", "FR4030*3265045",
         "Partita IVA errata: una Partita IVA estera \xE8 fatta di lettere "
         "e cifre, non di \"*\""},
        {"GB", "GB1234567890123456", "",
         "Campo \"Partita IVA\": la Partita IVA GB1234567890123456 ha 18 caratteri, "
         "il campo ne contiene 16. Allungare il campo nella struttura dell'archivio"},
        {"", "01234567897", "01234567897", "Partita IVA errata"},  // Italian: the Italian rules
        {"", "XX1234", "XX1234", "Partita IVA errata"},            // no country is called XX
    };
    static double clock = 0;
    core::SetMessageClockForTests([] { return clock += 10; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.Clear();
        FieldValues values = ValuesFromRecord(clients, testing_support::MakeRecord(clients, {}));
        values[4] = c.country;
        values[3] = c.typed;
        const std::string before;
        ConfirmFieldValue(clients, roles, EditorInsert, 3, nullptr, values, {}, &before);
        EXPECT_EQ(core::TrimBlanks(values[3]), c.stored);
        if (*c.message) {
            EXPECT_TRUE(messages.Contains(c.message)) << ShownTexts(messages);
        } else {
            EXPECT_TRUE(messages.shown.empty()) << ShownTexts(messages);
        }
    }
    core::SetMessageClockForTests(nullptr);
    EXPECT_EQ(GetPredefinedFieldDefaultLengthByKind(9, AClienti7), 30);
    EXPECT_EQ(GetPredefinedFieldDefaultLengthByKind(9, AFornitori7), 30);
}

// A name typed with letters the records cannot hold (Polish, Hungarian) reaches the client as its plain
// Latin letters, and the user is told once which, naming the field; a character with no Latin form is
// refused, naming the field, and the cell keeps what it held. Nothing becomes "?".
TEST_F(ElementEditorTest, LettersOutsideTheRecordsCodePageAreWrittenAsLatinLettersAndTold) {
    RecArchivio& clients = MakeClients();
    SetInserTestDriver([&](TFormInser& w) {
        Type(w, 0, "000008");
        testing_support::TypeInCellEditor(w.StringGridk2, 1, 2,
                                          QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA Sp. z o.o."));
        EXPECT_EQ(Cell(w, 1),
                  "L\xF3"
                  "dz Sp. z o.o.");
        EXPECT_TRUE(
            messages.Contains("Campo \"Ragione Sociale\": l'archivio non pu\xF2 contenere alcune lettere, "
                              "scritte con la lettera latina semplice: L barrata come \"L\", z con accento "
                              "acuto come \"z\". Il testo registrato \xE8 \"L\xF3"
                              "dz Sp. z o.o.\""))
            << ShownTexts(messages);
        messages.Clear();
        testing_support::TypeInCellEditor(w.StringGridk2, 1, 2, QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 Ltd"));
        EXPECT_EQ(Cell(w, 1),
                  "L\xF3"
                  "dz Sp. z o.o.");
        EXPECT_TRUE(
            messages.Contains("Campo \"Ragione Sociale\": l'archivio non pu\xF2 contenere i caratteri U+4E2D, "
                              "U+6587, che non hanno una lettera latina corrispondente: il testo non \xE8 stato "
                              "accettato"))
            << ShownTexts(messages);
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&clients, false, true, false));
    ASSERT_TRUE(LoadArchive(clients, "CLIENTI", false, true));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Primo",
                                                                                  "L\xF3"
                                                                                  "dz Sp. z o.o."}));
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

// "Cancella tutti" over many chosen clients, on several workstations: the first is confirmed in the window,
// the rest are deleted in one command (their records synced once, however many), each under its own named
// lock; one another workstation holds is left, as the user answered. A sync that fails leaves every one of
// them, in the list and on file, told once.
TEST_F(ElementEditorTest, DeleteAllDeletesTheRestInOneCommandSyncedOnce) {
    RecArchivio& clients = MakeClients();
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(InsertNewElement(clients, testing_support::MakeRecord(clients, {"", "E" + std::to_string(i)}), "x"),
                  nullptr);
    ASSERT_TRUE(testing_support::BecomeServer(3));
    core::ResetNamedLocks();
    std::string busy;
    MakeElementLockName("RecArc", AClienti7, FindLastElement(clients.PE)->CodiceInt, busy);
    core::WorkstationNumber = 2;
    ASSERT_TRUE(core::TryAcquireNamedLock(busy));
    core::WorkstationNumber = 1;
    SetSearchWindowTestDriver([](TFormRicer& w) {
        for (int r = 1; r <= w.Hits(); ++r) w.ToggleRow(r);
        w.ChooseMarked();
    });
    int windows = 0;
    SetInserTestDriver([&](TFormInser& w) {
        ++windows;
        w.CheckBox_CancTutti->setChecked(true);
        w.BitBtn1->click();
        return w.result();
    });
    struct Case {
        const char* name;
        platform::FileStep failing;  // of the record file, after the first element's
        int failingStep;             // the one failing, counted from the first element's; 0 none
        int left;                    // elements in the list and on file afterwards
    };
    const Case cases[] = {
        {"a write of the rest fails", platform::FileStep::Write, 12, 30},
        {"the sync of the rest fails", platform::FileStep::Sync, 2, 29},
        {"deleted", platform::FileStep::Sync, 0, 1},
    };
    // Each case's failure told again, however soon after the last.
    core::SetMessageClockForTests([] {
        static double seconds = 0;
        return seconds += 10;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows = 0;
        messages.Clear();
        messages.answers = {core::AnswerNo};  // the element another workstation holds: not waited for
        int recordSyncs = 0, seen = 0;
        platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
            if (p.path.size() < 4 || p.path.compare(p.path.size() - 4, 4, ".A1R") != 0)
                return platform::FileFault::None;
            recordSyncs += p.step == platform::FileStep::Sync;
            return p.step == c.failing && ++seen == c.failingStep ? platform::FileFault::Fail : platform::FileFault::None;
        });
        EditArchiveElements(&clients, EditorDelete);
        platform::SetFileFaultHook({});
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(recordSyncs, 2) << "the first, confirmed in the window, then the rest together";
        int told = 0;
        for (const auto& shown : messages.shown) told += shown.text.find("Cancellazione non riuscita") != std::string::npos;
        EXPECT_EQ(told, c.failingStep ? 1 : 0);
        EXPECT_TRUE(messages.Contains("risulta occupato dalla postazione"));
        EXPECT_EQ(CountElements(clients.PE), c.left);
        ASSERT_TRUE(LoadArchive(clients, "CLIENTI", false, true));
        EXPECT_EQ(CountElements(clients.PE), c.left);
    }
    core::SetMessageClockForTests(nullptr);
    // Only the client another workstation holds is left; no named lock of this workstation is left held.
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"E29"}));
    core::WorkstationNumber = 2;
    EXPECT_TRUE(core::ReleaseNamedLock(busy));
    core::WorkstationNumber = 1;
    for (const char* code : {"1", "2", "30"}) {
        std::string name;
        MakeElementLockName("RecArc", AClienti7, std::atoi(code), name);
        EXPECT_TRUE(core::TryAcquireNamedLock(name)) << code;
    }
}

TEST_F(ElementEditorTest, ViewWalksTheChosenElementsAndStopsWhenClosed) {
    RecArchivio& clients = MakeClients();
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(InsertNewElement(clients, testing_support::MakeRecord(clients, {"", "E" + std::to_string(i)}), "x"),
                  nullptr);
    // The user marks every listed element in the search window and confirms.
    SetSearchWindowTestDriver([](TFormRicer& w) {
        EXPECT_EQ(w.windowTitle(), "Clienti da Visualizzare");
        for (int r = 1; r <= w.Hits(); ++r) w.ToggleRow(r);
        w.ChooseMarked();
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
    ASSERT_TRUE(testing_support::BecomeServer(3));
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

#include "archives/categories.h"
#include "archives/ui/tform_categ.h"

namespace {

TEST_F(ElementEditorTest, CategoryEditorStoresTheNamesTypedInItsGrid) {
    core::SharedDataFolder = ".Archivi/";
    RecArchivio& clients = MakeClients();
    (void)clients;
    AllocateArchive(ArticlesArchive, AArticoli78, "ARTICOLI");
    AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
    for (RecArchivio* a : {ArticlesArchive, SuppliersArchive}) {
        testing_support::DefineFields(*a, {FieldSpec("Nome", 10)});
        testing_support::WriteAndLoadArchive(*a, {testing_support::MakeRecord(*a, {"x"})});
    }
    SetCategTestDriver([](TFormCateg& w) {
        EXPECT_EQ(core::GridCell(w.StringGrid1, 0, 1), "Categoria A");
        EXPECT_EQ(w.StringGrid1->rowCount(), 251);
        core::SetGridCell(w.StringGrid1, 7, 1, "Rossi");
        w.Edit1->setText("Zona");
        w.BitBtn1->click();
        return w.result();
    });
    EditCategories(0);
    SetCategTestDriver(nullptr);
    ResetCategories();
    ReadCategoriesFile(true);
    std::string text;
    GetCategoryValueText(0, 7, 2, text);
    EXPECT_EQ(text, "7-Rossi");
    GetCategoryKindName(0, text);
    EXPECT_EQ(text, "Zona");
}

}  // namespace

#include <QComboBox>
#include <QSplitter>
#include <QTextEdit>

#include "archives/goods_destinations.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/folders.h"
#include "core/info_documents.h"
#include "core/last_values.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "core/window_globals.h"
#include "core/window_placement.h"

namespace {

class ElementEditorHelpersTest : public ElementEditorTest {
protected:
    void TearDown() override {
        SetColourDialogHook(nullptr);
        SetFieldHelpEditorHook(nullptr);
        SetTabDMTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        core::SetCategoryEditorHook(nullptr);
        SetCategTestDriver(nullptr);
        core::ProgramFolder.clear();
        ElementEditorTest::TearDown();
    }
    // The editor opened for modify on the first client, worked by `body`; closed with "Salva".
    void ModifyFirstClient(const std::function<void(TFormInser&)>& body) {
        SetInserTestDriver([&](TFormInser& w) {
            body(w);
            w.BitBtn1->click();
            return w.result();
        });
        EditArchiveElement(ClientsArchive, ClientsArchive->PE, EditorModify);
    }
};

TEST_F(ElementEditorHelpersTest, HelpPaneShowsTheFieldsRtfFileAndInfoCreatesAMissingOne) {
    RecArchivio& clients = MakeClients();
    core::ProgramFolder = Base() + "Prog/";
    WriteFile("Prog/Help/RSoc.rtf", "{\\rtf1\\ansi Aiuto della ragione sociale\\par}");
    clients.DatiCampi[2].NFINF = "rsoc";          // found whatever the case of the file name
    clients.DatiCampi[3].NFINF = "..\\..\\piva";  // only the base name counts
    clients.DatiCampi[3].LHELP = "Partita#IVA del cliente";
    std::vector<std::pair<std::string, std::string>> opened;
    SetFieldHelpEditorHook([&](const std::string& caption, const std::string& file, bool editable) {
        EXPECT_TRUE(editable);
        opened.emplace_back(caption, file);
    });
    ModifyFirstClient([&](TFormInser& w) {
        w.ComboBox_Vis->setCurrentIndex(1);
        w.StringGridk2->setCurrentCell(1, 2);
        EXPECT_EQ(w.PageControl_help->tabText(0), "Aiuto");
        EXPECT_TRUE(w.RichEdit_help->toPlainText().contains("Aiuto della ragione sociale"));
        EXPECT_EQ(w.Label2_help->text(), " [2]");  // the field's own (empty) help text above its file
        w.StringGridk2->setCurrentCell(2, 2);  // no file yet: the pane holds the help text, the label the name
        EXPECT_EQ(w.RichEdit_help->toPlainText(), "Partita IVA del cliente");
        EXPECT_EQ(w.Label2_help->text(), "Partita IVA [3]");
        w.ComboBox_Vis->setCurrentIndex(0);  // another pane: the label holds the help text
        EXPECT_EQ(w.Label2_help->text(), "Partita IVA del cliente [3]");
        w.BitBtn_InfoCampo->click();
    });
    // The missing file is created with one line, under the base folder (the program folder is read-only).
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "Aiuto campo: Partita IVA");
    EXPECT_EQ(opened[0].second, core::WritableProgramFilePath(core::BuildHelpFolderPath("piva.rtf")));
    EXPECT_EQ(ReadFile("Help/piva.rtf"), "Aiuto\r\n");
}

// A field without an information file: "Informazioni sul Campo", from its button and from the "Guida" menu,
// shows the field's help text in a message; a field without one either says so and where it is written.
TEST_F(ElementEditorHelpersTest, FieldInformationWithoutAFileShowsTheHelpTextFromTheButtonAndTheMenu) {
    RecArchivio& clients = MakeClients();
    clients.DatiCampi[3].LHELP = "Partita IVA: 11 cifre. Fattura elettronica: IdFiscaleIVA.";
    std::vector<core::RecordingMessageBackend::Entry> seen;
    ModifyFirstClient([&](TFormInser& w) {
        EXPECT_TRUE(w.MenuInfoCampo->isEnabled());
        const struct {
            int row;
            bool fromMenu;
        } cases[] = {{2, false}, {2, true}, {1, false}, {1, true}};
        for (const auto& c : cases) {
            w.StringGridk2->setCurrentCell(c.row, 2);
            messages.shown.clear();
            if (c.fromMenu) w.MenuInfoCampo->trigger();
            else w.BitBtn_InfoCampo->click();
            EXPECT_EQ(messages.shown.size(), 1u) << c.row << (c.fromMenu ? " menu" : " button");
            if (!messages.shown.empty()) seen.push_back(messages.shown.back());
        }
    });
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& e : seen) EXPECT_EQ(e.title, "Informazioni sul Campo");
    for (int i : {0, 1})
        EXPECT_EQ(seen[size_t(i)].text,
                  "Partita IVA [3]\n \nPartita IVA: 11 cifre. Fattura elettronica: IdFiscaleIVA.");
    for (int i : {2, 3})
        EXPECT_EQ(seen[size_t(i)].text, "Ragione Sociale [2]\n \nIl campo \"Ragione Sociale\" non ha un testo di "
                                        "aiuto. Lo si scrive nei dati dei campi dell'archivio, colonna \"Aiuto\".");
}

TEST_F(ElementEditorHelpersTest, CommentsShowTheTableCommentBesideTheValue) {
    RecArchivio& clients = MakeClients();
    clients.DAT.VisCommTabAnaOk = true;
    clients.DatiCampi[2].NFTAB = "Tipi";
    clients.DatiCampi[2].EsisteTabOk = true;
    ASSERT_TRUE(core::WriteTableFile(core::TableFilePath("Tipi.tab"),
                                     {{"PRIMO", "cliente storico // dal 1990"}, {"Altro", "x"}}));
    ModifyFirstClient([&](TFormInser& w) {
        EXPECT_EQ(core::GridCell(w.StringGridk2, 1, 0), "2 #");
        w.StringGridk2->setCurrentCell(1, 2);
        EXPECT_EQ(w.Label2_Tab->text(), "cliente storico");
        EXPECT_EQ(w.CellDisplayText(1), "Primo");  // "Commenti" off
        w.CheckBox_Commenti->setChecked(true);
        EXPECT_EQ(w.CellDisplayText(1), "Primo    ---> cliente storico");
        EXPECT_EQ(w.CellDisplayText(0), "000001");  // no table
        Type(w, 1, "Nessuno");                       // a value without a row paints bare
        EXPECT_EQ(w.CellDisplayText(1), "Nessuno");
        EXPECT_EQ(Cell(w, 1), "Nessuno");            // the stored value never holds the comment
    });
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Nessuno"}));
}

TEST_F(ElementEditorHelpersTest, ColourDialogWritesTheColourAsHashSuffixOrRefusesATooLongText) {
    RecArchivio& clients = MakeClients();
    clients.DAT.GestColoreOk = true;
    clients.DAT.iNcColSfo = 2;
    std::vector<int> starts;
    int answer = 0x0000FF;
    SetColourDialogHook([&](int start, int& chosen) {
        starts.push_back(start);
        chosen = answer;
        return true;
    });
    ModifyFirstClient([&](TFormInser& w) {
        ASSERT_TRUE(w.BitBtn_ColoreSfondo->isVisibleTo(&w));
        w.BitBtn_ColoreSfondo->click();
        EXPECT_EQ(Cell(w, 1), "Primo  #255");
        EXPECT_EQ(w.backColour, 255);
        EXPECT_TRUE(w.StringGridk2->styleSheet().contains("#ff0000"));
        w.BitBtn_ColoreSfondo->click();  // the dialog starts at the current colour
        Type(w, 1, "Una ragione sociale lunga");
        answer = 16777215;  // "  #16777215" no longer fits in 30 characters
        w.BitBtn_ColoreSfondo->click();
        EXPECT_EQ(Cell(w, 1), "Una ragione sociale lunga");
    });
    EXPECT_EQ(starts, (std::vector<int>{0xFFFFFF, 255, 255}));
    EXPECT_TRUE(messages.Contains("Colore selezionato errato"));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Una ragione sociale lunga"}));
}

TEST_F(ElementEditorHelpersTest, PlacementKeepsTheHelpPanelWidthAndColumnsFitTheGrid) {
    MakeClients();
    int panelSeen = 0;
    SetInserTestDriver([&](TFormInser& w) {
        w.show();
        QApplication::processEvents();
        panelSeen = w.Panel_Sx->width();
        const int client = w.StringGridk2->viewport()->width();
        EXPECT_GE(w.StringGridk2->columnWidth(1), int(client * 0.27) - 1);
        EXPECT_LE(w.StringGridk2->columnWidth(0) + w.StringGridk2->columnWidth(1), int(client * 0.45) + 1);
        EXPECT_GT(w.StringGridk2->columnWidth(2), 0);
        if (panelSeen != 300)
            w.Splitter1->setSizes({300, w.Splitter1->width() - 300 - w.Splitter1->handleWidth()});
        QApplication::processEvents();
        w.BitBtn_Chiudi->click();
        return w.result();
    });
    EditArchiveElement(ClientsArchive, ClientsArchive->PE, EditorView);
    const int width = FormInser()->width();
    EXPECT_GE(width, 639);
    EXPECT_LE(width, 799);
    EXPECT_NEAR(panelSeen, int(width * 0.3625), 12);  // no stored placement: 36.25 % of the width
    core::PlacementRect rect;
    int extra = 0;
    ASSERT_TRUE(core::ReadPlacementFile("TFormInser", rect, extra));
    EXPECT_EQ(extra, 300);
    EditArchiveElement(ClientsArchive, ClientsArchive->PE, EditorView);
    EXPECT_EQ(panelSeen, 300);  // the stored panel width comes back
}

class DestinationsWindowTest : public ElementEditorHelpersTest {
protected:
    void SetUp() override {
        ElementEditorHelpersTest::SetUp();
        core::ArchivesFolder = Base() + "Dati/Archivi/";
    }
    static std::vector<std::string> Names(TFormTab_D_M& w) {
        std::vector<std::string> names;
        for (int r = 1; r <= w.LastFilledRow(); ++r) names.push_back(core::GridCell(w.StringGrid1, r, 0));
        return names;
    }
};

TEST_F(DestinationsWindowTest, ImportMoveAndSortWorkInEditModeAndThePickSavesTheTable) {
    const std::string own = DestinationTablePath("Dm_1_1");
    ASSERT_TRUE(WriteDestinationTable(own, {{"Zeta", "Via Z", "Roma", ""}, {"Alfa", "Via A", "Bari", ""}}));
    const std::string other = DestinationTablePath("Altre");
    ASSERT_TRUE(WriteDestinationTable(other, {{"Mare", "Via M", "Rimini", ""}, {"Lago", "Via L", "Como", "c"},
                                              {"Bosco", "Via B", "Trento", ""}}));
    core::FileDialogOption = true;
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string&, const std::string&) {
        EXPECT_FALSE(save);
        EXPECT_EQ(title, "Tabella da copiare");
        return other;
    });
    SetTabDMTestDriver([&](TFormTab_D_M& w) {
        EXPECT_TRUE(w.BitBtn6->isHidden());  // view mode
        EXPECT_TRUE(w.JvXPButton_su->isHidden());
        w.Button1->click();
        EXPECT_FALSE(w.BitBtn6->isHidden());
        w.BitBtn6->click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"Mare", "Lago", "Bosco"}));
        w.StringGrid1->setCurrentCell(1, 0);
        EXPECT_FALSE(w.JvXPButton_su->isEnabled());  // the first row cannot go up
        w.JvXPButton_giu->click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"Lago", "Mare", "Bosco"}));
        EXPECT_EQ(w.StringGrid1->currentRow(), 2);
        w.JvXPButton_su->click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"Mare", "Lago", "Bosco"}));
        w.StringGrid1->setCurrentCell(1, 2);  // sort by city, ascending
        w.BitBtn7->click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"Lago", "Mare", "Bosco"}));
        w.StringGrid1->setCurrentCell(1, 0);
        w.BitBtn1->click();
        return w.result();
    });
    std::string result;
    ChooseDestination("Tabella delle Destinazioni Merce", "Dm_1_1", "a|b|c|", result);
    EXPECT_TRUE(DestinationPickConfirmed);
    EXPECT_EQ(result, "Lago|Via L|Como|");
    std::vector<DestinationRow> rows;
    ASSERT_TRUE(ReadDestinationTable(own, rows));  // the imported rows became this client's table
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Lago");
    ASSERT_TRUE(ReadDestinationTable(other, rows));
    EXPECT_EQ(rows[0].name, "Mare");  // the imported file is untouched
    core::FileDialogOption = false;
}

TEST_F(DestinationsWindowTest, LongSortAsksFirst) {
    std::vector<DestinationRow> many;
    for (int i = 0; i < 1500; ++i) many.push_back({"N" + std::to_string(9999 - i), "Via", "", ""});
    ASSERT_TRUE(WriteDestinationTable(DestinationTablePath("Lunga"), many));
    SetTabDMTestDriver([&](TFormTab_D_M& w) {
        messages.answers = {core::AnswerNo};
        w.BitBtn7->click();
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 0), "N9999");  // "No": left as it was
        messages.answers = {core::AnswerYes};
        w.BitBtn7->click();
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 0), "N8500");
        return int(QDialog::Rejected);
    });
    std::string result;
    ChooseDestination("Destinazioni", "Lunga", "", result);
    EXPECT_TRUE(messages.Contains("L'ordinamento pu\xF2 richiedere alcuni minuti. Continuo ?"));
    EXPECT_FALSE(DestinationPickConfirmed);
}

TEST_F(ElementEditorHelpersTest, ModifyOnACategoryTableOpensTheCategoryEditor) {
    core::SharedDataFolder = ".Archivi/";
    MakeClients();
    AllocateArchive(ArticlesArchive, AArticoli78, "ARTICOLI");
    AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
    for (RecArchivio* a : {ArticlesArchive, SuppliersArchive}) {
        testing_support::DefineFields(*a, {FieldSpec("Nome", 10)});
        testing_support::WriteAndLoadArchive(*a, {testing_support::MakeRecord(*a, {"x"})});
    }
    core::SetCategoryEditorHook(EditCategories);
    int kindSeen = -1;
    SetCategTestDriver([&](TFormCateg& w) {
        kindSeen = w.kind;
        return int(QDialog::Rejected);
    });
    core::TFormTabell* table = core::TableWindow();
    table->categoryKind = 2;  // one-based: kind 1
    table->currentFile = core::TableFilePath("CatB.tab");
    table->BitBtn_Modifica->click();
    EXPECT_EQ(kindSeen, 1);
    EXPECT_FALSE(table->editMode);  // a category table is never edited as a plain table
    table->categoryKind = -1;
}

}  // namespace

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "admin/ui/tform_calc.h"
#include "core/not_available.h"
#include "core/ui/help_window.h"

namespace {

// Shows the editor as the user sees it, active, so that its keys reach it.
void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
}

std::vector<std::string> MenuTexts(QMenuBar* bar) {
    std::vector<std::string> texts;
    for (QAction* top : bar->actions()) {
        for (QAction* a : top->menu()->actions()) {
            if (!a->isSeparator()) texts.push_back(platform::FromQt(a->text()));
        }
    }
    return texts;
}

// The editor's menu bar: the keys work wherever the focus is, and each entry does what its control does.
TEST_F(ElementEditorHelpersTest, MenuKeysWorkFromAnywhereInTheWindow) {
    RecArchivio& clients = MakeClients();
    clients.DatiCampi[2].NFTAB = "Tipi";
    clients.DatiCampi[2].EsisteTabOk = true;
    ASSERT_TRUE(core::WriteTableFile(core::TableFilePath("Tipi.tab"), {{"Grossista", ""}}));
    std::vector<std::string> helpPages;
    core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { helpPages.push_back(h.currentPage); });
    core::ProgramFolder = testing_support::SourceDir() + "/share/";
    std::vector<std::string> tables;
    int calculators = 0;
    admin::SetCalcTestDriver([&](admin::TFormCalc&) { return ++calculators, int(QDialog::Rejected); });
    std::vector<std::string> printed;
    SetInserTestDriver([&](TFormInser& w) {
        ShowActive(w);
        EXPECT_EQ(MenuTexts(w.MainMenu1),
                  (std::vector<std::string>{"&Salva", "Copia in appunti", "Incolla da appunti", "Visualizza Note",
                                            "Apri Cartella", "Stampa", "Visualizza Tabella Associata",
                                            "Assegna Gruppo per la Ricerca", "Calcolo Codice Fiscale",
                                            "Definisci Colore Sfondo", "Definisci Colore Articolo",
                                            "Calcolatrice in linea", "Calcolatrice relativa alle date",
                                            "Ricerca Parola", "Continua Ricerca", "Visualizza Guida",
                                            "Informazioni sul Campo"}));
        // No colour field in this archive: its entries are hidden like its buttons.
        EXPECT_FALSE(w.MenuColoreSfondo->isVisible());
        EXPECT_FALSE(w.MenuGruppi->isVisible());

        // The focus on a box below the grid: F1 opens this window's page of the manual.
        w.CheckBox6->setFocus();
        QTest::keyClick(w.CheckBox6, Qt::Key_F1);
        // Ctrl+F finds the text of "Trova" among the fields, F3 goes on to the next one.
        w.ComboBox_Ric->setEditText("Partita");
        w.StringGridk2->setCurrentCell(0, 2);
        w.CheckBox6->setFocus();
        QTest::keyClick(w.CheckBox6, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(w.StringGridk2->currentRow(), 2);
        EXPECT_TRUE(w.MenuContinuaRicerca->isEnabled());
        // F8 opens the table of the current row's field.
        w.StringGridk2->setCurrentCell(1, 2);
        w.CheckBox6->setFocus();
        QTimer::singleShot(0, [&tables] {
            tables.push_back(platform::FromQt(core::TableWindow()->windowTitle()));
            core::TableWindow()->reject();
        });
        QTest::keyClick(w.CheckBox6, Qt::Key_F8);
        ShowActive(w);  // back from the table window
        // F5 copies every field for another element; F6 pastes them back.
        QTest::keyClick(w.CheckBox6, Qt::Key_F5);
        EXPECT_TRUE(core::FileExistsAt(GetElementClipboardPath()));
        // "Stampa" prints the fields of the page as a list headed "N.", "Nome Campo", "Valore"; the
        // calculator opens.
        QTimer::singleShot(0, [&printed] {
            auto* print = qobject_cast<printing::TFormAntStGrf*>(QApplication::activeModalWidget());
            if (!print) return;
            printed.push_back(platform::FromQt(print->Edit1->text()));
            for (int c = 0; c < 3; ++c) printed.push_back(core::GridCell(print->StringGridVis, 1, c));
            printed.push_back(core::GridCell(print->StringGridVis, 3, 1));
            print->reject();
        });
        w.MenuStampa->trigger();
        ShowActive(w);  // back from the print window
        w.MenuCalcolatrice->trigger();
        EXPECT_EQ(calculators, 1);

        // A value still in its cell editor is what "Salva" (F2) saves.
        w.StringGridk2->setCurrentCell(1, 2);
        w.StringGridk2->editItem(w.StringGridk2->item(1, 2));
        auto* editor = qobject_cast<QLineEdit*>(w.StringGridk2->indexWidget(w.StringGridk2->currentIndex()));
        if (!editor) {
            ADD_FAILURE() << "no cell editor";
            return int(QDialog::Rejected);
        }
        editor->setText("  Rossi    Srl ");
        // "Proteggi" locks saving: F2 does nothing.
        w.CheckBox_Proteggi->setChecked(true);
        EXPECT_FALSE(w.MenuSalva->isEnabled());
        QTest::keyClick(editor, Qt::Key_F2);
        EXPECT_TRUE(w.isVisible());
        w.CheckBox_Proteggi->setChecked(false);
        QTest::keyClick(editor, Qt::Key_F2);
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&clients, clients.PE, EditorModify));
    core::SetHelpWindowTestHook(nullptr);
    EXPECT_EQ(helpPages, (std::vector<std::string>{core::ProgramFolder + "Manuale/anagrafica/modifica_clienti.html"}));
    EXPECT_EQ(tables, (std::vector<std::string>{"Tabella Ragione Sociale"}));
    int notAvailable = 0;
    for (const auto& m : messages.shown) notAvailable += m.text.find(core::kFunctionNotAvailable) == 0;
    EXPECT_EQ(notAvailable, 0);
    EXPECT_EQ(printed, (std::vector<std::string>{core::FormatPrintDatePrefix() + "Dati Anagrafica", "N.", "Nome Campo", "Valore", "* Ragione Sociale"}));
    EXPECT_EQ(testing_support::FieldColumn(clients, 2), (std::vector<std::string>{"Rossi Srl"}));
}

// The main command follows the mode: "Ok" when viewing, "Cancella" when deleting; the fiscal-code
// entry makes a barcode in an articles archive.
TEST_F(ElementEditorHelpersTest, MenuEntriesReadAsTheirButtonsInEveryMode) {
    RecArchivio& clients = MakeClients();
    std::vector<std::string> seen;
    SetInserTestDriver([&](TFormInser& w) {
        seen.push_back(platform::FromQt(w.MenuSalva->text() + "|" + w.MenuCodFis->text()) +
                       (w.MenuNote->isVisible() ? "|note" : "") + (w.MenuSalva->isVisible() ? "" : "|hidden"));
        return int(QDialog::Rejected);
    });
    EditArchiveElement(&clients, clients.PE, EditorView);
    EditArchiveElement(&clients, clients.PE, EditorDelete);
    InsertArchiveElement(&clients, false, false, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Ok|Calcolo Codice Fiscale|note|hidden",
                                              "Cancella|Calcolo Codice Fiscale|note", "&Salva|Calcolo Codice Fiscale"}));
}

// "Gruppi di Ric." assigns the search group to the element's groups field, whatever row is current.
TEST_F(ElementEditorHelpersTest, SearchGroupGoesIntoTheGroupsField) {
    RecArchivio& clients = MakeClients();
    clients.DAT.iNcCatRic = 7;
    // The groups window on the archive's tree: the user selects group 3 and assigns it.
    core::SharedDataFolder = Base() + "Dati/";
    ResetSearchGroupGlobals();
    WriteFile("Dati/CatRc1.dat", "1|NORD\r\n3|CENTRO\r\n");
    SetSearchGroupsTestDriver([](TFormRicCat& w) {
        EXPECT_EQ(w.BitBtnSeleziona->text(), "Associa");
        w.TreeView1->setCurrentItem(w.FindItem(3));
        w.BitBtnSeleziona->click();
    });
    ModifyFirstClient([&](TFormInser& w) {
        ASSERT_TRUE(w.MenuGruppi->isVisible());
        w.StringGridk2->setCurrentCell(0, 2);
        w.MenuGruppi->trigger();
        EXPECT_EQ(Cell(w, 6), "|3|");
        EXPECT_EQ(Cell(w, 0), "000001");
    });
    EXPECT_EQ(testing_support::FieldColumn(clients, 7), (std::vector<std::string>{"|3|"}));
}

}  // namespace

#include "admin/ui/tform_calcdate.h"
#include "core/ui/radio_group.h"

namespace {

// The calculators of the menu work on the value of the current row and bring their result back into it;
// on another column they open on their own and change nothing.
TEST_F(ElementEditorHelpersTest, CalculatorsWorkOnTheCurrentCell) {
    RecArchivio& clients = MakeClients();
    std::vector<std::string> starts;
    admin::SetCalcTestDriver([&](admin::TFormCalc& w) {
        starts.push_back(platform::FromQt(w.ComboBox1->currentText()) + (w.BitBtn2->isHidden() ? "" : "|riporta"));
        if (w.BitBtn2->isHidden()) return int(QDialog::Rejected);
        w.ComboBox1->setEditText(w.ComboBox1->currentText() + "*2");
        w.BitBtn2->click();
        return w.result();
    });
    admin::SetCalcDateTestDriver([&](admin::TFormCalcDate& w) {
        starts.push_back(platform::FromQt(w.Edit1->text()) + (w.BitBtn2->isHidden() ? "" : "|riporta"));
        w.RadioGroup2->SetItemIndex(2);  // months
        w.Edit2->setText("1");
        w.BitBtn2->click();
        return w.result();
    });
    ModifyFirstClient([&](TFormInser& w) {
        Type(w, 5, "1500,5");
        Type(w, 4, "31/01/2019");
        EXPECT_EQ(Cell(w, 4), "31/01/19");  // the field holds eight characters
        w.StringGridk2->setCurrentCell(5, 2);
        w.MenuCalcolatrice->trigger();
        EXPECT_EQ(Cell(w, 5), core::ReformatNumberText("3001", 12, false));
        w.StringGridk2->setCurrentCell(4, 2);
        w.MenuCalcolatriceDate->trigger();
        // The date brought back goes into the field as a typed one would.
        EXPECT_EQ(Cell(w, 4), "03/03/19");
        w.StringGridk2->setCurrentCell(5, 1);  // the field's name: the calculator on its own
        w.MenuCalcolatrice->trigger();
        EXPECT_EQ(Cell(w, 5), core::ReformatNumberText("3001", 12, false));
    });
    admin::SetCalcTestDriver(nullptr);
    admin::SetCalcDateTestDriver(nullptr);
    EXPECT_EQ(starts, (std::vector<std::string>{core::ReformatNumberText("1500,5", 12, false) + "|riporta",
                                                "31/01/19|riporta", ""}));
    EXPECT_EQ(testing_support::FieldColumn(clients, 5), (std::vector<std::string>{"03/03/19"}));
}

// The editor on a fresh clients archive, as a new user meets it: every position number is shown whole with
// its table mark, the "Visualizza:" caption goes with its choice (both hidden when inserting), the toolbar
// prints the element, and a page is offered only once it has a name (its fields stay on "Anagrafica").
TEST_F(ElementEditorHelpersTest, AFreshClientsArchiveShowsWholeNumbersNamedPagesAndAPrintButton) {
    ASSERT_TRUE(EnsureStandardArchives(""));
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ASSERT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
    RecArchivio& clients = *ClientsArchive;
    ASSERT_GE(clients.AritaAtt2_0Ana1Ric[0], 12);
    std::vector<std::string> tabs;
    const auto tabTexts = [&tabs](TFormInser& w) {
        tabs.clear();
        for (int i = 0; i < w.PageControl1->count(); ++i) tabs.push_back(platform::FromQt(w.PageControl1->tabText(i)));
    };
    SetInserTestDriver([&](TFormInser& w) {
        w.show();
        EXPECT_TRUE(w.ComboBox_Vis->isHidden());
        EXPECT_TRUE(w.findChild<QLabel*>("Label_Vis")->isHidden());
        tabTexts(w);
        return int(QDialog::Rejected);
    });
    InsertArchiveElement(&clients, false, true, false);
    EXPECT_EQ(tabs, std::vector<std::string>{"Anagrafica"});

    ASSERT_NE(InsertNewElement(clients, testing_support::MakeRecord(clients, {"Rossi Mario"}), "x"), nullptr);
    clients.DAT.NomiPagInsAnag[2] = "Banca";
    // Every field gets a table, so every position carries the table mark.
    for (int n = 1; n <= clients.Arita; ++n) clients.DatiCampi[size_t(n)].NFTAB = "Prova";
    ASSERT_TRUE(core::WriteTableFile(core::TableFilePath("Prova.tab"), {{"Valore", ""}}));
    RefreshFieldTableFlags(clients);
    std::vector<std::string> printed;
    SetInserTestDriver([&](TFormInser& w) {
        w.resize(900, 1400);
        w.show();
        EXPECT_EQ(core::GridCell(w.StringGridk2, 11, 0), "12 #");
        const int shown = w.StringGridk2->columnWidth(0);
        w.StringGridk2->resizeColumnToContents(0);  // the width the grid needs to paint every number whole
        EXPECT_GE(shown, w.StringGridk2->columnWidth(0));
        EXPECT_FALSE(w.ComboBox_Vis->isHidden());
        EXPECT_FALSE(w.findChild<QLabel*>("Label_Vis")->isHidden());
        tabTexts(w);
        auto* print = w.findChild<QPushButton*>("BitBtn_Stampa");  // on the toolbar
        if (!print) {
            ADD_FAILURE() << "no print button";
            return int(QDialog::Rejected);
        }
        EXPECT_FALSE(print->isHidden());
        EXPECT_EQ(platform::FromQt(print->toolTip()), "Stampa i dati dell'elemento visualizzato");
        QTimer::singleShot(0, [&printed] {
            auto* print = qobject_cast<printing::TFormAntStGrf*>(QApplication::activeModalWidget());
            if (!print) return;
            printed.push_back(platform::FromQt(print->Edit1->text()));
            printed.push_back(core::GridCell(print->StringGridVis, 2, 2));
            print->reject();
        });
        print->click();
        return int(QDialog::Rejected);
    });
    EditArchiveElement(&clients, FindLastElement(clients.PE), EditorView);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Anagrafica", "Banca"}));
    EXPECT_EQ(printed, (std::vector<std::string>{core::FormatPrintDatePrefix() + "Dati Anagrafica", "Rossi Mario"}));
}

}  // namespace
