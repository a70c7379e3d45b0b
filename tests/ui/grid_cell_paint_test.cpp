// Cells painted the quick way look exactly as the style paints them: list grids of thousands of rows
// take the quick way, and a user must not see which way a cell was painted.
#include <QApplication>
#include <QHeaderView>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <memory>

#include "core/ui/grid_cell_delegate.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace {

const QColor kRed(200, 0, 0);
const QColor kNavy(0, 0, 128);

// Every third column right-aligned, every fourth centred, some columns coloured, rows alternately shaded.
void StyleCell(QStyleOptionViewItem* option, const QModelIndex& index) {
    if (index.column() % 3 == 1) option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (index.column() % 4 == 3) option->displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    if (index.row() % 2 == 1) option->backgroundBrush = QColor(230, 240, 255);
}
QColor TextColour(const QModelIndex& index) {
    return index.column() % 4 == 2 ? kRed : index.column() % 4 == 0 ? kNavy : QColor();
}

// The grid painted as the style paints it, the colour set on a copy of the palette for each cell.
class StyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        StyleCell(option, index);
        if (TextColour(index).isValid()) option->palette.setColor(QPalette::Text, TextColour(index));
    }
};

// The same grid with the program's delegate: quick paint on, the colours from the kept palettes.
class QuickDelegate : public core::GridCellDelegate {
public:
    explicit QuickDelegate(QObject* parent) : core::GridCellDelegate(parent) { SetQuickPaint(true); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        core::GridCellDelegate::initStyleOption(option, index);
        StyleCell(option, index);
        if (TextColour(index).isValid()) SetTextColour(option, TextColour(index));
    }
};

struct GridLook {
    int rowHeight;
    int pointSize;  // 0: the grid's own font
    const char* family;
};

class GridCellPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_style.reset(QStyleFactory::create("Fusion"));
        ASSERT_TRUE(m_style);
    }
    // Two grids alike in all but their delegate.
    void MakeGrids(const GridLook& look) {
        for (auto* grid : {&m_reference, &m_quick}) {
            *grid = std::make_unique<QTableWidget>(24, 8);
            QTableWidget& g = **grid;
            g.setStyle(m_style.get());
            // Neither grid takes the keyboard focus, whichever window an earlier test left active: the two
            // are compared in the same state.
            g.setFocusPolicy(Qt::NoFocus);
            g.horizontalHeader()->hide();
            g.verticalHeader()->hide();
            g.verticalHeader()->setDefaultSectionSize(look.rowHeight);
            if (look.pointSize > 0) {
                QFont font(look.family);
                font.setPointSize(look.pointSize);
                g.setFont(font);
            }
            g.resize(820, 520);
            static const char* const kTexts[] = {"Rossi Mario",  "01/02/2026", "1.234,56", "Fattura", "",
                                                 "Via Roma 12",  "Citt\u00E0", "12",       "-3,50",   "Srl & C.",
                                                 "  spazi  ",    "iiii",       "WWWWWWWWWWWWWWWWWWWWWWWW",
                                                 "Societ\u00E0 \u00E0 \u00E8 \u00EC \u00F2 \u00F9 \u20AC"};
            constexpr int kCount = int(sizeof kTexts / sizeof kTexts[0]);
            for (int c = 0; c < 8; ++c) g.setColumnWidth(c, 24 + (c * 37) % 130);
            for (int r = 0; r < 24; ++r)
                for (int c = 0; c < 8; ++c)
                    if ((r + c) % 7 != 3) g.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(kTexts[(r * 5 + c * 3) % kCount])));
            g.setCurrentCell(3, 2);
            // Selected cells besides the current one, shaded rows among them.
            g.setRangeSelected(QTableWidgetSelectionRange(5, 1, 8, 4), true);
        }
        m_reference->setItemDelegate(new StyleDelegate(m_reference.get()));
        m_quick->setItemDelegate(new QuickDelegate(m_quick.get()));
        for (auto* grid : {m_reference.get(), m_quick.get()}) grid->show();
        QApplication::processEvents();
    }
    void ExpectSameLook(const std::string& what) {
        const QImage reference = m_reference->grab().toImage(), quick = m_quick->grab().toImage();
        ASSERT_EQ(reference.size(), quick.size()) << what;
        EXPECT_EQ(testing_support::DifferingPixels(reference, quick), 0) << what << ": pixels that differ";
    }

    std::unique_ptr<QStyle> m_style;
    std::unique_ptr<QTableWidget> m_reference, m_quick;
};

TEST_F(GridCellPaintTest, QuickCellsLookAsTheStylePaintsThem) {
    const GridLook looks[] = {{18, 0, ""}, {15, 0, ""}, {22, 0, ""}, {19, 11, "DejaVu Serif"}, {24, 13, "DejaVu Sans"}};
    for (const GridLook& look : looks) {
        const std::string what = "row height " + std::to_string(look.rowHeight) + ", font " + look.family;
        MakeGrids(look);
        ExpectSameLook(what);
        // Another palette (the colours kept for the old one must not come back), then a disabled grid.
        for (QTableWidget* grid : {m_reference.get(), m_quick.get()}) {
            QPalette palette = grid->palette();
            palette.setColor(QPalette::Base, QColor(250, 250, 210));
            palette.setColor(QPalette::Text, QColor(0, 90, 0));
            palette.setColor(QPalette::Highlight, QColor(120, 0, 120));
            grid->setPalette(palette);
        }
        ExpectSameLook(what + ", another palette");
        for (QTableWidget* grid : {m_reference.get(), m_quick.get()}) grid->setEnabled(false);
        ExpectSameLook(what + ", disabled");
    }
}

