// The windows that reshape the clients archive, reached from the main menu and worked as a user
// works them, down to the files on disk: the structure editor converting every client, the field
// attributes with their formulas and rounding choices, the correspondence of roles and fields, the
// activation of fields with its profiles, and the archive parameters; a user who may only read the
// archives or the parameters saves none of them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "archives/element_list_fixture.h"
#include "archives/municipality_fixture.h"
#include "archives/search.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "archives/ui/archive_parameters_entry.h"
#include "archives/ui/field_activation_entry.h"
#include "archives/ui/field_attributes_entry.h"
#include "archives/ui/field_correspondence_entry.h"
#include "archives/ui/structure_editor_entry.h"
#include "archives/ui/tform_inser.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/ui/radio_group.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "program_fixture.h"

using namespace archives;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::DefineFields;
using testing_support::FieldColumn;
using testing_support::FieldSpec;
using testing_support::MakeRecord;
using testing_support::ModalScript;

namespace {

using Rows = std::vector<std::vector<std::string>>;


class ArchiveLayoutWindowsTest : public testing_support::ProgramTest {
protected:
    // The clients archive replaced by a small one, on disk and in memory.
    static void SmallClients(const std::vector<FieldSpec>& fields, const Rows& rows) {
        RecArchivio& a = *ClientsArchive;
        DefineFields(a, fields);
        ASSERT_TRUE(SaveArchiveStructure("CLIENTI", a.Arita, a.TP_ARC, a.NUMARCH, a.DatiCampi));
        ASSERT_TRUE(CreateArchiveRecordFile(a, "CLIENTI", a.TP_ARC, false));
        for (const auto& row : rows) {
            int code = 1;
            ASSERT_GE(AppendArchiveRecord(a, MakeRecord(a, row), code, true), 0);
        }
        ASSERT_TRUE(CloseArchiveRecordFile(a));
        ASSERT_TRUE(LoadArchive(a, "CLIENTI", false, true));
    }
    // The clients archive as the next run of the program loads it.
    static std::unique_ptr<RecArchivio> Reloaded() {
        auto a = std::make_unique<RecArchivio>();
        a->TipoArc7 = AClienti7;
        EXPECT_TRUE(LoadArchive(*a, "CLIENTI", false, true));
        return a;
    }
    static std::vector<std::string> Names(const RecArchivio& a) {
        std::vector<std::string> names;
        for (int i = 1; i <= a.Arita; ++i) names.push_back(a.DatiCampi[size_t(i)].NomeCampo);
        return names;
    }
    static Rows Values(const RecArchivio& a) {
        Rows rows(size_t(CountElements(a.PE)));
        for (int n = 1; n <= a.Arita; ++n) {
            const std::vector<std::string> column = FieldColumn(a, n);
            for (size_t r = 0; r < rows.size(); ++r) rows[r].push_back(column[r]);
        }
        return rows;
    }
    // Runs the menu command with the script's steps; returns when its windows closed.
    static void Run(ModalScript& s, app::TForm1* w, const std::string& path) {
        QAction* action = w->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        s.Start();
        action->trigger();
        EXPECT_TRUE(s.Finished()) << path;
    }
    // "Clienti > Modifica" on the first client listed: the value typed into field n and the client
    // saved; `look` sees the editor first.
    static void TypeIntoFirstClient(app::TForm1* w, int n, const QString& value,
                                    const std::function<void(TFormInser&)>& look = {}) {
        ModalScript s;
        s.WaitForWindow("FormRicer").Do([] { ClickButton("BitBtn3"); }).WaitForWindow("TFormInser").Do([&] {
            auto* inser = ActiveModalWindowOf<TFormInser>();
            ASSERT_NE(inser, nullptr);
            if (look) look(*inser);
            const int row = ClientsArchive->DatiCampi[size_t(n)].CorrDaNumAAtt12_0Ana1Ric[0] - 1;
            EXPECT_TRUE(testing_support::TypeAndConfirm(inser->StringGridk2, row, 2, value));
            inser->BitBtn1->click();
        });
        Run(s, w, "&Clienti > Modifica");
    }
    std::string ArchiveFile(const std::string& name) const {
        return ReadFile(platform::FindPathCaseInsensitive(Base() + "Dati/Archivi/" + name).substr(Base().size()));
    }
};

const Rows kClients = {{"Rossi", "Roma", "a1"}, {"Bianchi", "Milano", "b2"}, {"Verdi", "Napoli", "c3"}};

}  // namespace

