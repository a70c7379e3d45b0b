/*
 * Checks the program's windows from inside a test. WindowSurvey watches every Show event in the
 * application. It queues each new top-level window, and once that window's own show handling has
 * run it inspects the window at its opening size and at its least size, and on every tab page. It
 * then runs the next step queued for that window's name and closes the window. Run pumps events
 * until no queued window is still visible, while a watchdog force-closes any modal window left
 * open past the deadline. The free functions gather the texts, captions, layout problems and
 * declared window names that those inspections and the tests compare.
 */
#include "window_survey.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/ui/message_windows.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace testing_support {

namespace {

// A window that stays open longer than this is closed by force and the survey fails: a window the
// survey cannot close would otherwise hang the test.
constexpr qint64 kSurveyDeadlineMs = 120000;
// Geometry is compared with one pixel of play: styles draw frames that touch.
constexpr int kPlay = 1;

// Names the widget's dynamic type, demangled and without its namespaces, so that a
// `core::TFormDomand` reads "TFormDomand"; if demangling fails, the raw mangled name is used as it
// stands.
std::string TypeName(const QWidget* widget) {
    int status = 0;
    const char* mangled = typeid(*widget).name();
    // `__cxa_demangle` returns a buffer allocated with malloc, or null with a nonzero status, so
    // the buffer is handed to `free` and checked before use.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// `QString::toStdString` yields UTF-8, so accented captions reach the problem texts intact.
std::string Utf8(const QString& text) { return text.toStdString(); }

// Qt's own parts of a control (scroll bars, a tab widget's bar, a splitter's handles) are named "qt_...".
bool IsQtPart(const QWidget* w) { return w->objectName().startsWith("qt_"); }

// Controls whose insides Qt lays out itself: the survey looks at them as a whole.
bool IsComposite(const QWidget* w) {
    // Item views, which are all scroll areas, count as one control. A plain QScrollArea is
    // excluded, so the page of controls it scrolls is still walked into.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// An object name, when set, is the whole description. Otherwise the type name is used, followed by
// the trimmed caption cut to 40 characters, for example `QLabel "Totale"`.
std::string Describe(const QWidget* w) {
    if (!w->objectName().isEmpty()) return Utf8(w->objectName());
    std::string text = TypeName(w);
    QString caption;
    if (auto* label = qobject_cast<const QLabel*>(w)) caption = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w)) caption = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(w)) caption = group->title();
    if (!caption.trimmed().isEmpty()) text += " \"" + Utf8(caption.trimmed().left(40)) + "\"";
    return text;
}

// The control and its parents up to the window, the nearest last.
std::string PathOf(const QWidget* w) {
    std::string path = Describe(w);
    // The walk stops below the window itself and leaves Qt's own parts out, so a scrolled control
    // reads "GroupBox1 > Edit1" rather than naming the viewport between them.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (IsQtPart(p)) continue;
        path = Describe(p) + " > " + path;
    }
    return path;
}

