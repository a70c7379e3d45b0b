// What a new user met on the first day's road and had to guess, each through the windows of a brand-new
// installation: a company without print models, a VAT number typed before its country, header discounts
// that count nothing, a new company that starts with its name alone, a town replaced with the old
// postcode kept, a value that would not empty, a company created from "Seleziona Azienda", a grid row
// named "New" with no code, a client code shown and saved two ways, and the help pages that said otherwise.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "admin/ui/tform_sysazi.h"
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/ui/tform_aggcap.h"
#include "core/company_data.h"
#include "core/companies.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/company_windows.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"
#include "platform/whole_file.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;
using namespace documents;

namespace {

class FirstDayGuessesTest : public FirstDayTest {
protected:
    static std::string Shipped(const std::string& name) {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(testing_support::SourceDir() + "/share/initial/Dati/Archivi/" + name,
                                            size_t(1) << 20, bytes)
                        .Ok())
            << name;
        return bytes;
    }
    static std::string InCompanyFolder(const std::string& name) {
        return platform::FindPathCaseInsensitive(core::BuildPath(core::ResolveFolder(core::SharedDataFolder), name));
    }
    // Types into a field as a user does: its text selected and replaced key by key, then Enter.
    static void KeyIn(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // "Clienti > Nuovo", its window worked by `step`, then saved.
    void NewClient(const std::function<void()>& step, std::deque<int> answers = {}) {
        testing_support::ModalScript client;
        client.Answers() = std::move(answers);
        client.WaitForWindow("TFormInser").Do(step);
        client.Start();
        window->FindMenuAction("&Clienti > Nuovo")->trigger();
        ASSERT_TRUE(client.Finished());
        seen.insert(seen.end(), client.Messages().begin(), client.Messages().end());
    }
};

// ---- 1. A company's print models

// A new company's folder holds the models the installation brings, as the first company's does. A company
// folder that lacks one (made before new companies got them) offers it at the print; "No" leaves the model
// missing and prints nothing, "Si" copies it and prints. A model without its sheet is told with what to do.
TEST_F(FirstDayGuessesTest, ANewCompanyPrintsAndAMissingModelIsOfferedFromTheInstallation) {
    CreateCompanyFromMenu("Seconda Srl");
    ASSERT_EQ(core::CurrentCompanyName, "Seconda Srl");
    for (const char* name : {"Fattura Def.Pdp", "DdT Def.Pdp", "Ordine Def.Pdp", "Preventivo Def.Pdp"})
        EXPECT_EQ(ReadAll(InCompanyFolder(name)), Shipped(name)) << name;

    SaveInvoice(AddClient({{1, "Rossi Mario Srl"}}), {22});
    const std::string model = InCompanyFolder("Fattura Def.Pdp");
    ASSERT_TRUE(QFile::remove(platform::ToQtPath(model)));
    std::vector<std::string> shown;
    EXPECT_EQ(PrintDocumentToPdf(1, &shown, {core::AnswerNo}), "");
    EXPECT_NE(Joined(shown).find("il modello di stampa manca nella cartella dell'azienda"), std::string::npos)
        << Joined(shown);
    EXPECT_NE(Joined(shown).find("Copiarvi ora il modello \"Fattura Def.Pdp\" che il programma installa?"),
              std::string::npos)
        << Joined(shown);
    EXPECT_EQ(CountIn(shown, "Parametri foglio non definiti"), 1) << Joined(shown);  // "No" is told nothing more
    EXPECT_FALSE(platform::FileExists(model));

    EXPECT_NE(PrintDocumentToPdf(1, &shown, {core::AnswerYes}).find("Rossi Mario Srl"), std::string::npos);
    EXPECT_EQ(ReadAll(model), Shipped("Fattura Def.Pdp"));

    ASSERT_TRUE(platform::SaveWholeFile(model, "modello rovinato").Ok());
    EXPECT_EQ(PrintInvoiceToPdf(&shown), "");
    EXPECT_NE(Joined(shown).find("Parametri foglio non definiti (Fattura Def.Pdp): il modello di stampa non ha le misure "
                                 "del foglio e del dettaglio. Completarle con \"Modifica\""),
              std::string::npos)
        << Joined(shown);
}

// ---- 2 and 10. What the help pages and hints say

struct PageText {
    const char* page;
    const char* says;
    const char* saysNoMore;
};

// The help pages a new user reads on the road say what the screens do.
TEST_F(FirstDayGuessesTest, TheHelpPagesSayWhatTheWindowsDo) {
    const PageText pages[] = {
        // How a line's VAT code is chosen, in every lines window's page.
        {"Manuale/vendite/test3_fatture.html", "Un <b>doppio clic</b> sulla cella IVA apre la <b>Tabella IVA</b>", ""},
        {"Manuale/acquisti/test3_fat_ac.html", "Un <b>doppio clic</b> sulla cella IVA apre la <b>Tabella IVA</b>", ""},
        // When the header's discounts count.
        {"Manuale/vendite/test1_fatture.html", "si sommano allo sconto di ogni riga solo con \"Sommare gli sconti",
         "<b>Sconti</b>, <b>Spese Trasporto</b>"},
        // What this edition's menus hold.
        {"Manuale/introduzione.html", "Questa edizione offre, nei menu:",
         "l'anagrafica dei clienti, dei fornitori e degli articoli"},
        // Which data the letterhead rows are.
        {"Help/FormDatSys601.rtf", "Valgono solo per le stampe", "nei dati del cedente della fattura elettronica"},
    };
    for (const PageText& p : pages) {
        const std::string text = ReadAll(testing_support::SourceDir() + "/share/" + p.page);
        ASSERT_FALSE(text.empty()) << p.page;
        EXPECT_NE(text.find(p.says), std::string::npos) << p.page;
        if (*p.saysNoMore) {
            EXPECT_EQ(text.find(p.saysNoMore), std::string::npos) << p.page;
        }
    }
}

// ---- 3. A VAT number and its country

// Checked against the country prefix whenever either changes: a foreign number with its country first is
// taken as that country's; the country taken away checks it again as Italian, and says how a foreign one
// is given; ten digits are padded only into a valid Italian number. The business data's codes follow their
// country the same way.
TEST_F(FirstDayGuessesTest, AVatNumberIsCheckedAgainstItsCountryWheneverEitherChanges) {
    std::vector<std::string> after;  // the number after each step
    NewClient([&] {
        const auto step = [&](int role, const std::string& value) {
            TypeClientField(role, value);
            after.push_back(ClientValue(9));
        };
        TypeClientField(1, "Schmidt GmbH");
        step(50, "DE");
        step(9, "123456789");
        step(50, "");
        step(9, "0743110157");
        ClientWindow()->BitBtn1->click();
    });
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], "");
    EXPECT_EQ(after[1], "123456789");  // Germany's: no Italian check, no padding
    EXPECT_EQ(after[2], "123456789");  // checked again as Italian: told, kept as typed
    EXPECT_EQ(after[3], "00743110157");  // a valid Italian number once its zero is back
    EXPECT_EQ(CountIn(seen, "Partita IVA errata: una Partita IVA ha 11 cifre, ne sono state scritte 9"), 1)
        << Joined(seen);
    EXPECT_EQ(CountIn(seen, "Una Partita IVA estera si scrive con il prefisso del paese"), 1) << Joined(seen);

    seen.clear();
    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        w->PageControl1->setCurrentWidget(w->TabSheet2_FtPA);
        KeyIn(w->Ed_IT2, "IT");
        KeyIn(w->Ed_Piva2, "123456789");
        KeyIn(w->Ed_IT2, "DE");
        KeyIn(w->Ed_IT2, "IT");
        w->BitBtn_Annulla->click();
    });
    // Wrong as Italian when typed, right as German, wrong again as Italian.
    EXPECT_EQ(CountIn(seen, "\"Identificativo Fiscale (P.IVA)\""), 2) << Joined(seen);
}

