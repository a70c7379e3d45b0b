// Two workstations on one data folder, each a real process working the element editor: the one that
// waited at "Riprovare" sees the client as the other left it (changed or deleted) and its save keeps
// the other's change; a save over a change made meanwhile is refused with the offer to reload; a new
// client never takes a code another one was given while this workstation waited or at the same instant.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <set>

#include "archives/archive_load.h"
#include "archives/element_editor.h"
#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "archives/structure_files.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "element_editor_fixture.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::FieldSpec;
using testing_support::ForkedWorkstation;

namespace {

// Questions answered by the test while they are asked (the other workstation is told to go on first);
// a question the test does not take is answered from the queue.
struct WsAnsweringMessages : core::RecordingMessageBackend {
    std::function<int(const std::string&)> onAsk;  // an answer, or -1 for the queue
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override {
        const int answer = onAsk ? onAsk(question) : -1;
        if (answer < 0) return RecordingMessageBackend::AskDialog(title, question, showAll, showCancel);
        shown.push_back({"ask", title, question});
        return answer;
    }
};

constexpr int kWsCodeRow = 0, kWsNameRow = 1, kWsMailRow = 2, kWsAddressRow = 3;
const char* const kWsBusy = "L'Archivio Anagrafica risulta occupato dalla postazione N\xB0 2 - POSTB";

class ElementEditorWorkstationsTest : public testing_support::ElementEditorFixture {
protected:
    void SetUp() override {
        ElementEditorFixture::SetUp();
        core::SetMessageBackend(&answering);
        // The clients: an automatic code of 4 digits, name, e-mail and address; one client on file.
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        ClientsArchive->NUMARCH = 1;
        testing_support::DefineFields(*ClientsArchive, {FieldSpec("CODICE", 6), FieldSpec("Ragione Sociale", 30),
                                                        FieldSpec("E-mail", 40), FieldSpec("Indirizzo", 40)});
        testing_support::WriteAndLoadArchive(*ClientsArchive,
                                             {testing_support::MakeRecord(*ClientsArchive, {"0001", "Rossi Srl"})});
        ClientsArchive->DAT.InserCodAutoOk = true;
        ClientsArchive->DAT.NUMC_CODICE_AUT = 1;
        ClientsArchive->DAT.LUNG_CODICE_AUT = 4;
        ClientsArchive->DAT.CAMPO_EL_CONTR = 2;
        ClientsArchive->DAT.ContrDuplFinalOk = false;
        ASSERT_TRUE(SaveArchiveOptions(*ClientsArchive));
        // Workstation 1, the server, has started the shared files.
        ASSERT_TRUE(testing_support::BecomeServer(2));
        core::ResetNamedLocks();
    }
    void TearDown() override {
        answering.onAsk = nullptr;
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::IsServerWorkstation = false;
        ElementEditorFixture::TearDown();
    }

    static RecArchivio& Clients() { return *ClientsArchive; }
    // The child's start: it is workstation 2.
    static void BecomeWorkstationTwo() {
        core::WorkstationNumber = 2;
        core::IsServerWorkstation = false;
        core::WorkstationUserName = "POSTB";
    }
    // The busy question is answered "Si" once the other workstation has done `step` and said `done`.
    void RetryAfter(ForkedWorkstation& other, const std::string& step, const std::string& done) {
        answering.onAsk = [&other, step, done, asked = false](const std::string& question) mutable {
            if (asked || question.find(kWsBusy) == std::string::npos) return -1;
            asked = true;
            EXPECT_TRUE(other.Send(step));
            EXPECT_EQ(other.Receive(), done);
            return int(core::AnswerYes);
        };
    }
    // The clients as they are on file: field n of each, in file order.
    static std::vector<std::string> OnFile(int n) {
        RecArchivio fresh;
        fresh.TipoArc7 = AClienti7;
        EXPECT_TRUE(LoadArchive(fresh, "CLIENTI", false, true));
        return testing_support::FieldColumn(fresh, n);
    }

    WsAnsweringMessages answering;
};

struct HolderCase {
    const char* name;
    int holderMode;   // what workstation 2 opened the client for
    int waiterMode;   // what workstation 1 waits to open it for
    bool shown;       // workstation 1 still gets the client
};

}  // namespace

