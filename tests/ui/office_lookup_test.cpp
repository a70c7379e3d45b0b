// The office-code lookup against a small HTTP server of the test on 127.0.0.1: the request the index
// receives (form fields, the token from the settings), the answer listed row by row, the chosen code
// carried back into the e-invoice window, and the refusals (plain HTTP to another host, an answer too
// long, a server that is not there).
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include "einvoice/einvoice_settings.h"
#include "einvoice/ui/tform_indcpa.h"
#include "einvoice_window_fixture.h"
#include "platform/cp1252.h"

using namespace einvoice;

namespace {

// Answers every request with one canned body and keeps the last request as it arrived.
class CannedIndexServer {
public:
    // Connected before listen so no connection is missed. Port 0 lets the system choose a free
    // port, read back by Url().
    explicit CannedIndexServer(QByteArray body) : m_body(std::move(body)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) Serve(socket);
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/public-ws/WS01_SFE_CF.php";
    }
    const QByteArray& Request() const { return m_request; }
    int Requests() const { return m_count; }

private:
    // Each socket gets its own heap buffer, freed with the socket on disconnect, so partial reads
    // accumulate per connection.
    void Serve(QTcpSocket* socket) {
        auto* received = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            // The body length comes from Content-Length, or 0 if it is absent. For example,
            // headers ending at index 100 with length 30 need 134 bytes before the request counts
            // as complete.
            qsizetype length = 0;
            for (const QByteArray& line : received->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            if (received->size() < end + 4 + length) return;
            m_request = *received;
            ++m_count;
            // Connection: close and the disconnect end the exchange after one answer, so the
            // client sees the body complete.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
    int m_count = 0;
};

// One administration with three offices; the grid shows the administration only on the first
// office's row.
QByteArray ThreeOffices() {
    return "{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":3},\"data\":[{\"cod_amm\":\"c_a944\","
           "\"des_amm\":\"Comune di Bologna\",\"OU\":[{\"cod_ou\":\"A\",\"des_ou\":\"Uff_eFatturaPA\","
           "\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UFABCD\"},{\"cod_ou\":\"B\",\"des_ou\":\"Settore Tributi\","
           "\"stato_canale\":\"A\",\"cod_uni_ou\":\"UFBCDE\"},{\"cod_ou\":\"C\",\"des_ou\":\"Servizi Scolastici\","
           "\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UFCDEF\"}]}]}";
}

std::string Qs(const QString& s) { return platform::FromQt(s); }

class OfficeLookupTest : public EInvoiceWindowFixture {
protected:
    void TearDown() override {
        SetIndcPATestDriver(nullptr);
        EInvoiceWindowFixture::TearDown();
    }
    // Stores the address and token in the office-index settings that the lookup reads.
    void PointAt(const std::string& url, const std::string& token = "KQZBRNEL") {
        ASSERT_TRUE(SaveOfficeIndexSettings({url, token}));
    }
};

}  // namespace

TEST_F(OfficeLookupTest, ThreeOfficesAreListedAndTheChosenCodeReachesTheWindow) {
    CannedIndexServer server(ThreeOffices());
    PointAt(server.Url(), "TOKEN123");
    auto& h = documents::CurrentDocumentHeader.REC;
    // This fiscal code is what the window offers in Edit1 and sends as CF.
    h.CodiceFisc = "80066330376";
    std::string label;
    SetIndcPATestDriver([&](TFormIndcPA& w) {
        EXPECT_EQ(Qs(w.Edit1->text()), "80066330376");
        EXPECT_TRUE(w.BitBtn1->isHidden());
        w.Button_Ric->click();
        label = Qs(w.Label1->text());
        EXPECT_EQ(w.ResultCount(), 3);
        EXPECT_TRUE(w.StringGrid1->isVisible());
        // Grid rows start at 1; row 4 is empty, so exactly three office rows are listed.
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 0), "1");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 1), "c_a944");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 2), "Comune di Bologna");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 3), "Settore Tributi");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 2), "");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 3, 5), "UFCDEF");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 4, 5), "");
        EXPECT_FALSE(w.BitBtn1->isHidden());
        EXPECT_FALSE(w.Button_trov->isHidden());
        // The memo shows the answer, never the request and its token.
        EXPECT_TRUE(w.Memo1->toPlainText().contains("Comune di Bologna"));
        EXPECT_FALSE(w.Memo1->toPlainText().contains("TOKEN123"));
        // Row 3 is the third office, whose unique code is UFCDEF.
        w.StringGrid1->setCurrentCell(3, 3);  // a later office row, without the administration
        w.BitBtn1->click();
    });
    // Ticking the checkbox and the radio button enables the office lookup of the document window;
    // its button runs the driver above.
    Open(0, [](TFormDocXml& w) {
        w.CheckBox_Altre6x->setChecked(true);
        w.RadioButton_UPA6->click();
        w.Button_IndPA->click();
        EXPECT_EQ(Qs(w.Ed_CodUf1->text()), "UFCDEF");
    });
    EXPECT_EQ(label, "Trovati 3 Uffici");
    ASSERT_EQ(server.Requests(), 1);
    const QByteArray& request = server.Request();
    EXPECT_TRUE(request.startsWith("POST /public-ws/WS01_SFE_CF.php HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(
        request.contains("User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0"));
    EXPECT_TRUE(request.contains("Content-Type: application/x-www-form-urlencoded"));
    // The form body carries the token as AUTH_ID and then the fiscal code as CF, in that order.
    EXPECT_TRUE(request.endsWith("\r\n\r\nAUTH_ID=TOKEN123&CF=80066330376")) << request.toStdString();
    EXPECT_FALSE(messages.Contains("TOKEN123"));
}

