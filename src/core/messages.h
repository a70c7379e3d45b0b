#pragma once
// Every message, question and wait notice of the program goes through these routines. The engine
// does not know the windows: the user interface registers a MessageBackend at start; without one
// (tests, start-up before the windows exist) the recording backend answers.
//
// A file the user names is settled before it is written (the kind's extension put in place or added; the spelling of
// an existing file that differs only in case) and "Confermi riscrittura" + that name asked before it is replaced
// (ConfirmFileNameToWrite); every save dialog of such a file is AskFileNameToWrite (a "No" offers the dialog again
// on the settled name), except a caller that adds to the file (appends). Windows that take a name in an edit ask at
// the write. tests/ui/replacing_files_test.cpp holds one row per caller.
//
// Every question reaches the backend ending with "?" (AsQuestion), and ShowWarning does not prefix "Attenzione: " to
// a text that begins with the word. BREVORIA_MESSAGE_LOG makes the program log messages to a file, answer every
// question with its default and confirm the login as proposed; BREVORIA_WINDOW_LOG keeps the real windows and notes
// each modal window that opens (for the tests that run the program).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Answer codes of the message window.
enum : int { AnswerCancel = 0, AnswerYes = 1, AnswerNo = 2, AnswerAll = 3 };

// The icon of a message box follows its text: "ERROR" anywhere (any case) the error icon, else
// "ATTENZION" the warning icon, else information. Questions always carry the question icon.
enum class MessageIcon { Question, Information, Warning, Error };
MessageIcon ChooseMessageIcon(const std::string& text);

// The wait window's bar runs from 0 to this maximum.
constexpr int kWaitBarMaximum = 1000;

class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    virtual int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) = 0;
    // A yes/no question whose default answer (Return) is "No": for a "Si" that would replace what the user
    // typed. A backend that cannot show the default asks as AskDialog does.
    virtual int AskDialogDefaultNo(const std::string& title, const std::string& question) {
        return AskDialog(title, question, false, false);
    }
    // Returns the answer; clears showAgain when the user ticked "Non visualizzare più questo messaggio".
    virtual int MessageDialog(const std::string& title, const std::string& text, bool requireRead,
                              bool offerSuppress, bool& showAgain) = 0;
    virtual void Beep() {}
    virtual std::string AskTextInput(const std::string& title, const std::string& prompt,
                                     const std::string& defaultText, bool offerHide) = 0;
    // The same box, telling a cancel apart from an answer: false when it was closed without "OK" (the
    // answer is then the default). A backend that cannot tell counts every answer as given.
    virtual bool AskTextInputConfirmed(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText, std::string& answer) {
        answer = AskTextInput(title, prompt, defaultText, false);
        return true;
    }
    // Wait window: shown with text (and a bar at `barPosition` of 0..1000 when `withBar`), updated, hidden.
    virtual void ShowWaitWindow(const std::string& text, bool withBar) = 0;
    virtual void UpdateWaitWindow(const std::string& text, int barPosition) = 0;
    virtual void HideWaitWindow() = 0;
    virtual void FreeWaitWindow() {}
    // The wait window for a wait the user may stop: it holds "Annulla", which calls `onCancel`, and keeps
    // the other windows out of reach until HideWaitWindow.
    virtual void ShowCancellableWaitWindow(const std::string& text, std::function<void()> onCancel) {
        (void)onCancel;
        ShowWaitWindow(text, false);
    }
};

// Installs the backend (nullptr restores the recording backend). Not owned.
void SetMessageBackend(MessageBackend* backend);
MessageBackend* GetMessageBackend();

// The headless backend: records every text shown and answers from a queue (default when empty).
class RecordingMessageBackend : public MessageBackend {
public:
    struct Entry {
        std::string kind;  // "ask", "message", "input", "wait"
        std::string title;
        std::string text;
        bool defaultNo = false;  // a question whose default answer is "No"
    };
    std::vector<Entry> shown;
    int waitUpdates = 0;                 // repaints of the wait window asked by UpdateWait
    int waitBar = 0;                     // last bar position drawn, 0..kWaitBarMaximum
    std::vector<int> answers;            // consumed front to back by AskDialog and MessageDialog
    std::vector<std::string> inputs;     // consumed by AskTextInput
    int defaultAnswer = AnswerYes;
    bool waitShown = false;
    std::string waitText;
    // The "Annulla" of the wait window shown now, when it has one (tests call it as a user clicks it).
    std::function<void()> waitCancel;

    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override;
    // Answered from the queue; with none queued, "No", as Return does.
    int AskDialogDefaultNo(const std::string& title, const std::string& question) override;
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override;
    std::string AskTextInput(const std::string& title, const std::string& prompt, const std::string& defaultText,
                             bool offerHide) override;
    void ShowWaitWindow(const std::string& text, bool withBar) override;
    void UpdateWaitWindow(const std::string& text, int barPosition) override;
    void HideWaitWindow() override;
    void ShowCancellableWaitWindow(const std::string& text, std::function<void()> onCancel) override;

    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    int NextAnswer();
};

