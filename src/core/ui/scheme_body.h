#pragma once
// The body of a window in the colour scheme.
//
// The style keys its cached drawings (a button's face above all) by the palette's identity, and a palette set on a
// window is copied into each direct control, so each button of each opening was drawn anew. Controls standing on a
// SchemeBody (the window's only child, on the scheme's palette registered once for its class; the window made with
// NoColours) share one palette across openings and are drawn from the cache
// (WindowBaseTest.SchemeBodiesShareOnePaletteAcrossWindows).
#include <QMargins>
#include <QWidget>

namespace core {

// The controls of a window in the colour scheme, on one palette that the bodies of all windows share.
// A palette set on the window itself is copied into each of its direct controls, and the style keys its
// cached drawings (buttons above all) by the palette's identity: every button of every opening of the
// window was drawn anew. The body is the window's only child and fills it; the window keeps the plain
// palette. The body carries what ApplyColorScheme gives a window (FormBackColor), not its panels'
// colours, so the window's frame is made without them; its layout takes WindowMargins, the margins a
// layout of the window's own would have.
class SchemeBody : public QWidget {
    Q_OBJECT
public:
    explicit SchemeBody(QWidget* window);
    QMargins WindowMargins() const { return m_windowMargins; }

private:
    QMargins m_windowMargins;
};

}  // namespace core
