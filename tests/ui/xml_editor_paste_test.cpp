// What is pasted into the e-invoice's text editor ("Testo" page, "Modifica") is measured before the text
// view lays it out: a paste that would make the file larger than "OK" saves, a line longer than the view
// shows in a fraction of a second, or more lines than it lays out in one, is refused with the reason and
// leaves the text as it was; the view once spent many seconds and hundreds of megabytes on a single pasted
// line of 8 MB, and on a million short lines. Lines end where the view ends them (CR LF, LF, CR alone, the
// paragraph separator). Any other paste goes in, and "OK" saves it.
#include <QApplication>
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
