// What is pasted into the e-invoice's text editor ("Testo" page, "Modifica") is measured before the text
// view lays it out: a paste that would make the file larger than "OK" saves, a line longer than the view
// shows in a fraction of a second, or more lines than it lays out in one, is refused with the reason and
// leaves the text as it was; the view once spent many seconds and hundreds of megabytes on a single pasted
// line of 8 MB, and on a million short lines. Lines end where the view ends them (CR LF, LF, CR alone, the
// paragraph separator). Any other paste goes in, and "OK" saves it.
#include <QApplication>
#include <memory>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "core/ui/text_viewer.h"
#include "einvoice/exchange_checks.h"
#include "einvoice_window_fixture.h"
#include "support/cpu_clock.h"
#include "support/peak_memory.h"

using namespace einvoice;

namespace {

class XmlEditorPasteTest : public EInvoiceWindowFixture {};

}  // namespace

TEST_F(XmlEditorPasteTest, APasteTheFileCouldNotHoldIsRefusedBeforeItIsLaidOut) {
    const std::string refused = "Errore: Il testo incollato non \xE8 stato inserito: ";
    const struct {
        const char* what;
        QString text;
        std::string refusal;  // its start; empty: pasted
    } cases[] = {
        {"one line of 8 MB", QString(8000000, QLatin1Char('x')), refused + "avrebbe una riga di 8.000."},
        {"one line of a hundred thousand characters and one", QString(100001, QLatin1Char('x')),
         refused + "avrebbe una riga di 100."},
        {"11 MB in lines of 80 characters", QString(QString(79, QLatin1Char('x')) + "\n").repeated(137500),
         refused + "con esso il testo sarebbe di 11,"},
        {"a million lines of 7 characters (8 MB)", QString("xxxxxxx\n").repeated(1000000),
         refused + "con esso il testo sarebbe di 9,0"},
        {"3,300,000 lines of one character", QString("x\n").repeated(3300000),
         refused + "con esso il testo sarebbe di 9,9"},
        {"a million lines of one character (2 MB)", QString("x\n").repeated(1000000),
         refused + "ha 1.000.000 righe, pi\xF9 delle 50.000 che questa finestra pu\xF2 inserire in una volta."},
        {"50,000 empty lines", QString("\n").repeated(50000), ""},
        {"50,001 empty lines", QString("\n").repeated(50001), refused + "ha 50.001 righe, pi\xF9 delle 50.000"},
        {"2,501 lines ended by CR alone", QString(QString(79, QLatin1Char('x')) + "\r").repeated(2501), ""},
        {"2,501 lines ended by the paragraph separator",
         QString(QString(79, QLatin1Char('y')) + QChar(QChar::ParagraphSeparator)).repeated(2501), ""},
        {"words", QString::fromUtf8(", è già più facile"), ""},
    };
    std::string built;
    std::string saved;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0);
        built = BuiltFile();
        EditFileText(w, [&](core::TFormAgg* v) {
            const QString invoice = v->Memo1->toPlainText();
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                messages.Clear();
                v->Memo1->setPlainText(invoice);
                // Inside a description, as the user puts the cursor there.
                ASSERT_TRUE(v->Memo1->find("Manuale di posa"));
                QTextCursor cursor = v->Memo1->textCursor();
                cursor.clearSelection();
                v->Memo1->setTextCursor(cursor);
                QApplication::clipboard()->setText(c.text);
                const testing_support::PeakMemory memory;
                const double from = testing_support::ThreadCpuSeconds();
                v->Memo1->paste();
                QApplication::processEvents();
                // What a paste holds at once: the pasted text and the lines it makes, never the view's
                // hundreds of bytes a line for millions of them.
                EXPECT_LT(memory.Growth(), size_t(200) << 20);
                if (c.refusal.empty()) {
                    EXPECT_TRUE(messages.shown.empty());
                    QString lines = c.text;
                    lines.replace(QChar('\r'), QChar('\n')).replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
                    QString expected = invoice;
                    expected.insert(invoice.indexOf("Manuale di posa") + 15, lines);
                    EXPECT_EQ(v->Memo1->toPlainText(), expected);
                    continue;
                }
                // Refused before the pasted text is laid out (a layout of such a line froze the window).
                EXPECT_LT(testing_support::ThreadCpuSeconds() - from, testing_support::kHangCpuSeconds);
                EXPECT_EQ(v->Memo1->toPlainText(), invoice);
                ASSERT_EQ(messages.shown.size(), 1u);
                EXPECT_EQ(messages.shown[0].text.rfind(c.refusal, 0), 0u) << messages.shown[0].text;
            }
            // The last paste, words in a description, is saved with the invoice.
            v->BitBtn2->click();
        });
        saved = BuiltFile();
        w.BitBtn2->click();
    });
    EXPECT_NE(saved.find("Manuale di posa, \xC3\xA8 gi\xC3\xA0 pi\xC3\xB9 facile</Descrizione>\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.substr(0, 100), built.substr(0, 100));
}

// A paste that takes the file one byte past its limit is told in sizes that differ: in bytes, where megabytes
// with one decimal would give the limit twice.
TEST_F(XmlEditorPasteTest, APasteOneBytePastTheLimitIsToldInBytes) {
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0);
        EditFileText(w, [&](core::TFormAgg* v) {
            // The file as "OK" saves it: each line in UTF-8 and its CR LF.
            size_t saved = 0;
            for (QTextBlock b = v->Memo1->document()->begin(); b.isValid(); b = b.next())
                saved += size_t(b.text().toUtf8().size()) + 2;
            v->Memo1->moveCursor(QTextCursor::End);
            // Lines of 79 characters take 81 bytes saved; the last one what is left.
            const size_t room = kExchangeMaxFileBytes + 1 - saved;
            const QString text = QString(QString(79, QLatin1Char('x')) + "\n").repeated(qsizetype(room / 81)) +
                                 QString(qsizetype(room % 81), QLatin1Char('x'));
            const QString before = v->Memo1->toPlainText();
            messages.Clear();
            QApplication::clipboard()->setText(text);
            v->Memo1->paste();
            EXPECT_EQ(v->Memo1->toPlainText(), before);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text,
                      "Errore: Il testo incollato non \xE8 stato inserito: con esso il testo sarebbe di 5.000.001 byte, "
                      "oltre la dimensione massima di 5.000.000 byte di questo file.");
            v->BitBtn1->click();
        });
        w.BitBtn2->click();
    });
}

