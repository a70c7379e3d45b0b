// The window kit's files and the shell: the file windows (with the hook tests answer them through), a
// chosen path as the program writes it, opening a file or a folder on the desktop, and the pickers of
// e-mail subjects and addresses. The rest of the kit is in window_kit.cpp.
#include "core/ui/window_kit.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemDelegate>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include "core/desktop_open.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/required_hooks.h"
#include "core/text_lists.h"
#include "core/typed_text.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/grid_text_item.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/text_grid.h"
#include "core/ui/window_entries.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace core {

namespace {

// What answers the file windows in tests instead of the user.
FileDialogHook g_fileDialogHook;

}  // namespace

void SetFileDialogHook(FileDialogHook hook) { g_fileDialogHook = std::move(hook); }

std::string ChosenPath(const QString& path) {
    if (platform::IsCp1252Text(path)) return platform::FromQtPath(path);
    const platform::Cp1252Conversion c = platform::ConvertToCp1252(path);
    std::vector<char32_t> characters = c.replaced;
    characters.insert(characters.end(), c.refused.begin(), c.refused.end());
    std::string list;
    for (char32_t character : characters) list += (list.empty() ? "" : ", ") + platform::DescribeCharacter(character);
    // A name whose letters only stand decomposed (a letter and its accent apart) lists none.
    const std::string what = characters.empty()     ? "lettere con l'accento scritto a parte"
                             : characters.size() == 1 ? "il carattere " + list
                                                      : "i caratteri " + list;
    ShowWarning("Il percorso \"" + c.text + "\" non pu\xF2 essere usato: contiene " + what +
                ", che il programma non pu\xF2 scrivere nei nomi di file e cartelle. Rinominare il file o la cartella " +
                "senza quei caratteri e sceglierlo di nuovo");
    return {};
}

std::string RunFileDialog(bool save, const std::string& title, const std::string& proposed,
                          const std::string& filter, bool dialogConfirmsOverwrite) {
    if (g_fileDialogHook) return g_fileDialogHook(save, title, proposed, filter);
    const QString path = platform::ToQtPath(proposed);
    const QFileDialog::Options options =
        dialogConfirmsOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    const QString chosen = save ? QFileDialog::getSaveFileName(nullptr, platform::ToQt(title), path, ToQtFilter(filter),
                                                               nullptr, options)
                                : QFileDialog::getOpenFileName(nullptr, platform::ToQt(title), path, ToQtFilter(filter));
    return chosen.isEmpty() ? std::string() : ChosenPath(chosen);
}

std::vector<std::string> RunOpenFilesDialog(const std::string& title, const std::string& proposed,
                                            const std::string& filter) {
    std::vector<std::string> files;
    if (g_fileDialogHook) {
        std::string rest = g_fileDialogHook(false, title, proposed, filter);
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            if (end > 0) files.push_back(rest.substr(0, end));
            rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        }
        return files;
    }
    const QStringList chosen = QFileDialog::getOpenFileNames(nullptr, platform::ToQt(title),
                                                             platform::ToQtPath(proposed), ToQtFilter(filter));
    for (const QString& path : chosen) {
        if (std::string file = ChosenPath(path); !file.empty()) files.push_back(std::move(file));
    }
    return files;
}

bool ChooseFileToLoadOrSave(const std::string& title, const std::string& buttonCaption, const std::string& fileName,
                            const std::string& folder, const std::string& ext, const std::string& filter,
                            const std::string& prefix, const std::string& extraExts, bool save, bool allowDelete,
                            bool appends) {
    LastChosenFileName.clear();
    if (!FileDialogOption) {
        return ChooseNamedFile(title, buttonCaption, fileName, folder, ext, filter, prefix, extraExts, save, true,
                               allowDelete, appends);
    }
    const std::string proposed = BuildPath(ResolveFolderOrData(folder), fileName.empty() ? "Nome" : fileName);
    if (save && !appends) {
        LastChosenFileName = AskFileNameToWrite(title, proposed, DefaultFilter(filter, ext), ext);
        return !LastChosenFileName.empty();
    }
    // Opening, or adding to a file: nothing of it is replaced, nothing to ask.
    const std::string chosen = RunFileDialog(save, title, proposed, DefaultFilter(filter, ext), false);
    if (chosen.empty()) return false;
    LastChosenFileName = SettleFileNameToWrite(chosen, ext, SavedExtension::Replaced);
    return true;
}

namespace {
// The chosen file under the extension asked for. Windows matched extensions whatever their case: a name
// chosen with that extension in another case ("fattura.pdf" for "Pdf") is the file chosen, and another
// spelling of the name is found as it stands in its folder, never named as a file that does not exist.
std::string FileWithExtension(const std::string& chosen, const std::string& ext) {
    if (UpperText(GetFileExtension(chosen)) == UpperText(ext)) return chosen;
    return platform::FindPathCaseInsensitive(ChangeExtension(chosen, ext));
}
}  // namespace

bool ChooseFileToOpen(const std::string& title, const std::string& fileName, const std::string& folder,
                      const std::string& ext, const std::string& filter) {
    LastChosenFileName.clear();
    const std::string chosen =
        RunFileDialog(false, title, BuildPath(ResolveFolderOrData(folder), fileName.empty() ? "Nome" : fileName),
                      DefaultFilter(filter, ext));
    if (chosen.empty()) return false;
    LastChosenFileName = !ext.empty() && ext != "*" ? FileWithExtension(chosen, ext) : chosen;
    return true;
}