// "Aggiungi  Campi" at position 2 of 3, "Sposta  Campi" from 1 to 3 and "Cancella  Campi": every client
// follows, as the next run of the program reads the archive.
TEST_F(ArchiveLayoutWindowsTest, AddMoveAndDeleteFieldsFromTheMenu) {
    SmallClients({{"Nome", 10}, {"Citta", 8}, {"Note", 6}}, kClients);
    {
        ModalScript s;
        std::string title, warning;
        s.WaitForWindow("TFormModStr").Do([&] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            title = platform::FromQt(w->windowTitle());
            ASSERT_EQ(w->StringGrid1->rowCount(), 5);  // titles, three fields, the place after the last
            w->ClickRow(2);
            warning = platform::FromQt(w->LabelAvviso1->text());
            w->EditNome->setText("Telefono");
            w->SpinEdit2->setValue(10);
            w->BitBtnOk->click();
        });
        Run(s, window, "&Archivi > &Clienti > Aggiungi  Campi");
        EXPECT_EQ(title, "Modifica Struttura Archivio Clienti");
        EXPECT_EQ(warning, "ATTENZIONE. L'aggiunta di un campo comporta la");
        const auto a = Reloaded();
        EXPECT_EQ(Names(*a), (std::vector<std::string>{"Nome", "Telefono", "Citta", "Note"}));
        EXPECT_EQ(Values(*a), (Rows{{"Rossi", "", "Roma", "a1"}, {"Bianchi", "", "Milano", "b2"}, {"Verdi", "", "Napoli", "c3"}}));
    }
    {
        ModalScript s;
        s.WaitForWindow("TFormModStr").Do([] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            w->ClickRow(1);  // the starting position
            w->ClickRow(3);  // the final one
            EXPECT_EQ(w->SpinEdit1->value(), 1);
            EXPECT_EQ(w->SpinEdit2->value(), 3);
            w->BitBtnOk->click();
        });
        Run(s, window, "&Archivi > &Clienti > Sposta  Campi");
        const auto a = Reloaded();
        EXPECT_EQ(Names(*a), (std::vector<std::string>{"Telefono", "Citta", "Nome", "Note"}));
        EXPECT_EQ(Values(*a)[0], (std::vector<std::string>{"", "Roma", "Rossi", "a1"}));
    }
    {
        ModalScript s;
        s.WaitForWindow("TFormModStr").Do([] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            w->CheckBoxSuccessione->setChecked(true);
            w->ClickRow(1);
            w->BitBtnOk->click();  // "Confermi cancellazione campo": yes
        });
        s.Then([] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            return w && w->StringGrid1->rowCount() == 4;  // refreshed for the next operation
        });
        s.Do([] { ActiveModalWindowOf<TFormModStr>()->BitBtnChiudi->click(); });
        Run(s, window, "&Archivi > &Clienti > Cancella  Campi");
        EXPECT_TRUE(s.SawMessage("Confermi cancellazione campo"));
        const auto a = Reloaded();
        EXPECT_EQ(Names(*a), (std::vector<std::string>{"Citta", "Nome", "Note"}));
        EXPECT_EQ(Values(*a), (Rows{{"Roma", "Rossi", "a1"}, {"Milano", "Bianchi", "b2"}, {"Napoli", "Verdi", "c3"}}));
    }
}

// "Lunghezza  Campi" taking the total from 254 to 255 characters: the record grows from 260 to 391
// bytes and every client's text is intact.
TEST_F(ArchiveLayoutWindowsTest, LengtheningAFieldAcrossASizeClass) {
    const std::string description(200, 'd');
    SmallClients({{"Descrizione", 200}, {"Codice", 54}}, {{description, "A1"}, {"Breve", std::string(54, 'z')}});
    ASSERT_EQ(ArchiveFile("CLIENTI.A1R").size(), 2u * 260u);
    std::string total;
    ModalScript s;
    s.WaitForWindow("TFormModStr").Do([&] {
        auto* w = ActiveModalWindowOf<TFormModStr>();
        total = platform::FromQt(w->LabelTotale->text());
        w->ClickRow(2);
        EXPECT_EQ(w->SpinEdit2->value(), 54);
        w->SpinEdit2->setValue(55);
        w->BitBtnOk->click();
    });
    Run(s, window, "&Archivi > &Clienti > Lunghezza  Campi");
    EXPECT_EQ(total, "Lunghezza totale campi = 254 caratteri (max 2032)");
    EXPECT_EQ(ArchiveFile("CLIENTI.A1R").size(), 2u * 391u);
    const auto a = Reloaded();
    EXPECT_EQ(a->TP_ARC, 101);
    EXPECT_EQ(Values(*a), (Rows{{description, "A1"}, {"Breve", std::string(54, 'z')}}));
}

