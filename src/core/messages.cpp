/*
 * Routes every message, question, text prompt and wait window through one MessageBackend: the one
 * passed to SetMessageBackend, or else a built-in recording backend that logs what would be shown
 * and replays queued answers. The free functions translate texts, turn them into questions and add
 * the "Attenzione"/"Errore" prefixes before handing them on. ReportError drops a repeat of the
 * same error within 3 seconds, timed by a replaceable clock. The wait helpers remember whether the
 * window is up and the last bar position, so progress calls repaint only on a visible change;
 * ResetMessages puts all this state back to its start.
 */
#include "core/messages.h"

#include <chrono>
#include <cmath>

#include "core/paths.h"
#include "core/text_lists.h"
#include "core/translation.h"
#include "platform/file_find.h"

namespace core {
namespace {
// Used whenever no backend is set, so messages raised before SetMessageBackend, or after it was
// given null, are recorded rather than lost.
RecordingMessageBackend g_recording;
MessageBackend* g_backend = nullptr;

// The same error is not shown twice within 3 seconds. A monotonic clock: the rule must not break
// at midnight or when the system clock is set back.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
// Replaced by SetMessageClockForTests; a null clock given there brings back the steady clock.
MessageClock g_clock = &SteadySeconds;
std::string g_lastErrorText;
double g_lastErrorTime = 0;
// False until the first error is shown, so that error is never taken for a repeat of an empty text
// at time 0.
bool g_hasLastError = false;

// Wait window state: shown or not, and the bar position last drawn (0..1000).
bool g_waitShown = false;
// -1 means no position drawn since the window was opened or hidden; a text-only update then sends
// 0.
int g_waitBar = -1;

MessageBackend& Backend() { return g_backend ? *g_backend : g_recording; }
}  // namespace

std::string PhraseSearchText;
int PhraseHitColumn = -1;
int PhraseHitRow = -1;
bool PhraseHitInRow0 = false;

void SetMessageBackend(MessageBackend* backend) { g_backend = backend; }
void SetMessageClockForTests(MessageClock clock) { g_clock = clock ? clock : &SteadySeconds; }

// The match is on the upper-cased text, so "Errore di lettura" contains "ERROR" and gets the error
// icon; the error test comes first, so a text holding both words also shows the error icon.
MessageIcon ChooseMessageIcon(const std::string& text) {
    const std::string upper = UpperCase(text);
    if (upper.find("ERROR") != std::string::npos) return MessageIcon::Error;
    if (upper.find("ATTENZION") != std::string::npos) return MessageIcon::Warning;
    return MessageIcon::Information;
}
MessageBackend* GetMessageBackend() { return &Backend(); }

// Queued answers are used front first; once the queue is empty every dialog gets defaultAnswer,
// which is AnswerYes after Clear.
int RecordingMessageBackend::NextAnswer() {
    if (answers.empty()) return defaultAnswer;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
}
int RecordingMessageBackend::AskDialog(const std::string& title, const std::string& q, bool, bool) {
    shown.push_back({"ask", title, q});
    return NextAnswer();
}
// Unlike AskDialog, an empty queue answers AnswerNo rather than defaultAnswer, as a dialog whose
// default button is No would.
int RecordingMessageBackend::AskDialogDefaultNo(const std::string& title, const std::string& q) {
    shown.push_back({"ask", title, q, true});
    return answers.empty() ? AnswerNo : NextAnswer();
}
int RecordingMessageBackend::MessageDialog(const std::string& title, const std::string& text, bool, bool, bool&) {
    shown.push_back({"message", title, text});
    // Only a queued AnswerCancel is passed on; any other answer reads as AnswerYes, and showAgain
    // is left as it was.
    return NextAnswer() == AnswerCancel ? AnswerCancel : AnswerYes;
}
std::string RecordingMessageBackend::AskTextInput(const std::string& title, const std::string& prompt,
                                                  const std::string& def, bool) {
    shown.push_back({"input", title, prompt});
    // Without a queued input the default text comes back, as if it had been confirmed unchanged.
    if (inputs.empty()) return def;
    std::string s = inputs.front();
    inputs.erase(inputs.begin());
    return s;
}
void RecordingMessageBackend::ShowWaitWindow(const std::string& text, bool) {
    shown.push_back({"wait", "", text});
    waitShown = true;
    waitText = text;
    waitBar = 0;
}
void RecordingMessageBackend::UpdateWaitWindow(const std::string& text, int barPosition) {
    waitText = text;
    waitBar = barPosition;
    ++waitUpdates;
}
void RecordingMessageBackend::HideWaitWindow() {
    waitShown = false;
    waitCancel = nullptr;
}
void RecordingMessageBackend::ShowCancellableWaitWindow(const std::string& text, std::function<void()> onCancel) {
    ShowWaitWindow(text, false);
    waitCancel = std::move(onCancel);
}
// Looks only in the recorded texts, not in the titles.
bool RecordingMessageBackend::Contains(std::string_view fragment) const {
    for (const auto& e : shown) {
        if (e.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}
void RecordingMessageBackend::Clear() {
    shown.clear();
    answers.clear();
    inputs.clear();
    defaultAnswer = AnswerYes;
    waitShown = false;
    waitText.clear();
    waitCancel = nullptr;
    waitUpdates = 0;
    waitBar = 0;
}

// Example: "Salvare le modifiche.  " loses its trailing blanks and its full stop and becomes
// "Salvare le modifiche?"; "Attendere..." keeps its ellipsis and becomes "Attendere...?".
std::string AsQuestion(const std::string& question) {
    std::string q = question;
    while (!q.empty() && static_cast<unsigned char>(q.back()) <= ' ') q.pop_back();
    // A text of blanks only is given back as it came, blanks included.
    if (q.empty()) return question;
    if (q.back() == '?') return q;
    // A final full stop (not an ellipsis) was the question's end.
    if (q.back() == '.' && (q.size() < 3 || q.compare(q.size() - 3, 3, "...") != 0)) q.pop_back();
    return q + "?";
}

int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) {
    return Backend().AskDialog(title, AsQuestion(question), showAll, showCancel);
}
int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                  bool& showAgain) {
    return Backend().MessageDialog(title, text, requireRead, offerSuppress, showAgain);
}
void ShowMessageBox(const std::string& title, const std::string& text, bool requireRead) {
    // This box offers no way to suppress it, so the flag it would set is discarded.
    bool unused = true;
    MessageDialog(title, text, requireRead, false, unused);
}

namespace {
// A text that warns by itself ("Attenzione! ...") is not prefixed a second time.
std::string WarningText(const std::string& text) {
    // rfind at position 0 is a prefix test; trimming and upper-casing first let "  attenzione!
    // ..." match too.
    if (UpperText(TrimBlanks(text)).rfind("ATTENZIONE", 0) == 0) return text;
    return TranslateText("Attenzione: ") + text;
}
}  // namespace

void ShowWarning(const std::string& text) {
    Backend().Beep();
    ShowMessageBox("", WarningText(text), false);
}
void ShowWarningT(const std::string& text) { ShowWarning(TranslateText(text)); }
void ShowWarningWith(const std::string& prefix, const std::string& detail) {
    ShowWarning(TranslateText(prefix) + detail);
}
void ShowWarningFramed(const std::string& prefix, const std::string& detail, const std::string& suffix) {
    ShowWarning(TranslateText(prefix) + detail + TranslateText(suffix));
}
void ShowSuppressibleWarning(const std::string& text, bool& showAgain) {
    Backend().Beep();
    MessageDialog("", WarningText(text), false, true, showAgain);
}
void ShowInfo(const std::string& text) { ShowMessageBox("", text, false); }
void ShowInfoT(const std::string& text) { ShowInfo(TranslateText(text)); }
void ShowInfoWith(const std::string& prefix, const std::string& detail) { ShowInfo(TranslateText(prefix) + detail); }
void ShowInfoFramed(const std::string& prefix, const std::string& detail, const std::string& suffix) {
    ShowInfo(TranslateText(prefix) + detail + TranslateText(suffix));
}

void ReportError(const std::string& text) {
    const double now = g_clock();
    // Example: the same text at 10.0 s and again at 12.5 s is shown once; at 13.0 s it shows
    // again. A dropped repeat does not move g_lastErrorTime, so a text raised every second
    // reappears every 3 seconds.
    if (g_hasLastError && text == g_lastErrorText && now - g_lastErrorTime < 3.0) return;
    Backend().Beep();
    // The text says it is an error; the title is the program's, as every other message's: a title "Errore" over
    // "Errore: ..." said the word twice.
    ShowMessageBox("", TranslateText("Errore: ") + text, false);
    // Only errors actually shown reach the error list; the repeats dropped above are not listed.
    AppendToErrorList(text);
    g_lastErrorText = text;
    g_lastErrorTime = now;
    g_hasLastError = true;
}
void ShowErrorT(const std::string& text) { ReportError(TranslateText(text)); }
void ShowErrorWith(const std::string& prefix, const std::string& detail) {
    ReportError(TranslateText(prefix) + detail);
}
void ShowErrorSuffixed(const std::string& detail, const std::string& suffix) {
    ReportError(detail + TranslateText(suffix));
}
void ShowErrorFramed(const std::string& prefix, const std::string& detail, const std::string& suffix) {
    ReportError(TranslateText(prefix) + detail + TranslateText(suffix));
}

bool AskYesNo(const std::string& question) { return AskDialog("", question, false, false) == AnswerYes; }
bool AskYesNoDefaultNo(const std::string& question) {
    // A text that asks before its details ("...?\nCAP: ...") keeps its own question mark.
    const std::string shown = question.find('?') == std::string::npos ? AsQuestion(question) : question;
    return Backend().AskDialogDefaultNo("", shown) == AnswerYes;
}
bool AskYesNoT(const std::string& question) { return AskYesNo(TranslateText(question)); }
bool AskYesNoWith(const std::string& question, const std::string& detail) {
    return AskYesNo(TranslateText(question) + detail);
}
bool AskYesNoFramed(const std::string& head, const std::string& detail, const std::string& tail) {
    return AskYesNo(TranslateText(head) + detail + TranslateText(tail));
}
bool AskYesNoDefaultNoT(const std::string& question) { return AskYesNoDefaultNo(TranslateText(question)); }
bool AskYesNoDefaultNoWith(const std::string& question, const std::string& detail) {
    return AskYesNoDefaultNo(TranslateText(question) + detail);
}
bool AskYesNoDefaultNoFramed(const std::string& head, const std::string& detail, const std::string& tail) {
    return AskYesNoDefaultNo(TranslateText(head) + detail + TranslateText(tail));
}
// Returns the raw answer, so the caller can tell Cancel apart from No.
int AskSaveChanges() { return AskDialog("", TranslateText("Salvare le modifiche"), false, true); }
bool ConfirmDeleteAllLines() { return AskYesNoDefaultNoT("Confermi la cancellazione di tutte le righe"); }
bool ConfirmOverwriteFile(const std::string& fileName) {
    // A file that does not exist yet needs no confirmation.
    if (!FileExistsAt(fileName)) return true;
    // The placeholder is appended after translation and then replaced by the file name.
    std::string q = TranslateText("Confermi riscrittura") + " %s";
    q.replace(q.find("%s"), 2, fileName);
    return AskYesNoDefaultNo(q);
}

// A blank name gives an empty result, which ConfirmFileNameToWrite reads as no name chosen. With
// Replaced the given extension takes the place of the name's own; with the other rule
// AddDefaultExtension decides.
std::string SettleFileNameToWrite(const std::string& given, const std::string& extension, SavedExtension rule) {
    if (TrimBlanks(given).empty()) return {};
    std::string name = given;
    if (!extension.empty())
        name = rule == SavedExtension::Replaced ? ChangeExtension(given, extension)
                                                : AddDefaultExtension(given, extension);
    return platform::FindPathCaseInsensitive(name);
}

std::string ConfirmFileNameToWrite(const std::string& given, const std::string& extension, SavedExtension rule) {
    const std::string name = SettleFileNameToWrite(given, extension, rule);
    // Empty when no name was settled or when overwriting was refused.
    return !name.empty() && ConfirmOverwriteFile(name) ? name : std::string();
}

void ShowWait(const std::string& text) {
    Backend().ShowWaitWindow(TranslateText(text), false);
    g_waitShown = true;
    // -1 so that the next UpdateWait with a total draws its bar even when that bar is 0.
    g_waitBar = -1;
}
void ShowWaitWithDetail(const std::string& text, const std::string& detail) { ShowWait(TranslateText(text) + detail); }
void ShowWaitWithCancel(const std::string& text, std::function<void()> onCancel) {
    Backend().ShowCancellableWaitWindow(TranslateText(text), std::move(onCancel));
    g_waitShown = true;
    g_waitBar = -1;
}

void UpdateWait(const std::string& text, int position, int total) {
    // The first update with no window up only opens one (with a bar when total > 0) at position 0;
    // the position it was given is not drawn.
    if (!g_waitShown) {
        Backend().ShowWaitWindow(text, total > 0);
        g_waitShown = true;
        g_waitBar = 0;
        return;
    }
    // A total of zero or less means a text-only update: the bar stays where it was last drawn.
    if (total <= 0) {
        Backend().UpdateWaitWindow(text, g_waitBar < 0 ? 0 : g_waitBar);
        return;
    }
    // Example: position 37 of 200 on the 0..1000 bar gives lround(185) = 185; position 1 of 3000
    // gives lround(0.33) = 0, equal to the bar already drawn, so nothing is repainted.
    int bar = static_cast<int>(std::lround(static_cast<double>(position) * kWaitBarMaximum / total));
    if (bar == g_waitBar) return;  // loops call this for every item: only a visible change repaints
    if (bar < 0) bar = 0;
    if (bar > kWaitBarMaximum) bar = kWaitBarMaximum;
    g_waitBar = bar;
    Backend().UpdateWaitWindow(text, bar);
}
// Position and total 0 keep the bar as it is and change only the text.
void SetWaitText(const std::string& text) { UpdateWait(text, 0, 0); }
void SetWaitTextT(const std::string& text) { UpdateWait(TranslateText(text), 0, 0); }
void SetWaitTextWithDetail(const std::string& text, const std::string& detail) {
    UpdateWait(TranslateText(text) + detail, 0, 0);
}
void HideWait() {
    Backend().HideWaitWindow();
    g_waitShown = false;
    g_waitBar = -1;
}
// Hides first, so the local state is reset before the backend releases the window.
void FreeWaitWindow() {
    HideWait();
    Backend().FreeWaitWindow();
}

std::string AskTextInput(const std::string& title, const std::string& prompt, const std::string& defaultText,
                         bool offerHide) {
    return Backend().AskTextInput(title, prompt, defaultText, offerHide);
}
bool AskTextInputConfirmed(const std::string& title, const std::string& prompt, const std::string& defaultText,
                           std::string& answer) {
    return Backend().AskTextInputConfirmed(title, prompt, defaultText, answer);
}

// Only the recording backend is cleared: a backend set through SetMessageBackend stays in place.
void ResetMessages() {
    g_hasLastError = false;
    g_lastErrorText.clear();
    g_waitShown = false;
    g_waitBar = -1;
    g_recording.Clear();
    g_clock = &SteadySeconds;
    PhraseSearchText.clear();
    PhraseHitColumn = -1;
    PhraseHitRow = -1;
    PhraseHitInRow0 = false;
}

}  // namespace core
