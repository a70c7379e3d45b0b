#include "core/ui/help_window.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"

namespace core {
namespace {

constexpr const char* kNoPage = "  ...  ";
constexpr int kIdRole = Qt::UserRole + 1;
HelpWindowTestHook g_helpTestHook;

std::string ManualPath(const std::string& page) {
    return platform::NativePath(ProgramFolder + "Manuale/" + page);
}

bool IsUsablePage(const std::string& page) {
    return !TrimBlanks(page).empty() && page != kNoPage && page.find(">>Err:") == std::string::npos;
}

}  // namespace

TFormHelpHtml::TFormHelpHtml(QWidget* parent) : WindowDialog(parent, WindowFrame::Placed("TFormHelpHtml")) {
    setObjectName("TFormHelpHtml");
    setWindowTitle("Guida");
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName("WebBrowser1");
    WebBrowser1->setOpenLinks(false);
    BitBtn_Ind = MakeButton(this, "BitBtn_Ind", "Indietro");
    BitBtn_Av = MakeButton(this, "BitBtn_Av", "Avanti");
    JvXPButton_ex = MakeButton(this, "JvXPButton_ex", "Esplora");
    JvXPButton_st = MakeButton(this, "JvXPButton_st", "Stampa");
    BitBtn_Ind->setEnabled(false);
    BitBtn_Av->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(BitBtn_Ind);
    top->addWidget(BitBtn_Av);
    top->addStretch(1);
    top->addWidget(JvXPButton_ex);
    top->addWidget(JvXPButton_st);
    auto* splitter = new QSplitter(this);
    splitter->setObjectName("Splitter1");
    splitter->addWidget(TreeView1);
    splitter->addWidget(WebBrowser1);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    resize(900, 600);

    connect(BitBtn_Ind, &QPushButton::clicked, WebBrowser1, &QTextBrowser::backward);
    connect(BitBtn_Av, &QPushButton::clicked, WebBrowser1, &QTextBrowser::forward);
    connect(WebBrowser1, &QTextBrowser::backwardAvailable, BitBtn_Ind, &QPushButton::setEnabled);
    connect(WebBrowser1, &QTextBrowser::forwardAvailable, BitBtn_Av, &QPushButton::setEnabled);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Pages of the manual stay in the window; web and mail links go to the system's programs.
        if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto") {
            OpenWithShell(platform::FromQt(url.toString()));
            return;
        }
        const QUrl resolved = WebBrowser1->source().resolved(url);
        if (resolved.isLocalFile()) {
            currentPage = platform::FromQtPath(resolved.toLocalFile());
            WebBrowser1->setSource(resolved);
        }
    });
    // The tree follows the page shown, however it was reached (F1, a link, Indietro/Avanti): the node that
    // names it is selected and brought into view, so the index never points at another page.
    connect(WebBrowser1, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { SelectNodeOfPage(platform::FromQtPath(url.toLocalFile())); });
    connect(JvXPButton_ex, &QPushButton::clicked, this, [this] {
        if (FileExistsAt(currentPage)) OpenWithShell(currentPage);
    });
    connect(JvXPButton_st, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) WebBrowser1->print(&printer);
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { NodeClicked(item); });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* expand = menu.addAction("Espandi");
        QAction* edit = menu.addAction("Modifica Link");
        QAction* chosen = menu.exec(TreeView1->viewport()->mapToGlobal(at));
        if (chosen == expand) TreeView1->expandAll();
        else if (chosen == edit && TreeView1->currentItem()) EditNodeLink(TreeView1->currentItem());
    });
}

void TFormHelpHtml::LoadIndex(const std::string& indexPath) {
    TreeView1->clear();
    std::fill(m_links.begin(), m_links.end(), std::string());
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(indexPath, lines)) return;
    std::vector<QTreeWidgetItem*> parents;
    for (const std::string& raw : lines) {
        size_t depth = 0;
        while (depth < raw.size() && raw[depth] == '\t') ++depth;
        const std::string text = raw.substr(depth);
        if (TrimBlanks(text).empty()) continue;
        // id|caption|page
        const size_t bar1 = text.find('|');
        const std::string idText = TrimBlanks(text.substr(0, bar1));
        const std::string rest = bar1 == std::string::npos ? "" : text.substr(bar1 + 1);
        const size_t bar2 = rest.find('|');
        const std::string caption = rest.substr(0, bar2);
        const std::string page = bar2 == std::string::npos ? "" : rest.substr(bar2 + 1);
        int id = 0;
        try {
            id = idText.empty() ? 0 : std::stoi(idText);
        } catch (...) {
            id = 0;
        }
        if (id >= 1 && id <= 900) m_links[id] = page;
        depth = std::min(depth, parents.size());
        parents.resize(depth);
        auto* item = depth == 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parents.back());
        item->setText(0, platform::ToQt(caption));
        item->setData(0, kIdRole, id);
        parents.push_back(item);
    }
}