// "Lunghezza  Campi" with the field chosen by typing its number in "Campo": the length shown is that
// field's own, and shortening it below its longest values says how many would be cut and asks; "No"
// leaves every value whole on disk, "Si" cuts them. "Sposta  Campi" starts with the final place at the
// field's own, so "Sposta" without a final place moves nothing and says so.
TEST_F(ArchiveLayoutWindowsTest, TheSecondNumberFollowsTheFieldNamed) {
    SmallClients({{"Nome", 10}, {"Telefono", 12}, {"Email", 30}}, {{"Rossi", "06 1234567", "mario.rossi@esempio.it"},
                                                                   {"Bianchi", "", "anna.bianchi@esempio.it"},
                                                                   {"Verdi", "", "v@e.it"}});
    const std::string records = ArchiveFile("CLIENTI.A1R");
    const std::vector<std::string> emails = {"mario.rossi@esempio.it", "anna.bianchi@esempio.it", "v@e.it"};
    {
        ModalScript s;
        std::vector<int> places;
        s.WaitForWindow("TFormModStr")
            .Do([&] {
                auto* w = ActiveModalWindowOf<TFormModStr>();
                places = {w->SpinEdit1->value(), w->SpinEdit2->value()};
                w->SpinEdit1->setValue(3);
                places.push_back(w->SpinEdit2->value());
                w->BitBtnOk->click();
            })
            .Do([] { ActiveModalWindowOf<TFormModStr>()->BitBtnChiudi->click(); });
        Run(s, window, "&Archivi > &Clienti > Sposta  Campi");
        EXPECT_EQ(places, (std::vector<int>{1, 1, 3}));
        EXPECT_TRUE(s.SawMessage("Scegliere una posizione finale diversa da quella iniziale"));
        EXPECT_EQ(ArchiveFile("CLIENTI.A1R"), records);
    }
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "refused");
        ModalScript s;
        std::vector<int> lengths;
        std::string name;
        s.WaitForWindow("TFormModStr").Do([&] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            lengths.push_back(w->SpinEdit2->value());
            w->SpinEdit1->setValue(3);  // "Campo" typed, not clicked
            lengths.push_back(w->SpinEdit2->value());
            name = platform::FromQt(w->LabelNomeCampo->text());
            w->SpinEdit2->setValue(12);
            s.Answers().push_back(confirm ? core::AnswerYes : core::AnswerNo);
            w->BitBtnOk->click();
        });
        if (!confirm) s.Do([] { ActiveModalWindowOf<TFormModStr>()->BitBtnChiudi->click(); });
        Run(s, window, "&Archivi > &Clienti > Lunghezza  Campi");
        EXPECT_EQ(lengths, (std::vector<int>{10, 30}));
        EXPECT_EQ(name, "Email");
        EXPECT_TRUE(s.SawMessage("Accorciando il campo \"Email\" a 12 caratteri verranno troncati 2 valori"))
            << testing::PrintToString(s.Messages());
        const auto a = Reloaded();
        if (confirm) {
            EXPECT_EQ(a->DatiCampi[3].LunghCampo, 12);
            EXPECT_EQ(FieldColumn(*a, 3), (std::vector<std::string>{"mario.rossi@", "anna.bianchi", "v@e.it"}));
        } else {
            EXPECT_EQ(ArchiveFile("CLIENTI.A1R"), records);
            EXPECT_EQ(a->DatiCampi[3].LunghCampo, 30);
            EXPECT_EQ(FieldColumn(*a, 3), emails);
        }
    }
}