// Formats a rectangle as "x,y wxh", for example "10,20 100x30".
std::string RectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// A control that shows one line of text and needs its height for it.
bool ShowsOneLine(const QWidget* w) {
    // A label counts only when it does not wrap, has visible text and shows no picture, since only
    // then is a single text line its whole height need.
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->wordWrap() && !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QPushButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// A label, check box or radio button is as wide as its caption.
bool NeedsItsCaptionWidth(const QWidget* w) {
    // A label that scales its contents to fit is exempt, because it is meant to be sized freely.
    if (auto* label = qobject_cast<const QLabel*>(w)) return ShowsOneLine(w) && !label->hasScaledContents();
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// Walks the visible child controls of `parent` depth first. Each child is checked against its
// parent's bounds and against its own text size, and the parent's siblings are then compared two
// by two for overlap.
void CheckChildren(QWidget* parent, std::vector<std::string>& problems) {
    // Inside a scroll area's viewport the scrolled page may be taller than the view, so only its
    // width is checked, and the check applies even to Qt-named children there.
    const bool scrolledPage = parent->objectName() == "qt_scrollarea_viewport";
    std::vector<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Hidden controls and separate windows are skipped together with everything beneath them,
        // because the recursion below is never reached for them.
        if (!w || w->isWindow() || !w->isVisible()) continue;
        const QRect r = w->geometry();
        if (!IsQtPart(w) || scrolledPage) {
            if (scrolledPage) {
                // A picture (a page preview) scrolls both ways; a page of controls only up and down.
                if (r.width() > parent->width() + kPlay && !qobject_cast<QLabel*>(w))
                    problems.push_back(PathOf(w) + " is wider (" + std::to_string(r.width()) +
                                       ") than the scroll area showing it (" + std::to_string(parent->width()) + ")");
            } else if (!parent->rect().adjusted(-kPlay, -kPlay, kPlay, kPlay).contains(r)) {
                // The parent's rectangle is widened by one pixel on each side. A 100x30 child at
                // 0,0 inside a 100x29 parent passes, while a 100x32 child is reported.
                problems.push_back(PathOf(w) + " (" + RectText(r) + ") sticks out of " + Describe(parent) + " (" +
                                   RectText(parent->rect()) + ")");
            }
            // The one pixel of play applies here too. With a height hint of 22, a control 21
            // pixels high passes (21+1 is not below 22), but a control 20 pixels high is reported.
            if (ShowsOneLine(w) && w->height() + kPlay < w->minimumSizeHint().height())
                problems.push_back(PathOf(w) + " is " + std::to_string(w->height()) + " pixels high, its text needs " +
                                   std::to_string(w->minimumSizeHint().height()));
            // The same rule is applied to width, only for labels, check boxes and radio buttons,
            // whose captions are cut short when they are narrower than their hint.
            if (NeedsItsCaptionWidth(w) && w->width() + kPlay < w->minimumSizeHint().width())
                problems.push_back(PathOf(w) + " is " + std::to_string(w->width()) + " pixels wide, its text needs " +
                                   std::to_string(w->minimumSizeHint().width()));
            // A sibling that fills its whole parent is the others' backdrop (a picture, a bevel); a size
            // grip is drawn over the window's corner on purpose.
            if (!IsQtPart(w) && !r.isEmpty() && !r.contains(parent->rect()) && !qobject_cast<QSizeGrip*>(w))
                shown.push_back(w);
        }
        // Every visible child that Qt does not lay out itself is walked in turn, whether or not it
        // passed its own checks.
        if (!IsComposite(w)) CheckChildren(w, problems);
    }
    // Every unordered pair of collected siblings is compared once. Each list holds the children of
    // a single parent, so controls under different parents are never compared.
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect common = shown[i]->geometry() & shown[j]->geometry();
            // Both sides of the intersection must exceed one pixel. Two controls sharing a
            // one-pixel border (common width 1) are not reported.
            if (common.width() > kPlay && common.height() > kPlay)
                problems.push_back(PathOf(shown[i]) + " (" + RectText(shown[i]->geometry()) + ") and " +
                                   Describe(shown[j]) + " (" + RectText(shown[j]->geometry()) + ") overlap");
        }
    }
}

