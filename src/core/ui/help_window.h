#pragma once
// The help window: the manual's topic tree and its HTML pages (folder "Manuale" of the program folder).
//
// Help pages are named by whole literals in the code (the folder, a backslash, the page):
// tests/ui/manual_pages_test.cpp finds them in the sources and opens each, and clicks every node of "IndiceHelp.txt"
// (node numbers are unique) against its page; the index follows the page shown however it was reached
// (SelectNodeOfPage). Pages write a menu path in bold with " > " between levels ("Utilità > Salvataggio Dati"),
// which tests/app/help_pages_test.cpp finds in the menus. The updates list "tbAggiorX.rtf" ships in the program
// folder ("Guida > Elenco Aggiornamenti").
#include <QDialog>
#include <functional>
#include <string>
#include <vector>
#include "core/ui/window_base.h"

class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace core {

class TFormHelpHtml : public WindowDialog {
public:
    explicit TFormHelpHtml(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    QTextBrowser* WebBrowser1;
    QPushButton* BitBtn_Ind;
    QPushButton* BitBtn_Av;
    QPushButton* JvXPButton_ex;
    QPushButton* JvXPButton_st;

    // Loads "IndiceHelp.txt"-style index into the tree and the link table.
    void LoadIndex(const std::string& indexPath);
    // Shows a page of the manual folder; a missing page is logged and the introduction shown.
    void ShowPage(const std::string& page);
    // The page of a node id (1..900); ">>Err:" + id outside.
    std::string LinkOf(int id) const;
    void NodeClicked(QTreeWidgetItem* item);
    // Selects (and shows) the node whose page is the file at path; none is selected when no node names it.
    void SelectNodeOfPage(const std::string& path);
    // Edits the caption and page of a node (the "Modifica Link" command).
    void EditNodeLink(QTreeWidgetItem* item);

    std::string currentPage;

private:
    std::vector<std::string> m_links = std::vector<std::string>(901);
};

void ShowContextHelp(const std::string& topic);
// Tests look at the help window without its modal loop: the hook runs where the window would be
// shown, after the page is loaded (nullptr restores the modal showing).
using HelpWindowTestHook = std::function<void(TFormHelpHtml& window)>;
void SetHelpWindowTestHook(HelpWindowTestHook hook);
void OpenHelpIntroduction();
void OpenHelpWindow(const std::string& title, const std::string& indexName, const std::string& page);

}  // namespace core