// "Cancella  Campi" on "Fido Concesso", then "Aggiungi  Campi" twice in the same window: "Fido Concesso"
// taken back from the list of unassigned fields is numeric, as its role is; "Referente", typed by hand
// next, is a text field, and a telephone number typed into a client's "Referente" is stored as typed.
TEST_F(ArchiveLayoutWindowsTest, AFieldTypedByHandAfterAPredefinedOneIsText) {
    AddClient({{1, "Rossi Mario Srl"}});
    const auto fieldNamed = [](const RecArchivio& a, const std::string& name) {
        for (int i = 1; i <= a.Arita; ++i)
            if (a.DatiCampi[size_t(i)].NomeCampo == name) return i;
        return 0;
    };
    const int fido = fieldNamed(*ClientsArchive, "Fido Concesso");
    ASSERT_GT(fido, 0);
    ASSERT_EQ(ClientsArchive->DatiCampi[size_t(fido)].NUMOK, 1);
    {
        ModalScript s;
        s.WaitForWindow("TFormModStr").Do([fido] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            w->ClickRow(fido);
            w->BitBtnOk->click();  // "Confermi cancellazione campo": yes
        });
        Run(s, window, "&Archivi > &Clienti > Cancella  Campi");
    }
    ASSERT_EQ(fieldNamed(*ClientsArchive, "Fido Concesso"), 0);
    const int fields = ClientsArchive->Arita;
    {
        ModalScript s;
        s.WaitForWindow("TFormModStr")
            .Do([] {
                auto* w = ActiveModalWindowOf<TFormModStr>();
                w->CheckBoxSuccessione->setChecked(true);
                const QList<QListWidgetItem*> items = w->ListBoxPredef->findItems("Fido Concesso", Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1);
                w->ListBoxPredef->setCurrentItem(items[0]);
                EXPECT_EQ(w->EditNome->text(), "Fido Concesso");
                w->BitBtnOk->click();
            })
            .Then([fields] { return ClientsArchive->Arita == fields + 1; })
            .Do([] {
                auto* w = ActiveModalWindowOf<TFormModStr>();
                w->EditNome->setText("Referente");
                w->SpinEdit2->setValue(30);
                w->BitBtnOk->click();
            })
            .Then([fields] { return ClientsArchive->Arita == fields + 2; })
            .Do([] { ActiveModalWindowOf<TFormModStr>()->BitBtnChiudi->click(); });
        Run(s, window, "&Archivi > &Clienti > Aggiungi  Campi");
    }
    {
        const auto a = Reloaded();
        const int fidoAgain = fieldNamed(*a, "Fido Concesso"), referente = fieldNamed(*a, "Referente");
        ASSERT_GT(fidoAgain, 0);
        ASSERT_GT(referente, 0);
        EXPECT_EQ(a->DatiCampi[size_t(fidoAgain)].NUMOK, 1);
        EXPECT_EQ(a->DatiCampi[size_t(referente)].NUMOK, 0);
        EXPECT_EQ(a->DatiCampi[size_t(referente)].ARRNM, 0);
        EXPECT_EQ(a->DatiCampi[size_t(referente)].LunghCampo, 30);
    }
    const int referente = fieldNamed(*ClientsArchive, "Referente");
    TypeIntoFirstClient(window, referente, "333-1234567");
    EXPECT_EQ(FieldColumn(*Reloaded(), referente), std::vector<std::string>{"333-1234567"});
}

// Choosing a field (the fifth operation, used by other windows) only reads.
TEST_F(ArchiveLayoutWindowsTest, ChoosingAField) {
    SmallClients({{"Nome", 10}, {"Citta", 8}}, kClients);
    ModalScript s;
    s.WaitForWindow("TFormModStr").Do([] {
        auto* w = ActiveModalWindowOf<TFormModStr>();
        EXPECT_EQ(w->StringGrid1->columnCount(), 2);
        w->ClickRow(2);
        w->BitBtnOk->click();
    });
    s.Start();
    EditArchiveStructure(ClientsArchive, ChooseArchiveField);
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(ChosenFieldNumberText, "2");
    EXPECT_EQ(ChosenFieldName, "Citta");
}

// "Dati  Campi": "$3*2" typed in a formula becomes "[Totale]*2"; "[PREZZO]*2" names no field and is
// refused with its text, and OK then saves nothing; "3 decimali" with "minimo due" gives 23; renaming
// "Sconto" carries its role and the formulas along (the formula naming it is refused while typing, as
// every formula is checked when a name is confirmed, and renamed with the field on OK).
TEST_F(ArchiveLayoutWindowsTest, FieldAttributesFormulasAndRounding) {
    SmallClients({{"Costo", 10, 1, 10}, {"Sconto", 3, 1}, {"Totale", 10, 1}}, {{"10", "5", "0"}});
    ASSERT_EQ(MapPredefinedField(*ClientsArchive, 20), 2);  // "Sconto" holds role 20
    const std::string structure = ArchiveFile("CLIENTI.A1K");
    using C = TFormDatiCampi;
    std::string normalised;
    bool openAfterWrongOk = false;
    ModalScript s;
    s.WaitForWindow("TFormDatiCampi")
        .Do([&] {
            auto* w = ActiveModalWindowOf<TFormDatiCampi>();
            ASSERT_TRUE(testing_support::TypeAndConfirm(w->StringGrid1, 1, C::ColFormula, "$3*2"));
            normalised = core::GridCell(w->StringGrid1, 1, C::ColFormula);
            ASSERT_TRUE(testing_support::TypeAndConfirm(w->StringGrid1, 3, C::ColFormula, "[PREZZO]*2"));
        })
        .Then([&] { return s.SawMessage("Formula errata: [PREZZO]*2"); })
        .Do([&] {
            auto* w = ActiveModalWindowOf<TFormDatiCampi>();
            s.Answers().clear();
            w->BitBtnOk->click();  // refused again: the window stays
        })
        .Then([&] { return s.CountMessages("Formula errata: [PREZZO]*2") >= 2; })
        .Do([&] {
            auto* w = ActiveModalWindowOf<TFormDatiCampi>();
            openAfterWrongOk = w && w->isVisible() && ArchiveFile("CLIENTI.A1K") == structure;
            ASSERT_TRUE(testing_support::TypeAndConfirm(w->StringGrid1, 3, C::ColFormula, "[Sconto]*[Costo]"));
            ASSERT_TRUE(testing_support::TypeAndConfirm(w->StringGrid1, 2, C::ColName, "Sconto %"));
            w->StringGrid1->setCurrentCell(1, C::ColName);
            EXPECT_TRUE(w->RadioGroupArr->isVisible());
            w->RadioGroupArr->Button(7)->click();  // "3 decimali"
            EXPECT_TRUE(w->RadioGroupDec->isVisible());
            EXPECT_FALSE(w->RadioGroupZeri->isVisible());
            w->RadioGroupDec->Button(3)->click();  // "minimo due"
            EXPECT_EQ(core::GridCell(w->StringGrid1, 1, C::ColRounding), "23");
            w->BitBtnOk->click();
        });
    Run(s, window, "&Archivi > &Clienti > Dati  Campi");
    EXPECT_EQ(normalised, "[Totale]*2");
    EXPECT_TRUE(openAfterWrongOk);
    EXPECT_NE(ArchiveFile("CLIENTI.A1K"), structure);
    const auto a = Reloaded();
    EXPECT_EQ(a->DatiCampi[1].ARRNM, 23);
    EXPECT_EQ(a->DatiCampi[1].LFORM, "[Totale]*2");
    EXPECT_EQ(a->DatiCampi[2].NomeCampo, "Sconto %");
    EXPECT_EQ(a->DatiCampi[3].LFORM, "[Sconto %]*[Costo]");
    EXPECT_EQ(MapPredefinedField(*a, 20), 2);  // the role followed its field
}

