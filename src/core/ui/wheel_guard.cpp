#include "core/ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace core {

namespace {

bool TakesValueFromWheel(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

bool HoldsKeyboard(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return control->hasFocus() || (focus && control->isAncestorOf(focus));
}

// The wheel that passes over a control not in use goes on to what holds it, as Qt passes on a wheel a
// widget does not take: to each parent in turn, up to the window, until one takes it.
void PassToHolders(QWidget* control, const QWheelEvent& wheel) {
    QPointF position = wheel.position();
    for (QWidget* w = control; w && !w->isWindow();) {
        position += w->pos();
        w = w->parentWidget();
        if (!w) break;
        QWheelEvent passed(position, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                           wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        passed.ignore();
        QCoreApplication::sendEvent(w, &passed);
        if (passed.isAccepted()) return;
    }
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!TakesValueFromWheel(watched)) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // The wheel must not give the keyboard to the control it passes over: that would make it the
            // control in use, and the same turn of the wheel would change its value.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || HoldsKeyboard(control)) return false;
        PassToHolders(control, *static_cast<QWheelEvent*>(event));
        // Taken here, so that Qt does not pass it up a second time.
        event->accept();
        return true;
    }
};

QPointer<WheelGuard> g_guard;

}  // namespace

void InstallWheelGuard() {
    if (g_guard || !QCoreApplication::instance()) return;
    g_guard = new WheelGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_guard);
}

}  // namespace core