// ---- 4. The header's discounts

// "Sconti", "+" and "+ %" count only when the setting adds them to every line's discount: without it they
// are unavailable and say so; with it they take a value. "Aggiuntivo" says its example right.
TEST_F(FirstDayGuessesTest, TheHeaderDiscountsAreUnavailableWhileTheyCountNothing) {
    AddClient({{1, "Rossi Mario"}});
    for (const bool added : {false, true}) {
        core::AddHeaderDiscountsToLines = added;
        core::SaveSystemSettings();
        bool visible = false, enabled = !added;
        std::string hint, extraHint;
        testing_support::ModalScript s;
        ToNewInvoiceLines(s, {}, [&] {
            auto* header = ActiveModalWindowOf<TFormMfat1>();
            visible = header->Edit13->isVisible() && header->Edit14->isVisible() && header->Edit15->isVisible();
            enabled = header->Edit13->isEnabled() && header->Edit14->isEnabled() && header->Edit15->isEnabled();
            hint = platform::FromQt(header->Edit14->toolTip());
            extraHint = platform::FromQt(header->Edit30->toolTip());
        });
        s.Do([] { Child<QPushButton>(Lines(), "BitBtn3")->click(); });
        s.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        ASSERT_TRUE(s.Finished()) << added;
        EXPECT_TRUE(visible) << added;
        EXPECT_EQ(enabled, added);
        EXPECT_NE(hint.find(added ? "viene aggiunto a quello del dettaglio" : "solo con \"Sommare gli sconti testata"),
                  std::string::npos)
            << hint;
        EXPECT_NE(extraHint.find("Pag. in Contanti"), std::string::npos) << extraHint;
    }
}

