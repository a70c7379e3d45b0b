/*
 * Converts in both directions between the RTF model of core/rtf.h and a QTextDocument. Importer
 * walks the model's blocks with one cursor, writing paragraphs, lists, pictures as named document
 * resources, and tables with fixed column widths. It marks the empty blocks Qt keeps around a
 * table, so that ExportFrame can skip them when it walks the frame tree back into model blocks.
 * Lengths are converted between twips and pixels, and character formats between RtfCharFormat and
 * QTextCharFormat, with two user properties carrying protected and hidden text.
 */
#include "core/ui/rich_text.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace core {
namespace {

// QTextDocument measures in pixels at 96 dots per inch: one pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;
// Blocks that QTextDocument needs around a table but that hold no paragraph of the file.
constexpr int kPlaceholderProperty = QTextFormat::UserProperty + 1;
// Prefix of the resource names given to imported pictures: the first is "rtfimg:1", the next
// "rtfimg:2", counted within one import.
const char* const kImageScheme = "rtfimg";

// 1440 twips are 96 pixels; ToTwips rounds to the nearest twip, e.g. 10.5 pixels give 157.5,
// rounded away from zero to 158.
double ToPixels(int twips) { return twips / kTwipsPerPixel; }
int ToTwips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

QString ToQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string FromQString(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The colour is packed as 0xRRGGBB in the low 24 bits; e.g. 0xFF8000 gives red 255, green 128,
// blue 0, and FromColor packs it back the same way.
QColor ToColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t FromColor(const QColor& c) {
    return (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
           static_cast<uint32_t>(c.blue());
}

// Sizes are held in half points, so 24 gives 12 pt; vertical 1 is superscript and 2 subscript, any
// other value keeps the baseline; colours are set only when the model says it has them.
QTextCharFormat ToCharFormat(const RtfCharFormat& f) {
    QTextCharFormat c;
    c.setFontFamilies({ToQString(f.font)});
    c.setFontPointSize(f.halfPoints / 2.0);
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    c.setFontStrikeOut(f.strike);
    if (f.hasColor) c.setForeground(ToColor(f.color));
    if (f.hasBackground) c.setBackground(ToColor(f.background));
    if (f.vertical == 1) c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (f.vertical == 2) c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (f.protect) c.setProperty(kProtectedTextProperty, true);
    if (f.hidden) c.setProperty(kHiddenTextProperty, true);
    return c;
}

// Fills what Qt leaves unset: no font family takes the document default's, and a size of 0 or less
// takes the default's point size or, failing that, 12 pt; 11.5 pt becomes 23 half points. Any
// weight from DemiBold up counts as bold.
RtfCharFormat FromCharFormat(const QTextCharFormat& c, const QTextDocument* doc) {
    RtfCharFormat f;
    const QStringList families = c.fontFamilies().toStringList();
    f.font = FromQString(families.isEmpty() ? doc->defaultFont().family() : families.first());
    double pt = c.fontPointSize();
    if (pt <= 0) pt = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
    f.halfPoints = static_cast<int>(std::lround(pt * 2));
    f.bold = c.fontWeight() >= QFont::DemiBold;
    f.italic = c.fontItalic();
    f.underline = c.fontUnderline();
    f.strike = c.fontStrikeOut();
    // A colour is recorded only when the format carries an explicit brush that paints, so text
    // left in the default colour gets none in the model.
    if (c.hasProperty(QTextFormat::ForegroundBrush) && c.foreground().style() != Qt::NoBrush) {
        f.hasColor = true;
        f.color = FromColor(c.foreground().color());
    }
    if (c.hasProperty(QTextFormat::BackgroundBrush) && c.background().style() != Qt::NoBrush) {
        f.hasBackground = true;
        f.background = FromColor(c.background().color());
    }
    if (c.verticalAlignment() == QTextCharFormat::AlignSuperScript) f.vertical = 1;
    if (c.verticalAlignment() == QTextCharFormat::AlignSubScript) f.vertical = 2;
    f.protect = c.boolProperty(kProtectedTextProperty);
    f.hidden = c.boolProperty(kHiddenTextProperty);
    return f;
}

// Shared by ToBlockFormat and by list paragraphs, which need the file's margins put back after
// joining a list. A line spacing of zero or less means single spacing, a positive one a minimum
// line height, and every tab stop becomes a left tab.
void ApplyParagraph(QTextBlockFormat& b, const RtfParagraph& p) {
    switch (p.align) {
    case RtfAlign::Center: b.setAlignment(Qt::AlignHCenter); break;
    case RtfAlign::Right: b.setAlignment(Qt::AlignRight); break;
    case RtfAlign::Justify: b.setAlignment(Qt::AlignJustify); break;
    default: b.setAlignment(Qt::AlignLeft); break;
    }
    b.setLeftMargin(ToPixels(p.leftIndent));
    b.setRightMargin(ToPixels(p.rightIndent));
    b.setTextIndent(ToPixels(p.firstIndent));
    b.setTopMargin(ToPixels(p.spaceBefore));
    b.setBottomMargin(ToPixels(p.spaceAfter));
    if (p.lineSpacing > 0) b.setLineHeight(ToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else b.setLineHeight(0, QTextBlockFormat::SingleHeight);
    QList<QTextOption::Tab> tabs;
    for (int t : p.tabStops) tabs.append(QTextOption::Tab(ToPixels(t), QTextOption::LeftTab));
    b.setTabPositions(tabs);
}

QTextBlockFormat ToBlockFormat(const RtfParagraph& p) {
    QTextBlockFormat b;
    ApplyParagraph(b, p);
    return b;
}

RtfParagraph FromBlock(const QTextBlock& block, const QTextDocument* doc) {
    RtfParagraph p;
    const QTextBlockFormat b = block.blockFormat();
    // Only horizontal bits count; centre is tested before right and justify, and anything else
    // leaves the model's default alignment.
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) p.align = RtfAlign::Center;
    else if (a & Qt::AlignRight) p.align = RtfAlign::Right;
    else if (a & Qt::AlignJustify) p.align = RtfAlign::Justify;
    p.leftIndent = ToTwips(b.leftMargin());
    p.rightIndent = ToTwips(b.rightMargin());
    p.firstIndent = ToTwips(b.textIndent());
    p.spaceBefore = ToTwips(b.topMargin());
    p.spaceAfter = ToTwips(b.bottomMargin());
    if (b.lineHeightType() == QTextBlockFormat::MinimumHeight) p.lineSpacing = ToTwips(b.lineHeight());
    for (const QTextOption::Tab& t : b.tabPositions()) p.tabStops.push_back(ToTwips(t.position));
    // Numbered and lettered list styles all become Decimal; every other style becomes Bullet.
    if (const QTextList* list = block.textList()) {
        const auto style = list->format().style();
        p.list = (style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                  style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                  style == QTextListFormat::ListUpperRoman)
                     ? RtfListKind::Decimal
                     : RtfListKind::Bullet;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        const QTextCharFormat cf = frag.charFormat();
        // A picture's bytes come from the document resource: stored bytes are kept as they are, a
        // QImage is encoded as PNG, and a picture with no data is dropped.
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(img.name()));
            QByteArray bytes;
            if (res.userType() == QMetaType::QByteArray) {
                bytes = res.toByteArray();
            } else if (res.canConvert<QImage>()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                res.value<QImage>().save(&buffer, "PNG");
            }
            if (bytes.isEmpty()) continue;
            // One picture per object character of the fragment.
            for (int k = 0; k < frag.length(); ++k) {
                RtfRun r;
                r.isImage = true;
                // Bytes starting with the two marker bytes tested here are typed jpeg, all others
                // png; a size is written only when the format sets one, 0 otherwise.
                r.imageType = bytes.startsWith("\xFF\xD8") ? "jpeg" : "png";
                r.imageData.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
                r.widthTwips = img.hasProperty(QTextFormat::ImageWidth) ? ToTwips(img.width()) : 0;
                r.heightTwips = img.hasProperty(QTextFormat::ImageHeight) ? ToTwips(img.height()) : 0;
                r.format = FromCharFormat(cf, doc);
                p.runs.push_back(std::move(r));
            }
            continue;
        }
        RtfRun r;
        r.format = FromCharFormat(cf, doc);
        r.text = FromQString(frag.text());
        // Neighbouring text fragments with equal formats join one run, so the model does not split
        // where Qt split fragments; pictures never merge.
        if (!p.runs.empty() && !p.runs.back().isImage && p.runs.back().format == r.format) {
            p.runs.back().text += r.text;
        } else {
            p.runs.push_back(std::move(r));
        }
    }
    return p;
}

// Fills a QTextDocument from the model; one instance serves one Run, since the picture counter and
// list chain live in its members.
class Importer {
public:
    explicit Importer(QTextDocument* doc) : m_doc(doc), m_cursor(doc) {}