// Texts cut short, in narrow columns of each alignment (left, right, centred: see StyleCell), however the
// grid cuts them, and texts that fit to the pixel or miss by one; in rows of one line and of two (where a
// wrapped text shows a second line, itself cut short), wrapped and not.
TEST_F(GridCellPaintTest, CutShortCellsLookAsTheStylePaintsThem) {
    const struct {
        Qt::TextElideMode mode;
        const char* what;
    } modes[] = {{Qt::ElideRight, "cut at the right"},
                 {Qt::ElideLeft, "cut at the left"},
                 {Qt::ElideMiddle, "cut in the middle"},
                 {Qt::ElideNone, "not cut"}};
    for (const int rowHeight : {18, 30, 40}) {
        MakeGrids({rowHeight, 0, ""});
        const int textWidth = QFontMetrics(m_quick->font()).horizontalAdvance("Rossi Mario");
        const int margin = m_style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_quick.get()) + 1;
        for (const bool wrap : {true, false}) {
            for (const auto& mode : modes) {
                for (QTableWidget* grid : {m_reference.get(), m_quick.get()}) {
                    grid->setWordWrap(wrap);
                    grid->setTextElideMode(mode.mode);
                    // Around the width the text needs, then well below it.
                    const int widths[] = {textWidth + 2 * margin + 1, textWidth + 2 * margin,
                                          textWidth + 2 * margin - 1, textWidth / 2, 30, 45, 60, 26};
                    for (int c = 0; c < 8; ++c) grid->setColumnWidth(c, widths[c]);
                    for (int r = 0; r < 24; r += 2)
                        for (int c = 0; c < 8; ++c)
                            grid->setItem(r, c, new QTableWidgetItem(r % 4 ? "Rossi Mario" : "Via Roma 12 Citt\u00E0"));
                }
                ExpectSameLook(std::string(mode.what) + (wrap ? ", wrapped" : "") + ", row height " +
                               std::to_string(rowHeight));
            }
        }
    }
}

TEST_F(GridCellPaintTest, OnlyPlainOneLineCellsAreTakenTheQuickWay) {
    MakeGrids({18, 0, ""});
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    auto option = [&](const QString& text, int width) {
        QStyleOptionViewItem o;
        o.initFrom(m_quick.get());
        o.widget = m_quick.get();
        o.rect = QRect(0, 0, width, 18);
        o.font = m_quick->font();
        o.text = text;
        if (!text.isEmpty()) o.features |= QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        o.state |= QStyle::State_Enabled;
        o.showDecorationSelected = true;  // as a table view paints its cells
        return o;
    };
    struct Case {
        const char* what;
        std::function<void(QStyleOptionViewItem&)> change;
        bool quick;
    };
    const Case cases[] = {
        {"a text that fits", [](QStyleOptionViewItem&) {}, true},
        {"an empty cell", [](QStyleOptionViewItem& o) { o.text.clear(); }, true},
        {"right-aligned", [](QStyleOptionViewItem& o) { o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter; }, true},
        {"selected", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Selected; }, true},
        {"cut short", [](QStyleOptionViewItem& o) { o.rect.setWidth(30); }, true},
        {"text area of its own", [](QStyleOptionViewItem& o) { o.showDecorationSelected = false; }, false},
        {"wrapped", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::WrapText; }, true},
        {"not wrapped", [](QStyleOptionViewItem& o) { o.features &= ~QStyleOptionViewItem::WrapText; }, true},
        {"two lines", [](QStyleOptionViewItem& o) { o.text = QString("Rossi") + QChar::LineSeparator + "Mario"; }, false},
        {"variants of a text", [](QStyleOptionViewItem& o) { o.text = QString("Rossi Mario") + QChar(0x9C) + "Rossi"; }, false},
        {"focus frame", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_HasFocus; }, false},
        {"open editor", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Editing; }, false},
        {"check box", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::HasCheckIndicator; }, false},
        {"top-aligned", [](QStyleOptionViewItem& o) { o.displayAlignment = Qt::AlignLeft | Qt::AlignTop; }, false},
        {"right to left", [](QStyleOptionViewItem& o) { o.direction = Qt::RightToLeft; }, false},
    };
    // On a Qt whose painting of cells it was not checked against, the style paints them all.
    const bool checkedQt = QByteArray(qVersion()).startsWith("6.4.");
    for (const Case& c : cases) {
        QStyleOptionViewItem o = option("Rossi Mario", 160);
        c.change(o);
        EXPECT_EQ(core::PaintPlainTextCell(&painter, o), c.quick && checkedQt) << c.what;
    }
    // Another style paints its own cells.
    std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
    ASSERT_TRUE(windows);
    m_quick->setStyle(windows.get());
    EXPECT_FALSE(core::PaintPlainTextCell(&painter, option("Rossi Mario", 160)));
    m_quick->setStyle(m_style.get());
}

}  // namespace
