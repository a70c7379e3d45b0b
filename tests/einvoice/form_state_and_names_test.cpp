// The state string of the e-invoice data, the file name and progressive, the delivery-note
// references and the payment import.
#include "core/companies.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "einvoice/ddt_references.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/header_state.h"
#include "documents/document_records.h"
#include "documents/numbering.h"

#include <cstdint>
#include <vector>
#include "einvoice_test_support.h"

using namespace einvoice;

namespace {

class FormStateTest : public EInvoiceTest {};

EInvoiceFormData FilledForm() {
    EInvoiceFormData f;
    f.Ed_IT6 = "DE";
    f.CheckBox_Fis6 = true;
    f.Ed_CodUf1 = "0000000";
    f.Ed_ProgrFile1 = "R9757";
    f.Cb_TipDoc4 = 3;
    f.Cb_TipoPag6 = 0;
    f.Cb_CondPag6 = 11;
    f.Cbt_Divisa4 = "USD";
    f.CheckBox_24 = true;
    f.Ed_2195 = "scatola~nera";  // "~" inside a value
    f.Ed_21910 = std::string(350, 'x');
    f.StringGrid_242.SetRowCount(5);
    f.StringGrid_242.SetCell(1, 1, "MP05");
    f.StringGrid_242.SetCell(5, 1, "100,00");
    f.StringGrid_242.SetCell(1, 3, "MP01");  // row 2 empty: packed on writing
    f.StringGrid_242.SetCell(21, 3, "COD");
    f.StringGrid_Causale.SetCell(0, 1, "Causale");
    f.RadioButton_UPA6 = false;
    f.RadioButton_Prv6 = true;
    f.Ed_15135_Eori = "EORI";
    f.RadioGroup_16 = 2;
    return f;
}

int CountFields(const std::string& text) { return int(std::count(text.begin(), text.end(), '~')); }

TEST_F(FormStateTest, BuildParseBuildIsIdentical) {
    const EInvoiceFormData f = FilledForm();
    const std::string text = BuildEInvoiceFormState(f);
    EXPECT_EQ(text.substr(0, 3), "$1~");
    EInvoiceFormData back;
    ParseEInvoiceFormState(back, text);
    EXPECT_EQ(BuildEInvoiceFormState(back), text);
    EXPECT_TRUE(messages.shown.empty());
    // The values that change on the way: "~" becomes a blank, long values are cut, rows are packed.
    EXPECT_EQ(back.Ed_2195, "scatola nera");
    EXPECT_EQ(back.Ed_21910, std::string(300, 'x'));
    EXPECT_EQ(back.StringGrid_242.Cell(1, 2), "MP01");
    EXPECT_EQ(back.StringGrid_242.Cell(21, 2), "COD");
    EXPECT_EQ(back.StringGrid_242.RowCount(), 3);
    EXPECT_FALSE(back.RadioButton_UPA6);
    EXPECT_TRUE(back.RadioButton_Prv6);
    EXPECT_EQ(back.RadioGroup_16, 2);
    // 98 fields plus the grid contents: empty grids hold one count field each.
    EInvoiceFormData empty;
    EXPECT_EQ(CountFields(BuildEInvoiceFormState(empty)), EInvoiceStateFieldCount);
}

TEST_F(FormStateTest, EmptyAndShortTextsGiveTheDefaults) {
    EInvoiceFormData f = FilledForm();
    ParseEInvoiceFormState(f, "");
    EXPECT_EQ(f.Ed_IT6, "IT");
    EXPECT_EQ(f.Cb_TipoPag6, 1);  // TP02
    EXPECT_EQ(f.Cb_CondPag6, 4);  // MP05
    EXPECT_EQ(f.Cbt_Divisa4, "EUR");
    EXPECT_EQ(f.StringGrid_242.RowCount(), 3);
    EXPECT_TRUE(f.StringGrid_242.Cell(1, 1).empty());
    EXPECT_FALSE(f.CheckBox_24);
    // A text of 10 characters or more keeps an empty payment-terms field as TP01.
    ParseEInvoiceFormState(f, "$1~IT~~~~~~~~~~~~~");
    EXPECT_EQ(f.Cb_TipoPag6, 0);
    // A state that stops before the invoice kind keeps the kind filled from the recipient.
    f.RadioButton_UPA6 = false;
    ParseEInvoiceFormState(f, "$1~IT~~~~0000000~~R9757~");
    EXPECT_FALSE(f.RadioButton_UPA6);
    EXPECT_TRUE(f.RadioButton_Prv6);
}

TEST_F(FormStateTest, WrongTagAndBadNumbersAreReportedAndApplied) {
    EInvoiceFormData f;
    ParseEInvoiceFormState(f, "$2~FR~~~~~~~~~x~");
    EXPECT_EQ(f.Ed_IT6, "FR");
    EXPECT_EQ(f.Cb_EsigIva5, 0);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Errore: Versione Fattura Elettronica errata");
    EXPECT_NE(messages.shown[1].text.find("nei dati della Fattura Elettronica"), std::string::npos);
}

// A damaged row count promises more rows than the text holds: it is reported, the rows really stored
// are read, and the parse ends at once whatever the count (a count of two thousand million once kept
// the program reading empty rows without end).
TEST_F(FormStateTest, DamagedRowCountIsReportedAndOnlyStoredRowsAreRead) {
    EInvoiceFormData f;
    f.StringGrid_217.SetCell(0, 1, "DDT 12");
    f.StringGrid_217.SetCell(0, 2, "DDT 13");
    const std::string good = BuildEInvoiceFormState(f);
    // The count of grid 217 (field 79) is the 79th field.
    size_t at = 0;
    for (int i = 1; i < 79; ++i) at = good.find('~', at) + 1;
    ASSERT_EQ(good.substr(at, 2), "2~");
    for (const char* count : {"5000", "99999999", "2000000000"}) {
        SCOPED_TRACE(count);
        core::ResetMessages();  // the same error again within seconds is not shown twice
        messages.Clear();
        EInvoiceFormData back;
        ParseEInvoiceFormState(back, good.substr(0, at) + count + good.substr(at + 1));
        EXPECT_TRUE(messages.Contains("nei dati della Fattura Elettronica"));
        EXPECT_EQ(back.StringGrid_217.Cell(0, 1), "DDT 12");
        EXPECT_EQ(back.StringGrid_217.Cell(0, 2), "DDT 13");
        EXPECT_LE(back.StringGrid_217.RowCount(), 999);
    }
}

TEST_F(FormStateTest, GridsKeepAtMost999RowsAndReasonMovesToTheGrid) {
    EInvoiceFormData f;
    f.StringGrid_217.SetRowCount(1201);
    for (int r = 1; r <= 1200; ++r) f.StringGrid_217.SetCell(0, r, std::to_string(r));
    f.Ed_Causale = "Vecchia causale";
    EInvoiceFormData back;
    ParseEInvoiceFormState(back, BuildEInvoiceFormState(f));
    EXPECT_EQ(back.StringGrid_217.RowCount(), 999);
    EXPECT_EQ(back.StringGrid_217.Cell(0, 998), "998");
    EXPECT_EQ(back.StringGrid_Causale.Cell(0, 1), "Vecchia causale");  // format 1.2 uses the grid
    EXPECT_TRUE(back.Ed_Causale.empty());
    EXPECT_EQ(back.RadioGroup_16, 0);  // fields after the long grid still land in place
}

TEST_F(FormStateTest, DefaultsFileRoundTrip) {
    core::SharedDataFolder = Base() + "Dati/";
    EInvoiceFormData f = FilledForm();
    ASSERT_TRUE(SaveEInvoiceDefaults(f, EInvoiceDefaultsFileName()));
    const std::string bytes = ReadFile("Dati/ParDocXml9.dat");
    EXPECT_EQ(bytes, BuildEInvoiceFormState(f) + "\r\n");
    EInvoiceFormData back;
    LoadEInvoiceDefaults(back, EInvoiceDefaultsFileName());
    EXPECT_EQ(BuildEInvoiceFormState(back), BuildEInvoiceFormState(f));
}

TEST_F(FormStateTest, FileNameFromTransmitterAndProgressive) {
    core::TransmitterCountry = "IT";
    core::TransmitterTaxId = "01234567890";
    documents::CurrentDocumentHeader.REC.NUM_FATT = 15;
    EInvoiceFormData f;
    f.Ed_ProgrFile1.clear();
    struct Case {
        int sending;
        int number;
        const char* name;
    } cases[] = {{1, 15, "IT01234567890_R9757.xml"}, {0, 15, "IT01234567890_R9757.xml"},
                 {1, 16, "IT01234567890_S9757.xml"}, {2, 15, "IT01234567890_7UXDR.xml"}};
    for (const Case& c : cases) {
        f.SpinEdit_Inv = c.sending;
        documents::CurrentDocumentHeader.REC.NUM_FATT = c.number;
        EXPECT_EQ(core::GetFileNameOfPath(BuildEInvoiceFileName(f)), c.name);
    }
    core::TransmitterCountry = "";
    core::TransmitterTaxId = "0123/4567890";
    f.Ed_ProgrFile1 = "AB 12";
    EXPECT_EQ(core::GetFileNameOfPath(BuildEInvoiceFileName(f)), "IT01234567890_AB 12.xml");
    NormalizeFileProgressive(f);
    EXPECT_EQ(core::GetFileNameOfPath(BuildEInvoiceFileName(f)), "IT01234567890_AB12.xml");
    EXPECT_EQ(CheckFileProgressive("AB12"), "");
    EXPECT_NE(CheckFileProgressive("ABCDEF"), "");
    f.Ed_ProgrFile1 = "R97/57";
    EXPECT_FALSE(RegisterEInvoiceFileName(f));  // never registered under a name the file cannot have
    EXPECT_EQ(AttachmentCopyName(f, "/tmp/dir/listino.pdf"), "IT01234567890_R9757_listino.pdf");
    documents::CurrentDocumentHeader.REC.ALFN_FATT2 = "15/A";
    documents::CurrentDocumentHeader.REC.DAA = 2018;
    EXPECT_EQ(BuildDocumentTag(), "Fat_15_A_2018");
}

TEST_F(FormStateTest, DeliveryNoteReferences) {
    struct Case {
        const char* text;
        const char* number;
        const char* date;
    } cases[] = {{"DDT N. 12 del 03/04/2018", "12", "03/04/2018"},
                 {"Doc n.   7 del 01/02/2018", "7", "01/02/2018"},
                 {"DDT N.12", "", ""}};
    for (const Case& c : cases) {
        std::string number, date;
        ParseDdtReference(c.text, number, date);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

documents::ARTC* Line(const std::string& description, double qty, double vat = 22, const std::string& code = "") {
    documents::Rec_DettFatt2v r;
    r.DSCR = description;
    r.QTA1 = qty;
    r.IVA3 = vat;
    r.CODART = code;
    return documents::AppendNewDocumentLine(r);
}

TEST_F(FormStateTest, DdtImportWorksOnACopyOfTheLines) {
    Line("Riga prima", 1);
    Line("DDT N. 12 del 03/04/2018", 0, 0);
    Line("Viti", 10);
    Line("Dadi", 5);
    Line("DDT N. 13 del 05/04/2018", 0, 0);
    Line("Rondelle", 2);
    EInvoiceFormData f;
    f.CheckBox4_Parm = false;
    documents::ARTC* copy = CopyDocumentLines(documents::CurrentDocumentLines);
    ImportDdtReferences(f, copy);
    EXPECT_TRUE(f.CheckBox_218);
    EXPECT_EQ(f.StringGrid_218.Cell(0, 1), "12");
    EXPECT_EQ(f.StringGrid_218.Cell(1, 2), "05/04/2018");
    EXPECT_EQ(f.StringGrid_218.Cell(2, 1), "2 3");
    EXPECT_EQ(f.StringGrid_218.Cell(2, 2), "4");
    int copied = 0;
    for (documents::ARTC* n = copy; n; n = n->Pasucc) ++copied;
    EXPECT_EQ(copied, 4);
    EXPECT_EQ(documents::CountDocumentLines(), 6);  // the document keeps its lines
    FreeLineCopy(copy);
}

TEST_F(FormStateTest, MergeOfDescriptionOnlyLines) {
    Line("Nota iniziale", 0);
    Line("Viti", 10);
    Line("in acciaio", 0);
    Line("", 3);
    Line("Dadi", 5);
    Line("fine", 0);
    EInvoiceFormData f;
    f.CheckBox4_Parm = true;
    documents::ARTC* copy = CopyDocumentLines(documents::CurrentDocumentLines);
    ImportDdtReferences(f, copy);
    std::vector<std::string> texts;
    for (documents::ARTC* n = copy; n; n = n->Pasucc) texts.push_back(n->REC.DSCR);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Nota iniziale Viti in acciaio ");
    EXPECT_EQ(texts[1], "Dadi fine ");
    EXPECT_TRUE(EInvoiceLinesChanged);
    FreeLineCopy(copy);
}

TEST_F(FormStateTest, PaymentImportAndBase64) {
    core::KeepEInvoicePaymentTable = false;
    documents::CurrentDocumentHeader.REC.sScadDoc = "3|30/04/2018|100,00|31/05/2018|100,00|30/06/2018|100,00|";
    EInvoiceFormData f;
    ImportPaymentSchedule(f, false, true);
    EXPECT_TRUE(f.CheckBox_24);
    EXPECT_EQ(f.StringGrid_242.Cell(4, 3), "30/06/2018");
    EXPECT_EQ(f.StringGrid_242.Cell(1, 3), "MP05");
    EXPECT_EQ(f.StringGrid_242.Cell(1, 4), "");
    EXPECT_EQ(f.StringGrid_242.Cell(0, 2), "2");
    const std::string b64 = EncodeBase64Text(std::string(120, 'z'));
    EXPECT_EQ(b64.find("\r\n"), 76u);
    EXPECT_EQ(b64.size(), 160u + 4u);  // three lines: 76, 76 and 8 characters
    std::string surname, first;
    SplitPersonName("Sig.: Rossi Mario", surname, first);
    EXPECT_EQ(surname + "|" + first, "Rossi|Mario");
    SplitPersonName("De Luca - Anna Maria", surname, first);
    EXPECT_EQ(surname + "|" + first, "De Luca|Anna Maria");
}

// The seller's account typed once in the business data fills the payment rows of a bank transfer that
// hold no bank and no IBAN, and the file then states the payment also without due dates (the total
// alone); another method, a row typed by hand (kept from the last invoice) or no account in the business
// data leave the row as it is.
TEST_F(FormStateTest, TheSellersAccountFillsTheBankTransferRowsLeftEmpty) {
    constexpr const char* kIban = "IT60X0542811101000000123456";
    struct Case {
        const char* what;
        const char* method;    // the payment method chosen for the rows
        bool dueDates;         // two due dates, else the total alone in row 1
        bool accountTyped;     // in the business data
        const char* keptIban;  // typed in the rows of the last invoice and kept ("" for none)
        const char* bank;
        const char* iban;
        bool stated;  // "Dati Pagamenti" ticked: the file carries the payment
    };
    const Case cases[] = {
        {"bank transfer", "MP05", true, true, "", "Banca del Piemonte", kIban, true},
        {"bank transfer, no due dates", "MP05", false, true, "", "Banca del Piemonte", kIban, true},
        {"cash, no due dates", "MP01", false, true, "", "", "", false},
        {"RIBA, the buyer's bank", "MP12", true, true, "", "", "", true},
        {"no account typed, no due dates", "MP05", false, false, "", "", "", false},
        {"a row typed by hand", "MP05", true, true, "IT02L1234512345123456789012", "", "IT02L1234512345123456789012",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::SellerBankName = c.accountTyped ? "Banca del Piemonte" : "";
        core::SellerIban = c.accountTyped ? kIban : "";
        core::KeepEInvoicePaymentTable = *c.keptIban != 0;
        documents::CurrentDocumentHeader.REC.sScadDoc = c.dueDates ? "2|30/04/2018|100,00|31/05/2018|100,00|" : "";
        documents::CurrentDocumentHeader.REC.TOT_FATTURA = 200;
        EInvoiceFormData f;
        for (size_t i = 0; i < PaymentMethodItems.size(); ++i)
            if (PaymentMethodItems[i].rfind(c.method, 0) == 0) f.Cb_CondPag6 = int(i);
        f.StringGrid_242.SetRowCount(4);
        const int rows = c.dueDates ? 2 : 1;
        for (int r = 1; r <= rows; ++r) f.StringGrid_242.SetCell(7, r, c.keptIban);
        ImportPaymentSchedule(f, false, true);
        for (int r = 1; r <= rows; ++r) {
            EXPECT_EQ(f.StringGrid_242.Cell(1, r), c.method) << r;
            EXPECT_EQ(f.StringGrid_242.Cell(6, r), c.bank) << r;
            EXPECT_EQ(f.StringGrid_242.Cell(7, r), c.iban) << r;
        }
        EXPECT_EQ(f.StringGrid_242.Cell(7, 3), "");  // a row without an amount pays nothing
        EXPECT_EQ(f.CheckBox_24, c.stated);
    }
    core::KeepEInvoicePaymentTable = false;
}

// The state travels in the header's text stream, which the record holds up to a fixed size together
// with the recipient texts: a state that does not fit is refused with a message, never cut.
TEST_F(FormStateTest, StateThatDoesNotFitTheHeaderIsReportedAndNotStored) {
    auto& h = documents::CurrentDocumentHeader.REC;
    h.DestFattNom1 = "Comune di Esempio";
    h.DestFattInd = "Piazza Grande 1";
    h.sFattutaPa = "$1~IT~";
    documents::Rec_TestFatt2v empty = h;
    empty.sFattutaPa.clear();
    const size_t room = documents::HeaderStreamMax - documents::BuildHeaderTextStream(empty).size();
    EXPECT_EQ(EInvoiceStateExcess(std::string(room, 'x')), 0u);
    EXPECT_EQ(EInvoiceStateExcess(std::string(room + 1, 'x')), 1u);

    // Forty payment rows of 22 cells make a state far larger than the header can hold.
    EInvoiceFormData big;
    big.StringGrid_242.SetRowCount(41);
    for (int r = 1; r <= 40; ++r)
        for (int c = 0; c < big.StringGrid_242.ColCount(); ++c)
            big.StringGrid_242.SetCell(c, r, "riga " + std::to_string(r));
    const size_t excess = EInvoiceStateExcess(BuildEInvoiceFormState(big));
    ASSERT_GT(excess, 0u);
    bool changed = true;
    EXPECT_FALSE(StoreEInvoiceFormState(big, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(h.sFattutaPa, "$1~IT~");  // the previous state stays whole
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("superano di " + std::to_string(excess) + " caratteri"), std::string::npos)
        << messages.shown[0].text;

    // A state that fits is stored, reaches the record and comes back whole.
    EInvoiceFormData small = FilledForm();
    ASSERT_TRUE(StoreEInvoiceFormState(small, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(h.sFattutaPa, BuildEInvoiceFormState(small));
    ASSERT_TRUE(StoreEInvoiceFormState(small, changed));
    EXPECT_FALSE(changed);
    std::vector<uint8_t> record(documents::HeaderRecordSize);
    ASSERT_TRUE(documents::EncodeHeaderRecord(documents::CurrentDocumentHeader, record.data()));
    documents::FileRec_TestFatt2v back;
    documents::DecodeHeaderRecord(record.data(), back);
    EXPECT_EQ(back.REC.sFattutaPa, h.sFattutaPa);
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace

// Two companies of one installation sending with one transmitter: invoice 1 of each gets its own file
// name. The first to ask keeps the name derived from the document; the other takes a free one, keeps it
// when it asks again, and a name another company holds is refused naming that company. With one company,
// or another transmitter, the derived name stands.
TEST_F(FormStateTest, TwoCompaniesWithOneTransmitterNeverShareAFileName) {
    core::TransmitterCountry = "IT";
    core::TransmitterTaxId = "11111111111";
    MakeFolder("Dati/Archivi");
    MakeFolder("Dati/Archivi_01");
    documents::CurrentDocumentHeader.REC.NUM_FATT = 1;
    const std::string derived = documents::BuildXmlFileProgressive(1);
    const auto atCompany = [](int index) {
        core::CurrentCompanyIndex = index;
        core::ServerFolder = core::CompanyDefaultFolder(index);
    };
    // The first invoice's name as the window fills and registers it.
    const auto firstInvoiceName = [] {
        EInvoiceFormData f;
        f.SpinEdit_Inv = 1;
        f.Ed_ProgrFile1 = PickFileProgressive(1);
        EXPECT_TRUE(RegisterEInvoiceFileName(f));
        return core::FileBaseName(BuildEInvoiceFileName(f));
    };
    atCompany(0);
    EXPECT_EQ(PickFileProgressive(1), derived);  // one company: nothing to look at

    ASSERT_TRUE(core::SaveCompanyList({{"ALFA SRL", "", ""}, {"BETA SPA", "", ""}}, false));
    const std::string alfa = firstInvoiceName();
    EXPECT_EQ(alfa, "IT11111111111_" + derived);

    atCompany(1);
    const std::string beta = firstInvoiceName();
    EXPECT_NE(beta, alfa);
    EXPECT_EQ(beta.substr(0, 14), "IT11111111111_");
    EXPECT_EQ(CheckFileProgressive(beta.substr(14)), "");
    EXPECT_EQ(firstInvoiceName(), beta);
    // Invoice 2, whose derived name nobody holds, keeps it.
    documents::CurrentDocumentHeader.REC.NUM_FATT = 2;
    EXPECT_EQ(PickFileProgressive(1), documents::BuildXmlFileProgressive(1));
    documents::CurrentDocumentHeader.REC.NUM_FATT = 1;

    // The other company's name typed as the progressive: refused, naming the company.
    messages.Clear();
    EInvoiceFormData typed;
    typed.Ed_ProgrFile1 = derived;
    EXPECT_FALSE(RegisterEInvoiceFileName(typed));
    EXPECT_TRUE(messages.Contains("\"ALFA SRL\", che invia con lo stesso trasmittente"));

    // Back at the first company its invoice keeps its name; another transmitter has names of its own.
    atCompany(0);
    EXPECT_EQ(firstInvoiceName(), alfa);
    atCompany(1);
    core::TransmitterTaxId = "22222222222";
    EXPECT_EQ(PickFileProgressive(1), derived);
    atCompany(0);
}
