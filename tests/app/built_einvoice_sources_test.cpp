// An invoice whose e-invoice was built, and the invoice or a source of that file changed afterwards, on a
// brand-new installation through the program's windows: the invoice itself edited and saved (told at the save
// and the print, with what to do as the file's sending stands), the company's bank (the page prints the file's
// account and tells the change, the e-invoice window tells it, a new "Crea doc. Xml" takes it), the document's
// own due dates (moved, then split: the page prints the file's; asked about as the e-invoice window opens and at
// each build, "No" keeps what the file states and "Si" takes the document's), the client's recipient code and
// way of paying in the clients archive, and a nature the VAT table gives.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <deque>
#include <functional>

#include "admin/ui/tform_sysazi.h"
#include "archives/ui/tform_inser.h"
#include "core/messages.h"
#include "core/ui/table_window.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using testing_support::TypeAndConfirm;
using namespace documents;

namespace {

constexpr const char* kTypedIban = "IT60X0542811101000000123456";  // as TypeSeller types it, in groups
constexpr const char* kNewIban = "IT66A0306909606100000012345";
constexpr const char* kDueDatesQuestion = "Le scadenze dei pagamenti della fattura elettronica non sono quelle";
constexpr const char* kRecipientQuestion = "I dati del destinatario della fattura elettronica sono diversi";
constexpr const char* kChangedNotice = "riporta dati che ora sono diversi";
constexpr const char* kBuildAgain = "Per riportare i dati attuali nella fattura elettronica: \"Crea doc. Xml\"";

class BuiltEInvoiceSourcesTest : public FirstDayTest {
protected:
    void SetUp() override {
        FirstDayTest::SetUp();
        TypeSellerFromTheMenu();
    }

    // The e-invoice file of the installation (one invoice, one file).
    std::string TheFile() const {
        const std::vector<std::string> names = EInvoiceFiles();
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : ReadAll(core::BuildPath(core::EInvoiceFolder, names.front()));
    }
    // Invoice 1 changed and saved through the document engine, as an edit elsewhere leaves it.
    static void ChangeInvoice(const std::function<void(Rec_TestFatt2v&)>& change) {
        LoadInvoice(1);
        CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
        change(CurrentDocumentHeader.REC);
        ASSERT_TRUE(SaveDocument(false));
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    static std::string Year() { return std::to_string(core::TodayYear); }

    // "Fatture > Modifica" of invoice 1: the first line's quantity typed, then "Salva" in the lines window. The
    // messages shown.
    std::vector<std::string> SaveQuantity(const char* quantity) {
        return ModifyInvoice(1, [quantity](testing_support::ModalScript& s) {
            s.Do([quantity] {
                if (*quantity) {
                    EXPECT_TRUE(TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcQuantity), quantity));
                }
                ClickButton("BitBtn3");  // "Salva"
            });
        });
    }
    // "Fatture > Nuova" for the first client: one line, then "Salva" in the lines window, or its e-invoice built
    // and saved with the document from "Fattura PA". The messages shown.
    std::vector<std::string> NewInvoice(const char* description, const char* price, const char* vat, bool einvoice) {
        testing_support::ModalScript s;
        ToLines(s);
        s.Do([=] {
            TypeLine(1, description, "1", price, vat);
            if (einvoice)
                Child<QPushButton>(Lines(), "Button_FtPa")->click();
            else
                ClickButton("BitBtn3");  // "Salva"
        });
        if (einvoice) CreateAndSaveEInvoice(s);
        s.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        EXPECT_TRUE(s.Finished()) << Joined(s.Messages());
        return s.Messages();
    }
    // "Fatture > Modifica" of invoice 1: the first line's quantity typed (when given), "Fattura PA", "Crea doc. Xml",
    // back to the lines with "Dettaglio" and "Annulla" there; the questions answered with `answers`.
    std::vector<std::string> BuildAndLeave(const char* quantity, std::deque<int> answers) {
        return ModifyInvoice(
            1,
            [quantity](testing_support::ModalScript& s) {
                s.Do([quantity] {
                     if (*quantity) {
                         EXPECT_TRUE(
                             TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcQuantity), quantity));
                     }
                     Child<QPushButton>(Lines(), "Button_FtPa")->click();
                 })
                    .WaitForWindow("TFormDocXml")
                    .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })  // "Crea doc. Xml"
                    .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
                    .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Dett->click(); })
                    .WaitForWindow("TFormMfat3")
                    .Do([] { ClickButton("BitBtn1"); });  // "Annulla"
            },
            std::move(answers));
    }
    // The life-cycle record of invoice 1 as the user fills it in its window: the file signed, transmitted, and
    // a notification of the exchange system dated 10 January (`outcome` as year_folder.h numbers them; 0 none).
    static void RecordSending(bool transmitted, int outcome) {
        LoadInvoice(1);
        const std::string path = einvoice::LoadCurrentLifecycleRecord();
        einvoice::LifecycleRecord& r = einvoice::CurrentLifecycle;
        r.CheckBox_Fs2 = true;
        r.Ed_Fs2_File = r.Ed_Fs1_File + ".p7m";
        r.CheckBox_Fs3 = transmitted;
        r.CheckBox_Fs4 = outcome > 0;
        r.StringGrid_Fs4[1] = {"1", outcome > 0 ? "10/01/" + Year() : "", outcome > 0 ? std::to_string(outcome) : "",
                               "", ""};
        ASSERT_TRUE(einvoice::SaveLifecycleRecord(path));
    }
};

}  // namespace

