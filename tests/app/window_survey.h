#pragma once
// A survey of the program's windows. While a WindowSurvey lives, every top-level window that shows is
// taken in hand once its own show handler ran: it is inspected in every page of its tab widgets, at
// the size it opened with and at the least size its layout lets a user drag it to, then closed (or
// first worked by a step the route gave for it, which may open further windows: those are surveyed
// the same way, inside the first one's modal loop). The checks themselves are the tests' own.
//
// Every window is opened on a new installation by the main menu, a button or its entry routine, at its opening and
// least size, in every tab page: it may draw no control over another, cut none, squeeze no text, and shows no
// English word. The survey reads the window classes the sources declare and fails on one no road opens: a new window
// gets its road in window_survey_test.cpp. A scrolled page never scrolls sideways (core::KeepScrolledPageWhole).
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// The name of a window for the survey: its class without namespace, or the objectName of a window
// that is a plain dialog (QDialog or the program's WindowDialog) built in place.
std::string SurveyWindowName(const QWidget* window);

// The windows the program's sources declare: every class deriving (also through another window class)
// from QDialog or QMainWindow, every plain dialog built in place (a QDialog or a WindowDialog, by the
// objectName it is given), and every dialog class of Qt the sources name. Classes that only serve as
// the base of others are left out.
std::set<std::string> DeclaredWindows(const std::string& sourceFolder);

// Problems of the window's controls at its present size, one text each. The rules:
// - Within one parent, two visible controls may not cover each other. Drawn so on purpose, and left
//   out: a sibling that fills its whole parent (a background picture, a bevel: the others stand on it)
//   and a window's size grip in its corner.
// - A visible control may not stick out of its parent. A page in a scroll area may be taller than the
//   area, which scrolls it, but never wider (a picture, such as a page preview, may be both).
// - A control that shows one line of text (label, box, button, edit, choice) may not be lower than that
//   line needs, and a label or box not narrower than its caption: squeezed, it shows a cut text.
// Inside a composite control (an edit, a grid, a choice) Qt places its own parts: those are not looked
// at, nor Qt's own parts of a control (named "qt_...").
std::vector<std::string> LayoutProblems(QWidget* window);

// The texts of the window a user reads: its title, the captions, labels, hints, tab and column titles
// and choice lists of the visible controls, the items of its menus (also those a click opens), the menu
// Qt gives its edit fields and the months its date fields' calendars name.
std::vector<QString> ShownTexts(QWidget* window);

// The captions of the window's push and tool buttons, shown or not (a button shown only in some state is
// still the window's), as a reader names them; those with no letter ("+", "...") left out.
std::set<QString> ButtonCaptions(QWidget* window);
// Every name the window's controls carry, shown or not: its title, the captions of its buttons and boxes,
// labels, group and tab titles, column titles and menu items, as a reader names them (no "&", no closing
// colon).
std::set<QString> ControlNames(QWidget* window);
// The names a page of the manual gives in bold, as a reader names them (entities decoded, blanks trimmed), and
// whether each stands in the page's "Tasti" section, which lists the window's keys and buttons.
struct BoldName {
    QString name;
    bool inKeysSection = false;
};
std::vector<BoldName> BoldNamesOfPage(const std::string& path);

// The words of `text` that are common English words of user interfaces and no Italian word.
std::vector<QString> EnglishWordsIn(const QString& text);

class WindowSurvey : public QObject {
public:
    // Called for every state a window is seen in: `state` says the size and the tab pages shown.
    using Inspection = std::function<void(QWidget* window, const std::string& name, const std::string& state)>;

    explicit WindowSurvey(Inspection inspection);
    ~WindowSurvey() override;
    WindowSurvey(const WindowSurvey&) = delete;
    WindowSurvey& operator=(const WindowSurvey&) = delete;

    // The next window of that name is worked by `step` after its inspection, instead of being closed
    // at once; it is closed when the step returns (if it is still open). Steps given for one name
    // serve its openings in turn.
    void OnWindow(const std::string& name, std::function<void(QWidget*)> step);
    // Forgets the steps not used yet.
    void ClearSteps();
    // Runs `open` (a command that shows windows), then the event loop until every window it showed was
    // surveyed and closed.
    void Run(const std::function<void()>& open);
    // Shows a window (what it opens at its showing is surveyed), then surveys it and leaves it open: the
    // main window.
    void ShowAndKeepOpen(QWidget* window);

    // Surveys a window again in the state a step brought it to (`what` names that state).
    void SurveyAgain(QWidget* window, const std::string& what);

    const std::set<std::string>& Seen() const { return m_seen; }
    // Steps given by the routes that found no window to work.
    std::vector<std::string> UnusedSteps() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take(QPointer<QWidget> window);
    void Survey(QWidget* window, const std::string& name);
    void InspectPages(QWidget* window, QWidget* scope, const std::string& name, const std::string& state);
    void Close(QPointer<QWidget> window);

    Inspection m_inspection;
    std::map<std::string, std::deque<std::function<void(QWidget*)>>> m_steps;
    std::set<std::string> m_seen;
    std::set<QWidget*> m_inHand;
    std::vector<QPointer<QWidget>> m_waiting;
    QWidget* m_keepOpen = nullptr;
    std::string m_what;
};

}  // namespace testing_support
