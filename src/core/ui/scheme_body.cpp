#include "core/ui/scheme_body.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "core/ui/window_kit.h"
#include "core/window_globals.h"

namespace core {

SchemeBody::SchemeBody(QWidget* window) : QWidget(window) {
    // The shared palette is the application's with the scheme's window colour, registered for this
    // class whenever either changes. With none of its roles marked as set, every control under the
    // body takes it as it stands, without a copy of its own.
    static int registeredColour = -1;
    static qint64 registeredBase = 0;
    const QPalette base = QApplication::palette();
    if (registeredColour != FormBackColor || registeredBase != base.cacheKey()) {
        QPalette scheme = base;
        scheme.setColor(QPalette::Window, QColor(QRgb(DelphiColorToRgb(FormBackColor))));
        scheme.setResolveMask(0);
        QApplication::setPalette(scheme, metaObject()->className());
        registeredColour = FormBackColor;
        registeredBase = base.cacheKey();
    }
    setAutoFillBackground(true);
    auto* whole = new QVBoxLayout(window);
    m_windowMargins = whole->contentsMargins();
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(this);
}

}  // namespace core