// The bank changed in "Dati Azienda" after the build: the page prints the account the file states and tells
// the change; the e-invoice window tells it too; "Crea doc. Xml" takes the new account, and then page and file
// state it, with nothing told.
TEST_F(BuiltEInvoiceSourcesTest, TheBankChangedAfterTheBuildIsToldAndThePageStatesTheFile) {
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    const std::string built = Joined(NewOneLineInvoiceWithItsEInvoice());
    ASSERT_NE(built.find("creata con successo"), std::string::npos) << built;
    ASSERT_NE(TheFile().find(std::string("<IBAN>") + kTypedIban + "</IBAN>"), std::string::npos) << TheFile();

    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        w->PageControl1->setCurrentWidget(w->TabSheet2_FtPA);
        TypeAndLeave(w->Ed_Iban2, kNewIban);
        TypeAndLeave(w->Ed_Banca2, "Banca del Monferrato");
        w->BitBtn_OK->click();
    });
    std::vector<std::string> told;
    const std::string page = PrintInvoiceToPdf(&told);
    EXPECT_NE(page.find(kTypedIban), std::string::npos) << page;
    EXPECT_EQ(page.find(kNewIban), std::string::npos) << page;
    const std::string bank = "Banca: nel file Banca del Piemonte, nei Dati Azienda Banca del Monferrato";
    EXPECT_EQ(CountIn(told, std::string("IBAN: nel file ") + kTypedIban + ", nei Dati Azienda " + kNewIban), 1)
        << Joined(told);
    EXPECT_EQ(CountIn(told, bank), 1) << Joined(told);

    const std::vector<std::string> rebuilt = RebuildInvoice(1);
    EXPECT_EQ(CountIn(rebuilt, std::string("IBAN: nel file ") + kTypedIban), 1) << Joined(rebuilt);
    EXPECT_EQ(CountIn(rebuilt, bank), 1) << Joined(rebuilt);
    EXPECT_EQ(CountIn(rebuilt, "creata con successo"), 1) << Joined(rebuilt);
    EXPECT_NE(TheFile().find(std::string("<IBAN>") + kNewIban + "</IBAN>"), std::string::npos) << TheFile();
    EXPECT_NE(TheFile().find("<IstitutoFinanziario>Banca del Monferrato</IstitutoFinanziario>"), std::string::npos);
    const std::string again = PrintInvoiceToPdf(&told);
    EXPECT_NE(again.find(kNewIban), std::string::npos) << again;
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
}