// Primitives. A question always ends with its question mark: AskDialog adds it (in place of a final full
// stop) where the caller's text has none (AsQuestion).
std::string AsQuestion(const std::string& question);
int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel);
int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                  bool& showAgain);
void ShowMessageBox(const std::string& title, const std::string& text, bool requireRead);

// Messages. ShowWarning prefixes "Attenzione: " unless the text begins with the word itself.
void ShowWarning(const std::string& text);
void ShowWarningT(const std::string& text);
void ShowWarningWith(const std::string& prefix, const std::string& detail);
void ShowWarningFramed(const std::string& prefix, const std::string& detail, const std::string& suffix);
void ShowSuppressibleWarning(const std::string& text, bool& showAgain);
void ShowInfo(const std::string& text);
void ShowInfoT(const std::string& text);
void ShowInfoWith(const std::string& prefix, const std::string& detail);
void ShowInfoFramed(const std::string& prefix, const std::string& detail, const std::string& suffix);
void ReportError(const std::string& text);
void ShowErrorT(const std::string& text);
void ShowErrorWith(const std::string& prefix, const std::string& detail);
void ShowErrorSuffixed(const std::string& detail, const std::string& suffix);
void ShowErrorFramed(const std::string& prefix, const std::string& detail, const std::string& suffix);

// Questions.
bool AskYesNo(const std::string& question);
// The question with "No" as its default answer (Return keeps things as they are); a text without a question
// mark gets one as AskDialog gives it.
bool AskYesNoDefaultNo(const std::string& question);
bool AskYesNoT(const std::string& question);
bool AskYesNoWith(const std::string& question, const std::string& detail);
bool AskYesNoFramed(const std::string& head, const std::string& detail, const std::string& tail);
// The same questions with "No" as their default answer: a question whose "Si" deletes, empties or replaces
// what is saved or typed is never answered so by Return.
bool AskYesNoDefaultNoT(const std::string& question);
bool AskYesNoDefaultNoWith(const std::string& question, const std::string& detail);
bool AskYesNoDefaultNoFramed(const std::string& head, const std::string& detail, const std::string& tail);
int AskSaveChanges();
bool ConfirmDeleteAllLines();
bool ConfirmOverwriteFile(const std::string& fileName);

// How a save of a file the user names puts its kind's extension on the name given.
enum class SavedExtension {
    Replaced,     // in place of the name's own ("lista.txt" -> "lista.Laa")
    AddedIfNone,  // only to a name without one ("nota" -> "nota.rtf"; "nota.txt" stays)
};
// The name a save of a user-named file writes, settled before anything is asked: the extension put on
// as `rule` says (none with an empty `extension`), and an existing file's spelling where that file's
// name differs only in case (it is the file replaced, never a second one beside it).
std::string SettleFileNameToWrite(const std::string& given, const std::string& extension, SavedExtension rule);
// Every save of a file the user names asks here, on the name it will really write: that name, settled as
// above, when no file has it or the user agrees to replace that file ("Confermi riscrittura" + name);
// empty when the user keeps the file.
std::string ConfirmFileNameToWrite(const std::string& given, const std::string& extension, SavedExtension rule);

// Wait window.
void ShowWait(const std::string& text);
void ShowWaitWithDetail(const std::string& text, const std::string& detail);
// The wait window with "Annulla", which calls `onCancel`; HideWait puts it away.
void ShowWaitWithCancel(const std::string& text, std::function<void()> onCancel);
void UpdateWait(const std::string& text, int position, int total);
void SetWaitText(const std::string& text);
void SetWaitTextT(const std::string& text);
void SetWaitTextWithDetail(const std::string& text, const std::string& detail);
void HideWait();
void FreeWaitWindow();

// Input.
std::string AskTextInput(const std::string& title, const std::string& prompt, const std::string& defaultText,
                         bool offerHide);
bool AskTextInputConfirmed(const std::string& title, const std::string& prompt, const std::string& defaultText,
                           std::string& answer);

// Phrase search over grids (FindPhraseInGrid): the last phrase (upper case), the cell of the last hit
// (-1, -1 when none) and whether that hit was in row 0.
extern std::string PhraseSearchText;
extern int PhraseHitColumn;
extern int PhraseHitRow;
extern bool PhraseHitInRow0;

// The clock of the 3-second error repetition rule, in seconds; tests replace it so they never sleep.
using MessageClock = double (*)();
void SetMessageClockForTests(MessageClock clock);

// Clears the error repetition memory, the wait state and the search state; tests call it.
void ResetMessages();

}  // namespace core