// ---- 6. A new company's seller

// A new company starts with its name alone: nothing of the company it was made from (its seller, VAT number,
// bank) is taken, and its e-invoice waits for its own seller instead of going out under the other's.
TEST_F(FirstDayGuessesTest, ANewCompanyStartsWithItsNameAloneAndItsEInvoiceWaitsForItsSeller) {
    TypeSellerFromTheMenu();
    seen.clear();
    CreateCompanyFromMenu("Seconda Srl");
    EXPECT_NE(Joined(seen).find("L'azienda \"Seconda Srl\" \xE8 stata creata. Dei dati aziendali ha per ora solo "
                                "il nome"),
              std::string::npos)
        << Joined(seen);
    ASSERT_EQ(core::CurrentCompanyName, "Seconda Srl");
    EXPECT_EQ(core::SellerVatNumber, "");
    EXPECT_EQ(core::SellerIban, "");
    EXPECT_EQ(core::TransmitterTaxId, "");
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    const std::vector<std::string> built = NewOneLineInvoiceWithItsEInvoice();
    EXPECT_NE(Joined(built).find("Fattura elettronica non creata: mancano i dati dell'azienda che la emette"),
              std::string::npos)
        << Joined(built);
    EXPECT_TRUE(EInvoiceFiles().empty());
}

// ---- 8. A town replaced

// Retyping a client's town asks to replace what belonged to the old one, its postcode included: the one
// picked among the new town's, or none when none is picked.
TEST_F(FirstDayGuessesTest, AReplacedTownPutsItsPostcodeInTheQuestion) {
    struct Case {
        const char* pick;      // the CAP chosen in the list; empty: the list closed with "Annulla"
        const char* asked;     // the question's line for the CAP
        const char* postcode;  // the CAP after "Si"
    };
    for (const Case& c : {Case{"10121", "CAP: 35019 -> 10121", "10121"}, Case{"", "CAP: 35019 -> (vuoto)", ""}}) {
        seen.clear();
        std::string postcode, province;
        testing_support::ModalScript s;
        s.WaitForWindow("TFormInser")
            .Do([] {
                TypeClientField(1, "Bianchi Srl");
                TypeClientField(6, "35019");
                TypeClientField(4, "Tombolo");
                TypeClientField(4, "Torino");
            })
            .WaitForWindow("TFormAggCap")
            .Do([c] {
                auto* list = ActiveModalWindowOf<archives::TFormAggCap>();
                if (!*c.pick) {
                    list->BitBtn2->click();
                    return;
                }
                for (int r = 1; r <= list->ListedRowCount(); ++r)
                    if (list->StringGrid1->item(r - 1, 3)->text() == c.pick) list->SetCurrentListRow(r);
                list->BitBtn1->click();
            })
            .WaitForWindow("TFormInser")
            .Do([&] {
                postcode = ClientValue(6);
                province = ClientValue(5);
                ClientWindow()->BitBtn1->click();
            });
        s.Start();
        window->FindMenuAction("&Clienti > Nuovo")->trigger();
        ASSERT_TRUE(s.Finished()) << c.asked;
        EXPECT_TRUE(s.SawMessage("Sostituire i dati scritti con quelli del comune di TORINO?")) << Joined(s.Messages());
        EXPECT_TRUE(s.SawMessage(c.asked)) << Joined(s.Messages());
        EXPECT_EQ(postcode, c.postcode);
        EXPECT_EQ(province, "TO");
    }
}

// ---- 9. Smaller guesses

