#pragma once
// Tests of work done on another thread: a gate that holds that thread at a chosen pass until the test
// lets it go, and a wait on the main thread's events for a condition. Both waits are bounded only to
// fail a broken test instead of hanging it; no test depends on how fast the machine is.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

inline constexpr std::chrono::seconds kThreadWaitBound{60};

class ThreadGate {
public:
    // The thread is held at its `holdAt`-th pass (1: the first).
    explicit ThreadGate(int holdAt = 1) : m_holdAt(holdAt) {}

    // Called by the other thread where it may be held.
    void Pass() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_passes != m_holdAt) return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_held = false;
    }
    // Waits until the thread is held; false when it never came.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kThreadWaitBound, [this] { return m_held; });
    }
    bool Held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int Passes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_holdAt;
    int m_passes = 0;
    bool m_held = false;
    bool m_open = false;
};

// Runs the main thread's events until `done` holds; false when it never did.
inline bool ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kThreadWaitBound);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::yield();
    }
    return true;
}

// How many descriptors of this process are open on the file (a file left open by work that stopped).
inline int OpenDescriptorsOn(const std::string& path) {
    char target[PATH_MAX];
    if (!::realpath(path.c_str(), target)) return 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return 0;
    int n = 0;
    while (const dirent* entry = ::readdir(fds)) {
        char link[PATH_MAX];
        const std::string fd = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(fd.c_str(), link, sizeof link - 1);
        if (length <= 0) continue;
        link[length] = '\0';
        n += std::string(link) == target ? 1 : 0;
    }
    ::closedir(fds);
    return n;
}

}  // namespace testing_support
