// The window frame's steps: placement, colours, screen height and keys.
#include "core/ui/window_base.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"

namespace core {

// Example: a screen area starting at y=40 and 1000 pixels high, with a 1100-pixel window, moves
// the window to y=41 and makes it 998 pixels high, keeping x and the width. A window that already
// fits, or has no screen, is untouched.
void KeepWithinScreenHeight(QWidget* window) {
    const QScreen* s = window->screen();
    if (!s) return;
    const QRect available = s->availableGeometry();
    if (window->height() <= available.height()) return;
    window->move(window->x(), available.top() + 1);
    window->resize(window->width(), available.height() - 2);
}

namespace {

// The window's own size, no larger than the primary screen's free area, in the middle of it.
void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024x768 area at the origin stands in for it.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Each side is clamped to the area: a 1200x500 window on a 1920x1040 area keeps 1200x500, and
    // each axis is then placed with CenteredPosition.
    const int w = std::min(window->width(), area.width());
    const int h = std::min(window->height(), area.height());
    window->setGeometry(CenteredPosition(area.left(), area.width(), w), CenteredPosition(area.top(), area.height(), h),
                        w, h);
    // The centred geometry is recorded as the dynamic property "loadedPlacement" on the window.
    window->setProperty("loadedPlacement", window->geometry());
}

}  // namespace

// Placement comes first, then colours, then the height check, so the check sees the restored or
// centred size.
void ShowFrame(QWidget* window, const WindowFrame& frame) {
    if (!frame.placement.empty()) {
        int w = 0, h = 0, t = 0, l = 0;
        // Only a window that asks for centreWhenUnplaced and has no stored placement is centred;
        // every other named placement goes to RestoreWindowPlacement. The values
        // TryLoadFormPlacement reads are not used here.
        if (frame.centreWhenUnplaced && !TryLoadFormPlacement(frame.placement, w, h, t, l)) CentreOnScreen(window);
        else RestoreWindowPlacement(window, frame.placement);
    }
    if (frame.colours) ApplyColorScheme(window);
    if (frame.fitScreenHeight) KeepWithinScreenHeight(window);
}

void CloseFrame(QWidget* window, const WindowFrame& frame) {
    // Nothing is stored when there is no placement name or the frame is restore-only.
    if (frame.placement.empty() || frame.restoreOnly) return;
    if (frame.storeOnlyWhenVisible && !window->isVisible()) return;
    StoreWindowPlacement(window, frame.placement);
}

WindowFrame& WindowFrame::HelpPage(std::string page) {
    // The page string is moved into the lambda, so the frame keeps its own copy of it.
    help = [page = std::move(page)] { ShowContextHelp(page); };
    return *this;
}

bool AnswerHelpKey(const WindowFrame& frame, const QKeyEvent* event) {
    // Only a bare F1 counts; F1 with any modifier, or a frame without help, falls through to the
    // normal key handling.
    if (!frame.help || event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) return false;
    frame.help();
    return true;
}

WindowDialog::WindowDialog(QWidget* parent, WindowFrame frame) : QDialog(parent), m_frame(std::move(frame)) {}

void WindowDialog::SetKeyButtons(QAbstractButton* ok, QAbstractButton* cancel) {
    // Only a QPushButton can become the default button; other button kinds and a null `ok` are
    // ignored.
    if (auto* button = qobject_cast<QPushButton*>(ok)) button->setDefault(true);
    m_cancel = cancel;
}

int WindowDialog::exec() {
    // The window is never shown, and setResult makes result() agree with the returned Rejected.
    if (WaitGivenUp()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void WindowDialog::done(int result) {
    // With onlyFirstShow, the placement is stored only if the window was shown since it was last
    // closed; clearing m_shown lets the next show restore the placement again.
    if (m_shown || !m_frame.onlyFirstShow) CloseFrame(this, m_frame);
    m_shown = false;
    QDialog::done(result);
}

void WindowDialog::showEvent(QShowEvent* event) {
    // The frame is applied before QDialog::showEvent, so a subclass's showEvent that calls the
    // base first already sees the restored placement and colours.
    if (!m_shown || !m_frame.onlyFirstShow) ShowFrame(this, m_frame);
    m_shown = true;
    QDialog::showEvent(event);
}

void WindowDialog::keyPressEvent(QKeyEvent* event) {
    if (AnswerHelpKey(m_frame, event)) return;
    // With a cancel button set, a bare Escape is always consumed, so QDialog's own reject on
    // Escape never runs; the button is clicked only when it is enabled and visible. Without one,
    // Escape reaches QDialog.
    if (m_cancel && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancel->isEnabled() && m_cancel->isVisible()) m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

ResidentWindow::ResidentWindow(QWidget* parent, WindowFrame frame) : QWidget(parent), m_frame(std::move(frame)) {}

// Same steps as WindowDialog::showEvent, for a window that is not a dialog.
void ResidentWindow::showEvent(QShowEvent* event) {
    if (!m_shown || !m_frame.onlyFirstShow) ShowFrame(this, m_frame);
    m_shown = true;
    QWidget::showEvent(event);
}

void ResidentWindow::closeEvent(QCloseEvent* event) {
    // Closing stores the placement here, because a resident window has no done().
    if (m_shown || !m_frame.onlyFirstShow) CloseFrame(this, m_frame);
    m_shown = false;
    QWidget::closeEvent(event);
}

// Unlike WindowDialog, Escape gets no special handling; every key other than a bare F1 goes to
// QWidget.
void ResidentWindow::keyPressEvent(QKeyEvent* event) {
    if (AnswerHelpKey(m_frame, event)) return;
    QWidget::keyPressEvent(event);
}

}  // namespace core
