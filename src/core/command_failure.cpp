/*
 * Sends failure messages either to the user or to the innermost open CommandFailure of the current
 * thread. Each CommandFailure pushes itself onto a thread-local pointer when built and pops it
 * when destroyed, so commands must end in the reverse order of their start. Only the first message
 * reported below a command is kept. Show marks the command as told and passes its text to the
 * enclosing command when there is one, so only the outermost command shows it.
 */
#include "core/command_failure.h"

#include "core/messages.h"

namespace core {

namespace {
// The innermost open command on this thread; when it is null, reports go straight to ReportError.
thread_local CommandFailure* t_innermost = nullptr;
}  // namespace

std::string FileFailureText(const platform::FileResult& failure, const std::string& what) {
    if (failure.Ok()) return what;
    return what.empty() ? failure.Text() : what + ": " + failure.Text();
}

std::string FolderNotMadeText(const platform::FileResult& made, const std::string& folder) {
    if (!made.Ok() && made.Step() == platform::FileStep::MakeFolder) return made.Text();
    return FileFailureText(made, "Impossibile creare la cartella " + folder);
}

void ReportFileFailure(const platform::FileResult& failure, const std::string& what) {
    if (failure.Ok() && what.empty()) return;
    if (CommandFailure* command = t_innermost) {
        command->Keep(failure, what);
        return;
    }
    ReportError(FileFailureText(failure, what));
}

void ReportFailure(const std::string& text) {
    if (text.empty()) return;
    if (CommandFailure* command = t_innermost) {
        if (command->m_kept.empty()) command->m_kept = text;
        return;
    }
    ReportError(text);
}

CommandFailure::CommandFailure() : m_outer(t_innermost) { t_innermost = this; }

CommandFailure::~CommandFailure() {
    t_innermost = m_outer;
    if (!m_told && !m_kept.empty()) Show(m_kept);
}

platform::FileResult CommandFailure::Cause() const { return m_watch.Cause(); }

void CommandFailure::Keep(const platform::FileResult& failure, const std::string& what) {
    if (failure.Ok() && what.empty()) return;
    m_watch.Offer(failure);
    if (m_kept.empty()) m_kept = FileFailureText(failure, what);
}

void CommandFailure::Tell(const std::string& what, const std::string& after) {
    if (m_told) return;
    std::string below = m_kept;
    if (below.empty() && m_watch.SeenCause()) below = m_watch.Cause().Text();
    // The cause is dropped when the command's own words already hold it, so "Impossibile salvare
    // x: disco pieno" with a cause of "disco pieno" names it once.
    if (!below.empty() && what.find(below) != std::string::npos) below.clear();
    Show((below.empty() ? what : what.empty() ? below : what + ": " + below) + after);
}

void CommandFailure::TellCause() {
    if (!Failed()) return;
    Tell("");
}

void CommandFailure::Clear() {
    m_kept.clear();
    m_watch.Clear();
}

void CommandFailure::Show(const std::string& text) {
    // This is set even for empty text, so any later Tell or destructor stays silent.
    m_told = true;
    if (text.empty()) return;
    // A command run inside another (a save from a session) tells the outer command, which tells the user.
    if (m_outer) {
        if (m_outer->m_kept.empty()) m_outer->m_kept = text;
        return;
    }
    ReportError(text);
}

}  // namespace core
