#pragma once
// The common frame of the administration windows: the stored placement restored when the window shows
// and kept however it closes (a button's accept or reject as well as the title bar), and the colours.
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <string>
#include <utility>

#include "core/ui/window_kit.h"

namespace admin {

class AdminDialog : public QDialog {
public:
    AdminDialog(std::string placementName, QWidget* parent) : QDialog(parent), m_placement(std::move(placementName)) {}

    void done(int result) override {
        if (m_shown) core::StoreWindowPlacement(this, m_placement);
        m_shown = false;
        QDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (!m_shown) {
            core::RestoreWindowPlacement(this, m_placement);
            core::ApplyColorScheme(this);
            m_shown = true;
        }
        QDialog::showEvent(event);
    }

private:
    std::string m_placement;
    bool m_shown = false;
};

// A button of these windows: named for the tests, never pressed by Enter in another control.
inline QPushButton* MakeAdminButton(QWidget* parent, const char* name, const QString& text,
                                    const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// The panel of the window's own buttons at the bottom, in the gradient; its row is returned.
inline QHBoxLayout* AddBottomPanel(QWidget* window, QBoxLayout* main) {
    auto* bottom = new QFrame(window);
    bottom->setObjectName("PanelBottom");
    core::SetGradientPanel(bottom);
    main->addWidget(bottom);
    return new QHBoxLayout(bottom);
}

}  // namespace admin
