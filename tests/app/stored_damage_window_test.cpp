// Damage already on the disk of a brand-new installation's invoices, written record by record (never by a
// save), met through the program's windows as a user meets it: "Fatture > Modifica" tells the invoice that
// fails its checks, naming what disagrees, shows it protected and saves nothing of it, and tells an invoice
// whose header's totals are not its lines' with both figures, editable; "Utilita > Controllo Archivi" lists
// what it could not repair and copies nothing over a set that passes its checks; "Fatture > Nuova" proposes
// the number after the last one a saved invoice holds. The data folder an earlier build's stopped save left
// (a key in use over a blank header) is told, never spread, and its number goes to the next invoice.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QPlainTextEdit>

#include <map>
#include <string>
#include <vector>

#include "admin/ui/tform_cntarc.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/text_viewer.h"
#include "documents/document_records.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "platform/cp1252.h"
#include "platform/file_result.h"
#include "program_fixture.h"
#include "documents/stored_archive.h"
#include "support/window_controls.h"

using namespace documents;
using stored_archive::ReadSet;
using stored_archive::StoredInvoice;
using stored_archive::WriteSet;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;

namespace {

class StoredDamageWindowTest : public testing_support::ProgramTest {
protected:
    std::string ProgramBase() const override { return Base() + "nuova/"; }
    void TearDown() override {
        admin::SetCntArcTestDriver(nullptr);
        ProgramTest::TearDown();
    }
    // This year's invoices, the archive the menu's commands work on.
    static void ToThisYearsInvoices() {
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear;
        SetCurrentSeries(0);
        LoadCurrentDocParams();
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    }
    static std::vector<StoredInvoice> Whole() {
        return {{1, "Uno", {100}}, {2, "Due", {50, 25}}, {3, "Tre", {10, 20}}};
    }
    static std::vector<StoredInvoice> With(std::vector<StoredInvoice> invoices, const StoredInvoice& added) {
        invoices.push_back(added);
        return invoices;
    }
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
    // "Utilita > Controllo Archivi" with both checks: the list of what it found, as the viewer shows it
    // (`findings`), or its message that it found nothing.
    std::string CheckFromTheMenu(bool findings) {
        admin::SetCntArcTestDriver([](admin::TFormCntArc& w) {
            w.BitBtnControlla->click();
            return w.result();
        });
        std::string listed;
        ModalScript s;
        if (findings) {
            s.WaitForWindow("TFormAgg").Do([&listed] {
                auto* viewer = ActiveModalWindowOf<core::TFormAgg>();
                listed = platform::FromQt(viewer->Memo1->toPlainText());
                viewer->BitBtn1->click();
            });
        }
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > Controllo Archivi")->trigger();
        EXPECT_TRUE(s.Finished());
        if (!findings) {
            EXPECT_TRUE(s.SawMessage("non \xE8 stata trovata nessuna anomalia"));
        }
        ToThisYearsInvoices();
        return listed;
    }
    // The number "Fatture > Nuova" proposes for the next invoice.
    int ProposedNewNumber() {
        int proposed = 0;
        ModalScript s;
        s.WaitForWindow("TFormNumFat").Do([&proposed] {
            proposed = Child<QSpinBox>(ActiveModalWindow(), "SpinEdit1")->value();
            ClickButton("BitBtn2");  // "Annulla"
        });
        s.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        EXPECT_TRUE(s.Finished());
        return proposed;
    }
};

struct WindowCase {
    const char* what;
    std::vector<StoredInvoice> main, mirror;
    int32_t counter;
    int proposed;       // the invoice "Modifica" proposes: the last one in use
    const char* told;   // what the opening says of it ("": it opens whole)
    const char* listed; // what the check lists
    int next;           // the number "Nuova" proposes
};

}  // namespace