// A paste is measured by what laying it out costs the view, not by its characters alone: a letter stacked
// with tens of thousands of accents took the view 87 seconds for 25 lines within every count, and a line
// the paste replaces no longer counts towards the line it makes. Refused pastes are told at once and leave
// the text as it was.
TEST_F(XmlEditorPasteTest, APasteIsMeasuredByWhatLayingItOutCosts) {
    const QChar accent(0x0301);
    const std::string refused = "Errore: Il testo incollato non \xE8 stato inserito: ";
    const std::string tooSlow = refused + "la finestra impiegherebbe pi\xF9 di un secondo a mostrarlo (";
    const struct {
        const char* what;
        QString text;
        bool wholeLine;       // pasted over the whole line of "Manuale di posa", else after those words
        std::string refusal;  // its start; empty: pasted
    } cases[] = {
        {"25 lines of a letter with 99,899 accents (4,995,000 bytes)",
         (QString("a") + QString(99899, accent) + "\n").repeated(25), false,
         refused + "una lettera avrebbe 99.899 segni sovrapposti (accenti o altri segni combinati), pi\xF9 dei 30 "
                   "che questa finestra pu\xF2 mostrare."},
        {"one letter with 99,000 accents", QString("a") + QString(99000, accent), false,
         refused + "una lettera avrebbe 99.000 segni"},
        {"a letter with 31 accents", QString("a") + QString(31, accent), false, refused + "una lettera avrebbe 31 "},
        // (A refusal is told each time: the cases' texts differ, as the same error within seconds is told once.)
        {"32 accents on the letter at the cursor", QString(32, accent), false, refused + "una lettera avrebbe 32 "},
        {"a letter with 30 accents", QString("a") + QString(30, accent), false, ""},
        {"30 accents on the letter at the cursor", QString(30, accent), false, ""},
        {"a line of 99,999 characters over the line it replaces", QString(99999, QLatin1Char('x')), true, ""},
        {"a line of 100,001 characters over the line it replaces", QString(100001, QLatin1Char('x')), true,
         refused + "avrebbe una riga di 100.001 caratteri, pi\xF9 dei 100.000"},
        {"30 lines of 99,000 letters (3 MB)", (QString(99000, QLatin1Char('x')) + "\n").repeated(30), false,
         tooSlow + "2.970.030 caratteri in 30 righe): incollarlo in parti pi\xF9 piccole."},
        {"1,000 lines of 999 ideographs", (QString(999, QChar(0x4E00)) + "\n").repeated(1000), false,
         tooSlow + "1.000.000 caratteri in 1.000 righe)"},
        {"1,000 lines of 99 ideographs", (QString(99, QChar(0x4E00)) + "\n").repeated(1000), false, ""},
    };
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w);
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0);
        EditFileText(w, [&](core::TFormAgg* v) {
            // Closed however the checks end, so that a failed one never leaves the editor waiting.
            const std::unique_ptr<QPushButton, void (*)(QPushButton*)> close(v->BitBtn1,
                                                                            [](QPushButton* b) { b->click(); });
            const QString invoice = v->Memo1->toPlainText();
            const qsizetype words = invoice.indexOf("Manuale di posa");
            const qsizetype lineStart = invoice.lastIndexOf('\n', words) + 1;
            const qsizetype lineEnd = invoice.indexOf('\n', words);
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                messages.Clear();
                v->Memo1->setPlainText(invoice);
                QTextCursor cursor(v->Memo1->document());
                cursor.setPosition(c.wholeLine ? lineStart : words + 15);
                if (c.wholeLine) cursor.setPosition(lineEnd, QTextCursor::KeepAnchor);
                v->Memo1->setTextCursor(cursor);
                QApplication::clipboard()->setText(c.text);
                const double from = testing_support::ThreadCpuSeconds();
                v->Memo1->paste();
                QApplication::processEvents();
                if (c.refusal.empty()) {
                    EXPECT_TRUE(messages.shown.empty());
                    QString expected = invoice;
                    if (c.wholeLine) expected.replace(lineStart, lineEnd - lineStart, c.text);
                    else expected.insert(words + 15, c.text);
                    EXPECT_EQ(v->Memo1->toPlainText(), expected);
                    continue;
                }
                EXPECT_LT(testing_support::ThreadCpuSeconds() - from, testing_support::kHangCpuSeconds);
                EXPECT_EQ(v->Memo1->toPlainText(), invoice);
                ASSERT_EQ(messages.shown.size(), 1u);
                EXPECT_EQ(messages.shown[0].text.rfind(c.refusal, 0), 0u) << messages.shown[0].text;
            }
            // Marks pasted one after the other stack on the same letter: the second takes it to 33.
            v->Memo1->setPlainText(invoice);
            QTextCursor cursor(v->Memo1->document());
            cursor.setPosition(words + 15);
            v->Memo1->setTextCursor(cursor);
            messages.Clear();
            QApplication::clipboard()->setText(QString(20, accent));
            v->Memo1->paste();
            EXPECT_TRUE(messages.shown.empty());
            QApplication::clipboard()->setText(QString(13, accent));
            v->Memo1->paste();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text.rfind(refused + "una lettera avrebbe 33 ", 0), 0u) << messages.shown[0].text;
        });
        w.BitBtn2->click();
    });
}
