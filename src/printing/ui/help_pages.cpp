#include "printing/ui/help_pages.h"

#include <QEvent>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <map>

#include "core/last_values.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/ui/info_windows.h"
#include "core/ui/rich_text.h"
#include "core/window_globals.h"

namespace printing {

int HelpPaneTopic = -1;

namespace {

struct PanePage {
    std::string prefix;
    int page = -1;
};

// The page of each pane, forgotten when the pane goes.
std::map<const QTextEdit*, PanePage>& PanePages() {
    static std::map<const QTextEdit*, PanePage> pages;
    return pages;
}

class HoverFilter : public QObject {
public:
    HoverFilter(QWidget* window, QTextEdit* pane, std::string prefix, const bool* wanted)
        : QObject(window), m_pane(pane), m_prefix(std::move(prefix)), m_wanted(wanted) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_pane) return false;
        if (event->type() == QEvent::Enter) {
            const QVariant page = watched->property("helpPage");
            if (page.isValid()) LoadFormHelpPage(m_pane, !m_wanted || *m_wanted, m_prefix, page.toInt());
        } else if (event->type() == QEvent::MouseButtonDblClick && watched == m_pane->viewport()) {
            core::EnlargeInfoPanelPage();
        }
        return false;
    }

private:
    QPointer<QTextEdit> m_pane;
    std::string m_prefix;
    const bool* m_wanted;
};

}  // namespace

void LoadFormHelpPage(QTextEdit* pane, bool paneWanted, const std::string& prefix, int page) {
    if (!pane) return;
    auto& pages = PanePages();
    auto found = pages.find(pane);
    if (found == pages.end()) {
        found = pages.emplace(pane, PanePage{}).first;
        QObject::connect(pane, &QObject::destroyed, [pane] { PanePages().erase(pane); });
    }
    PanePage& shown = found->second;
    if (page < 0) page = shown.page >= 0 && shown.prefix == prefix ? shown.page : HelpPaneTopic;
    else if (shown.page == page && shown.prefix == prefix) return;
    if (page < 0) return;
    shown = PanePage{prefix, page};
    HelpPaneTopic = page;
    pane->clear();
    const std::string file = core::BuildHelpRtfPath(prefix, page);
    if (paneWanted && core::ShowHelpPane && core::FileExistsAt(file) && core::LoadRichTextFile(pane, file)) {
        core::InfoPanelPage = file;
    } else {
        pane->clear();
        core::InfoPanelPage.clear();
    }
}

void InstallHelpPaneHover(QWidget* window, QTextEdit* pane, const std::string& prefix, const bool* paneWanted) {
    auto* filter = new HoverFilter(window, pane, prefix, paneWanted);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property("helpPage").isValid()) w->installEventFilter(filter);
    }
    pane->viewport()->installEventFilter(filter);
}

void ResetHelpPanes() {
    HelpPaneTopic = -1;
    PanePages().clear();
}

}  // namespace printing