// Tooltips and labels may hold HTML, so rich text is reduced to the plain words a user reads
// before it is checked.
QString PlainText(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Adds the captions of the visible, non-separator actions, descending into submenus. A tooltip
// that only repeats the caption without its "&" marks is left out, so it is not counted twice.
void AddMenuTexts(const QList<QAction*>& actions, std::vector<QString>& texts) {
    for (QAction* a : actions) {
        if (!a->isVisible() || a->isSeparator()) continue;
        texts.push_back(a->text());
        if (!a->toolTip().isEmpty() && a->toolTip() != QString(a->text()).remove('&')) texts.push_back(a->toolTip());
        if (a->menu()) AddMenuTexts(a->menu()->actions(), texts);
    }
}

// Adds the titles of the visible, non-hidden header sections of a table or tree view, then a few
// rows of cell text.
void AddHeaderTexts(QAbstractItemView* view, std::vector<QString>& texts) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    const auto header = [&](Qt::Orientation o, int count, QHeaderView* h) {
        if (!h || !h->isVisible()) return;
        for (int i = 0; i < count; ++i)
            if (!h->isSectionHidden(i)) texts.push_back(model->headerData(i, o, Qt::DisplayRole).toString());
    };
    if (auto* table = qobject_cast<QTableView*>(view)) {
        header(Qt::Horizontal, model->columnCount(), table->horizontalHeader());
        header(Qt::Vertical, model->rowCount(), table->verticalHeader());
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        header(Qt::Horizontal, model->columnCount(), tree->header());
    }
    // The program's grids hold their column titles in row 0 (their other rows are the user's data); the
    // lists of Qt's own windows name what they list (a folder's kind of files).
    const QModelIndex root = view->rootIndex();
    // A window whose class name begins with "Q" is taken as one of Qt's own; `rfind` from position
    // 0 tests only the first character.
    const bool qtWindow = TypeName(view->window()).rfind('Q', 0) == 0;
    // Qt's own windows contribute up to 30 rows of their list. The program's windows contribute
    // row 0 only, and only for a QTableWidget, so other views of the program add their headers
    // alone. Each row is cut to 40 columns.
    const int rows = std::min(model->rowCount(root), qtWindow ? 30 : 1);
    for (int r = 0; r < rows && (qtWindow || qobject_cast<QTableWidget*>(view)); ++r)
        for (int c = 0; c < std::min(model->columnCount(root), 40); ++c)
            texts.push_back(model->index(r, c, root).data(Qt::DisplayRole).toString());
}

// Common English words of user interfaces that are no Italian word. Words Italian has taken over
// ("file", "email", "link", "password", "backup", "default", "zoom", "help", "reset", "online", "fax",
// "ok") are not among them, nor abbreviations that read the same in Italian ("col"), nor technical
// names ("PDF", "XML", "PEC", "IBAN", "HTML").
const std::set<QString>& EnglishWords() {
    // The set is built once on first use. Entries are lowercase and are matched against lowercased
    // words, so "Save" and "SAVE" both hit "save"; a word listed twice counts once.
    static const std::set<QString> words = {
        "about",    "add",       "and",        "any",         "apply",
        "ascending", "attach",   "back",       "basic",       "blue",        "bold",      "browse",
        "cancel",   "center",    "clear",      "close",       "collate",     "color",     "colors",
        "colour",   "column",    "columns",    "contents",    "continue",  "copies",
        "copy",     "create",    "custom",     "customer",    "cut",         "delete",
        "descending", "detail",  "details",    "discard",     "document",  "down",
        "edit",     "effects",   "enter",      "error",       "exit",        "files",
        "find",     "finish",    "first",      "folder",      "folders",     "for",       "forward",
        "from",     "green",     "hide",       "hue",         "ignore",      "information", "insert",
        "invoice",  "italic",    "last",       "left",        "line",        "list",      "loading",
        "look",     "modified",  "move",       "name",        "new",         "next",      "not",
        "number",   "of",        "only",       "open",        "options",     "orientation", "page",
        "pages",    "parent",    "paste",      "pick",        "please",      "portrait",  "landscape",
        "preview",  "previous",  "print",      "printer",     "properties",  "quit",      "range",
        "read",     "red",       "redo",       "refresh",     "reload",      "remove",    "rename",
        "replace",  "retry",     "reverse",    "right",       "save",        "screen",    "search",
        "select",   "selection", "settings",   "show",        "size",        "sort",      "style",
        "subject",  "strikeout", "the",        "this",        "today",       "tools",     "type",
        "underline", "undo",     "untitled",   "up",          "view",        "warning",   "width",
        "height",   "window",    "with",       "writing",     "yes",         "your",      "you",
        "sample",   "system",    "style",      "family",      "weight",      "margins",   "paper",
        "source",   "grayscale", "current",    "selected",
        "monday",   "tuesday",   "wednesday",  "thursday",    "friday",      "saturday",  "sunday",
        "january",  "february",  "march",      "april",       "may",         "june",      "july",
        "august",   "september", "october",    "november",    "december",  "black",     "maroon",
        "olive",    "navy",      "purple",     "teal",        "gray",        "grey",      "silver",
        "lime",     "yellow",    "fuchsia",    "aqua",        "white",       "automatic", "disabled",
        "enabled",  "unknown",   "shortcut",   "drive",     "help",
    };
    return words;
}

