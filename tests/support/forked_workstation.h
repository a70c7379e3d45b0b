#pragma once
// A second workstation in a process of its own: the test process forks, and the child works the same
// data folder through the program's own code (its windows included) while the test drives it through two
// pipes, one line at a time each way. Both sides wait only on the pipes, never on time.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testing_support {

class ForkedWorkstation {
public:
    // The child runs `work` with this object (its side of the pipes) and ends: exit status 0 when `work`
    // returned true. The child inherits the test's program state as it is at this moment.
    explicit ForkedWorkstation(const std::function<bool(ForkedWorkstation&)>& work) {
        int toChild[2], toTest[2];
        if (pipe(toChild) != 0) return;
        if (pipe(toTest) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(toTest[0]);
            m_in = toChild[0];
            m_out = toTest[1];
            const bool ok = work(*this);
            close(m_out);
            _exit(ok ? 0 : 1);
        }
        close(toChild[0]);
        close(toTest[1]);
        m_out = toChild[1];
        m_in = toTest[0];
    }
    ForkedWorkstation(const ForkedWorkstation&) = delete;
    ForkedWorkstation& operator=(const ForkedWorkstation&) = delete;
    ~ForkedWorkstation() { Finish(); }

    bool Started() const { return m_pid > 0; }
    // One line to the other side.
    bool Send(const std::string& line) {
        const std::string bytes = line + "\n";
        return m_out >= 0 && write(m_out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The other side's next line; empty when it has closed its end.
    std::string Receive() {
        std::string line;
        char c = 0;
        while (m_in >= 0 && read(m_in, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // The test's side: closes the pipes and waits for the child; true when it ended with status 0.
    bool Finish() {
        if (m_pid <= 0) return m_finishedOk;
        for (int* fd : {&m_in, &m_out}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
        int status = 0;
        m_finishedOk = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return m_finishedOk;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_finishedOk = false;
};

}  // namespace testing_support
