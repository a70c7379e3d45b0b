#include "core/ui/text_viewer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/chosen_file.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/system_settings.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

namespace {

// The viewer's memo, whose pastes and drops its window may refuse before they are laid out.
class ViewerMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<bool(const QMimeData*)> accepts;

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (source && accepts && !accepts(source)) return;
        QPlainTextEdit::insertFromMimeData(source);
    }
};

// What laying a text out costs the memo, in units of about a third of a microsecond (measured with
// bench/text_viewer_bench.cpp): a Latin letter one unit, any other character ten (other scripts, a font found
// elsewhere), a combining mark twelve (a letter stacked with marks is shaped as one piece), and each line at
// least forty, what the memo spends on a line however short. A letter may carry at most kMostCombiningMarks
// marks: the cost of one piece grows much faster than its marks (a letter with 99,000 accents took seconds).
constexpr size_t kLatinCost = 1, kOtherCost = 10, kMarkCost = 12, kLineCost = 40;
// What one paste or drop may cost to lay out: within a second, with room for a slower computer.
constexpr size_t kMostInsertedCost = 2500000;
// As many marks as the stream-safe form of Unicode text allows on one letter.
constexpr qsizetype kMostCombiningMarks = 30;

// A character that goes onto the letter before it (a combining accent, a joiner) rather than starting one.
bool CombinesWithPrevious(char32_t u) {
    if (u < 0x300) return false;
    if (u == 0x200C || u == 0x200D) return true;
    const QChar::Category c = QChar::category(u);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing ||
           QChar::combiningClass(u) != 0;
}

bool BreaksLine(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// A text as the memo takes it in: its lines (the memo starts a new line at CR LF, LF, CR, the paragraph
// separator and the frame marks, as QTextCursor::insertText does), its longest line, the bytes it takes as
// the viewer saves it (each line end a CR LF) and what laying it out costs. One pass over the text, nothing
// copied.
struct InsertedShape {
    qsizetype lines = 0;  // the last one counted only when it holds something
    qsizetype breaks = 0;
    qsizetype longest = 0;
    qsizetype firstLength = 0, lastLength = 0;  // characters before the first break and after the last
    size_t bytes = 0;
    size_t firstCost = 0, lastCost = 0;  // the characters of the first line and of the last
    size_t middleCost = 0;               // the lines between, each at least kLineCost
    qsizetype leadingMarks = 0, trailingMarks = 0, mostMarks = 0;  // runs of combining characters
};

InsertedShape ShapeOf(const QString& text, bool utf8) {
    InsertedShape shape;
    qsizetype line = 0;
    size_t cost = 0;
    qsizetype marks = 0;
    bool started = false;  // a character that is no mark met
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (BreaksLine(c)) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            if (shape.breaks == 0) {
                shape.firstLength = line;
                shape.firstCost = cost;
            } else {
                shape.middleCost += std::max(cost, kLineCost);
            }
            if (!started) shape.leadingMarks = marks;
            started = true;
            marks = 0;
            ++shape.breaks;
            ++shape.lines;
            shape.longest = std::max(shape.longest, line);
            shape.bytes += 2;
            line = 0;
            cost = 0;
            continue;
        }
        ++line;
        // UTF-8: a character of a surrogate pair takes four bytes for the pair, counted on its first half.
        const char16_t u = c.unicode();
        shape.bytes += !utf8 ? 1 : u < 0x80 ? 1 : u < 0x800 ? 2 : c.isLowSurrogate() ? 0 : c.isHighSurrogate() ? 4 : 3;
        if (c.isLowSurrogate()) continue;
        char32_t code = u;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
        if (CombinesWithPrevious(code)) {
            cost += kMarkCost;
            shape.mostMarks = std::max(shape.mostMarks, ++marks);
            continue;
        }
        cost += code < 0x300 ? kLatinCost : kOtherCost;
        if (!started) shape.leadingMarks = marks;
        started = true;
        marks = 0;
    }
    if (!started) shape.leadingMarks = marks;
    shape.trailingMarks = marks;
    shape.longest = std::max(shape.longest, line);
    if (line > 0) ++shape.lines;
    if (shape.breaks == 0) {
        shape.firstLength = line;
        shape.firstCost = cost;
    }
    shape.lastLength = line;
    shape.lastCost = cost;
    return shape;
}

}  // namespace

