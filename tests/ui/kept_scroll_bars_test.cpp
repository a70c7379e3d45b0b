// Scroll bars drawn from kept paintings look exactly as the style paints them: in every size of list and
// window, wherever the slider stands, under the mouse and pressed, in another palette and disabled, with
// the kept paintings made in one place and copied to another.
#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/kept_scroll_bars.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace {

using testing_support::DifferingPixels;

// A point inside a part of the bar (its slider, an arrow), where the mouse goes.
QPoint CentreOf(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

class KeptScrollBarsTest : public ::testing::Test {
protected:
    // Two grids alike but for the way their bars are painted, side by side in a window (neither with
    // the keyboard, which would colour it otherwise): the window paints them in one place, a grab of
    // the grid in another, far enough that a gradient's colours come out otherwise by a shade.
    void MakeGrids(int rows, QSize size) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(2 * size.width() + 60, size.height() + 300);
        m_reference = new QTableWidget(rows, 12, m_window.get());
        m_kept = new QTableWidget(rows, 12, m_window.get());
        core::KeepScrollBarPaintings(m_kept);
        m_reference->setGeometry(QRect(QPoint(31, 287), size));
        m_kept->setGeometry(QRect(QPoint(size.width() + 43, 287), size));
        for (QTableWidget* grid : Grids()) grid->setFocusPolicy(Qt::NoFocus);
        m_window->show();
        QApplication::processEvents();
    }
    std::array<QTableWidget*, 2> Grids() const { return {m_reference, m_kept}; }
    void Each(const std::function<void(QTableWidget&)>& change) {
        for (QTableWidget* grid : Grids()) change(*grid);
        QApplication::processEvents();
    }
    // The first look has the style paint the bars, the second keeps what it paints of them, the third
    // copies what was kept; the window has kept its own, painted elsewhere, just before.
    void ExpectSameLook(const std::string& what) {
        for (int time = 0; time < 2; ++time) m_window->repaint();
        const QImage reference = m_reference->grab().toImage();
        for (const char* time : {"painted", "kept", "copied"}) {
            const QImage kept = m_kept->grab().toImage();
            ASSERT_EQ(reference.size(), kept.size()) << what;
            EXPECT_EQ(DifferingPixels(reference, kept), 0) << what << ", " << time;
        }
    }

    std::unique_ptr<QWidget> m_window;
    QTableWidget* m_reference = nullptr;
    QTableWidget* m_kept = nullptr;
};

TEST_F(KeptScrollBarsTest, BarsLookAsTheStylePaintsThem) {
    // A short list (a tall slider), lists of hundreds and of thousands of rows (the shortest slider),
    // in windows from a few rows high to taller than the raster engine paints in one go.
    const QSize sizes[] = {{260, 120}, {430, 333}, {700, 610}, {520, 900}};
    for (const int rows : {14, 300, 5000}) {
        for (const QSize& size : sizes) {
            const std::string what = std::to_string(rows) + " rows, " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height());
            MakeGrids(rows, size);
            ASSERT_NE(m_kept->verticalScrollBar()->style(), m_kept->style()) << "the bars are drawn from kept paintings";
            ExpectSameLook(what);
            Each([](QTableWidget& g) {
                g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum() / 2);
                g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
            });
            ExpectSameLook(what + ", scrolled");
            // Under the mouse, then pressed: the slider, then the arrow at the end.
            for (const QStyle::SubControl part : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarAddLine}) {
                Each([part](QTableWidget& g) {
                    QScrollBar* bar = g.verticalScrollBar();
                    const QPoint at = CentreOf(bar, part);
                    QHoverEvent hover(QEvent::HoverMove, at, bar->mapToGlobal(at), QPoint(-1, -1));
                    QApplication::sendEvent(bar, &hover);
                });
                ExpectSameLook(what + ", under the mouse");
                Each([part](QTableWidget& g) {
                    QTest::mousePress(g.verticalScrollBar(), Qt::LeftButton, {}, CentreOf(g.verticalScrollBar(), part));
                });
                ExpectSameLook(what + ", pressed");
                Each([part](QTableWidget& g) {
                    QTest::mouseRelease(g.verticalScrollBar(), Qt::LeftButton, {},
                                        CentreOf(g.verticalScrollBar(), part));
                });
            }
            // Another palette: the bars kept in the old one must not come back; then disabled.
            Each([](QTableWidget& g) {
                QPalette palette = g.palette();
                palette.setColor(QPalette::Button, QColor(190, 215, 240));
                palette.setColor(QPalette::Window, QColor(90, 60, 30));
                g.setPalette(palette);
            });
            ExpectSameLook(what + ", another palette");
            Each([](QTableWidget& g) { g.setEnabled(false); });
            ExpectSameLook(what + ", disabled");
        }
    }
}

}  // namespace
