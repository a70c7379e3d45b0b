#pragma once
// A command killed at each of its steps, and the next start killed at each of its own: the command runs in a
// child process that SIGKILL stops before its k-th step of the write path (a write also torn half-way); on
// the disk it left, the start runs in a child killed at each of its steps in turn, then once whole in the test
// process, and the test judges what that start left. The disk below the root is put back as it was before each
// run (a copy of the tree kept beside it), so every run meets the state it is about. The runs that are not
// killed skip their syncs: a kill loses nothing a sync keeps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fault_hooks.h"
#include "support/power_cut.h"

namespace testing_support {

// Where a command and its next start were killed (0: the start ran whole).
struct KilledAt {
    int commandStep = 0;
    bool torn = false;
    int startStep = 0;
    std::string Text() const {
        return "command killed at step " + std::to_string(commandStep) + (torn ? " (torn)" : "") +
               (startStep > 0 ? ", start killed at step " + std::to_string(startStep) : "");
    }
};

// The steps of the write path `run` takes, each true when it is a write (syncs skipped).
inline std::vector<bool> WriteStepsOf(const std::function<void()>& run) {
    std::vector<bool> writes;
    platform::SetFileFaultHook([&writes](const platform::FileFaultPoint& p) {
        writes.push_back(p.step == platform::FileStep::Write);
        return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
    });
    run();
    platform::SetFileFaultHook({});
    return writes;
}

// How a run in a child process ended.
enum class ChildEnd { Killed, Whole, Failed };

// `run` in a child process killed at its `step`-th step of the write path: killed there, or ended whole
// before that step (a run of fewer steps: a copy's name picked at random may spare a rename), or failed.
inline ChildEnd RunKilledAt(const std::function<void()>& run, int step, bool tear) {
    const pid_t child = fork();
    if (child < 0) return ChildEnd::Failed;
    if (child == 0) {
        platform::SetFileFaultHook(KillingFaultHook(step, tear, true));
        // Whatever happens, the child never returns into the test that forked it.
        try {
            run();
        } catch (...) {
            _exit(2);
        }
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ChildEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Whole : ChildEnd::Failed;
}

// Copies of the tree below a root, to put it back as it was (empty folders included).
class TreeCopy {
public:
    TreeCopy(std::string root, std::string copy) : m_root(std::move(root)), m_copy(std::move(copy)) {}
    ~TreeCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(m_copy, ignored);
    }
    TreeCopy(const TreeCopy&) = delete;
    TreeCopy& operator=(const TreeCopy&) = delete;

    void Keep() { Replace(m_root, m_copy); }
    void PutBack() const { Replace(m_copy, m_root); }

private:
    static void Replace(const std::string& from, const std::string& to) {
        namespace fs = std::filesystem;
        fs::remove_all(to);
        fs::create_directories(to);
        // Each file keeps its age: the program chooses the safety copy it writes over by it.
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            const fs::path there = fs::path(to) / fs::relative(entry.path(), from);
            if (entry.is_directory()) {
                fs::create_directories(there);
            } else if (entry.is_regular_file()) {
                fs::copy_file(entry.path(), there);
                fs::last_write_time(there, fs::last_write_time(entry.path()));
            }
        }
    }
    std::string m_root, m_copy;
};