TFormAgg::TFormAgg(QWidget* parent)
    : WindowDialog(parent, WindowFrame::Placed("TFormAgg").HelpPage("utilita\\visualizzatore.html")) {
    setObjectName("TFormAgg");
    setWindowTitle(QString::fromUtf8("Aggiornamenti"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 480);
    auto* memo = new ViewerMemo(this);
    memo->accepts = [this](const QMimeData* source) { return AcceptsInserted(source); };
    Memo1 = memo;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    Memo1->setFont(courier);
    Memo1->setPlainText(QString::fromUtf8("File non trovato."));
    BitBtn1 = MakeButton(this, "BitBtn1", "Chiudi");
    BitBtn2 = MakeButton(this, "BitBtn2", "OK");
    BitBtn4 = MakeButton(this, "BitBtn4", "Stampa");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn4);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // A text that cannot be saved keeps the window open, so that nothing typed is lost.
        if (m_editable && !SaveFile(m_fileName)) return;
        m_confirmed = true;
        accept();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormAgg::PrintMemo);
}

bool TFormAgg::LoadFile(const std::string& fileName, const std::string& title, bool editable,
                        const TextFileFormat& format) {
    m_fileName = fileName;
    m_editable = editable;
    m_format = format;
    std::vector<std::string> lines;
    m_fileRead = platform::ReadTextLines(platform::FindPathCaseInsensitive(fileName), lines);
    if (!m_fileRead) {
        const QString empty = platform::ToQt("<Vuoto> " + title);
        // When editable, the note is a placeholder, not text: confirming must not write it to the file.
        if (editable) {
            Memo1->clear();
            Memo1->setPlaceholderText(empty);
        } else {
            Memo1->setPlainText(empty);
        }
        return false;
    }
    QStringList text;
    for (const std::string& l : lines)
        text << (format.utf8 ? QString::fromUtf8(l.data(), qsizetype(l.size())) : platform::ToQt(l));
    Memo1->setPlainText(text.join(QLatin1Char('\n')));
    return true;
}

bool TFormAgg::AcceptsInserted(const QMimeData* source) const {
    if ((m_format.maxBytes == 0 && m_format.maxLineCharacters == 0 && m_format.maxLines == 0) || !source->hasText())
        return true;
    const QString inserted = source->text();
    const InsertedShape shape = ShapeOf(inserted, m_format.utf8);
    const auto refuse = [](const std::string& why) {
        ReportError("Il testo incollato non \xE8 stato inserito: " + why + ".");
        return false;
    };
    // The text goes where the selection is, which it replaces: the line it starts in keeps what stands before
    // the selection, the line it ends in what stands after it.
    const QTextCursor cursor = Memo1->textCursor();
    QTextDocument* const document = Memo1->document();
    const QTextBlock startBlock = document->findBlock(cursor.selectionStart());
    const QTextBlock endBlock = document->findBlock(cursor.selectionEnd());
    const QString before = startBlock.text().left(cursor.selectionStart() - startBlock.position());
    const QString after = endBlock.text().mid(cursor.selectionEnd() - endBlock.position());
    const InsertedShape head = ShapeOf(before, m_format.utf8), tail = ShapeOf(after, m_format.utf8);
    const bool oneLine = shape.breaks == 0;
    // The longest line the text would then have.
    const qsizetype longest =
        oneLine ? before.size() + shape.firstLength + after.size()
                : std::max({before.size() + shape.firstLength, shape.longest, shape.lastLength + after.size()});
    if (m_format.maxLineCharacters > 0 && longest > m_format.maxLineCharacters)
        return refuse("avrebbe una riga di " + GroupedCount(static_cast<long long>(longest)) + " caratteri, pi\xF9 dei " +
                      GroupedCount(static_cast<long long>(m_format.maxLineCharacters)) +
                      " che questa finestra pu\xF2 mostrare");
    // Marks stack on the letter before them: on the letter at the cursor too, and those after the selection
    // on the last letter pasted.
    const bool onlyMarks = oneLine && shape.leadingMarks == shape.firstLength;
    const qsizetype marks = std::max({shape.mostMarks,
                                      head.trailingMarks + shape.leadingMarks + (onlyMarks ? tail.leadingMarks : 0),
                                      shape.trailingMarks + tail.leadingMarks});
    if (marks > kMostCombiningMarks)
        return refuse("una lettera avrebbe " + GroupedCount(static_cast<long long>(marks)) +
                      " segni sovrapposti (accenti o altri segni combinati), pi\xF9 dei " +
                      std::to_string(kMostCombiningMarks) + " che questa finestra pu\xF2 mostrare");
    // A paste that leaves the text well within the limit needs no count of the text there.
    if (m_format.maxBytes > 0 && size_t(document->characterCount()) * 4 + shape.bytes > m_format.maxBytes) {
        size_t bytes = 0;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            bytes += ShapeOf(b.text(), m_format.utf8).bytes + 2;
        const size_t replaced = ShapeOf(cursor.selectedText(), m_format.utf8).bytes;
        bytes = bytes - std::min(bytes, replaced) + shape.bytes;
        if (bytes > m_format.maxBytes) {
            const ComparedSizes sizes =
                ComparedSizesText(static_cast<long long>(bytes), static_cast<long long>(m_format.maxBytes));
            return refuse("con esso il testo sarebbe di " + sizes.size + ", oltre la dimensione massima di " +
                          sizes.limit + " di questo file");
        }
    }
    if (m_format.maxLines > 0 && shape.lines > m_format.maxLines)
        return refuse("ha " + GroupedCount(static_cast<long long>(shape.lines)) + " righe, pi\xF9 delle " +
                      GroupedCount(static_cast<long long>(m_format.maxLines)) +
                      " che questa finestra pu\xF2 inserire in una volta");
    // What the memo lays out again: the lines the text makes, the first and the last with what stands beside them.
    const size_t cost = oneLine ? std::max(head.firstCost + shape.firstCost + tail.firstCost, kLineCost)
                                : std::max(head.firstCost + shape.firstCost, kLineCost) + shape.middleCost +
                                      std::max(shape.lastCost + tail.firstCost, kLineCost);
    if (cost > kMostInsertedCost)
        return refuse("la finestra impiegherebbe pi\xF9 di un secondo a mostrarlo (" +
                      GroupedCount(static_cast<long long>(inserted.size())) + " caratteri in " +
                      GroupedCount(static_cast<long long>(std::max<qsizetype>(shape.lines, 1))) +
                      (shape.lines > 1 ? " righe" : " riga") + "): incollarlo in parti pi\xF9 piccole");
    return true;
}