// "Rinomina  Campi" on a field that a formula and a stored search name: the window lists both and asks;
// the formula and the search follow the new name and the formula still computes. "Cancella  Campi" on
// it then lists them again, and "No" keeps the field and its clients as they are.
TEST_F(ArchiveLayoutWindowsTest, RenamingOrDeletingAFieldListsWhatNamesIt) {
    SmallClients({{"Nome", 10}, {"Prezzo 1", 10, 1, 12}, {"Prezzo IVA", 10, 1, 12, "#[PREZZO 1]*1,22"}},
                 {{"Rossi", "100,00", "122,00"}});
    SearchConfiguration stored;
    stored.fieldTexts[0] = "Prezzo 1";
    const std::string searchPath = core::BuildPath(core::DataFolder, "Listino.~12");
    ASSERT_TRUE(WriteSearchConfiguration(searchPath, stored));
    {
        ModalScript s;
        s.WaitForWindow("TFormDatiCampi").Do([] {
            auto* w = ActiveModalWindowOf<TFormDatiCampi>();
            ASSERT_TRUE(testing_support::TypeAndConfirm(w->StringGrid1, 2, TFormDatiCampi::ColName, "Listino 1"));
            w->BitBtnOk->click();  // the places listed are asked about: yes
        });
        Run(s, window, "&Archivi > &Clienti > Rinomina  Campi");
        EXPECT_TRUE(s.SawMessage("la formula del campo \"Prezzo IVA\": #[PREZZO 1]*1,22"));
        EXPECT_TRUE(s.SawMessage("la ricerca memorizzata \"Listino\""));
        const auto a = Reloaded();
        EXPECT_EQ(a->DatiCampi[2].NomeCampo, "Listino 1");
        EXPECT_EQ(a->DatiCampi[3].LFORM, "#[Listino 1]*1,22");
        SearchConfiguration c;
        ASSERT_TRUE(ReadSearchConfiguration(searchPath, c));
        EXPECT_EQ(c.fieldTexts[0], "Listino 1");
    }
    TypeIntoFirstClient(window, 2, "200,00");  // the formula computes from the renamed field
    EXPECT_EQ(FieldColumn(*ClientsArchive, 3), std::vector<std::string>{core::FormatNumber(12, true, 244)});
    {
        ModalScript s;
        s.Answers() = {core::AnswerYes, core::AnswerNo};  // "Confermi cancellazione campo", then the list
        s.WaitForWindow("TFormModStr").Do([] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            w->ClickRow(2);
            w->BitBtnOk->click();  // nothing deleted: the window stays
            w->BitBtnChiudi->click();
        });
        Run(s, window, "&Archivi > &Clienti > Cancella  Campi");
        EXPECT_TRUE(s.SawMessage("la formula del campo \"Prezzo IVA\": #[Listino 1]*1,22"));
        const auto a = Reloaded();
        EXPECT_EQ(Names(*a), (std::vector<std::string>{"Nome", "Listino 1", "Prezzo IVA"}));
        EXPECT_EQ(Values(*a)[0][1], "200,00");
    }
}

