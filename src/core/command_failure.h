#pragma once
// One command, one message for its failure. A command that writes (a save, a copy, a backup) opens a
// CommandFailure for its run: what fails below it, reported through ReportFileFailure or only answered
// by the file layer (platform::FailureWatch), is kept for it instead of being shown where it happened,
// and the command tells it once, in its own words, naming the file and the cause ("disco pieno",
// "accesso negato", "non è un file ordinario", "file non trovato"). A command whose run saw a failure
// says nothing of success.
//
// Routines that write are [[nodiscard]]; a command inside another tells the outer one. A whole-file save whose
// folder sync fails names the file, not its folder; where the file took its place before that failure, a window
// follows the file (the conservation index, ConservationFileHolds). A settings save never replaces a pipe, a device
// or a folder at its name (SaveRefusedFor); a backup fails on a folder under a data file's name
// (admin::IsDataFileName). tests/app/failing_commands_test.cpp runs every command that writes with each write and
// sync failing in turn, and each file it reads replaced by a pipe, a folder, a device and an unreadable file.
#include <string>

#include "platform/file_result.h"

namespace core {

// Tells that a file operation failed: "<what>: <the failure, naming the file and the cause>", the failure
// alone without `what`, `what` alone when the result holds no failure (a routine that answered false
// without one). Within a command's CommandFailure the message is kept for the command instead.
void ReportFileFailure(const platform::FileResult& failure, const std::string& what = {});
// The message ReportFileFailure gives.
std::string FileFailureText(const platform::FileResult& failure, const std::string& what = {});
// The message of a folder `folder` that could not be made: the refusal of the folder itself names it already,
// a failure on the way (its parent's sync) is told after "Impossibile creare la cartella".
std::string FolderNotMadeText(const platform::FileResult& made, const std::string& folder);
// The same for a failure that is no file's (a folder that could not be made): shown, or kept for the command.
void ReportFailure(const std::string& text);

class CommandFailure {
public:
    CommandFailure();
    // A failure reported below and never told is told now (to the command around this one, if any).
    ~CommandFailure();
    CommandFailure(const CommandFailure&) = delete;
    CommandFailure& operator=(const CommandFailure&) = delete;

    // Whether a failure was reported below (or kept by the command). What the file layer answered alone
    // decides nothing: a routine may have met a missing name it expected, or mended what failed.
    bool Failed() const { return !m_kept.empty(); }
    // The failure that says why the command failed: the one the file layer answered that tells best
    // (platform::FailureWatch), success when none.
    platform::FileResult Cause() const;
    // Keeps a failure the command met itself (the first one kept is the one told).
    void Keep(const platform::FileResult& failure, const std::string& what = {});
    // Tells the failure once: "<what>: <what failed below>" and then `after`, `what` alone when nothing below
    // names a file or `what` says it already. Inside another command's CommandFailure the message goes to
    // that command, which tells it.
    void Tell(const std::string& what, const std::string& after = {});
    // Tells what was reported below as it stands (nothing when nothing was).
    void TellCause();
    bool Told() const { return m_told; }
    // Forgets what failed so far (a failure the command dealt with, as a name it then took otherwise).
    void Clear();

private:
    friend void ReportFileFailure(const platform::FileResult& failure, const std::string& what);
    friend void ReportFailure(const std::string& text);
    void Show(const std::string& text);

    CommandFailure* m_outer;
    platform::FailureWatch m_watch;
    std::string m_kept;  // the first message reported below
    bool m_told = false;
};

}  // namespace core
