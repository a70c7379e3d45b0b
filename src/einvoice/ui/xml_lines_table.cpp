/*
 * Draws each table of lines into a QTextDocument as one custom text object. Install copies the
 * tables' rows and cells, registers this object as the handler of a user object type, and swaps
 * each placeholder for an object character that carries the table's index. The layout then calls
 * intrinsicSize, which measures the cells once per font and works out columns and rows once per
 * width, caching both in the Table, while drawObject paints only the rows inside the clip.
 * PageText rebuilds plain text by expanding each object into tab-separated rows.
 */
#include "einvoice/ui/xml_lines_table.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace einvoice {

namespace {

// The object type marks a fragment as a table and the property carries its index into m_tables;
// fragments without this type are ordinary text.
constexpr int kObjectType = QTextFormat::UserObject + 1;
constexpr int kTableProperty = QTextFormat::UserProperty + 1;

// As the page's stylesheet draws its tables: "th, td { border: 1px solid #b0b8c8; padding: 2px 4px }",
// titles on #e6ebf3 in bold, a line's further data on #f6f7fa in 9 points instead of 10.
constexpr qreal kPadX = 4;
constexpr qreal kPadY = 2;
const QColor kBorder(0xb0, 0xb8, 0xc8);
const QColor kTitleBack(0xe6, 0xeb, 0xf3);
const QColor kExtraBack(0xf6, 0xf7, 0xfa);
const QColor kText(0x20, 0x20, 0x20);

// Header and extra are independent, so an extra header row is bold and smaller: a 10 pt font gives
// 9 pt. A font sized in pixels (pointSizeF not above 0) keeps its size.
QFont RowFont(QFont font, bool header, bool extra) {
    if (header) font.setBold(true);
    if (extra && font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

// The longest word of a text by its letters, measured: a cell cannot be narrower than that.
qreal LongestWord(const QFontMetricsF& metrics, const QString& text) {
    // The loop runs one past the end so the last word is closed too; ties keep the first word.
    // Example: "Ab cdef g" has runs of 2, 4 and 1 letters, so "cdef" is measured. Empty text
    // measures as 0.
    qsizetype best = 0, bestLength = 0, start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i].isSpace()) {
            if (i - start > bestLength) {
                best = start;
                bestLength = i - start;
            }
            start = i + 1;
        }
    }
    return metrics.horizontalAdvance(text.mid(best, bestLength));
}

}  // namespace

XmlLinesTables::XmlLinesTables(QObject* parent) : QObject(parent) {}

// An unset property reads as 0, so an index alone does not prove a table; PageText also checks the
// object type.
int XmlLinesTables::TableOf(const QTextFormat& format) { return format.intProperty(kTableProperty); }

void XmlLinesTables::Install(QTextDocument* doc, const std::vector<XmlViewTable>& tables) {
    // Each call replaces all earlier tables. `column` is the running start column, so spans push
    // later cells right: spans 1, 2, 1 give columns 0, 1, 3 and a table of 4 columns.
    m_tables.clear();
    m_tables.reserve(tables.size());
    for (const XmlViewTable& t : tables) {
        Table& table = m_tables.emplace_back();
        table.rows.reserve(t.rows.size());
        for (const XmlViewTable::Row& r : t.rows) {
            Row& row = table.rows.emplace_back();
            row.header = r.header;
            row.extra = r.extra;
            row.cells.reserve(r.cells.size());
            int column = 0;
            for (const XmlViewTable::Cell& c : r.cells) {
                row.cells.push_back({QString::fromUtf8(c.text.data(), qsizetype(c.text.size())), c.number, column,
                                     c.span});
                column += c.span;
            }
            table.columns = std::max(table.columns, column);
        }
    }
    // The handler is registered before the objects are inserted. Only the first match of each
    // placeholder is replaced, and a missing placeholder leaves its table stored but never drawn.
    // The inserted character keeps the placeholder's font, which sizing and drawing read back.
    doc->documentLayout()->registerHandler(kObjectType, this);
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const std::string placeholder = LinesTablePlaceholder(i);
        QTextCursor at = doc->find(QString::fromUtf8(placeholder.data(), qsizetype(placeholder.size())));
        if (at.isNull()) continue;
        QTextCharFormat format = at.charFormat();
        format.setObjectType(kObjectType);
        format.setProperty(kTableProperty, int(i));
        at.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
}