TEST_F(StoredDamageWindowTest, ModificaTellsAndProtectsTheCheckSpreadsNothingAndNumberingGoesOn) {
    ToThisYearsInvoices();
    const StoredInvoice v1{4, "Fattura v1", {40, 50, 50}, std::vector<double>{50, 50, 50}};
    const StoredInvoice keyAlone{4, "Quattro", {30, 30}, std::nullopt, true, false, false};
    const StoredInvoice noKey{4, "Quattro", {30, 30}, std::nullopt, false};
    const std::vector<WindowCase> cases = {
        // The invoice as saved, told and editable: saved again, its totals are its lines'.
        {"header totals over other lines in both sets", With(Whole(), v1), With(Whole(), v1), 4, 4,
         "i totali della testata (183,00) sono diversi da quelli delle righe (170,80)", "", 5},
        {"a live key without header and lines in the main set only", With(Whole(), keyAlone), Whole(), 3, 4,
         "la chiave \xE8 in uso ma mancano la testata e le righe",
         "k=4 copia di sicurezza diversa dall'archivio: non riparata", 5},
        {"a live key without header and lines in both sets", With(Whole(), keyAlone), With(Whole(), keyAlone), 3, 4,
         "la chiave \xE8 in uso ma mancano la testata e le righe",
         "k=4 documento danneggiato anche nella copia di sicurezza, non riparato", 5},
        {"a header and lines without their key", With(Whole(), noKey), Whole(), 3, 3, "", "", 4},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ToThisYearsInvoices();
        WriteSet(false, c.main, c.counter);
        WriteSet(true, c.mirror, c.counter);
        const auto mainBefore = ReadSet(false), mirrorBefore = ReadSet(true);

        // "Fatture > Modifica" on the invoice proposed, a quantity typed where it can be, and "Salva".
        {
            ModalScript run;
            int proposed = 0;
            bool typed = false, shown = false;
            std::string caption;
            run.WaitForWindow("TFormNumFat")
                .Do([&] {
                    QSpinBox* number = Child<QSpinBox>(ActiveModalWindow(), "SpinEdit1");
                    proposed = number->value();
                    // A number no key holds is no invoice to change, whatever its header file holds.
                    number->setValue(proposed + 1);
                    EXPECT_FALSE(Child<QPushButton>(ActiveModalWindow(), "BitBtn1")->isEnabled());
                    number->setValue(proposed);
                    EXPECT_TRUE(Child<QPushButton>(ActiveModalWindow(), "BitBtn1")->isEnabled());
                    ClickButton("BitBtn1");  // "Modifica"
                })
                .WaitForWindow("TFormMfat3")
                .Do([&] {
                    shown = true;
                    caption = platform::FromQt(Lines()->windowTitle());
                    if (CurrentDocumentLines)
                        typed = testing_support::TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1,
                                                                LinePos(LcQuantity), "3");
                    Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
                });
            run.Start();
            window->FindMenuAction("&Fatture > &Modifica")->trigger();
            EXPECT_TRUE(run.Finished());
            EXPECT_EQ(proposed, c.proposed);
            EXPECT_TRUE(shown);
            const bool difference = std::string(c.told).find("totali") != std::string::npos;
            if (difference) {
                EXPECT_TRUE(run.SawMessage("Il documento N. " + std::to_string(c.proposed) +
                                           " non \xE8 stato salvato per intero: " + c.told))
                    << testing::PrintToString(run.Messages());
                EXPECT_EQ(caption.find("<<<Doc. Protetto>>>"), std::string::npos) << caption;
                EXPECT_TRUE(typed);
                EXPECT_FALSE(run.SawMessage("sola lettura"));
                LoadInvoice(c.proposed);
                ASSERT_NE(CurrentDocumentLines, nullptr);
                EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.QTA1, 3);
                ToThisYearsInvoices();
            } else if (*c.told) {
                const std::string head = "Il documento N. " + std::to_string(c.proposed) + " \xE8 danneggiato: ";
                EXPECT_TRUE(run.SawMessage(head + c.told)) << testing::PrintToString(run.Messages());
                EXPECT_TRUE(run.SawMessage("viene aperto in sola lettura"));
                EXPECT_NE(caption.find("<<<Doc. Protetto>>>"), std::string::npos) << caption;
                EXPECT_FALSE(typed);
                EXPECT_TRUE(run.SawMessage("documento danneggiato aperto in sola lettura"))
                    << testing::PrintToString(run.Messages());
                EXPECT_FALSE(run.SawMessage("non autorizzato"));
                EXPECT_EQ(ReadSet(false), mainBefore);
                EXPECT_EQ(ReadSet(true), mirrorBefore);
            } else {
                EXPECT_FALSE(run.SawMessage("danneggiato")) << testing::PrintToString(run.Messages());
                EXPECT_TRUE(typed);
                LoadInvoice(c.proposed);
                ASSERT_NE(CurrentDocumentLines, nullptr);
                EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.QTA1, 3);
                ToThisYearsInvoices();
            }
        }

        // "Utilita > Controllo Archivi": listed, and nothing copied over either set.
        const auto mainOpened = ReadSet(false), mirrorOpened = ReadSet(true);
        const std::string listed = CheckFromTheMenu(*c.listed);
        EXPECT_NE(listed.find(c.listed), std::string::npos) << listed;
        EXPECT_EQ(ReadSet(false), mainOpened);
        EXPECT_EQ(ReadSet(true), mirrorOpened);

        // "Fatture > Nuova": the number after the last one in use.
        EXPECT_EQ(ProposedNewNumber(), c.next);
    }
}