    void Run(const RtfDocument& rtf) {
        m_doc->clear();
        m_doc->setDefaultFont(QFont(ToQString(rtf.defaultFont), 12));
        m_cursor = QTextCursor(m_doc);
        bool blockFree = true;  // the cursor's block holds nothing yet
        for (size_t i = 0; i < rtf.blocks.size(); ++i) {
            const RtfBlock& b = rtf.blocks[i];
            // Qt keeps a block before and after each table. An empty block before it, and the
            // block after it, are marked as placeholders; the next paragraph writes into the block
            // after, and its replaced block format drops the mark, while a mark left on an empty
            // block tells the export to skip that block.
            if (b.IsTable()) {
                if (blockFree) MarkPlaceholder(m_cursor);
                InsertTable(b);
                m_cursor.movePosition(QTextCursor::End);
                MarkPlaceholder(m_cursor);
                blockFree = true;
                // A list never continues across a table.
                m_lastList = nullptr;
                continue;
            }
            // Each paragraph goes in a new block, except the first one at all and the first after
            // a table, which reuse the free block.
            if (!blockFree) m_cursor.insertBlock();
            WriteParagraph(m_cursor, b.paragraph, &m_lastList, &m_lastListKind);
            blockFree = false;
        }
    }

private:
    static void MarkPlaceholder(QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        f.setProperty(kPlaceholderProperty, true);
        c.setBlockFormat(f);
    }

