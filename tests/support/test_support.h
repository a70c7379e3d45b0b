#pragma once
// Shared test fixtures: a temporary base folder laid out as an installation, with the program-wide
// state reset and messages recorded instead of shown.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/messages.h"

namespace testing_support {

// How many times longer a timed test may take: the sanitizers' instrumentation runs several times
// slower, and a bound meant for the real program would then fail on a loaded machine.
#ifdef BREVORIA_SANITIZED
inline constexpr int kSlowBuildFactor = 5;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

// How long a test waits for a program it started (a start lays down and syncs files, a close saves them)
// before it calls the wait a hang: on a quiet machine such a wait takes seconds, and a disk ten times
// slower, busy with other work, must never fail a test for time alone.
inline constexpr int kProgramHangMs = 5 * 60 * 1000 * kSlowBuildFactor;

// The processor time past which work on hostile input (a paste, a signed file, an XML of many parts) is
// called a hang: what it would take if its effort grew with the square of its size. Speed itself is the
// benchmarks' business.
inline constexpr double kHangCpuSeconds = 60.0 * kSlowBuildFactor;

// Resets the program-wide state of every subsystem the test binary links (support/program_state.cpp).
void ResetProgramState();

// Lays out `base` (ending in "/") as an installation's base folder (Dati/Sys, Altri/Tmp) and points the
// program's folders at it.
void UseBaseFolder(const std::string& base);

class BaseFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary base folder, with a trailing "/".
    std::string Base() const { return m_base; }
    // Writes a file under the base folder (creating its folders); bytes written as given.
    void WriteFile(const std::string& relative, const std::string& bytes);
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // The base folder as the program's first start leaves it: the installation's initial data
    // (share/initial: the VAT, due-date and payment tables, the print models) copied in by the program's
    // own routine. Called first thing, on the fresh folder.
    void InstallShippedData();

    core::RecordingMessageBackend messages;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_base;
};

// Every message is shown, also the same error again at once (the messages' clock runs ten seconds a
// reading); the state reset of the next test brings the real clock back.
void ShowEveryMessage();

// This process becomes workstation 1, the server, of `workstations` sharing the data folder (user name
// "SERVER"), and creates the shared slot file as the server's start does; false when it could not.
bool BecomeServer(int workstations);
// This process starts as workstation `number` of the shared folder, as a workstation's start does (its
// presence held, a fresh token written), and takes the named lock `lock`; false when one failed.
bool StartAsWorkstation(int number, const std::string& user, const std::string& lock);
// In a ForkedWorkstation: this process becomes workstation `number` (`user`; the server when 1) working beside
// the test's, its presence held, each of its user's actions begun, and with no window to answer a question
// (each answered "No"). False when the number is taken.
bool BecomeForkedWorkstation(int number, const std::string& user);

// Workstation `number` of `workstations`, a computer of its own, in a process of its own: its data and
// system folders under `ownBase` (its company file, multi-workstation mode on and no letterhead, written at
// its first start), its archive folder the server's `serverFolder` (absolute). It starts as a workstation
// does (its presence held) and reads the company data, its own and the shared copy over them: the answer is
// the first letterhead line it reads, or "refused" when its start would be (a program alone on the folder,
// its number taken).
std::string CompanyLineReadByWorkstation(int number, int workstations, const std::string& ownBase,
                                         const std::string& serverFolder);

// The lines of a text whose lines end in CR LF; a last line without one is kept.
std::vector<std::string> CrLfLines(const std::string& text);

// The folder of the project's sources and the built executable.
std::string SourceDir();
std::string ExecutablePath();

}  // namespace testing_support