// "Assegna  Campi": "Ricerca" matches the field "Partita I.V.A." to role 9 "Partita IVA" by its letters
// and digits; OK keeps it in the ".NCD".
TEST_F(ArchiveLayoutWindowsTest, CorrespondenceMatchesPartitaIva) {
    SmallClients({{"Ragione Sociale", 20}, {"Partita I.V.A.", 11}, {"Citta", 10}}, {{"Rossi Srl", "01234567890", "Roma"}});
    ASSERT_EQ(MapPredefinedField(*ClientsArchive, 9), 0);
    std::string group, role9;
    ModalScript s;
    s.WaitForWindow("TFormCorrCampi")
        .Do([&] {
            auto* w = ActiveModalWindowOf<TFormCorrCampi>();
            group = platform::FromQt(w->GroupBoxCorr->title());
            w->BitBtnRicerca->click();
        })
        .Then([&] { return s.SawMessage("Una corrispondenza modificata"); })
        .Do([&] {
            auto* w = ActiveModalWindowOf<TFormCorrCampi>();
            role9 = core::GridCell(w->StringGrid1, 9, 1) + " = " + core::GridCell(w->StringGrid1, 9, 2);
            w->BitBtnOk->click();
        });
    Run(s, window, "&Archivi > &Clienti > Assegna  Campi");
    EXPECT_EQ(group, " Corrispondenza con i campi dell'anagrafica (mancano 60 corrispondenze) ");
    EXPECT_EQ(role9, "Partita IVA = Partita I.V.A.");
    EXPECT_EQ(MapPredefinedField(*ClientsArchive, 9), 2);
    const auto a = Reloaded();
    EXPECT_EQ(a->NomeCampiDef3[9], "Partita I.V.A.");
    EXPECT_EQ(MapPredefinedField(*a, 9), 2);
}

// "Attiva  Campi": the count under the list for none, one and seven ticked fields; a profile saved
// with its 2n lines and loaded again; OK stores the ticks in both views.
TEST_F(ArchiveLayoutWindowsTest, FieldActivationCountsProfilesAndStores) {
    std::vector<FieldSpec> fields;
    for (int i = 1; i <= 8; ++i) fields.push_back({"Campo " + std::to_string(i), 5});
    SmallClients(fields, {});
    core::FileDialogOption = true;
    const std::string profile = Base() + "Dati/Archivi/Prova.pac";
    core::SetFileDialogHook([profile](bool save, const std::string&, const std::string&, const std::string&) {
        return save ? profile : std::string();
    });
    std::vector<std::string> counts;
    int profiles = 0;
    ModalScript s;
    s.WaitForWindow("TFormArcAtt").Do([&] {
        auto* w = ActiveModalWindowOf<TFormArcAtt>();
        // The type tabs show their whole names (their width was worked out before the window had one).
        const QTabBar* tabs = w->PageControl1->tabBar();
        for (int t = 0; t < tabs->count(); ++t)
            EXPECT_GE(tabs->tabRect(t).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(t)))
                << tabs->tabText(t).toStdString();
        auto count = [&] { counts.push_back(platform::FromQt(w->Label4->text())); };
        count();                 // as stored: every field active
        w->Button2->click();     // "Attiva tutti"
        w->Button2->click();     // "Disattiva tutti"
        count();
        w->CheckListBox1->item(4)->setCheckState(Qt::Checked);
        count();
        for (int i : {0, 1, 2, 3, 5, 6}) w->CheckListBox1->item(i)->setCheckState(Qt::Checked);
        count();
        w->Button3->click();  // "Salva con nome"
        profiles = w->ListBox1->count();
        w->Button2->click();  // all ticked again (the select-all state had flipped back)
        w->ListBox1->setCurrentRow(0);
        emit w->ListBox1->itemClicked(w->ListBox1->item(0));  // the profile brings the seven back
        count();
        w->BitBtn1->click();
    });
    Run(s, window, "&Archivi > &Clienti > Attiva  Campi");
    core::SetFileDialogHook(nullptr);
    EXPECT_EQ(counts, (std::vector<std::string>{"Attivati 8 campi", "Attenzione! Nessun campo attivato",
                                                "Attivato un solo campo", "Attivati 7 campi", "Attivati 7 campi"}));
    EXPECT_EQ(profiles, 1);
    const std::string text = ReadFile("Dati/Archivi/Prova.pac");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
    const auto a = Reloaded();
    for (int i = 1; i <= 8; ++i) {
        const bool active = i != 8;
        EXPECT_EQ(a->DatiCampi[size_t(i)].CampoAttivoOk_0Ana1Ric_Def[0], active) << i;
        EXPECT_EQ(a->DatiCampi[size_t(i)].CampoAttivoOk_0Ana1Ric_Def[1], active) << i;
    }
}