// Workstation 2 holds the client; workstation 1 asks for it and waits at "Riprovare" while workstation 2
// saves an e-mail (or deletes the client). When the wait ends, workstation 1 is shown the client as it
// is now, so that its own save keeps the e-mail; a client deleted meanwhile is not shown at all.
TEST_F(ElementEditorWorkstationsTest, AWaitEndsWithTheClientAsTheHolderLeftIt) {
    const HolderCase cases[] = {{"changed, then modified", EditorModify, EditorModify, true},
                                {"changed, then deleted", EditorModify, EditorDelete, true},
                                {"deleted, then modified", EditorDelete, EditorModify, false}};
    for (const HolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        core::ResetNamedLocks();
        ForkedWorkstation other([&c](ForkedWorkstation& self) {
            BecomeWorkstationTwo();
            SetInserTestDriver([&](TFormInser& w) {
                self.Send("open");
                if (self.Receive() != "go") return int(QDialog::Rejected);
                if (c.holderMode == EditorModify) Type(w, kWsMailRow, "rossi@posta.it");
                w.BitBtn1->click();
                return w.result();
            });
            const bool ok = EditArchiveElement(&Clients(), Clients().PE, c.holderMode);
            self.Send(ok ? "done" : "failed");
            return ok;
        });
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Receive(), "open");
        RetryAfter(other, "go", "done");
        std::string mailShown = "(not shown)";
        SetInserTestDriver([&](TFormInser& w) {
            mailShown = Cell(w, kWsMailRow);
            if (c.waiterMode == EditorModify) Type(w, kWsAddressRow, "Via Roma 1");
            w.BitBtn1->click();
            return w.result();
        });
        const bool confirmed = EditArchiveElement(&Clients(), Clients().PE, c.waiterMode);
        EXPECT_TRUE(other.Finish());
        answering.onAsk = nullptr;

        EXPECT_TRUE(answering.Contains(kWsBusy));
        EXPECT_EQ(confirmed, c.shown);
        if (c.shown) {
            EXPECT_EQ(mailShown, "rossi@posta.it") << "the client as workstation 2 saved it";
        } else {
            EXPECT_EQ(mailShown, "(not shown)");
            EXPECT_TRUE(
                answering.Contains("Elemento non trovato nell'archivio Clienti: cancellato da un'altra "
                                   "postazione"));
        }
        if (c.waiterMode == EditorModify && c.shown) {
            EXPECT_EQ(OnFile(3), std::vector<std::string>{"rossi@posta.it"}) << "workstation 2's e-mail is kept";
            EXPECT_EQ(OnFile(4), std::vector<std::string>{"Via Roma 1"});
        } else {
            EXPECT_TRUE(OnFile(2).empty());
        }
        // The next case starts again from one client.
        testing_support::WriteAndLoadArchive(Clients(),
                                             {testing_support::MakeRecord(Clients(), {"0001", "Rossi Srl"})});
        answering.Clear();
    }
}