bool ChooseFileToOpenByExtension(const std::string& title, const std::string& fileName, const std::string& folder,
                                 const std::string& ext) {
    return ChooseFileToOpen(title, fileName, folder, ext, "");
}

void ChooseFolder(const std::string& defaultFolder, const std::string& title, std::string& result) {
    LastChosenFileName.clear();
    const std::string chosen =
        RunFileDialog(false, title, BuildPath(DataFolder, "Nome"), "Tutti i file *.*|*|Solo le Cartelle |*.");
    if (chosen.empty()) {
        result = defaultFolder;
        return;
    }
    result = AddTrailingBackslash(GetFolderOfPath(chosen));
}

std::string AskFileNameToWrite(const std::string& title, const std::string& proposed, const std::string& filter,
                               const std::string& extension, SavedExtension rule, std::string* chosenName) {
    // The file written is the name chosen with the extension: that is the name checked before
    // replacing (the dialog would check the name as typed), and the question is ours, in Italian.
    std::string offered = proposed;
    for (;;) {
        const std::string chosen = RunFileDialog(true, title, offered, filter, false);
        if (chosen.empty()) return {};
        if (const std::string path = ConfirmFileNameToWrite(chosen, extension, rule); !path.empty()) {
            if (chosenName) *chosenName = chosen;
            return path;
        }
        offered = SettleFileNameToWrite(chosen, extension, rule);  // kept: the dialog again, on that name
    }
}

std::string FolderToPropose(const std::string& folder) { return AddTrailingBackslash(ResolveFolderOrData(folder)); }

void AskPdfFileName(const std::string& proposedName, std::string& result) {
    result = AskFileNameToWrite("Nome da dare al documento in Pdf",
                                BuildPath(GetExchangeFolder(), SafeNameChars(proposedName) + ".pdf"), "File pdf |*.pdf",
                                "pdf");
}

void OpenOrReportCreatedPdf(const std::string& message) {
    if (LastCreatedPdfName.empty() || !FileExistsAt(LastCreatedPdfName)) return;
    if (ShowPdfAfterCreation) {
        OpenWithShell(LastCreatedPdfName);
        return;
    }
    ShowInfo(message.empty() ? "File " + LastCreatedPdfName + " creato" : message);
}

bool OpenWithShell(const std::string& fileName) {
    const std::string target = TrimBlanks(fileName);
    // Anything written as an address is a link (and refused unless http, https or mailto), never a file.
    const std::string upper = UpperText(target);
    if (upper.find("://") != std::string::npos || upper.rfind("MAILTO:", 0) == 0) return OpenLinkOnDesktop(target);
    // A relative name is taken from the program folder, as the shell did from its current folder.
    return OpenFileOnDesktop(!target.empty() && target[0] != '/' ? BuildProgramFolderPath(target) : target);
}

bool ExploreFolder(const std::string& folder) { return ShowFolderOnDesktop(folder); }

int InfoPageTagOf(const QObject* control, const QWidget* window) {
    for (const QObject* o = control; o; o = o->parent()) {
        const int tag = o->property("tag").toInt();
        if (tag > 0) return tag;
        if (o == window) break;
    }
    return 0;
}

void ShowInfoPageOf(const QObject* control, const QWidget* window, QTextEdit* pane, bool paneWanted,
                    const std::string& prefix) {
    const int tag = InfoPageTagOf(control, window);
    if (tag > 0)
        CallRequiredHook(WindowEntries.LoadFormHelpPage, "core::WindowEntries.LoadFormHelpPage", pane, paneWanted,
                         prefix, tag);
}

namespace {

class InfoPageWatcher : public QObject {
public:
    InfoPageWatcher(QWidget* scope, const QWidget* window, QTextEdit* pane, std::function<bool()> paneWanted,
                    std::string prefix)
        : QObject(scope),
          m_window(window),
          m_pane(pane),
          m_paneWanted(std::move(paneWanted)),
          m_prefix(std::move(prefix)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) ShowInfoPageOf(watched, m_window, m_pane, m_paneWanted(), m_prefix);
        return false;
    }

private:
    const QWidget* m_window;
    QTextEdit* m_pane;
    std::function<bool()> m_paneWanted;
    std::string m_prefix;
};

}  // namespace

void WatchInfoPages(QWidget* scope, const QWidget* window, QTextEdit* pane, std::function<bool()> paneWanted,
                    const std::string& prefix) {
    auto* watcher = new InfoPageWatcher(scope, window, pane, std::move(paneWanted), prefix);
    scope->installEventFilter(watcher);
    for (QWidget* control : scope->findChildren<QWidget*>()) control->installEventFilter(watcher);
}

void PickEmailSubject(const std::string& defaultValue, std::string& result) {
    PickValueFromTable("Oggetto email", "", "OggEmail.tab", defaultValue, false, true, true, -1, result);
}

void PickAddressBookEntry(const std::string& defaultValue, std::string& result) {
    PickValueFromTable("Rubrica", "Indirizzo email", "RubEmail.tab", defaultValue, false, true, true, -1, result);
}

}  // namespace core
