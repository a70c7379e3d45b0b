#pragma once
// The body of a window in the colour scheme.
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