// A path or a link shown as it stands ("/.../share/Help/fatturapa_v1.2.xsl"): its folder names are the
// files' own, not words of the window.
bool IsPathOrLink(const QString& token) {
    return token.startsWith('/') || token.startsWith('~') || token.startsWith("./") || token.contains(":/") ||
           token.contains('\\') || token.count('/') >= 2;
}

// Words of a text: runs of letters (accented ones included), paths and links left out.
QStringList WordsOf(const QString& text) {
    // Splits the text at spaces, blanks out path tokens, then cuts the rest into runs of letters.
    // "Salva il file/ora" gives "Salva", "il", "file", "ora", because a single slash does not make
    // a path.
    QStringList words;
    QString word;
    QString prose;
    // Each kept token is followed by a space, so the last word is always ended by a non-letter and
    // flushed by the loop below.
    for (const QString& token : text.split(' ')) prose += (IsPathOrLink(token) ? QString() : token) + ' ';
    for (QChar c : prose) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    return words;
}

}  // namespace

// Windows built from a generic class are told apart by their object name, while a dedicated class
// is named by its type even when it has an object name. A QDialog named "FormAbout" gives
// "FormAbout", a TFormMfat3 gives "TFormMfat3". Steps are keyed by this name.
std::string SurveyWindowName(const QWidget* window) {
    const std::string type = TypeName(window);
    if ((type == "QDialog" || type == "WindowDialog" || type == "QWidget") && !window->objectName().isEmpty())
        return Utf8(window->objectName());
    return type;
}

// Scans the source text, not compiled code, for windows. It records the classes derived from
// QDialog or QMainWindow, local QDialog or WindowDialog objects, and uses of Qt's standard dialog
// classes, and returns their names in one set.
std::set<std::string> DeclaredWindows(const std::string& sourceFolder) {
    // Only the first public base after the colon is captured, and a later match for the same class
    // overwrites an earlier one.
    static const QRegularExpression classLine(R"(class\s+(\w+)(?:\s+final)?\s*:\s*public\s+(\w+))");
    // Matches a dialog built in place as a local, such as `QDialog dlg(`.
    static const QRegularExpression builtInPlace(R"(\b(?:QDialog|WindowDialog)\s+(\w+)\s*\()");
    static const QRegularExpression qtDialog(
        R"(\b(QFileDialog|QColorDialog|QFontDialog|QPrintDialog|QPageSetupDialog|QInputDialog|QMessageBox|)"
        R"(QProgressDialog|QPrintPreviewDialog|QErrorMessage|QWizard)\b)");
    std::map<std::string, std::string> baseOf;
    std::set<std::string> found;
    QDirIterator files(QString::fromStdString(sourceFolder), {"*.h", "*.cpp"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = classLine.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf[Utf8(match.captured(1))] = Utf8(match.captured(2));
        }
        for (auto m = builtInPlace.globalMatch(text); m.hasNext();) {
            const QString variable = m.next().captured(1);
            // The name comes from a `dlg.setObjectName("Name")` call anywhere in the same file,
            // and the first such call wins.
            const QRegularExpression named(QRegularExpression::escape(variable) + R"re(\.setObjectName\("(\w+)"\))re");
            const auto name = named.match(text);
            // Without such a call the dialog is still listed, under a marker text that names its
            // variable.
            found.insert(name.hasMatch() ? Utf8(name.captured(1)) : "QDialog " + Utf8(variable) + " (no objectName)");
        }
        for (const QString& line : text.split('\n')) {
            // Include lines and lines that start with a `//` comment are skipped, so a header
            // include or a note does not count as a use.
            if (line.trimmed().startsWith("#include") || line.trimmed().startsWith("//")) continue;
            for (auto m = qtDialog.globalMatch(line); m.hasNext();) found.insert(Utf8(m.next().captured(1)));
        }
    }
    const auto isWindow = [&](std::string name) {
        // The base chain is followed at most 8 steps, so a cyclic or very deep map cannot loop
        // forever.
        for (int depth = 0; depth < 8 && baseOf.count(name); ++depth) {
            name = baseOf[name];
            if (name == "QDialog" || name == "QMainWindow") return true;
        }
        return false;
    };
    std::set<std::string> bases;
    // Classes that other window classes derive from are intermediate bases and are left out. With
    // `WindowDialog : QDialog`, `A : WindowDialog` and `B : A`, only B is listed, because
    // WindowDialog and A are both bases.
    for (const auto& [name, base] : baseOf)
        if (isWindow(name)) bases.insert(base);
    for (const auto& [name, base] : baseOf)
        if (isWindow(name) && !bases.count(name)) found.insert(name);
    return found;
}