QString XmlLinesTables::PageText(const QTextDocument* doc) const {
    QString text;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Blocks are joined by newlines and each table row ends with its own newline. Every cell
        // after column 0 gets one tab before it, whatever its span.
        if (block != doc->begin()) text += '\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int index = TableOf(format);
            // A table object whose index is out of range falls back to its own fragment text.
            if (format.objectType() != kObjectType || index < 0 || size_t(index) >= m_tables.size()) {
                text += fragment.text();
                continue;
            }
            for (const Row& row : m_tables[size_t(index)].rows) {
                for (const Cell& cell : row.cells) text += (cell.column > 0 ? "\t" : "") + cell.text;
                text += '\n';
            }
        }
    }
    return text;
}

void XmlLinesTables::Measure(Table& table, const QFont& font) const {
    // Indexed [header][extra], with each bool used as 0 or 1.
    const QFontMetricsF metrics[2][2] = {
        {QFontMetricsF(RowFont(font, false, false)), QFontMetricsF(RowFont(font, false, true))},
        {QFontMetricsF(RowFont(font, true, false)), QFontMetricsF(RowFont(font, true, true))}};
    for (Row& row : table.rows) {
        const QFontMetricsF& m = metrics[row.header][row.extra];
        for (Cell& cell : row.cells) {
            cell.widest = 0;
            for (const QStringView line : QStringView(cell.text).split(u'\n'))
                cell.widest = std::max(cell.widest, m.horizontalAdvance(line.toString()));
            // A number never wraps, so its least width is its full width.
            cell.word = cell.number ? cell.widest : LongestWord(m, cell.text);
        }
    }
    table.measuredWith = font;
    table.measured = true;
    // The layout cached for the old measures is dropped.
    table.laidOutFor = -1;
}

// The columns share the width of the page: each gets what its widest cell needs and what is left goes
// to the columns in proportion, as an HTML table of width 100% shares it. When that is too much, the
// widest columns give up width first (all of them down to one common width, none below its longest
// word), so a long description wraps before a short code does.
void XmlLinesTables::LayOut(Table& table, const QFont& font, qreal width) const {
    if (!table.measured || table.measuredWith != font) Measure(table, font);
    const size_t columns = size_t(table.columns);
    // Every column starts at both paddings plus one pixel of border. Only single-span cells size
    // columns; spanning cells never widen them.
    std::vector<qreal> natural(columns, 2 * kPadX + 1), least(columns, 2 * kPadX + 1);
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells) {
            if (cell.span != 1) continue;
            natural[size_t(cell.column)] = std::max(natural[size_t(cell.column)], cell.widest + 2 * kPadX + 1);
            least[size_t(cell.column)] = std::max(least[size_t(cell.column)], cell.word + 2 * kPadX + 1);
        }
    // Each column is rounded up to whole pixels below: one pixel each is kept for that.
    const qreal room = width - qreal(columns);
    const auto capped = [&](size_t c, qreal cap) { return std::max(least[c], std::min(natural[c], cap)); };
    const auto total = [&](qreal cap) {
        qreal sum = 0;
        for (size_t c = 0; c < columns; ++c) sum += capped(c, cap);
        return sum;
    };
    // A cap of 1e9 caps nothing, so this is the sum of the natural widths.
    const qreal naturalSum = total(1e9);
    qreal cap = 1e9;
    if (naturalSum > room) {
        // The largest common width that fits, found by halving.
        qreal low = 0, high = *std::max_element(natural.begin(), natural.end());
        // The capped total grows with the cap, so halving converges; after 30 steps the error is
        // the widest natural width divided by 2^30. If even the least widths exceed room, low
        // stays 0 and each column keeps its least width, making the table wider than the page.
        for (int i = 0; i < 30; ++i) (total((low + high) / 2) <= room ? low : high) = (low + high) / 2;
        cap = low;
    }
    std::vector<qreal> widths(columns);
    for (size_t c = 0; c < columns; ++c)
        widths[c] = naturalSum <= room ? natural[c] + (room - naturalSum) * natural[c] / naturalSum : capped(c, cap);
    table.left.assign(1, 0);
    // Left edges are cumulative whole-pixel widths, columns + 1 entries.
    for (size_t c = 0; c < columns; ++c) table.left.push_back(table.left.back() + std::ceil(widths[c]));

    const QFont fonts[2][2] = {{RowFont(font, false, false), RowFont(font, false, true)},
                               {RowFont(font, true, false), RowFont(font, true, true)}};
    table.top.assign(1, 0);
    table.top.reserve(table.rows.size() + 1);
    for (const Row& row : table.rows) {
        const QFontMetricsF metrics(fonts[row.header][row.extra]);
        // A row is at least one line high. A number cell, or one that fits unwrapped, counts its
        // lines; any other cell is wrapped at the width its columns give.
        qreal height = metrics.lineSpacing();
        for (const Cell& cell : row.cells) {
            const size_t end = std::min(columns, size_t(cell.column + cell.span));
            const qreal textRoom = table.left[end] - table.left[size_t(cell.column)] - 2 * kPadX - 1;
            const qreal textHeight =
                cell.number || cell.widest <= textRoom
                    ? metrics.lineSpacing() * qreal(cell.text.count(u'\n') + 1)
                    : metrics.boundingRect(QRectF(0, 0, std::max<qreal>(textRoom, 1), 1e7), Qt::TextWordWrap, cell.text)
                          .height();
            height = std::max(height, textHeight);
        }
        // Top edges end with the table's bottom, rows + 1 entries.
        table.top.push_back(table.top.back() + std::ceil(height + 2 * kPadY + 1));
    }
    table.laidOutFor = width;
}

