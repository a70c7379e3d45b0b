#pragma once
// The common frame of the administration windows: the window base (core/ui/window_base.h) with the
// stored placement restored on the first show and kept however it closes (a button's accept or reject
// as well as the title bar), and the colours.
#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <string>
#include <utility>

#include "core/ui/window_base.h"
#include "core/ui/window_kit.h"

namespace admin {

class AdminDialog : public core::WindowDialog {
public:
    AdminDialog(std::string placementName, std::string helpPage, QWidget* parent)
        : core::WindowDialog(parent,
                             core::WindowFrame::Placed(std::move(placementName)).OnlyFirstShow().HelpPage(helpPage)) {}
};

// The panel of the window's own buttons at the bottom, in the gradient; its row is returned.
inline QHBoxLayout* AddBottomPanel(QWidget* window, QBoxLayout* main) {
    auto* bottom = new QFrame(window);
    bottom->setObjectName("PanelBottom");
    core::SetGradientPanel(bottom);
    main->addWidget(bottom);
    return new QHBoxLayout(bottom);
}

}  // namespace admin