// Workstation 1 has the client open when another workstation changes it on file without the editor
// (as a document's quantities change an article). Workstation 1's save is refused, not written over it;
// "No" keeps the typed values in the window, "Si" shows the client as now saved, and the save then made
// keeps both changes.
TEST_F(ElementEditorWorkstationsTest, ASaveOverAChangeMadeMeanwhileIsRefusedAndTheSavedClientOffered) {
    ForkedWorkstation other([](ForkedWorkstation& self) {
        BecomeWorkstationTwo();
        if (self.Receive() != "change") return false;
        const std::string changed = testing_support::MakeRecord(Clients(), {"0001", "Rossi Srl", "rossi@posta.it"});
        const bool ok = UpdateElement(Clients(), Clients().PE, changed);
        self.Send(ok ? "changed" : "failed");
        return ok;
    });
    ASSERT_TRUE(other.Started());
    const std::string refused = "modificato da un'altra postazione";
    answering.answers = {core::AnswerNo, core::AnswerYes};
    std::vector<std::string> steps;
    SetInserTestDriver([&](TFormInser& w) {
        EXPECT_TRUE(other.Send("change"));
        EXPECT_EQ(other.Receive(), "changed");
        Type(w, kWsAddressRow, "Via Roma 1");
        w.BitBtn1->click();  // refused; "No": the window stays with what was typed
        steps.push_back(Cell(w, kWsAddressRow) + "|" + Cell(w, kWsMailRow) + "|" + std::to_string(w.result()));
        EXPECT_EQ(OnFile(4), std::vector<std::string>{""}) << "nothing written over the other's change";
        w.BitBtn1->click();  // refused again; "Si": the client as saved now
        steps.push_back(Cell(w, kWsAddressRow) + "|" + Cell(w, kWsMailRow) + "|" + std::to_string(w.result()));
        Type(w, kWsAddressRow, "Via Roma 1");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&Clients(), Clients().PE, EditorModify));
    EXPECT_TRUE(other.Finish());
    EXPECT_EQ(steps, (std::vector<std::string>{"Via Roma 1||0", "|rossi@posta.it|0"}));
    int refusals = 0;
    for (const auto& e : answering.shown) refusals += e.text.find(refused) != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(OnFile(3), std::vector<std::string>{"rossi@posta.it"});
    EXPECT_EQ(OnFile(4), std::vector<std::string>{"Via Roma 1"});
}