std::string TFormHelpHtml::LinkOf(int id) const {
    if (id < 1 || id > 900) return ">>Err:" + std::to_string(id);
    return m_links[id];
}

void TFormHelpHtml::NodeClicked(QTreeWidgetItem* item) {
    const std::string page = LinkOf(item->data(0, kIdRole).toInt());
    if (IsUsablePage(page)) ShowPage(page);
}

void TFormHelpHtml::SelectNodeOfPage(const std::string& path) {
    const QString shown = platform::ToQtPath(path);
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const std::string page = LinkOf((*it)->data(0, kIdRole).toInt());
        if (!IsUsablePage(page) || platform::ToQtPath(ManualPath(page)).compare(shown, Qt::CaseInsensitive) != 0)
            continue;
        TreeView1->setCurrentItem(*it);
        TreeView1->scrollToItem(*it);
        return;
    }
    TreeView1->setCurrentItem(nullptr);
    TreeView1->clearSelection();
}

void TFormHelpHtml::EditNodeLink(QTreeWidgetItem* item) {
    const int id = item->data(0, kIdRole).toInt();
    QDialog dialog(this);
    dialog.setObjectName("TFormLeggiNomeLink");
    dialog.setWindowTitle("Leggi");
    auto* name = MakeEdit(&dialog, "EditNome");
    name->setText(item->text(0));
    auto* link = MakeEdit(&dialog, "EditLink");
    link->setText(platform::ToQt(id >= 1 && id <= 900 ? m_links[id] : ""));
    auto* browse = MakeButton(&dialog, "ButtonSfoglia", "...");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText("Annulla");
    auto* form = new QFormLayout(&dialog);
    form->addRow("Nome", name);
    auto* row = new QHBoxLayout;
    row->addWidget(link, 1);
    row->addWidget(browse);
    form->addRow("link", row);
    form->addRow(buttons);
    connect(name, &QLineEdit::returnPressed, link, qOverload<>(&QWidget::setFocus));
    connect(browse, &QPushButton::clicked, &dialog, [&] {
        const std::string chosen = RunFileDialog(
            false, "Pagina della Guida", ManualPath(platform::FromQt(link->text())), "Pagine della Guida |*.html");
        if (chosen.empty()) return;
        link->setText(platform::ToQt(GetFileNameOfPath(chosen)));
        if (name->text().trimmed().isEmpty()) name->setText(platform::ToQt(FileBaseName(chosen)));
    });
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString caption = name->text().trimmed();
    const std::string page = TrimBlanks(platform::FromQt(link->text()));
    item->setText(0, caption.isEmpty() ? QString(kNoPage) : caption);
    if (id >= 1 && id <= 900) m_links[id] = page.empty() ? kNoPage : page;
}

void TFormHelpHtml::ShowPage(const std::string& page) {
    std::string path = ManualPath(page);
    if (!FileExistsAt(path)) {
        const std::string line =
            platform::FromQt(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss")) + " -> " + page;
        (void)platform::AppendTextLine(BuildSystemFolderPath("Arg_Help.dat"), line);
        path = ManualPath("introduzione.html");
    }
    WebBrowser1->setSource(QUrl::fromLocalFile(platform::ToQtPath(platform::FindPathCaseInsensitive(path))));
    currentPage = path;
    JvXPButton_ex->setEnabled(!TrimBlanks(currentPage).empty());
}

void OpenHelpWindow(const std::string& title, const std::string& indexName, const std::string& page) {
    TFormHelpHtml window;
    window.setWindowTitle(platform::ToQt(title));
    window.LoadIndex(platform::NativePath(ProgramFolder + "Manuale/" + indexName));
    window.ShowPage(page);
    window.JvXPButton_ex->setEnabled(false);
    if (g_helpTestHook) {
        g_helpTestHook(window);
        return;
    }
    window.exec();
}

void SetHelpWindowTestHook(HelpWindowTestHook hook) { g_helpTestHook = std::move(hook); }

void ShowContextHelp(const std::string& topic) {
    if (TrimBlanks(topic).empty()) {
        OpenHelpIntroduction();
        return;
    }
    OpenHelpWindow("Guida", "IndiceHelp.txt", AddDefaultExtension(TrimBlanks(topic), "html"));
}

void OpenHelpIntroduction() { OpenHelpWindow("Guida", "IndiceHelp.txt", "introduzione.html"); }

}  // namespace core