// Returns one readable line per problem, empty when the layout passes.
std::vector<std::string> LayoutProblems(QWidget* window) {
    std::vector<std::string> problems;
    CheckChildren(window, problems);
    return problems;
}

// Collects every text the window can show: its title, the captions, tooltips, placeholders, list
// items, headers and menus of its own visible controls, and the standard edit menus. Empty strings
// are kept.
std::vector<QString> ShownTexts(QWidget* window) {
    std::vector<QString> texts{window->windowTitle()};
    std::vector<QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == window) widgets.push_back(w);
    for (QWidget* w : widgets) {
        if (!w->toolTip().isEmpty()) texts.push_back(PlainText(w->toolTip()));
        if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(PlainText(label->text()));
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts.push_back(group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts.push_back(edit->placeholderText());
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) texts.push_back(tabs->tabText(i));
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            texts.push_back(spin->text());
            texts.push_back(spin->specialValueText());
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) AddHeaderTexts(view, texts);
        if (auto* bar = qobject_cast<QMenuBar*>(w)) AddMenuTexts(bar->actions(), texts);
        if (auto* status = qobject_cast<QStatusBar*>(w)) texts.push_back(status->currentMessage());
        if (auto* bar = qobject_cast<QToolBar*>(w)) AddMenuTexts(bar->actions(), texts);
        if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu())
            AddMenuTexts(tool->menu()->actions(), texts);
        if (auto* push = qobject_cast<QPushButton*>(w); push && push->menu())
            AddMenuTexts(push->menu()->actions(), texts);
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu) AddMenuTexts(w->actions(), texts);
        // The calendar a date field opens names the months in its language.
        if (auto* date = qobject_cast<QDateTimeEdit*>(w); date && date->calendarPopup()) {
            // A date field with a popup calendar contributes the twelve month names of its own
            // locale.
            for (int m = 1; m <= 12; ++m) texts.push_back(date->locale().monthName(m));
        }
    }
    // The menus the window opens on a click (context menus, the menus of its buttons).
    for (QMenu* menu : window->findChildren<QMenu*>()) AddMenuTexts(menu->actions(), texts);
    // The menu Qt gives every edit field on a right click, once per kind of field.
    std::unique_ptr<QMenu> lineMenu, textMenu;
    // One standard context menu is built per kind of edit field; QTextEdit and QPlainTextEdit
    // share one. The menus are owned by the unique pointers and deleted on return.
    for (QWidget* w : widgets) {
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !lineMenu)
            lineMenu.reset(edit->createStandardContextMenu());
        if (auto* edit = qobject_cast<QTextEdit*>(w); edit && !textMenu)
            textMenu.reset(edit->createStandardContextMenu());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w); edit && !textMenu)
            textMenu.reset(edit->createStandardContextMenu());
    }
    for (const auto* menu : {lineMenu.get(), textMenu.get()})
        if (menu) AddMenuTexts(menu->actions(), texts);
    return texts;
}