qreal XmlLinesTables::AvailableWidth(const QTextDocument* doc) const {
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    // The set text width wins, else the page width; the result is at least 100.
    const qreal page = doc->textWidth() > 0 ? doc->textWidth() : doc->pageSize().width();
    const qreal frame = root.leftMargin() + root.rightMargin() + 2 * (root.border() + root.padding());
    return std::max<qreal>(100, page - frame - 1);
}

QSizeF XmlLinesTables::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const int index = TableOf(format);
    if (index < 0 || size_t(index) >= m_tables.size()) return {};
    Table& table = m_tables[size_t(index)];
    const QFont font = format.toCharFormat().font();
    const qreal width = AvailableWidth(doc);
    if (table.laidOutFor != width || !table.measured || table.measuredWith != font) LayOut(table, font, width);
    // One more pixel on each side for the last border line, drawn on the right and bottom edges.
    return {table.left.back() + 1, table.top.back() + 1};
}

void XmlLinesTables::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
    m_lastRowsDrawn = 0;
    const int index = TableOf(format);
    if (index < 0 || size_t(index) >= m_tables.size()) return;
    const Table& table = m_tables[size_t(index)];
    // A table not yet laid out for its rows is not drawn.
    if (table.top.size() != table.rows.size() + 1) return;
    // Only the rows that meet the part being painted.
    const QRectF seen = painter->hasClipping() ? painter->clipBoundingRect().intersected(rect) : rect;
    // The first top edge beyond the visible offset; the row before it holds that offset. Example:
    // tops 0, 20, 40, 60 with offset 25 point at 40, so drawing starts at row 1.
    const auto first = std::upper_bound(table.top.begin(), table.top.end(), seen.top() - rect.top());
    size_t row = first == table.top.begin() ? 0 : size_t(first - table.top.begin()) - 1;
    const QFont font = format.toCharFormat().font();
    painter->save();
    painter->setPen(kBorder);
    // Stops at the first row whose top lies below the visible part.
    for (; row < table.rows.size() && rect.top() + table.top[row] <= seen.bottom(); ++row) {
        const Row& r = table.rows[row];
        painter->setFont(RowFont(font, r.header, r.extra));
        const qreal y = rect.top() + table.top[row];
        const qreal height = table.top[row + 1] - table.top[row];
        for (const Cell& cell : r.cells) {
            const size_t end = std::min(table.left.size() - 1, size_t(cell.column + cell.span));
            const QRectF box(rect.left() + table.left[size_t(cell.column)], y,
                             table.left[end] - table.left[size_t(cell.column)], height);
            // Filled before the border and text so they stay on top.
            if (r.header || r.extra) painter->fillRect(box, r.header ? kTitleBack : kExtraBack);
            painter->setPen(kBorder);
            painter->drawRect(box);
            painter->setPen(kText);
            const int flags = cell.number ? int(Qt::AlignRight | Qt::AlignTop)
                                          : int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            // The extra pixel on the left and top clears the border line.
            painter->drawText(box.adjusted(kPadX + 1, kPadY + 1, -kPadX, -kPadY), flags, cell.text);
        }
        // Reset at each call, so with several tables it counts only the last object painted.
        ++m_lastRowsDrawn;
    }
    painter->restore();
}

}  // namespace einvoice
