// An invoice whose e-invoice was built, and a source of that file changed afterwards, on a brand-new
// installation through the program's windows: the company's bank (the page prints the file's account and
// tells the change, the e-invoice window tells it, a new "Crea doc. Xml" takes it), the document's own due
// dates (moved, then split: asked about as the e-invoice window opens and at each build, "No" keeps what the
// file states and "Si" takes the document's) and the client's recipient code in the clients archive.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <deque>
#include <functional>

#include "admin/ui/tform_sysazi.h"
#include "archives/ui/tform_inser.h"
#include "core/messages.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using namespace documents;

namespace {

constexpr const char* kTypedIban = "IT60X0542811101000000123456";  // as TypeSeller types it, in groups
constexpr const char* kNewIban = "IT66A0306909606100000012345";
constexpr const char* kDueDatesQuestion = "Le scadenze dei pagamenti della fattura elettronica non sono quelle";
constexpr const char* kRecipientQuestion = "I dati del destinatario della fattura elettronica sono diversi";
constexpr const char* kChangedNotice = "riporta dati che ora sono diversi";

class BuiltEInvoiceSourcesTest : public FirstDayTest {
protected:
    void SetUp() override {
        FirstDayTest::SetUp();
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            TypeSeller(*w);
            w->BitBtn_OK->click();
        });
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
        w->BitBtn_OK->click();
    });
    std::vector<std::string> told;
    const std::string page = PrintInvoiceToPdf(&told);
    EXPECT_NE(page.find(kTypedIban), std::string::npos) << page;
    EXPECT_EQ(page.find(kNewIban), std::string::npos) << page;
    EXPECT_EQ(CountIn(told, std::string("IBAN: nel file ") + kTypedIban + ", nei Dati Azienda " + kNewIban), 1)
        << Joined(told);

    const std::vector<std::string> rebuilt = RebuildInvoice(1);
    EXPECT_EQ(CountIn(rebuilt, std::string("IBAN: nel file ") + kTypedIban), 1) << Joined(rebuilt);
    EXPECT_EQ(CountIn(rebuilt, "creata con successo"), 1) << Joined(rebuilt);
    EXPECT_NE(TheFile().find(std::string("<IBAN>") + kNewIban + "</IBAN>"), std::string::npos) << TheFile();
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
    (void)PrintInvoiceToPdf(&told);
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
    {
        ModalScript s;
        s.WaitForWindow("FormRicer").Do([] { ClickButton("BitBtn3"); }).WaitForWindow("TFormInser").Do([] {
            TypeClientField(53, "XYZ9876");
            ClientWindow()->BitBtn1->click();
        });
        Run(s, "&Clienti > Modifica");
        ASSERT_TRUE(s.Finished());
    }
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, "Codice Destinatario: nel file ABC1234, in anagrafica XYZ9876"), 1) << Joined(told);
    shown = RebuildInvoice(1);
    EXPECT_EQ(CountIn(shown, kRecipientQuestion), 1) << Joined(shown);
    EXPECT_EQ(CountIn(shown, "Codice Destinatario: ABC1234 (in anagrafica: XYZ9876)"), 1) << Joined(shown);
    EXPECT_NE(TheFile().find("<CodiceDestinatario>XYZ9876</CodiceDestinatario>"), std::string::npos) << TheFile();
    (void)PrintInvoiceToPdf(&told);
    EXPECT_EQ(CountIn(told, kChangedNotice), 0) << Joined(told);
}
