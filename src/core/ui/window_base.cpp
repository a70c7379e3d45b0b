// The window frame's steps: placement, colours, screen height and keys.
#include "core/ui/window_base.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <utility>

#include "core/ui/window_kit.h"

namespace core {

void KeepWithinScreenHeight(QWidget* window) {
    const QScreen* s = window->screen();
    if (!s) return;
    const QRect available = s->availableGeometry();
    if (window->height() <= available.height()) return;
    window->move(window->x(), available.top() + 1);
    window->resize(window->width(), available.height() - 2);
}

void ShowFrame(QWidget* window, const WindowFrame& frame) {
    if (!frame.placement.empty()) RestoreWindowPlacement(window, frame.placement);
    if (frame.colours) ApplyColorScheme(window);
    if (frame.fitScreenHeight) KeepWithinScreenHeight(window);
}

void CloseFrame(QWidget* window, const WindowFrame& frame) {
    if (frame.placement.empty() || frame.restoreOnly) return;
    if (frame.storeOnlyWhenVisible && !window->isVisible()) return;
    StoreWindowPlacement(window, frame.placement);
}

bool AnswerHelpKey(const WindowFrame& frame, const QKeyEvent* event) {
    if (!frame.help || event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) return false;
    frame.help();
    return true;
}

WindowDialog::WindowDialog(QWidget* parent, WindowFrame frame) : QDialog(parent), m_frame(std::move(frame)) {}

void WindowDialog::SetKeyButtons(QAbstractButton* ok, QAbstractButton* cancel) {
    if (auto* button = qobject_cast<QPushButton*>(ok)) button->setDefault(true);
    m_cancel = cancel;
}

void WindowDialog::done(int result) {
    if (m_shown || !m_frame.onlyFirstShow) CloseFrame(this, m_frame);
    m_shown = false;
    QDialog::done(result);
}

void WindowDialog::showEvent(QShowEvent* event) {
    if (!m_shown || !m_frame.onlyFirstShow) ShowFrame(this, m_frame);
    m_shown = true;
    QDialog::showEvent(event);
}

void WindowDialog::keyPressEvent(QKeyEvent* event) {
    if (AnswerHelpKey(m_frame, event)) return;
    if (m_cancel && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancel->isEnabled() && m_cancel->isVisible()) m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

ResidentWindow::ResidentWindow(QWidget* parent, WindowFrame frame) : QWidget(parent), m_frame(std::move(frame)) {}

void ResidentWindow::showEvent(QShowEvent* event) {
    if (!m_shown || !m_frame.onlyFirstShow) ShowFrame(this, m_frame);
    m_shown = true;
    QWidget::showEvent(event);
}

void ResidentWindow::closeEvent(QCloseEvent* event) {
    if (m_shown || !m_frame.onlyFirstShow) CloseFrame(this, m_frame);
    m_shown = false;
    QWidget::closeEvent(event);
}

void ResidentWindow::keyPressEvent(QKeyEvent* event) {
    if (AnswerHelpKey(m_frame, event)) return;
    QWidget::keyPressEvent(event);
}

}  // namespace core
