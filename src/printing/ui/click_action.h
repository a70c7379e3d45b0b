#pragma once
// A click on a control that has none of its own (a frame, a label, a colour panel) runs an action.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace printing::ui {

class ClickAction : public QObject {
public:
    // Owned by the target: it goes with it.
    ClickAction(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};

}  // namespace printing::ui
