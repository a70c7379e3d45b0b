// A notification of the exchange system is taken into an invoice's life-cycle table once, by what it says
// (its kind, the file it is about and its identifiers), only when it is about this invoice's own file and
// year, and only when it is one: the same receipt saved under another name, or with a byte more, is told as
// recorded already; a receipt that names no file, a buyer's outcome for the same number of another year, one
// of a deleted invoice's sending of the same number and year (another identifier of the exchange system than
// this sending's receipt), one before the receipt, and a message of the same name in another namespace are
// refused, naming the file and why. Numbers are compared as numbers: "015" is invoice 15.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_conxml.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "support/window_controls.h"
#include "ui/issued_invoice_fixture.h"

using namespace einvoice;

namespace {

// A message of the exchange system as the seller receives it, in its namespace unless told otherwise.
std::string SdiMessage(const std::string& root, const std::string& body,
                       const std::string& ns = "http://www.fatturapa.gov.it/sdi/messaggi/v1.0") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<types:" + root + " xmlns:types=\"" + ns +
           "\" versione=\"1.0\">\n" + body + "</types:" + root + ">\n";
}

const std::string kReceiptBody =
    "  <IdentificativoSdI>111222333</IdentificativoSdI>\n"
    "  <NomeFile>IT12345670017_00A2X.xml.p7m</NomeFile>\n"
    "  <DataOraRicezione>2018-04-04T10:15:00.000+02:00</DataOraRicezione>\n"
    "  <DataOraConsegna>2018-04-04T10:20:30.000+02:00</DataOraConsegna>\n"
    "  <MessageId>987654321</MessageId>\n";

// The buyer's outcome on invoice `number` of `year` (no reference when both are empty).
std::string BuyerOutcome(const std::string& number, const std::string& year, const std::string& sdiId,
                         const std::string& messageId) {
    std::string reference;
    if (!number.empty() || !year.empty())
        reference = "  <RiferimentoFattura>\n    <NumeroFattura>" + number + "</NumeroFattura>\n    <AnnoFattura>" +
                    year + "</AnnoFattura>\n  </RiferimentoFattura>\n";
    return SdiMessage("NotificaEsitoCommittente", "  <IdentificativoSdI>" + sdiId + "</IdentificativoSdI>\n" +
                                                      reference + "  <Esito>EC01</Esito>\n  <MessageIdCommittente>" +
                                                      messageId + "</MessageIdCommittente>\n");
}

class NotificationsTakenOnceTest : public IssuedInvoiceTest {
protected:
    void SetUp() override {
        IssuedInvoiceTest::SetUp();
        // Invoice 15 of 2018, emitted as IT12345670017_00A2X.xml.
        ASSERT_TRUE(EmitOwnFile());
    }
};

}  // namespace