// The document's due date moved after the build, then split in two, and the client's recipient code changed
// in the clients archive: the page tells what the file states otherwise; the e-invoice window asks as it opens
// and at the build, "No" keeps the file as it is, "Si" makes the file state the document and the archive.
TEST_F(BuiltEInvoiceSourcesTest, DueDatesMovedOrSplitAndARecipientCodeChangedAreAskedAbout) {
    ASSERT_TRUE(archives::HasPredefinedField(*archives::ClientsArchive, 53));
    TypeNewClient(
        {{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}, {53, "ABC1234"}});
    const std::string built = Joined(NewOneLineInvoiceWithItsEInvoice());
    ASSERT_NE(built.find("creata con successo"), std::string::npos) << built;
    // Its due date, fixed: 122,00 at the end of April.
    ChangeInvoice([](Rec_TestFatt2v& h) {
        h.BloccaScadOk = true;
        h.sScadDoc = "1|30/04/" + Year() + "|122,00|";
    });
    ASSERT_EQ(CountIn(RebuildInvoice(1), "creata con successo"), 1);
    ASSERT_NE(TheFile().find("<CodiceDestinatario>ABC1234</CodiceDestinatario>"), std::string::npos) << TheFile();
    ASSERT_NE(TheFile().find("<DataScadenzaPagamento>" + Year() + "-04-30</DataScadenzaPagamento>"), std::string::npos)
        << TheFile();

    // Moved to the end of May: the page tells it; "No" as the window opens and at the build keeps the file's.
    ChangeInvoice([](Rec_TestFatt2v& h) { h.sScadDoc = "1|31/05/" + Year() + "|122,00|"; });
    std::vector<std::string> told;
    // The page states the file's due date, as it states the file's payment.
    const std::string page = PrintInvoiceToPdf(&told);
    EXPECT_NE(page.find("30/04/" + Year()), std::string::npos) << page;
    EXPECT_EQ(page.find("31/05/" + Year()), std::string::npos) << page;
    EXPECT_EQ(
        CountIn(told, "Scadenze: nel file 30/04/" + Year() + " 122,00, nel documento 31/05/" + Year() + " 122,00"), 1)
        << Joined(told);
    std::vector<std::string> shown = RebuildInvoice(1, {core::AnswerNo, core::AnswerNo});
    EXPECT_EQ(CountIn(shown, kDueDatesQuestion), 2) << Joined(shown);
    EXPECT_NE(TheFile().find("<DataScadenzaPagamento>" + Year() + "-04-30</DataScadenzaPagamento>"), std::string::npos);
    // "Si": the file states the document's due date.
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, kDueDatesQuestion), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<DataScadenzaPagamento>" + Year() + "-05-31</DataScadenzaPagamento>"), std::string::npos)
        << TheFile();

    // Split in two of the same total: asked, and the file states both payments.
    ChangeInvoice([](Rec_TestFatt2v& h) { h.sScadDoc = "2|31/05/" + Year() + "|61,00|30/06/" + Year() + "|61,00|"; });
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, kDueDatesQuestion), 1) << Joined(shown);
    const std::string split = TheFile();
    EXPECT_EQ(Count(split, "<DettaglioPagamento>"), 2) << split;
    EXPECT_EQ(Count(split, "<ImportoPagamento>61.00</ImportoPagamento>"), 2) << split;
    EXPECT_NE(split.find("<DataScadenzaPagamento>" + Year() + "-06-30</DataScadenzaPagamento>"), std::string::npos);

    // The recipient's code changed in the clients archive: told at the print, asked in the window, taken on "Si".
    ChangeClient(53, "XYZ9876");
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, "Codice Destinatario: nel file ABC1234, in anagrafica XYZ9876"), 1) << Joined(told);
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, kRecipientQuestion), 1) << Joined(shown);
    EXPECT_EQ(CountIn(shown, "Codice Destinatario: ABC1234 (in anagrafica: XYZ9876)"), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<CodiceDestinatario>XYZ9876</CodiceDestinatario>"), std::string::npos) << TheFile();
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
}

// The invoice edited and saved after its build: the lines window's "Salva" and the print tell what the file
// states otherwise (its total, the line, the VAT summary, the due date), and the file stays as built until a new
// "Crea doc. Xml". A save or a print of the invoice as built tells nothing.
TEST_F(BuiltEInvoiceSourcesTest, AnInvoiceEditedAfterItsBuildIsToldAtTheSaveAndThePrint) {
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    const std::vector<std::string> built = NewOneLineInvoiceWithItsEInvoice();
    ASSERT_EQ(CountIn(built, "creata con successo"), 1) << Joined(built);
    EXPECT_EQ(CountIn(built, kChangedNotice), 0) << Joined(built);
    EXPECT_EQ(CountIn(SaveQuantity(""), kChangedNotice), 0);
    std::vector<std::string> told;
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
    const std::string asBuilt = TheFile();
    ASSERT_NE(asBuilt.find("<ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>"), std::string::npos);

    const std::vector<std::string> saved = SaveQuantity("3");
    const std::vector<std::string> expected = {
        "Totale documento: nel file 122,00, nel documento 366,00",
        "Riga 1 (CONSULENZA): quantit\xE0 nel file 1,00, nel documento 3,00; importo nel file 100,00, nel "
        "documento 300,00",
        "Riepilogo IVA: nel file 22,00% imponibile 100,00 imposta 22,00, nel documento 22,00% imponibile 300,00 "
        "imposta 66,00",
        "Pagamento: nel file 122,00, nel documento 366,00"};
    EXPECT_EQ(CountIn(saved, kChangedNotice), 1) << Joined(saved);
    for (const std::string& line : expected) EXPECT_EQ(CountIn(saved, line), 1) << line << "\n" << Joined(saved);
    EXPECT_EQ(CountIn(saved, kBuildAgain + std::string(" (\"Modifica\" del documento")), 1) << Joined(saved);
    EXPECT_EQ(TheFile(), asBuilt);
    (void)PrintInvoiceToPdf(&told);
    for (const std::string& line : expected) EXPECT_EQ(CountIn(told, line), 1) << line << "\n" << Joined(told);

    const std::vector<std::string> rebuilt = RebuildInvoice(1);
    ASSERT_EQ(CountIn(rebuilt, "creata con successo"), 1) << Joined(rebuilt);
    EXPECT_NE(TheFile().find("<ImportoTotaleDocumento>366.00</ImportoTotaleDocumento>"), std::string::npos);
    EXPECT_EQ(CountIn(rebuilt, kChangedNotice + std::string(":\r\n- IBAN")), 0) << Joined(rebuilt);
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
}