// Every way to the parameters window opens it; OK saves what it shows and keeps every option it does
// not show: the barcode sequence, the photo and article-type flags, the quick search.
TEST_F(ArchiveLayoutWindowsTest, ParametersKeepWhatTheWindowDoesNotShow) {
    RecArchivio& c = *ClientsArchive;
    REC_DATILOC& d = c.DAT;
    d.InsCodBarAutoOk = true;
    d.NumCCodBarAuto = 5;
    d.UltimoCodBar = 21000123;
    d.GestFotoOk = true;
    d.ChiediTabRicRapidaOk = true;
    d.ParGestireRicercaRapidaOk = true;
    d.StrRicercaRapida = "ROSSI";
    ASSERT_TRUE(SaveArchiveOptions(c));
    AddClient({{1, "Rossi Mario Srl"}, {45, "ROSSI"}});  // quick search stays wanted across reloads
    for (const char* path : {"&Clienti > Parametri", "&Archivi > &Clienti > Parametri",
                             "&Utilit\xE0 > &Parametri > Archivio Clienti"}) {
        SCOPED_TRACE(path);
        ModalScript s;
        std::string title;
        s.WaitForWindow("TFormParArc").Do([&] {
            auto* w = ActiveModalWindowOf<TFormParArc>();
            title = platform::FromQt(w->windowTitle());
            EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheetVari);
            w->CheckBoxDuplIns->setChecked(false);
            w->CheckBoxDuplFine->setChecked(false);
            EXPECT_FALSE(w->ComboBoxCampoDupl->isVisible());  // hidden, yet stored
            w->ComboBoxCampoDupl->setCurrentIndex(2);
            w->EditNomeVis->setText("Clientela");
            w->BitBtnOk->click();
        });
        Run(s, window, path);
        EXPECT_EQ(title, "Parametri Archivio Clienti");
    }
    RecArchivio fresh;
    fresh.TipoArc7 = AClienti7;
    fresh.NOME_ARCH7 = "CLIENTI";
    LoadLocalArchiveOptions(fresh);
    const REC_DATILOC& f = fresh.DAT;
    EXPECT_FALSE(f.ContrDuplInserOk);
    EXPECT_EQ(f.CAMPO_EL_CONTR, 3);
    EXPECT_EQ(f.NomeFArchivio7, "Clientela");
    EXPECT_TRUE(f.InsCodBarAutoOk);
    EXPECT_EQ(f.NumCCodBarAuto, 5);
    EXPECT_EQ(f.UltimoCodBar, 21000123);
    EXPECT_TRUE(f.GestFotoOk);
    EXPECT_TRUE(f.ChiediTabRicRapidaOk);
    EXPECT_TRUE(f.ParGestireRicercaRapidaOk);
    EXPECT_EQ(f.StrRicercaRapida, "ROSSI");
}

// A user who may only read the archives ("N" on "Archivi") and the parameters ("N" on "Parametri")
// opens none of the windows that save: each command says so and nothing on disk changes.
TEST_F(ArchiveLayoutWindowsTest, AReadOnlyUserSavesNoneOfTheseWindows) {
    SmallClients({{"Nome", 10}, {"Partita I.V.A.", 11}}, kClients);
    core::ResetUsersState();
    core::SetLoginDialogFunction(core::ShowLoginWindow);
    core::AccessControlEnabled = true;
    core::UserNames[1] = "MARIO";
    core::UserPasswords[1] = core::HashPassword("SEGRETA");
    core::UserRights[1] = "LLNNLL";
    ASSERT_TRUE(core::SaveUsersFile());
    {
        ModalScript login;
        login.WaitForWindow("TFormPassWord").Do([] {
            auto* w = ActiveModalWindowOf<core::TFormPassWord>();
            w->EditNome->setText("MARIO");
            w->EditPassword->setText("SEGRETA");
            w->BitBtnOk->click();
        });
        Run(login, window, "&Utilit\xE0 > Metti in Pausa");
        ASSERT_EQ(core::SessionUserName, "MARIO");
    }
    const std::vector<std::string> files = {"CLIENTI.A1K", "CLIENTI.A1R", "CLIENTI.NCD", "CLIENTI.DAT"};
    std::vector<std::string> before;
    for (const std::string& f : files) before.push_back(ArchiveFile(f));
    struct Case {
        const char* path;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"&Archivi > &Clienti > Aggiungi  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Cancella  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Sposta  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Lunghezza  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Dati  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Rinomina  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Assegna  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Archivi > &Clienti > Attiva  Campi", "Accesso \"Archivi\" non autorizzato"},
        {"&Clienti > Parametri", "Accesso \"Parametri\" non autorizzato"},
        {"&Utilit\xE0 > &Parametri > Archivio Clienti", "Accesso \"Parametri\" non autorizzato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ModalScript s;
        bool opened = false;
        s.Then([&] {
            QWidget* top = ActiveModalWindow();
            if (top && top->objectName() != "TFormDomand") {
                opened = true;
                top->close();
            }
            return true;
        });
        s.Start();
        window->FindMenuAction(c.path)->trigger();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(s.SawMessage(c.refusal));
    }
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ArchiveFile(files[i]), before[i]) << files[i];
}

