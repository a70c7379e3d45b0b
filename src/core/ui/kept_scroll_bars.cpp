#include "core/ui/kept_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "core/ui/grid_cell_delegate.h"

namespace core {
namespace {

// Everything a bar's painting depends on: its size and direction, its range and slider, its state and
// the parts under the mouse or pressed, and every colour of the palette in the group it is painted in
// (two windows of one colour scheme share their paintings).
struct BarKey {
    QPoint at;  // where the bar lands on its device: gradients are worked out from the device's pixels
    QSize size;
    int orientation = 0, direction = 0, state = 0, subControls = 0, activeSubControls = 0;
    int minimum = 0, maximum = 0, sliderPosition = 0, sliderValue = 0, singleStep = 0, pageStep = 0;
    bool upsideDown = false;
    int group = 0;
    std::array<QRgb, QPalette::NColorRoles> colours{};
    std::array<int, QPalette::NColorRoles> brushStyles{};

    bool operator==(const BarKey& other) const = default;
};

BarKey KeyOf(const QStyleOptionSlider& bar, QPoint at) {
    BarKey key;
    key.at = at;
    key.size = bar.rect.size();
    key.orientation = int(bar.orientation);
    key.direction = int(bar.direction);
    key.state = int(bar.state);
    key.subControls = int(bar.subControls);
    key.activeSubControls = int(bar.activeSubControls);
    key.minimum = bar.minimum;
    key.maximum = bar.maximum;
    key.sliderPosition = bar.sliderPosition;
    key.sliderValue = bar.sliderValue;
    key.singleStep = bar.singleStep;
    key.pageStep = bar.pageStep;
    key.upsideDown = bar.upsideDown;
    const QPalette::ColorGroup group = bar.palette.currentColorGroup();
    key.group = int(group);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const QBrush& brush = bar.palette.brush(group, QPalette::ColorRole(role));
        key.colours[role] = brush.color().rgba();
        key.brushStyles[role] = int(brush.style());
    }
    return key;
}

// The bars painted this session, the one used longest ago dropped first: the bars of the windows open
// and the positions a slider came back to. A null image stands for a bar the style paints see-through,
// which is never copied.
class KeptBars {
public:
    const QImage* Find(const BarKey& key) {
        for (size_t i = 0; i < m_bars.size(); ++i) {
            if (m_bars[i].first == key) {
                std::rotate(m_bars.begin() + i, m_bars.begin() + i + 1, m_bars.end());
                return &m_bars.back().second;
            }
        }
        return nullptr;
    }
    const QImage& Keep(const BarKey& key, QImage image) {
        if (m_bars.size() >= kMaxKept) m_bars.erase(m_bars.begin());
        m_bars.emplace_back(key, std::move(image));
        return m_bars.back().second;
    }
    // Whether the bar was met before without being kept, and is worth keeping now. A bar is kept the
    // second time it is met: the slider's positions passed while scrolling are met once, and painting
    // them on the canvas would cost more than the style's own paint.
    bool MetBefore(const BarKey& key) {
        const auto met = std::find(m_metOnce.begin(), m_metOnce.end(), key);
        if (met != m_metOnce.end()) {
            m_metOnce.erase(met);
            return true;
        }
        if (m_metOnce.size() >= kMaxKept) m_metOnce.erase(m_metOnce.begin());
        m_metOnce.push_back(key);
        return false;
    }

private:
    static constexpr size_t kMaxKept = 24;
    std::vector<std::pair<BarKey, QImage>> m_bars;
    std::vector<BarKey> m_metOnce;
};

KeptBars& Bars() {
    static KeptBars bars;
    return bars;
}

bool IsOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// The canvas bars are painted on, reaching at least to `corner`: one for the session, grown to the
// farthest bar met. Only the rows of the bars painted on it are ever touched, which a new canvas would
// have the system map in page by page at each bar.
QImage& Canvas(QPoint corner) {
    static QImage canvas;
    if (canvas.width() <= corner.x() || canvas.height() <= corner.y())
        canvas = QImage(std::max(canvas.width(), corner.x() + 1), std::max(canvas.height(), corner.y() + 1),
                        QImage::Format_ARGB32_Premultiplied);
    return canvas;
}

// The style the bars are painted in: a bar is copied from its kept painting, painted by the base style
// the first time it is met; everything else is the base style's.
class KeptBarStyle : public QProxyStyle {
public:
    explicit KeptBarStyle(QStyle* base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
        if (!bar || !DrawKept(*bar, painter, widget)) QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    bool DrawKept(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const {
        // A bar that fades in and out is painted anew as it fades.
        if (bar.rect.isEmpty() || baseStyle()->styleHint(SH_ScrollBar_Transient, &bar, widget)) return false;
        // Copied pixels are the painted ones only where the painting lands on whole device pixels, one
        // for one, in the plain way of drawing.
        const QTransform device = painter->deviceTransform();
        if (device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
            device.dy() != std::round(device.dy()) || painter->device()->devicePixelRatio() != 1 ||
            painter->opacity() != 1 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        const QPoint at = device.map(bar.rect.topLeft());
        if (at.x() < 0 || at.y() < 0) return false;
        const BarKey key = KeyOf(bar, at);
        const QImage* kept = Bars().Find(key);
        if (!kept && !Bars().MetBefore(key)) return false;
        if (!kept) kept = &Bars().Keep(key, PaintBar(bar, widget, at));
        if (kept->isNull()) return false;
        painter->drawImage(bar.rect.topLeft(), *kept);
        return true;
    }

    // The bar as the style paints it at `at` on its device; null where it is not opaque all over, since
    // a see-through bar shows what lies under it. The raster engine works a gradient's colours out from
    // the device's pixels, and they come out otherwise by a shade here and there when the same bar is
    // painted elsewhere: so it is painted where it lands, on a canvas reaching that far of which only
    // the bar's pixels are ever written or read.
    QImage PaintBar(const QStyleOptionSlider& bar, const QWidget* widget, QPoint at) const {
        const QRect area(at, bar.rect.size());
        QImage& canvas = Canvas(area.bottomRight());
        if (canvas.isNull()) return {};
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left(), area.width(), QRgb(0));
        {
            QPainter painter(&canvas);
            painter.setClipRect(area);
            painter.translate(at - bar.rect.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, &painter, widget);
        }
        const QImage image = canvas.copy(area);
        if (!IsOpaque(image)) return {};
        // Opaque, it is copied as it stands rather than blended.
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

// One such style for the session, on a style of the same kind as the grid's.
QStyle* SharedKeptBarStyle(const QStyle* like) {
    static QPointer<QStyle> shared;
    if (!shared) {
        shared = new KeptBarStyle(QStyleFactory::create(like->name()));
        shared->setParent(qApp);
    }
    return shared;
}

}  // namespace

void KeepScrollBarPaintings(QAbstractScrollArea* area) {
    if (!PaintsAsCheckedStyle(area)) return;
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        if (bar) bar->setStyle(SharedKeptBarStyle(area->style()));
}

}  // namespace core