// What the save's notice says to do follows the sending of the file as its record stands: a signed file is
// replaced by a new sending, a sent one waits for its outcome, a refused one is sent again, a delivered one is
// corrected by a credit note, and a new file of its number is asked for first ("No": nothing built).
TEST_F(BuiltEInvoiceSourcesTest, WhatTheSaveSaysToDoFollowsTheSendingsState) {
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    ASSERT_EQ(CountIn(NewOneLineInvoiceWithItsEInvoice(), "creata con successo"), 1);
    const std::string asBuilt = TheFile();
    struct Case {
        const char* name;
        bool transmitted;
        int outcome;
        const char* quantity;
        std::string toDo;
    };
    const Case cases[] = {
        {"signed", false, 0, "2", "Il file \xE8 gi\xE0 stato firmato e resta com'\xE8: non inviarlo"},
        {"sent", true, 0, "3", "il suo esito non \xE8 registrato. Se il Sistema di Interscambio lo scarta"},
        {"refused", true, 1, "4",
         "Il file \xE8 stato scartato dal Sistema di Interscambio (Notifica di scarto del 10/01/"},
        {"delivered", true, 3, "5",
         "consegnata o messa a disposizione del destinatario (Ricevuta di consegna del "
         "10/01/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSending(c.transmitted, c.outcome);
        const std::vector<std::string> saved = SaveQuantity(c.quantity);
        EXPECT_EQ(CountIn(saved, kChangedNotice), 1) << Joined(saved);
        EXPECT_EQ(CountIn(saved, c.toDo), 1) << Joined(saved);
        EXPECT_EQ(CountIn(saved, kBuildAgain), 0) << Joined(saved);
    }
    EXPECT_EQ(CountIn(SaveQuantity(""), "con una nota di credito e, se serve, una nuova fattura"), 1);

    // A new file of the delivered invoice's number, declined: nothing built, the file as delivered, and the save
    // tells the difference again.
    const std::vector<std::string> declined = RebuildInvoice(1, {core::AnswerYes, core::AnswerNo});
    EXPECT_EQ(CountIn(declined,
                      "Un nuovo file con lo stesso numero sarebbe scartato dal Sistema di Interscambio come "
                      "duplicato (codice 00404)"),
              1)
        << Joined(declined);
    EXPECT_EQ(CountIn(declined, "creata con successo"), 0) << Joined(declined);
    // Told as the window opens and at the save.
    EXPECT_EQ(CountIn(declined, "nota di credito e, se serve"), 2) << Joined(declined);
    EXPECT_EQ(TheFile(), asBuilt);
}

// The client's way of paying changed in the clients archive after the build (bank transfer to RIBA): told at
// the print, asked as the window opens and at each build; "No" keeps the file's, "Si" takes the archive's (and
// the seller's account, which only a bank transfer is paid into, leaves the payment).
TEST_F(BuiltEInvoiceSourcesTest, APaymentMethodChangedInTheArchiveIsAskedAtEachBuild) {
    ASSERT_TRUE(archives::HasPredefinedField(*archives::ClientsArchive, 40));
    TypeNewClient({{1, "Rossi Mario Srl"},
                   {3, "Via Roma 1"},
                   {6, "20121"},
                   {4, "Milano"},
                   {9, "12345670017"},
                   {40, "MP05 bonifico"}});
    ASSERT_EQ(CountIn(NewOneLineInvoiceWithItsEInvoice(), "creata con successo"), 1);
    ASSERT_NE(TheFile().find("<ModalitaPagamento>MP05</ModalitaPagamento>"), std::string::npos) << TheFile();
    ChangeClient(40, "MP12 RIBA");
    std::vector<std::string> told;
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, "Modalit\xE0 di pagamento: nel file MP05 Bonifico, in anagrafica MP12 RIBA"), 1)
        << Joined(told);

    const std::string asked = "- Modalit\xE0 di pagamento: MP05 Bonifico (in anagrafica: MP12 RIBA)";
    std::vector<std::string> shown = RebuildInvoice(1, {core::AnswerNo, core::AnswerNo});
    EXPECT_EQ(CountIn(shown, asked), 2) << Joined(shown);
    EXPECT_NE(TheFile().find("<ModalitaPagamento>MP05</ModalitaPagamento>"), std::string::npos) << TheFile();
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, asked), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<ModalitaPagamento>MP12</ModalitaPagamento>"), std::string::npos) << TheFile();
    EXPECT_EQ(TheFile().find("<IBAN>"), std::string::npos) << TheFile();
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
}

