// Tab pages painted in bands look exactly as the style paints a tab widget: windows of every size and
// tab position, with pages whose opaque grids leave the frame only a ragged region to paint.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/ui/window_kit.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace {

using testing_support::DifferingPixels;

// A page as the list windows have them: a label over a grid, a second page with a label only.
void FillPages(QTabWidget& tabs) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Dettaglio"));
    layout->addWidget(new QTableWidget(40, 6));
    tabs.addTab(page, "Documenti");
    tabs.addTab(new QLabel("Totali"), "Totali");
}

TEST(TabPagesTest, FrameLooksAsTheStylePaintsIt) {
    std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(style);
    // Heights under one band, on a band's edge and across many, as a user sizes the window; every tab
    // position (the frame's shadow line is drawn on all sides but the tabs' own).
    std::vector<QSize> sizes = {{300, 60}, {420, 95}, {420, 96}, {500, 97}, {640, 333}, {841, 570}};
    for (int height = 110; height <= 760; height += 59) sizes.emplace_back(380 + height / 2, height);
    const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                 QTabWidget::East};
    for (const QSize& size : sizes) {
        for (QTabWidget::TabPosition position : positions) {
            QTabWidget reference;
            core::TabPages banded;
            for (QTabWidget* tabs : {&reference, static_cast<QTabWidget*>(&banded)}) {
                tabs->setStyle(style.get());
                FillPages(*tabs);
                tabs->setTabPosition(position);
                tabs->resize(size);
                tabs->show();
            }
            QApplication::processEvents();
            const QImage expected = reference.grab().toImage(), painted = banded.grab().toImage();
            ASSERT_EQ(expected.size(), painted.size());
            EXPECT_EQ(DifferingPixels(expected, painted), 0)
                << size.width() << "x" << size.height() << ", tabs at " << int(position);
        }
    }
}

}  // namespace