    // lastList and lastKind chain consecutive list paragraphs: a paragraph of the same kind joins
    // the previous list, another kind starts a new list, and a paragraph outside any list breaks
    // the chain.
    void WriteParagraph(QTextCursor& c, const RtfParagraph& p, QTextList** lastList, RtfListKind* lastKind) {
        c.setBlockFormat(ToBlockFormat(p));
        if (p.list != RtfListKind::None) {
            if (*lastList && *lastKind == p.list) {
                (*lastList)->add(c.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(p.list == RtfListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
                // Indent 0 keeps the list from adding its own indentation; the file's indents are
                // applied just below.
                lf.setIndent(0);
                *lastList = c.createList(lf);
                *lastKind = p.list;
            }
            // The list may change the margins: keep the file's own (and the block's list membership).
            QTextBlockFormat inList = c.blockFormat();
            ApplyParagraph(inList, p);
            c.setBlockFormat(inList);
        } else {
            *lastList = nullptr;
        }
        // The cursor's current character format follows the first run, or a plain format when the
        // paragraph has no runs.
        c.setCharFormat(p.runs.empty() ? QTextCharFormat() : ToCharFormat(p.runs.front().format));
        for (const RtfRun& r : p.runs) {
            if (r.isImage) {
                // Every picture gets a fresh resource name, so equal bytes still make separate
                // resources; a width or height of 0 is left unset, leaving that side to Qt.
                const QString name = QString("%1:%2").arg(kImageScheme).arg(++m_imageCount);
                m_doc->addResource(QTextDocument::ImageResource, QUrl(name),
                                   QByteArray(r.imageData.data(), static_cast<qsizetype>(r.imageData.size())));
                QTextImageFormat img;
                img.merge(ToCharFormat(r.format));
                img.setName(name);
                if (r.widthTwips > 0) img.setWidth(ToPixels(r.widthTwips));
                if (r.heightTwips > 0) img.setHeight(ToPixels(r.heightTwips));
                c.insertImage(img);
                continue;
            }
            c.insertText(ToQString(r.text), ToCharFormat(r.format));
        }
    }

    // The column count is the widest row. Widths are differences of the first row's right edges:
    // edges 2000 and 5000 give 2000 and 3000 twips; an edge below the one before gives 0, and
    // columns the first row lacks get 1440 twips. The rows must not be empty, since the first is
    // read.
    void InsertTable(const RtfBlock& b) {
        int columns = 0;
        for (const auto& row : b.rows) columns = std::max(columns, static_cast<int>(row.cells.size()));
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setBorder(1);
        QList<QTextLength> widths;
        int left = 0;
        for (const RtfCell& cell : b.rows.front().cells) {
            widths.append(QTextLength(QTextLength::FixedLength, ToPixels(std::max(0, cell.rightEdge - left))));
            left = cell.rightEdge;
        }
        while (widths.size() < columns) widths.append(QTextLength(QTextLength::FixedLength, ToPixels(1440)));
        tf.setColumnWidthConstraints(widths);
        QTextTable* table = m_cursor.insertTable(static_cast<int>(b.rows.size()), columns, tf);
        for (int r = 0; r < static_cast<int>(b.rows.size()); ++r) {
            // Cells a short row lacks stay empty. Each cell has its own list chain, and its first
            // paragraph uses the cell's initial block.
            for (int k = 0; k < static_cast<int>(b.rows[r].cells.size()); ++k) {
                QTextCursor cc = table->cellAt(r, k).firstCursorPosition();
                QTextList* list = nullptr;
                RtfListKind kind = RtfListKind::None;
                bool first = true;
                for (const RtfParagraph& p : b.rows[r].cells[k].paragraphs) {
                    if (!first) cc.insertBlock();
                    WriteParagraph(cc, p, &list, &kind);
                    first = false;
                }
            }
        }
    }

    QTextDocument* m_doc;
    QTextCursor m_cursor;
    QTextList* m_lastList = nullptr;
    RtfListKind m_lastListKind = RtfListKind::None;
    int m_imageCount = 0;
};

void ExportFrame(const QTextFrame* frame, const QTextDocument* doc, RtfDocument& out);

// Right edges are summed column by column: a fixed width of 96 pixels adds 1440 twips, and any
// other width adds 1440 as well; every row gets one cell per table column.
RtfBlock ExportTable(const QTextTable* table, const QTextDocument* doc) {
    RtfBlock b;
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    for (int r = 0; r < table->rows(); ++r) {
        RtfTableRow row;
        int edge = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            RtfCell out;
            const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
            edge += fixed ? ToTwips(widths[c].rawValue()) : 1440;
            out.rightEdge = edge;
            // Only the cell's blocks become paragraphs; frames nested in a cell are passed over.
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (it.currentBlock().isValid()) out.paragraphs.push_back(FromBlock(it.currentBlock(), doc));
            }
            row.cells.push_back(std::move(out));
        }
        b.rows.push_back(std::move(row));
    }
    return b;
}

// Tables become table blocks; any other child frame is flattened into the surrounding blocks.
void ExportFrame(const QTextFrame* frame, const QTextDocument* doc, RtfDocument& out) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child)) out.blocks.push_back(ExportTable(table, doc));
            else ExportFrame(child, doc, out);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid()) continue;
        // A placeholder is skipped only while empty, length 1 being just the block separator; once
        // text is typed into it, it is exported as a paragraph.
        if (block.blockFormat().boolProperty(kPlaceholderProperty) && block.length() <= 1) continue;
        RtfBlock b;
        b.paragraph = FromBlock(block, doc);
        out.blocks.push_back(std::move(b));
    }
}

}  // namespace