// The VAT table gives an exempt code another nature after the build: told at the print, and a rebuild asks
// before it takes it ("No" builds nothing and leaves the file as it is).
TEST_F(BuiltEInvoiceSourcesTest, ANatureTheVatTableChangedIsAskedBeforeARebuildTakesIt) {
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    ASSERT_EQ(CountIn(NewInvoice("Visita medica", "50", "-4", true), "creata con successo"), 1);
    const std::string asBuilt = TheFile();
    ASSERT_NE(asBuilt.find("<Natura>N4</Natura>"), std::string::npos) << asBuilt;
    Run("&Tabelle > IVA", "TFormTabell", [] {
        auto* t = ActiveModalWindowOf<core::TFormTabell>();
        t->BitBtn_Modifica->click();
        int row = 1;
        while (row < t->StringGrid1_Vis->rowCount() && core::GridCell(t->StringGrid1_Vis, row, 0) != "-4") ++row;
        EXPECT_LT(row, t->StringGrid1_Vis->rowCount());
        EXPECT_TRUE(TypeAndConfirm(t->StringGrid1_Vis, row, 1,
                                   "N3.6 Non imponibili - altre operazioni art. 9 DPR 633/72 [N3.6]"));
        t->BitBtn1->click();
    });
    std::vector<std::string> told;
    // The page states the file's nature and its text, not the table's new one.
    const std::string page = PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, "Natura IVA: nel file N4, ora N3.6 (dalla Tabella IVA)"), 1) << Joined(told);
    EXPECT_NE(page.find("N4"), std::string::npos) << page;
    EXPECT_EQ(page.find("N3.6"), std::string::npos) << page;

    const std::string asked =
        "La natura IVA che la fattura elettronica riporterebbe non \xE8 quella del file creato "
        "prima";
    std::vector<std::string> shown = RebuildInvoice(1, {core::AnswerNo});
    EXPECT_EQ(CountIn(shown, asked), 1) << Joined(shown);
    EXPECT_EQ(CountIn(shown, "creata con successo"), 0) << Joined(shown);
    EXPECT_EQ(TheFile(), asBuilt);
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, asked), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<Natura>N3.6</Natura>"), std::string::npos) << TheFile();
    const std::string rebuiltPage = PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
    EXPECT_NE(rebuiltPage.find("N3.6"), std::string::npos) << rebuiltPage;
}

// An invoice saved without its e-invoice, opened, its e-invoice built and left: the only change is the file just
// built, and the question on leaving says that only a save keeps it ("No" sets the file aside, "Si" keeps it).
TEST_F(BuiltEInvoiceSourcesTest, LeavingAfterABuildAloneSaysTheSaveKeepsTheFile) {
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    (void)NewInvoice("Consulenza", "100", "22", false);
    const std::string builtOnly =
        "Il documento non \xE8 stato modificato: \xE8 cambiata solo la sua fattura "
        "elettronica, appena creata con \"Crea doc. Xml\", che resta solo se si salva il "
        "documento";
    std::vector<std::string> shown = BuildAndLeave("", {core::AnswerNo});
    EXPECT_EQ(CountIn(shown, builtOnly), 1) << Joined(shown);
    EXPECT_EQ(CountIn(shown, "Vuoi salvare le modifiche"), 0) << Joined(shown);
    EXPECT_EQ(CountIn(shown, "_non_salvato.xml"), 1) << Joined(shown);
    EXPECT_TRUE(EInvoiceFiles().empty());
    shown = BuildAndLeave("", {core::AnswerYes});
    EXPECT_EQ(CountIn(shown, builtOnly), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>"), std::string::npos);
    // Anything else changed too: the question is the usual one.
    shown = BuildAndLeave("2", {core::AnswerNo});
    EXPECT_EQ(CountIn(shown, "Vuoi salvare le modifiche"), 1) << Joined(shown);
    EXPECT_EQ(CountIn(shown, builtOnly), 0) << Joined(shown);
}