void TFormAgg::Configure(bool editable, bool showPrint, bool keepFont, bool scrollBoth) {
    if (!keepFont) Memo1->setFont(BitBtn4->font());
    if (scrollBoth) {
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BitBtn2->setVisible(editable);
    BitBtn4->setVisible(showPrint);
    Memo1->setReadOnly(!editable);
    Memo1->setFocus();
}

bool TFormAgg::SaveFile(const std::string& fileName) const {
    if (!m_fileRead && Memo1->document()->isEmpty()) return true;
    std::string bytes;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        bytes += m_format.utf8 ? b.text().toStdString() : platform::FromQt(b.text());
        bytes += "\r\n";
    }
    if (m_format.refusal) {
        if (const std::string reason = m_format.refusal(bytes); !reason.empty()) {
            ReportError(reason);
            return false;
        }
    }
    const platform::FileResult saved = platform::SaveWholeFile(platform::FindPathCaseInsensitive(fileName), bytes);
    if (!saved) ReportError(saved.Text());
    return saved.Ok();
}

void TFormAgg::PrintMemo() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    if (painter.begin(&printer)) {
        QFont font = Memo1->font();
        font.setPointSize(PrintFontSize > 0 ? PrintFontSize : 9);
        painter.setFont(font);
        const QRect page = painter.viewport();
        const int margin = page.width() / 20;
        const int lineHeight = painter.fontMetrics().lineSpacing();
        int y = margin + lineHeight;
        for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
            if (y > page.height() - margin) {
                printer.newPage();
                y = margin + lineHeight;
            }
            painter.drawText(margin, y, b.text());
            y += lineHeight;
        }
        painter.end();
    }
    QApplication::restoreOverrideCursor();
}

bool ShowTextFileDialog(const std::string& title, const std::string& fileName, bool editable, bool showPrint,
                        bool keepFont, bool scrollBoth, const TextFileFormat& format) {
    TFormAgg window(QApplication::activeWindow());
    window.setWindowTitle(platform::ToQt(title));
    window.LoadFile(fileName, title, editable, format);
    window.Configure(editable, showPrint, keepFont, scrollBoth);
    TranslateWindowControls(&window);
    window.exec();
    return window.Confirmed();
}

}  // namespace core