// A value of the client window is emptied with Delete or BackSpace on its cell, or selected whole with
// Ctrl+A and typed over, as in any field.
TEST_F(FirstDayGuessesTest, AClientValueIsEmptiedOrTypedOverFromItsCell) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        const char* value;
    };
    for (const Case& c : {Case{Qt::Key_Delete, Qt::NoModifier, "", ""}, Case{Qt::Key_Backspace, Qt::NoModifier, "", ""},
                          Case{Qt::Key_A, Qt::ControlModifier, "Via Verdi 2", "Via Verdi 2"}}) {
        std::string value = "-";
        NewClient([&] {
            TypeClientField(1, "Verdi Srl");
            TypeClientField(3, "Via Roma 1");
            QTableWidget* grid = ClientWindow()->StringGridk2;
            const int row = archives::MapPredefinedField(*archives::ClientsArchive, 3) - 1;
            grid->setCurrentCell(row, 2);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key(c.key), c.modifiers);
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 2)));
            ASSERT_NE(editor, nullptr) << c.key;
            EXPECT_EQ(editor->hasSelectedText() ? editor->selectedText() : QString(), c.modifiers ? "Via Roma 1" : "");
            if (*c.typed) QTest::keyClicks(editor, c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
            value = ClientValue(3);
            ClientWindow()->BitBtn1->click();
        });
        EXPECT_EQ(value, c.value) << c.key;
    }
}

// "Seleziona Azienda" creates a company too: its "Nuova Azienda" opens the new company's entry of the
// business settings, and the program goes on in the company made.
TEST_F(FirstDayGuessesTest, SelezionaAziendaCreatesACompany) {
    testing_support::ModalScript s;
    s.WaitForWindow("FormMultAz")
        .Do([] { ActiveModalWindowOf<core::TFormMultAz>()->BitBtnNuova->click(); })
        .WaitForWindow("FormDatiAz")
        .Do([] {
            auto* entry = ActiveModalWindowOf<core::TFormDatiAz>();
            entry->EditNome->setText("Terza Srl");
            entry->BitBtnOk->click();
        })
        .WaitForWindow("TFormSysAzi")
        .Do([] { ActiveModalWindowOf<admin::TFormSysAzi>()->BitBtn_OK->click(); })
        .Then([] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            return w && w->isVisible() && w->PageControl1->currentWidget() == w->TabSheet2_FtPA;
        })
        .Do([] { ActiveModalWindowOf<admin::TFormSysAzi>()->BitBtn_OK->click(); });
    s.Start();
    window->FindMenuAction("&Utilit\xE0 > Seleziona Azienda")->trigger();
    ASSERT_TRUE(s.Finished()) << Joined(s.Messages());
    EXPECT_EQ(core::CurrentCompanyName, "Terza Srl");
    std::vector<core::CompanyEntry> companies;
    ASSERT_TRUE(core::ReadCompanyList(companies));
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[1].name, "Terza Srl");
}

// ---- 10. Smaller still

// "Azzera" leaves the rows numbered: no row keeps the "New" of a code it no longer has.
TEST_F(FirstDayGuessesTest, AfterAzzeraNoRowIsNamedNew) {
    AddClient({{1, "Rossi Mario"}});
    std::string before, after;
    testing_support::ModalScript s;
    ToLines(s);
    s.Do([&] {
         QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
         EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcCode), "NUOVO1"));
         before = core::GridCell(grid, 1, 0);
         Child<QToolButton>(Lines(), "ToolButton_Azzera")->click();
     })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            after = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 1, 0);
            Child<QPushButton>(Lines(), "BitBtn1")->click();
        });
    s.Answers() = {core::AnswerYes, core::AnswerNo};
    s.Start();
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    ASSERT_TRUE(s.Finished()) << Joined(s.Messages());
    EXPECT_EQ(before, "New");
    EXPECT_EQ(after, "1");
}

// The client code the window shows ("0001") is the one saved, also when its row is passed with Enter.
TEST_F(FirstDayGuessesTest, AClientCodeIsSavedAsItIsShown) {
    std::string shown;
    NewClient([&] {
        TypeClientField(1, "Neri Srl");
        shown = ClientValue(8);
        QTableWidget* grid = ClientWindow()->StringGridk2;
        const int row = archives::MapPredefinedField(*archives::ClientsArchive, 8) - 1;
        EXPECT_TRUE(TypeAndConfirm(grid, row, 2, platform::ToQt(shown)));
        ClientWindow()->BitBtn1->click();
    });
    EXPECT_EQ(shown, "0001");
    EXPECT_TRUE(CountIn(seen, "Cliente salvato con il codice 0001") == 1) << Joined(seen);
    ASSERT_NE(archives::ClientsArchive->PE, nullptr);
    std::string stored;
    archives::GetElementPredefinedFieldText(*archives::ClientsArchive, archives::ClientsArchive->PE, 8, stored);
    EXPECT_EQ(core::TrimBlanks(stored), "0001");
}

}  // namespace