TEST_F(NotificationsTakenOnceTest, ANotificationIsTakenOnceByWhatItSaysAndOnlyForThisInvoiceAndYear) {
    const std::string receipt = SdiMessage("RicevutaConsegna", kReceiptBody);
    std::string noFile = receipt;
    noFile.erase(noFile.find("  <NomeFile>"), noFile.find("  <DataOraRicezione>") - noFile.find("  <NomeFile>"));
    const struct Case {
        const char* what;
        std::string path;  // below the base folder
        std::string bytes;
        std::string told;  // empty: taken in
        int outcome;
    } cases[] = {
        {"the buyer's outcome before the receipt", "Posta/esito_prima.xml",
         BuyerOutcome("15", "2018", "111222333", "ABC-0"),
         "per questo documento non \xE8 ancora registrata una notifica che indichi il suo: registrare prima la "
         "ricevuta di consegna del file IT12345670017_00A2X.xml",
         0},
        {"the receipt", "Posta/IT12345670017_00A2X_RC_001.xml", receipt, "", 3},
        {"the same receipt under another name", "Posta/ricevuta consegna.xml", receipt,
         "\xE8 gi\xE0 registrata per questo documento (riga 1), come IT12345670017_00A2X_RC_001.xml: non \xE8 "
         "stata registrata di nuovo.",
         0},
        {"the same name, one byte more", "Scaricati/IT12345670017_00A2X_RC_001.xml", receipt + "\n",
         "\xE8 gi\xE0 registrata per questo documento (riga 1", 0},
        {"a receipt that names no file", "Posta/IT12345670017_00A2X_RC_002.xml", noFile,
         "non indica il file della fattura a cui si riferisce (NomeFile)", 0},
        {"the buyer's outcome on invoice 15 of 2021", "Posta/IT12345670017_00A2X_EC_001.xml",
         BuyerOutcome("15", "2021", "111222444", "ABC-1"),
         "riguarda la fattura N. 15 del 2021, non questo documento (N. 15 del 2018)", 0},
        {"a receipt of another namespace", "Posta/IT12345670017_00A2X_RC_003.xml",
         SdiMessage("RicevutaConsegna", kReceiptBody, "http://www.example.com/ricevute"),
         "non \xE8 una notifica del Sistema di Interscambio: il suo contenuto <types:RicevutaConsegna> non \xE8 "
         "nello spazio dei nomi dei messaggi",
         0},
        {"the buyer's outcome on invoice 15 of 2018", "Posta/IT12345670017_00A2X_EC_002.xml",
         BuyerOutcome("15", "2018", "111222333", "ABC-2"), "", 8},
        {"the outcome of a deleted invoice 15 of 2018", "Posta/esito_cancellata.xml",
         BuyerOutcome("15", "2018", "555000111", "DEL-1"),
         "riguarda l'invio con identificativo del Sistema di Interscambio 555000111, non quello del file "
         "IT12345670017_00A2X.xml di questo documento (111222333)",
         0},
        {"the buyer's outcome on invoice 015 of 2018", "Posta/esito_015.xml",
         BuyerOutcome("015", "2018", "111222333", "ABC-5"), "", 8},
        {"the buyer's outcome naming no invoice nor a known identifier", "Posta/esito.xml",
         BuyerOutcome("", "", "999888777", "ABC-3"), "non indica la fattura a cui si riferisce", 0},
        {"the buyer's outcome naming no invoice, on this invoice's identifier", "Posta/esito.xml",
         BuyerOutcome("", "", "111222333", "ABC-4"), "", 8},
    };
    SetConXmlTestDriver([&](TFormConXml& w) {
        w.CheckBox_Fs4->click();
        int row = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            WriteFile(c.path, c.bytes);
            const std::string chosen = Base() + c.path;
            core::SetFileDialogHook(
                [chosen](bool, const std::string&, const std::string&, const std::string&) { return chosen; });
            testing_support::ClickCell(w.StringGrid_Fs4, row, 2);
            messages.Clear();
            w.BitBtn_Fs4_Sel->click();
            if (c.told.empty()) {
                EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
                EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, row, 2), std::to_string(c.outcome));
                EXPECT_FALSE(core::GridCell(w.StringGrid_Fs4, row, 3).empty());
                ++row;
                continue;
            }
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find(core::GetFileNameOfPath(chosen)), std::string::npos)
                << messages.shown[0].text;
            EXPECT_NE(messages.shown[0].text.find(c.told), std::string::npos) << messages.shown[0].text;
            // What became of the file is said once.
            const std::string& text = messages.shown[0].text;
            const size_t first = text.find("stata registrata");
            EXPECT_TRUE(first != std::string::npos && text.find("stata registrata", first + 1) == std::string::npos)
                << text;
            EXPECT_EQ(core::GridCell(w.StringGrid_Fs4, row, 3), "");
        }
        w.BitBtn_Salva->click();
    });
    ASSERT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(LifecycleRecordPath(), lines));
    EXPECT_EQ(lines[46], "4");
    // Nothing refused reached the year folder; the four taken are there.
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X_RC_001.xml"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X_EC_002.xml"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/esito_015.xml"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/esito.xml"));
    for (const char* refused :
         {"esito_prima.xml", "ricevuta consegna.xml", "IT12345670017_00A2X_RC_001_2.xml",
          "IT12345670017_00A2X_RC_002.xml", "IT12345670017_00A2X_EC_001.xml", "IT12345670017_00A2X_RC_003.xml",
          "esito_cancellata.xml"})
        EXPECT_FALSE(Exists(std::string("Xml/Anno_2018/") + refused)) << refused;
}
