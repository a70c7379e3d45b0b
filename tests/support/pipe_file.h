#pragma once
// A pipe (FIFO) under a file's name, as a user or another program may leave one where a file is
// expected: a reader that opens it as a file waits for a writer forever. ReturnsWithoutWaitingOn runs a
// reader of it on a thread of its own; a reader still waiting after a minute (a hang, never a slow
// reader) is let go by a writer that opens the pipe's other end and closes it, so that the test fails
// instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace testing_support {

inline bool MakePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// True when `reader` returned by itself.
inline bool ReturnsWithoutWaitingOn(const std::string& pipe, const std::function<void()>& reader) {
    std::future<void> done = std::async(std::launch::async, reader);
    if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) {
        done.get();
        return true;
    }
    do {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    done.get();
    return false;
}

}  // namespace testing_support