namespace {

// A caption as a reader names it: without its "&" marks, its blanks and a closing colon.
QString CaptionName(QString caption) {
    // "&&" stands for a literal ampersand, so it is parked on a control character while the
    // mnemonic marks are removed. "Salva && &Chiudi:" becomes "Salva & Chiudi".
    caption.replace("&&", QChar(0x1F)).remove('&').replace(QChar(0x1F), "&");
    caption = caption.simplified();
    if (caption.endsWith(':')) caption = caption.chopped(1).trimmed();
    return caption;
}

}  // namespace

// Collects the cleaned captions of the window's push and tool buttons, leaving out check and radio
// buttons, Qt's own buttons, and buttons of other windows.
std::set<QString> ButtonCaptions(QWidget* window) {
    std::set<QString> captions;
    // A caption is kept only if it holds a Latin letter, so symbol-only buttons such as "..." or
    // "<<" drop out.
    static const QRegularExpression letter("[A-Za-z\\x{C0}-\\x{FF}]");
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (b->window() != window || b->objectName().startsWith("qt_")) continue;
        const QString caption = CaptionName(b->text());
        if (caption.contains(letter)) captions.insert(caption);
    }
    return captions;
}

// Gathers every name a reader could use for something in the window: title, buttons, labels, group
// boxes, tab titles, view headers and every action, hidden ones included.
std::set<QString> ControlNames(QWidget* window) {
    std::set<QString> names{CaptionName(window->windowTitle())};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) names.insert(CaptionName(b->text()));
        if (auto* l = qobject_cast<QLabel*>(w)) names.insert(CaptionName(PlainText(l->text())));
        if (auto* g = qobject_cast<QGroupBox*>(w)) names.insert(CaptionName(g->title()));
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) names.insert(CaptionName(tabs->tabText(i)));
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            std::vector<QString> headers;
            AddHeaderTexts(view, headers);
            for (const QString& h : headers) names.insert(CaptionName(h));
        }
    }
    for (QAction* a : window->findChildren<QAction*>()) names.insert(CaptionName(a->text()));
    // The empty name left by captionless controls is removed, so it never matches anything.
    names.erase(QString());
    return names;
}