// Workstation 2 has a new-client editor open (code 0002 proposed); workstation 1 presses "Nuovo" and
// waits at "Riprovare" while workstation 2 saves. Workstation 1 is then offered 0003, not 0002 again.
TEST_F(ElementEditorWorkstationsTest, ANewClientAfterTheWaitIsOfferedTheCodeAfterTheOneSavedMeanwhile) {
    ForkedWorkstation other([](ForkedWorkstation& self) {
        BecomeWorkstationTwo();
        SetInserTestDriver([&](TFormInser& w) {
            self.Send("open:" + Cell(w, kWsCodeRow));
            if (self.Receive() != "go") return int(QDialog::Rejected);
            Type(w, kWsNameRow, "Verdi Spa");
            w.BitBtn1->click();
            return w.result();
        });
        const bool ok = InsertArchiveElement(&Clients(), false, false, false);
        self.Send(ok ? "done" : "failed");
        return ok;
    });
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Receive(), "open:0002");
    RetryAfter(other, "go", "done");
    std::string offered;
    SetInserTestDriver([&](TFormInser& w) {
        offered = Cell(w, kWsCodeRow);
        Type(w, kWsNameRow, "Bianchi Snc");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(InsertArchiveElement(&Clients(), false, false, false));
    EXPECT_TRUE(other.Finish());
    EXPECT_EQ(offered, "0003");
    EXPECT_EQ(OnFile(1), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(OnFile(2), (std::vector<std::string>{"Rossi Srl", "Verdi Spa", "Bianchi Snc"}));
}

// In "Modifica" a code typed over is stored only while no other client holds it: not one of this list, nor
// one another workstation gave after the list was read ("2" and "0002" are one code). A free code is saved.
TEST_F(ElementEditorWorkstationsTest, ACodeTypedInModificaThatAnotherClientHoldsIsRefused) {
    ASSERT_NE(InsertNewElement(Clients(), testing_support::MakeRecord(Clients(), {"0002", "Bianchi Snc"}),
                               "Inserisci Cliente"),
              nullptr);
    ForkedWorkstation other([](ForkedWorkstation& self) {
        BecomeWorkstationTwo();
        const bool ok = InsertNewElement(Clients(), testing_support::MakeRecord(Clients(), {"0003", "Verdi Spa"}),
                                         "Inserisci Cliente") != nullptr;
        self.Send(ok ? "saved" : "failed");
        return ok;
    });
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Receive(), "saved");
    EXPECT_TRUE(other.Finish());
    std::vector<std::string> onFileAfterRefusals;
    SetInserTestDriver([&](TFormInser& w) {
        for (const char* taken : {"2", "0003"}) {
            Type(w, kWsCodeRow, taken);
            w.BitBtn1->click();
            onFileAfterRefusals.push_back(OnFile(1)[0]);
        }
        Type(w, kWsCodeRow, "0004");
        w.BitBtn1->click();
        return w.result();
    });
    EXPECT_TRUE(EditArchiveElement(&Clients(), Clients().PE, EditorModify));
    EXPECT_EQ(onFileAfterRefusals, (std::vector<std::string>{"0001", "0001"}));
    // The code typed ("2") is named as the archive writes codes, as the code it clashes with is.
    EXPECT_TRUE(
        answering.Contains("Il codice 0002 \xE8 gi\xE0 di un altro elemento: la modifica non \xE8 stata "
                           "salvata."));
    EXPECT_TRUE(answering.Contains("Il codice 0003 \xE8 gi\xE0 di un altro elemento"));
    EXPECT_EQ(OnFile(1), (std::vector<std::string>{"0004", "0002", "0003"}));
    // A new client typed with a code another holds is saved with the next free one; both codes are
    // written the same way.
    ASSERT_NE(
        InsertNewElement(Clients(), testing_support::MakeRecord(Clients(), {"3", "Neri Sas"}), "Inserisci Cliente"),
        nullptr);
    EXPECT_TRUE(
        answering.Contains("Il codice 0003 \xE8 gi\xE0 di un altro elemento: l'elemento \xE8 stato salvato "
                           "con il codice 0005"));
}

// Two workstations took their new client's code at the same instant (both 0002) and save one after
// the other: the second is stored with the next free code, and its user is told. Then both insert many
// clients at once, each through the editor's direct save: every code on file is given once.
TEST_F(ElementEditorWorkstationsTest, ClientsSavedAtTheSameInstantNeverShareACode) {
    const auto newClient = [](const std::string& name) {
        return testing_support::MakeRecord(Clients(), {"0002", name});
    };
    ForkedWorkstation other([this, &newClient](ForkedWorkstation& self) {
        BecomeWorkstationTwo();
        const std::string record = newClient("Verdi Spa");  // taken now, saved when told
        if (self.Receive() != "save") return false;
        const bool ok = InsertNewElement(Clients(), record, "Inserisci Cliente") != nullptr;
        self.Send(!ok ? "failed"
                  : answering.Contains("Il codice 0002 \xE8 gi\xE0 di un altro elemento: l'elemento \xE8 stato "
                                       "salvato con il codice 0003")
                      ? "told"
                      : "saved");
        return ok;
    });
    ASSERT_TRUE(other.Started());
    ASSERT_NE(InsertNewElement(Clients(), newClient("Bianchi Snc"), "Inserisci Cliente"), nullptr);
    ASSERT_TRUE(other.Send("save"));
    EXPECT_EQ(other.Receive(), "told");
    EXPECT_TRUE(other.Finish());
    EXPECT_EQ(OnFile(1), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(OnFile(2), (std::vector<std::string>{"Rossi Srl", "Bianchi Snc", "Verdi Spa"}));

    constexpr int kEach = 15;
    const auto insertMany = [](const std::string& prefix) {
        for (int i = 0; i < kEach; ++i) {
            ClearPresetFieldValues();
            AddPresetField(prefix + std::to_string(i), 1);
            if (!InsertArchiveElement(&Clients(), true, false, true)) return false;
        }
        return true;
    };
    ForkedWorkstation racing([&insertMany](ForkedWorkstation& self) {
        BecomeWorkstationTwo();
        if (self.Receive() != "go") return false;
        return insertMany("B");
    });
    ASSERT_TRUE(racing.Started());
    ASSERT_TRUE(racing.Send("go"));
    EXPECT_TRUE(insertMany("A"));
    EXPECT_TRUE(racing.Finish());
    const std::vector<std::string> codes = OnFile(1);
    EXPECT_EQ(codes.size(), size_t(3 + 2 * kEach));
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "a code given twice";
    RecArchivio fresh;
    fresh.TipoArc7 = AClienti7;
    ASSERT_TRUE(LoadArchive(fresh, "CLIENTI", false, true));
    std::set<int> internal;
    for (PuntElem e = fresh.PE; e; e = e->Psucc) internal.insert(e->CodiceInt);
    EXPECT_EQ(internal.size(), codes.size()) << "an internal code given twice";
}