TEST_F(OfficeLookupTest, ClosingKeepsTheCodeAndAnErrorAnswerIsShownWhole) {
    CannedIndexServer server("{\"result\":{\"cod_err\":5,\"desc_err\":\"Codice fiscale errato\",\"num_items\":0}}");
    PointAt(server.Url());
    ChosenOfficeCode = "x";
    SetIndcPATestDriver([](TFormIndcPA& w) {
        w.Button_Ric->click();
        EXPECT_EQ(w.ResultCount(), 0);
        EXPECT_TRUE(w.BitBtn1->isHidden());
        w.BitBtn2->click();
    });
    // Closing without a pick gives false and leaves the code passed in, overwriting the earlier
    // "x".
    EXPECT_FALSE(LookupOfficeCode("UF9999", "123"));
    EXPECT_EQ(ChosenOfficeCode, "UF9999");
    EXPECT_TRUE(messages.Contains("Errore: {\"result\":{\"cod_err\":5"));
}

TEST_F(OfficeLookupTest, PlainHttpElsewhereTooLongAnswersAndAbsentServersAreRefused) {
    struct Case {
        const char* name;
        std::string url;
        const char* message;
    };
    // A body 1024 bytes past the allowed size.
    CannedIndexServer huge(QByteArray(int(kOfficeAnswerMaxBytes) + 1024, 'x'));
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    const Case cases[] = {
        {"plain http to another host", "http://indice.example/ws.php", "\xE8 ammesso solo un indirizzo https"},
        {"not a web address", "file:///etc/passwd", "\xE8 ammesso solo un indirizzo https"},
        {"answer over the limit", huge.Url(), "la risposta supera la dimensione ammessa"},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(freePort) + "/ws.php",
         "Errore nella connessione al sito"},
    };
    for (const Case& c : cases) {
        PointAt(c.url);
        messages.Clear();
        SetIndcPATestDriver([](TFormIndcPA& w) {
            w.Button_Ric->click();
            EXPECT_EQ(w.ResultCount(), 0);
        });
        EXPECT_FALSE(LookupOfficeCode("", "80066330376")) << c.name;
        EXPECT_TRUE(messages.Contains(c.message)) << c.name;
        // Every refusal also shows the generic connection error.
        EXPECT_TRUE(messages.Contains("Errore nella connessione al sito")) << c.name;
    }
    // The oversized answer was still requested once; it is refused only on arrival.
    EXPECT_EQ(huge.Requests(), 1);
}

// "Riporta" carries the office shown selected: after a search the first office is, so a "Riporta" without a
// click carries that one, never a blank over the document's code; an answer of no offices lists no row and
// offers no "Riporta", and the code stays.
TEST_F(OfficeLookupTest, RiportaCarriesTheOfficeShownSelectedAndNeverABlank) {
    struct Case {
        const char* name;
        QByteArray answer;
        const char* code;  // in the window after the lookup
    };
    const Case cases[] = {
        {"three offices, no row clicked", ThreeOffices(), "UFABCD"},
        {"no office", "{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":0},\"data\":[]}", "UFVECC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedIndexServer server(c.answer);
        PointAt(server.Url());
        documents::CurrentDocumentHeader.REC.CodiceFisc = "80066330376";
        SetIndcPATestDriver([](TFormIndcPA& w) {
            w.Button_Ric->click();
            if (w.ResultCount() > 0) {
                EXPECT_FALSE(w.BitBtn1->isHidden());
                // After a search, the first office row (row 1) is selected without a click.
                EXPECT_TRUE(w.StringGrid1->selectionModel()->isRowSelected(1, {}));
                EXPECT_EQ(w.SelectedOfficeCode(), "UFABCD");
            } else {
                EXPECT_TRUE(w.BitBtn1->isHidden());
                EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 0), "");  // no empty office row
            }
            // Clicked even when hidden, to show a hidden "Riporta" carries nothing over the code.
            w.BitBtn1->click();  // what a click on the button would do, shown or not
            // Closes the window if the click above left it open.
            if (w.isVisible()) w.BitBtn2->click();
        });
        Open(0, [&](TFormDocXml& w) {
            w.CheckBox_Altre6x->setChecked(true);
            w.RadioButton_UPA6->click();
            w.Ed_CodUf1->setText("UFVECC");
            w.Button_IndPA->click();
            EXPECT_EQ(Qs(w.Ed_CodUf1->text()), c.code);
        });
    }
}
