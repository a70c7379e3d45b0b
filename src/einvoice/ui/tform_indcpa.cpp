/*
 * Looks up the offices that the public administrations index lists for the fiscal code typed, and
 * lets the user carry one office code back. LookupOfficeCode seeds ChosenOfficeCode with the
 * current code and runs the dialog, or hands it to the test driver. It overwrites that code only
 * when "Riporta" accepted a data row. Search posts the token and fiscal code through
 * PostOfficeRequest, which blocks in a local event loop until the reply ends. ScanOfficeAnswer
 * then turns the answer into rows laid into StringGrid1 from row 1, under the titles in row 0.
 * m_results counts the filled rows and decides which buttons UpdateButtons shows.
 */
#include "einvoice/ui/tform_indcpa.h"

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/window_kit.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/office_lookup.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "platform/cp1252.h"

namespace einvoice {

// Result of LookupOfficeCode: it still holds the code passed in when the user gives up, and the
// picked office code when true is returned.
std::string ChosenOfficeCode;

namespace {

// When set, LookupOfficeCode shows the window modeless and lets this function drive it instead of
// running exec.
std::function<void(TFormIndcPA&)> g_indcpaDriver;

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
// Starting row count handed to InitStringGrid, title row included; Search adds rows when the
// results pass it.
constexpr int kIndcpaStartRows = 36;

// Hosts that name this computer, compared as Qt reports the URL's host; any other host needs
// https.
bool IsLoopbackHost(const QString& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

// The answer of the index, or an empty text with the reason.
bool PostOfficeRequest(const OfficeIndexSettings& settings, const std::string& fiscalCode, QByteArray& answer,
                       std::string& error) {
    const QUrl url(platform::ToQt(settings.url));
    const QString scheme = url.scheme().toLower();
    // Plain HTTP only towards this computer: the token and the fiscal code never cross a network in clear.
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == "https" || (scheme == "http" && IsLoopbackHost(url.host())))) {
        error = "indirizzo del servizio non valido (\xE8 ammesso solo un indirizzo https)";
        return false;
    }
    // The manager lives on the stack, so the local loop below must run until the reply has
    // finished before this function returns.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setTransferTimeout(kOfficeAnswerTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::string body = BuildOfficeLookupBody(settings.token, fiscalCode);
    QNetworkReply* reply = manager.post(request, QByteArray(body.data(), qsizetype(body.size())));
    bool tooLong = false;
    // Aborts as soon as more than kOfficeAnswerMaxBytes have arrived, so an endless answer is cut
    // off part way. The flag keeps abort from running twice and lets the result below say why the
    // reply ended.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > kOfficeAnswerMaxBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // ExcludeUserInputEvents keeps clicks and keys from reaching the windows while the request
    // waits. The check avoids entering a loop whose quit signal has already fired.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    bool ok = false;
    if (tooLong) {
        error = "la risposta supera la dimensione ammessa";
    } else if (reply->error() != QNetworkReply::NoError) {
        error = platform::FromQt(reply->errorString());
    } else {
        answer = reply->readAll();
        // The size is checked again on the whole body that was read, whatever the progress signals
        // reported.
        if (answer.size() > kOfficeAnswerMaxBytes) error = "la risposta supera la dimensione ammessa";
        else ok = true;
    }
    reply->deleteLater();
    return ok;
}

}  // namespace

void SetIndcPATestDriver(std::function<void(TFormIndcPA&)> driver) { g_indcpaDriver = std::move(driver); }

// Builds the search row, the read-only hint page, the hidden result grid and the button bar; the
// grid appears only once a search has filled it.
TFormIndcPA::TFormIndcPA(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("vendite\\codici_ufficio.html")) {
    setObjectName("TFormIndcPA");
    setWindowTitle("Ricerca Codici Ufficio (Indici PA)");
    auto* v = new QVBoxLayout(this);
    auto* group = core::MakeGroup(this, "GroupBox1", " Codice Fiscale Ente ");
    auto* g = new QHBoxLayout(group);
    Edit1 = core::MakeEdit(group, "Edit1");
    Button_Ric = core::MakeNonDefaultButton(group, "Button_Ric", "Ricerca");
    Label1 = core::MakeLabel(group, "Label1", "");
    g->addWidget(Edit1);
    g->addWidget(Button_Ric);
    g->addWidget(Label1, 1);
    v->addWidget(group);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(110);
    Memo1->setPlainText(Q("Inserire il codice fiscale dell'Ente e premere \"Ricerca\": il programma interroga "
                          "l'Indice delle Pubbliche Amministrazioni ed elenca gli uffici che ricevono le fatture "
                          "elettroniche. Scegliere l'ufficio e premere \"Riporta\"."));
    v->addWidget(Memo1);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    core::InitStringGrid(StringGrid1, kIndcpaStartRows, 6, 1, 0);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The office carried back is the row shown selected: one whole row at a time.
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const char* titles[] = {"N.", "Codice", "Amministrazione", "Ufficio", "Stato", "Codice Ufficio"};
    for (int c = 0; c < 6; ++c) core::SetGridCell(StringGrid1, 0, c, titles[c]);
    StringGrid1->hide();
    v->addWidget(StringGrid1, 1);
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "Riporta");
    Button_trov = core::MakeNonDefaultButton(this, "Button_trov", "Tova");
    Button_succ = core::MakeNonDefaultButton(this, "Button_succ", "Trova succ.");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Chiudi");
    bar->addWidget(BitBtn1);
    bar->addWidget(Button_trov);
    bar->addWidget(Button_succ);
    bar->addStretch(1);
    bar->addWidget(BitBtn2);
    resize(820, 460);
    // Runs before any search: with m_results at 0, every result button starts hidden.
    UpdateButtons();

    connect(Button_Ric, &QPushButton::clicked, this, [this] { Search(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // Only an office row carries a code back: never a blank over the document's code.
        if (SelectedOfficeCode().empty()) return;
        m_chosen = true;
        accept();
    });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    // Both find buttons search column 1 over the m_results data rows, and only Button_trov passes
    // true as the first flag. The returned result enables or disables "Trova succ.".
    connect(Button_trov, &QPushButton::clicked, this,
            [this] { Button_succ->setEnabled(core::FindPhraseInGrid(true, StringGrid1, 1, m_results)); });
    connect(Button_succ, &QPushButton::clicked, this,
            [this] { Button_succ->setEnabled(core::FindPhraseInGrid(false, StringGrid1, 1, m_results)); });
}