// A client typed through "Clienti > Nuovo" with its own CAP and region, the archive given a field by
// "Aggiungi  Campi", the client opened again with "Modifica" and the new field typed in: the town's
// look-up (which gives Milan 20121 and "LOMBARDIA") fills only what is empty, so the record keeps the CAP
// and the region as they were typed.
TEST_F(ArchiveLayoutWindowsTest, TypedPostcodeAndRegionSurviveANewFieldAndAnEdit) {
    WriteFile("Altri/Cap2014.cap", testing_support::BuildMunicipalityFile(testing_support::PostalRows()));
    const RecArchivio& clients = *ClientsArchive;
    const auto rowOf = [&](int role) { return clients.DatiCampi[size_t(MapPredefinedField(clients, role))]
                                                  .CorrDaNumAAtt12_0Ana1Ric[0] - 1; };
    {
        ModalScript s;
        s.WaitForWindow("TFormInser").Do([&] {
            auto* inser = ActiveModalWindowOf<TFormInser>();
            for (const auto& [role, value] : std::vector<std::pair<int, QString>>{
                     {1, "Rossi Srl"}, {4, "MILANO"}, {6, "20122"}, {7, "Lombardia"}})
                EXPECT_TRUE(testing_support::TypeAndConfirm(inser->StringGridk2, rowOf(role), 2, value));
            inser->BitBtn1->click();
        });
        Run(s, window, "&Clienti > Nuovo");
    }
    {
        ModalScript s;
        s.WaitForWindow("TFormModStr").Do([] {
            auto* w = ActiveModalWindowOf<TFormModStr>();
            w->EditNome->setText("Settore");
            w->BitBtnOk->click();
        });
        Run(s, window, "&Archivi > &Clienti > Aggiungi  Campi");
    }
    const int added = ClientsArchive->Arita;
    ASSERT_EQ(ClientsArchive->DatiCampi[size_t(added)].NomeCampo, "Settore");
    std::string shownPostcode;
    TypeIntoFirstClient(window, added, "Edilizia",
                        [&](TFormInser& inser) { shownPostcode = core::GridCell(inser.StringGridk2, rowOf(6), 2); });
    EXPECT_EQ(shownPostcode, "20122");
    const auto a = Reloaded();
    const auto value = [&](int role) { return FieldColumn(*a, MapPredefinedField(*a, role)); };
    using Column = std::vector<std::string>;
    EXPECT_EQ(value(4), Column{"MILANO"});
    EXPECT_EQ(value(5), Column{"MI"});  // empty when the town was confirmed: filled by the look-up
    EXPECT_EQ(value(6), Column{"20122"});
    EXPECT_EQ(value(7), Column{"Lombardia"});
    EXPECT_EQ(FieldColumn(*a, added), Column{"Edilizia"});
}

// A field added with an accented name keeps every letter: in its name, and in the names of its table and
// of its help file, which used to lose the "à" ("C_SettoreAttivit").
TEST_F(ArchiveLayoutWindowsTest, AnAccentedFieldNameKeepsItsLetters) {
    SmallClients({{"Nome", 10}}, kClients);
    ModalScript s;
    s.WaitForWindow("TFormModStr").Do([] {
        auto* w = ActiveModalWindowOf<TFormModStr>();
        w->EditNome->setText(platform::ToQt("Settore attivit\xE0"));
        w->BitBtnOk->click();
    });
    Run(s, window, "&Archivi > &Clienti > Aggiungi  Campi");
    const auto a = Reloaded();
    ASSERT_EQ(a->Arita, 2);
    const INF_CAMPI& f = a->DatiCampi[2];
    EXPECT_EQ(f.NomeCampo, "Settore attivit\xE0");
    EXPECT_EQ(f.NFTAB, "C_SettoreAttivit\xE0");
    EXPECT_EQ(f.NFINF, "C_SettoreAttivit\xE0");
}