// A fresh Importer per call restarts picture names at 1 and carries no list chain between
// documents.
void RtfToTextDocument(const RtfDocument& rtf, QTextDocument* document) {
    Importer importer(document);
    importer.Run(rtf);
}

RtfDocument TextDocumentToRtf(const QTextDocument* document) {
    RtfDocument out;
    // Only the default font's family goes to the model; its size is not kept.
    out.defaultFont = FromQString(document->defaultFont().family());
    ExportFrame(document->rootFrame(), document, out);
    // An empty editor is an empty document, not one empty paragraph.
    if (out.blocks.size() == 1 && !out.blocks[0].IsTable() && out.blocks[0].paragraph.runs.empty() &&
        out.blocks[0].paragraph == RtfParagraph{}) {
        out.blocks.clear();
    }
    return out;
}

// The editor is changed only once the file has been read; on failure its content stays.
bool LoadRichTextFile(QTextEdit* edit, const std::string& path) {
    RtfDocument doc;
    if (!LoadRtfFile(path, doc)) return false;
    RtfToTextDocument(doc, edit->document());
    return true;
}

bool SaveRichTextFile(const QTextEdit* edit, const std::string& path) {
    return SaveRtfFile(path, TextDocumentToRtf(edit->document())).Ok();
}

}  // namespace core