// Reads a help page and returns each bold phrase as a caption name. The flag is set when the
// phrase stands under a "Tasti" heading. A page that cannot be opened gives an empty list.
std::vector<BoldName> BoldNamesOfPage(const std::string& path) {
    QFile file(platform::ToQtPath(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString html = platform::ToQt(file.readAll().toStdString());
    // The bold match is non-greedy and crosses line ends; headings are matched within one line
    // only.
    static const QRegularExpression bold("<b>(.*?)</b>", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading("<h2>(.*?)</h2>");
    std::vector<BoldName> names;
    for (auto match = bold.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // The section the name stands in: the last heading before it.
        QString section;
        // Rescans the text before each bold phrase, so the last heading found there becomes its
        // section.
        for (auto h = heading.globalMatch(html.left(m.capturedStart())); h.hasNext();) section = h.next().captured(1);
        names.push_back({CaptionName(QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText()),
                         section.trimmed() == "Tasti"});
    }
    return names;
}

// Ampersands are stripped before splitting, so "&Save" yields "Save". Words are returned as
// written, and repeats are kept.
std::vector<QString> EnglishWordsIn(const QString& text) {
    std::vector<QString> found;
    const QStringList words = WordsOf(QString(text).remove('&'));
    for (const QString& word : words)
        if (EnglishWords().count(word.toLower())) found.push_back(word);
    return found;
}

// ---- The survey

namespace {
// Started by the constructor and restarted by every Run. It is read by the watchdog, so the
// deadline counts from the latest Run.
QElapsedTimer g_clock;
}

// Filters events for the whole application. A 100 ms timer, parented to the survey, checks the
// deadline and acts only when a modal window is active.
WindowSurvey::WindowSurvey(Inspection inspection) : m_inspection(std::move(inspection)) {
    qApp->installEventFilter(this);
    g_clock.start();
    // The watchdog: a window nobody closes is closed by force, and the test fails.
    auto* watchdog = new QTimer(this);
    watchdog->setInterval(100);
    connect(watchdog, &QTimer::timeout, this, [] {
        if (g_clock.elapsed() < kSurveyDeadlineMs) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        ADD_FAILURE() << "the survey could not close " << SurveyWindowName(modal);
        // The qualified call bypasses any `done` override in a subclass, so a dialog cannot refuse
        // the forced close.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->QDialog::done(QDialog::Rejected);
        else modal->hide();
    });
    watchdog->start();
}

// Once the filter is removed, windows shown afterwards are no longer queued.
WindowSurvey::~WindowSurvey() { qApp->removeEventFilter(this); }

// Steps queue per window name in order, and each showing of a window with that name uses up one.
void WindowSurvey::OnWindow(const std::string& name, std::function<void(QWidget*)> step) {
    m_steps[name].push_back(std::move(step));
}

void WindowSurvey::ClearSteps() { m_steps.clear(); }

// Names whose queues still hold steps, meaning windows that were expected but never shown often
// enough.
std::vector<std::string> WindowSurvey::UnusedSteps() const {
    std::vector<std::string> names;
    for (const auto& [name, steps] : m_steps)
        if (!steps.empty()) names.push_back(name);
    return names;
}

// Never consumes the event. A window is queued only if it is top level, is a plain window, dialog
// or tool window (not a popup or tooltip), and is neither kept open nor already being handled.
bool WindowSurvey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == m_keepOpen || m_inHand.count(widget)) return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    // The guarded pointer turns null if the window is deleted before the timer fires, and Take
    // then returns at once.
    QPointer<QWidget> window(widget);
    m_waiting.push_back(window);
    // Taken once its own show handler ran (placement, colours, the data it shows).
    QTimer::singleShot(0, this, [this, window] { Take(window); });
    return false;
}

// The deadline is restarted, then `open` runs; windows it opens modally are taken from inside
// their own event loops. Afterwards events are pumped until every queued window has closed or been
// deleted, or the deadline has passed.
void WindowSurvey::Run(const std::function<void()>& open) {
    g_clock.restart();
    open();
    while (true) {
        QCoreApplication::processEvents();
        bool waiting = false;
        // A deleted window counts as done, as does a hidden one.
        for (const QPointer<QWidget>& w : m_waiting) waiting = waiting || (w && w->isVisible());
        if (!waiting) break;
        if (g_clock.elapsed() > kSurveyDeadlineMs) {
            ADD_FAILURE() << "windows left waiting for the survey";
            break;
        }
    }
    m_waiting.clear();
    // Windows closed with `deleteLater` are destroyed here, so none outlive the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows a non-modal window, keeps it out of the event filter and out of Close, and surveys it
// directly, once. It stays the kept-open window until another is set.
void WindowSurvey::ShowAndKeepOpen(QWidget* window) {
    m_keepOpen = window;
    Run([window] { window->show(); });
    m_inHand.insert(window);
    Survey(window, SurveyWindowName(window));
    m_inHand.erase(window);
}

// Handles one window in order: survey first, then at most one queued step if the window is still
// visible, then close whatever remains open.
void WindowSurvey::Take(QPointer<QWidget> window) {
    if (!window || !window->isVisible() || m_inHand.count(window)) return;
    QWidget* w = window;
    // The window is marked in hand, so resizes and page switches during the survey cannot queue it
    // again.
    m_inHand.insert(w);
    const std::string name = SurveyWindowName(w);
    Survey(w, name);
    if (window && window->isVisible()) {
        const auto steps = m_steps.find(name);
        if (steps != m_steps.end() && !steps->second.empty()) {
            // The step is moved out and removed before it runs, so if it opens another window of
            // the same name, that window gets the next step.
            const std::function<void(QWidget*)> run = std::move(steps->second.front());
            steps->second.pop_front();
            run(w);
        }
    }
    Close(window);
    m_inHand.erase(w);
}

namespace {
// Delivers pending layout requests, so the geometry checked next reflects the new size or page.
void SettleLayouts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

// The tab widgets of `scope` that no other tab widget inside `scope` holds.
std::vector<QTabWidget*> OuterTabWidgets(QWidget* scope) {
    std::vector<QTabWidget*> outer;
    for (QTabWidget* tabs : scope->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        bool nested = false;
        for (QWidget* p = tabs->parentWidget(); p && p != scope; p = p->parentWidget())
            nested = nested || qobject_cast<QTabWidget*>(p);
        if (!nested) outer.push_back(tabs);
    }
    return outer;
}
}  // namespace

// Inspects each enabled, visible page of every outer tab widget, then recurses into that page. The
// page already shown is not inspected again, since the caller's inspection covered it. The
// original page is restored afterwards. The state text grows like "opening size 640x480, page
// \"Dati\", page \"Righe\"".
void WindowSurvey::InspectPages(QWidget* window, QWidget* scope, const std::string& name, const std::string& state) {
    for (QTabWidget* tabs : OuterTabWidgets(scope)) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            const std::string page = state + ", page \"" + Utf8(tabs->tabText(i).trimmed()) + "\"";
            if (i != shown) {
                tabs->setCurrentIndex(i);
                SettleLayouts();
                m_inspection(window, name, page);
            }
            InspectPages(window, tabs->widget(i), name, page);
        }
        tabs->setCurrentIndex(shown);
        SettleLayouts();
    }
}