// How the files below a root stand against what they were before a command and after it: "old", "new",
// or what is wrong ("mixed: ...", "neither old nor new: <file>", "left behind: <file>"). A file the command
// did not change must be as it was; `ignored` names files neither counts (a start's own journal, a date).
inline std::string OldOrNew(const PowerCutJournal::Files& before, const PowerCutJournal::Files& after,
                            const PowerCutJournal::Files& now,
                            const std::function<bool(const std::string&)>& ignored = {}) {
    const auto skip = [&ignored](const std::string& name) { return ignored && ignored(name); };
    std::string oldOne, newOne;
    std::map<std::string, bool> names;
    for (const auto* files : {&before, &after, &now})
        for (const auto& [name, bytes] : *files) names[name] = true;
    for (const auto& [name, unused] : names) {
        if (skip(name)) continue;
        const auto b = before.find(name), a = after.find(name), n = now.find(name);
        const bool inBefore = b != before.end(), inAfter = a != after.end(), inNow = n != now.end();
        if (!inBefore && !inAfter) return "left behind: " + name;
        const bool asBefore = inBefore == inNow && (!inNow || b->second == n->second);
        const bool asAfter = inAfter == inNow && (!inNow || a->second == n->second);
        if (!asBefore && !asAfter) return "neither old nor new: " + name;
        if (asBefore && asAfter) continue;
        (asBefore ? oldOne : newOne) = name;
    }
    if (!oldOne.empty() && !newOne.empty()) return "mixed: " + oldOne + " old, " + newOne + " new";
    return newOne.empty() ? "old" : "new";
}

// For every step of `command` (every write also torn): the disk below `root` put back as it stands now,
// `prepare` (the program's memory as the command finds it), the command killed at that step; then the start
// killed at each of its steps, each time on the disk the command left, and `start` run whole after it (the
// first time unkilled). After each whole start `judge` receives where the runs were killed and how the files
// stand against a start after no command and a start after the whole command (OldOrNew, `ignored` as there).
// `killStartAfter`, when given, names the command's steps after whose kill the start is killed at each of its
// own (a spread of them, where the start's steps are many); after the others the start runs whole only.
// The number of starts judged.
inline int KillAtEveryStep(const std::string& root, const std::function<void()>& prepare,
                           const std::function<void()>& command, const std::function<void()>& start,
                           const std::function<bool(const std::string&)>& ignored,
                           const std::function<void(const KilledAt&, const std::string&)>& judge,
                           const std::function<bool(int)>& killStartAfter = {}) {
    TreeCopy clean(root, root + ".prima~"), killed(root, root + ".uccisa~");
    clean.Keep();
    const auto startWhole = [&start] {
        platform::SetFileFaultHook(SkippingSyncsHook());
        start();
        platform::SetFileFaultHook({});
    };
    prepare();
    startWhole();
    const PowerCutJournal::Files oldFiles = PowerCutJournal::ReadFiles(root);
    clean.PutBack();
    prepare();
    const std::vector<bool> writes = WriteStepsOf(command);
    startWhole();
    const PowerCutJournal::Files newFiles = PowerCutJournal::ReadFiles(root);
    if (oldFiles == newFiles) ADD_FAILURE() << "the command changes nothing";
    const auto verdict = [&] { return OldOrNew(oldFiles, newFiles, PowerCutJournal::ReadFiles(root), ignored); };
    int judged = 0;
    for (bool tear : {false, true}) {
        for (int k = 1; k <= static_cast<int>(writes.size()); ++k) {
            if (tear && !writes[size_t(k - 1)]) continue;
            clean.PutBack();
            prepare();
            KilledAt at{k, tear, 0};
            if (RunKilledAt(command, k, tear) == ChildEnd::Failed) {
                ADD_FAILURE() << at.Text() << ": the command failed";
                continue;
            }
            killed.Keep();
            // The start's own steps on this disk, counted by a start that runs whole.
            int startSteps = 0;
            if (!killStartAfter || killStartAfter(k))
                startSteps = static_cast<int>(WriteStepsOf(start).size());
            else
                startWhole();
            judge(at, verdict());
            ++judged;
            for (int j = 1; j <= startSteps; ++j) {
                killed.PutBack();
                at.startStep = j;
                if (RunKilledAt(start, j, false) == ChildEnd::Failed) {
                    ADD_FAILURE() << at.Text() << ": the start failed";
                    continue;
                }
                startWhole();
                judge(at, verdict());
                ++judged;
            }
        }
    }
    return judged;
}

}  // namespace testing_support