// The data folder an interrupted save of an earlier build left (invoices 1-3 whole, key 4 of the main set in
// use over a header blank but for its number, no lines, none in the mirror), as this year's invoices:
// "Fatture > Modifica" on 4 tells it is no saved invoice and protects it; the check lists it and copies
// nothing; "Fatture > Riepilogo" has no row for it; "Fatture > Nuova" proposes 4 for a new invoice and saves it there, in both sets.
TEST_F(StoredDamageWindowTest, AKeyThatHoldsNoSavedInvoiceIsToldAndItsNumberGoesToTheNextInvoice) {
    ToThisYearsInvoices();
    const std::string fixture =
        testing_support::SourceDir() + "/tests/fixtures/stored-damage/phantom-key/Dati/Archivi/FT_18A1.";
    for (const char* extension : {"KEY", "TST", "DTT", "DAT", "NID", "DSV"})
        for (bool mirror : {false, true}) {
            std::string name = extension;
            if (mirror) name[2] = '_';
            std::string bytes;
            if (!platform::ReadWholeFile(fixture + name, 1 << 20, bytes).Ok()) continue;
            ASSERT_TRUE(platform::SaveWholeFile(DocArchivePath(extension, mirror), bytes).Ok()) << name;
        }
    const auto mainBefore = ReadSet(false), mirrorBefore = ReadSet(true);
    const int client = AddClient({{1, "Rossi Mario Srl"}});

    {
        ModalScript run;
        std::string caption;
        run.WaitForWindow("TFormNumFat")
            .Do([] {
                Child<QSpinBox>(ActiveModalWindow(), "SpinEdit1")->setValue(4);
                ClickButton("BitBtn1");  // "Modifica"
            })
            .WaitForWindow("TFormMfat3")
            .Do([&] {
                caption = platform::FromQt(Lines()->windowTitle());
                Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
            });
        run.Start();
        window->FindMenuAction("&Fatture > &Modifica")->trigger();
        EXPECT_TRUE(run.Finished());
        EXPECT_TRUE(
            run.SawMessage("Il documento N. 4 \xE8 danneggiato: la chiave \xE8 in uso ma non indica alcun "
                           "destinatario, la testata \xE8 vuota e non ci sono righe: non \xE8 un documento "
                           "salvato"))
            << testing::PrintToString(run.Messages());
        EXPECT_NE(caption.find("<<<Doc. Protetto>>>"), std::string::npos) << caption;
        EXPECT_TRUE(run.SawMessage("documento danneggiato aperto in sola lettura"));
        EXPECT_EQ(ReadSet(false), mainBefore);
        EXPECT_EQ(ReadSet(true), mirrorBefore);
    }
    const std::string listed = CheckFromTheMenu(true);
    EXPECT_NE(listed.find("k=4 la chiave \xE8 in uso ma non indica alcun destinatario"), std::string::npos) << listed;
    EXPECT_EQ(ReadSet(false), mainBefore);
    EXPECT_EQ(ReadSet(true), mirrorBefore) << "never copied into the mirror";

    // "Fatture > Riepilogo" of every invoice lists the three saved ones, no row for the key.
    std::vector<std::string> summarized;
    SetRiepDtTestDriver([](TFormRiepDt& w) {
        w.RadioButton_tutti->setChecked(true);
        w.BitBtn1->click();
    });
    SetRiepilTestDriver([&summarized](TFormRiepil& w) {
        for (int row = 0; row < w.Summary().RowCount(); ++row) summarized.push_back(w.Summary().Row(row)[1]);
        w.BitBtn_Chiudi->click();
    });
    window->FindMenuAction("&Fatture > &Riepilogo")->trigger();
    SetRiepDtTestDriver(nullptr);
    SetRiepilTestDriver(nullptr);
    EXPECT_EQ(summarized.size(), 3u) << testing::PrintToString(summarized);

    {
        ModalScript run;
        int proposed = 0;
        std::string button;
        ToNewInvoiceLines(run, [&] {
            proposed = Child<QSpinBox>(ActiveModalWindow(), "SpinEdit1")->value();
            button = platform::FromQt(Child<QPushButton>(ActiveModalWindow(), "BitBtn1")->text());
        });
        run.Do([] {
            EXPECT_TRUE(testing_support::TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcDescription),
                                                        "Nuova"));
            Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
        });
        run.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        EXPECT_TRUE(run.Finished());
        EXPECT_EQ(proposed, 4);
        EXPECT_EQ(button, "Inserisci");
    }
    LoadInvoice(4);
    EXPECT_EQ(CurrentDocumentHeader.REC.NOMECLIFATT, client);
    ASSERT_NE(CurrentDocumentLines, nullptr);
    EXPECT_EQ(core::UpperText(CurrentDocumentLines->REC.DSCR), "NUOVA");
    ToThisYearsInvoices();
    EXPECT_NE(ReadSet(true).at("KEY"), mirrorBefore.at("KEY")) << "the mirror holds the new invoice";
    CheckFromTheMenu(false);
    EXPECT_EQ(ProposedNewNumber(), 5);
}