// Records the name as seen and inspects the window and its pages twice, at the size it opened with
// and at its least size, then restores the opening size.
void WindowSurvey::Survey(QWidget* window, const std::string& name) {
    m_seen.insert(name);
    SettleLayouts();
    const auto sizeText = [window] {
        return std::to_string(window->width()) + "x" + std::to_string(window->height());
    };
    // With `m_what` set, its text leads the state, as in "after search, opening size 800x600".
    const std::string opening = (m_what.empty() ? "" : m_what + ", ") + "opening size " + sizeText();
    m_inspection(window, name, opening);
    InspectPages(window, window, name, opening);
    const QSize opened = window->size();
    // Qt clamps the resize to the window's minimum size and its layout's minimum, so asking for
    // 0x0 yields the smallest size a user could drag it to.
    window->resize(0, 0);  // held at the least size the window's layout and minimum allow
    SettleLayouts();
    const std::string least = (m_what.empty() ? "" : m_what + ", ") + "least size " + sizeText();
    m_inspection(window, name, least);
    InspectPages(window, window, name, least);
    window->resize(opened);
    SettleLayouts();
}

// The label applies to this one survey only and is cleared again afterwards.
void WindowSurvey::SurveyAgain(QWidget* window, const std::string& what) {
    m_what = what;
    Survey(window, SurveyWindowName(window));
    m_what.clear();
}

// Message windows get "No", or "Si" when there is no "No"; other dialogs are rejected and plain
// windows are closed. The kept-open window and windows already gone are left alone.
void WindowSurvey::Close(QPointer<QWidget> window) {
    if (!window || !window->isVisible() || window == m_keepOpen) return;
    auto* dialog = qobject_cast<QDialog*>(window.data());
    if (auto* message = qobject_cast<core::TFormDomand*>(window.data())) {
        // "No" where there is one: the survey changes nothing it is asked about.
        (message->Button2_no->isVisible() ? message->Button2_no : message->Button1_si)->click();
    } else if (dialog) {
        dialog->reject();
    } else {
        window->close();
    }
    // A window that refuses to close (it asked a question answered "No") is closed by force.
    if (window && window->isVisible()) {
        // The same forced close as the watchdog's, bypassing any `done` override that would keep
        // the dialog open.
        if (dialog) dialog->QDialog::done(QDialog::Rejected);
        else window->hide();
    }
}

}  // namespace testing_support