// Blanks every cell below the title row and zeroes m_results. The row count stays as it is, so
// rows added by an earlier search remain as empty rows.
void TFormIndcPA::ClearResults() {
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < StringGrid1->columnCount(); ++c) core::SetGridCell(StringGrid1, r, c, "");
    m_results = 0;
}

// "Riporta" appears once one office is listed and is enabled only on a data row; the find buttons
// appear only from two offices up.
void TFormIndcPA::UpdateButtons() {
    BitBtn1->setVisible(m_results >= 1);
    BitBtn1->setEnabled(!SelectedOfficeCode().empty());
    Button_trov->setVisible(m_results >= 2);
    Button_succ->setVisible(m_results >= 2);
}

// A failed connection returns before ClearResults, so the previous grid and count stay in place;
// only the page is cleared.
void TFormIndcPA::Search() {
    Memo1->clear();
    const OfficeIndexSettings settings = LoadOfficeIndexSettings();
    QByteArray bytes;
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PostOfficeRequest(settings, platform::FromQt(Edit1->text()), bytes, error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        core::ShowWarningT("Errore nella connessione al sito " + OfficeIndexSiteName(settings) + ": " + error);
        return;
    }
    // The answer goes through the page and is read back from it, so the text scanned is the
    // decoded UTF-8 as shown. Its line ends then become CRLF before ScanOfficeAnswer sees it.
    Memo1->setPlainText(QString::fromUtf8(bytes));
    std::string answer = platform::FromQt(Memo1->toPlainText());
    answer = core::ReplaceAllText(answer, "\n", "\r\n");
    ClearResults();
    const OfficeAnswer scanned = ScanOfficeAnswer(answer);
    // A too-short answer is told as a connection error, and a failed one shows the whole answer
    // text. In both cases the grid stays cleared and UpdateButtons hides the result buttons.
    if (scanned.tooShort) {
        core::ShowWarningT("Errore nella connessione al sito " + OfficeIndexSiteName(settings));
        UpdateButtons();
        return;
    }
    if (scanned.failed) {
        core::ShowWarningT("Errore: " + answer);
        UpdateButtons();
        return;
    }
    Label1->setText(Q(scanned.countLabel));
    // m_results grows first, so the first office lands in row 1 under the titles. When row r
    // reaches the row count, the grid grows to r + 15: the 36th office (r = 36 with 36 rows) makes
    // it 51 rows.
    for (const OfficeRow& row : scanned.rows) {
        const int r = ++m_results;
        if (r >= StringGrid1->rowCount()) StringGrid1->setRowCount(r + 15);
        const std::string cells[] = {row.number, row.adminCode, row.adminName, row.office, row.state, row.officeCode};
        for (int c = 0; c < 6; ++c) core::SetGridCell(StringGrid1, r, c, cells[c]);
    }
    core::AutoSizeGridColumnsDefault(StringGrid1, 0, 5, 0, m_results, -1, false);
    StringGrid1->show();
    // The first office is shown selected: "Riporta" without a click carries the office the user sees chosen.
    if (m_results >= 1)
        StringGrid1->setCurrentCell(1, 5);
    else
        StringGrid1->setCurrentCell(-1, -1);
    UpdateButtons();
}

// Reads column 5 of the current row. The title row, row -1 (no current cell) and the blank rows
// past m_results give an empty text.
std::string TFormIndcPA::SelectedOfficeCode() const {
    const int r = StringGrid1->currentRow();
    return r >= 1 && r <= m_results ? core::GridCell(StringGrid1, r, 5) : std::string();
}

// Returns true only when "Riporta" accepted a row; on false, ChosenOfficeCode keeps currentCode.
bool LookupOfficeCode(const std::string& currentCode, const std::string& fiscalCode) {
    ChosenOfficeCode = currentCode;
    TFormIndcPA window;
    window.Edit1->setText(Q(fiscalCode));
    if (g_indcpaDriver) {
        window.show();
        g_indcpaDriver(window);
        // A driver that leaves the window open ends it as a cancel, so Chosen stays false unless
        // the driver pressed "Riporta".
        if (window.isVisible()) window.reject();
    } else {
        window.exec();
    }
    if (!window.Chosen()) return false;
    // Read after the window closed: the grid still holds the row that was current when "Riporta"
    // accepted it.
    ChosenOfficeCode = window.SelectedOfficeCode();
    return true;
}

}  // namespace einvoice