// "Fatture > Modifica" on an invoice whose header file cannot be opened (a busy share, a disk fault): the user
// is told the file and the cause, no window of the invoice opens and nothing is written; once the file reads
// again the invoice opens whole.
TEST_F(StoredDamageWindowTest, ModificaOnAFileThatCannotBeReadTellsItAndOpensNothing) {
    ToThisYearsInvoices();
    WriteSet(false, With(Whole(), {4, "Quattro", {30, 30}}), 4);
    WriteSet(true, With(Whole(), {4, "Quattro", {30, 30}}), 4);
    const auto mainBefore = ReadSet(false), mirrorBefore = ReadSet(true);
    const std::string header = core::GetFileNameOfPath(DocArchivePath("TST", false));
    ModalScript run;
    run.WaitForWindow("TFormNumFat")
        .Do([&header] {
            Child<QSpinBox>(ActiveModalWindow(), "SpinEdit1")->setValue(4);
            platform::SetFileFaultHook(
                [header](const platform::FileFaultPoint& p) {
                    return p.step == platform::FileStep::Open && core::GetFileNameOfPath(p.path) == header
                               ? platform::FileFault::Fail
                               : platform::FileFault::None;
                },
                platform::FaultSteps::WritesAndOpens);
            ClickButton("BitBtn1");  // "Modifica"
        });
    run.Start();
    // The command ends with the message: no window of the invoice is left for the script to close.
    window->FindMenuAction("&Fatture > &Modifica")->trigger();
    platform::SetFileFaultHook({});
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(ActiveModalWindow(), nullptr);
    EXPECT_TRUE(run.SawMessage("Il documento N. 4 non \xE8 leggibile: Impossibile aprire il file "))
        << testing::PrintToString(run.Messages());
    EXPECT_TRUE(run.SawMessage(header + ": errore del disco o della rete")) << testing::PrintToString(run.Messages());
    EXPECT_EQ(run.CountMessages("non \xE8 leggibile"), 1);
    EXPECT_EQ(ReadSet(false), mainBefore);
    EXPECT_EQ(ReadSet(true), mirrorBefore);
    LoadInvoice(4);
    EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "Quattro");
}
