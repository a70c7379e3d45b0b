#pragma once
// What the benchmarks share: the clock, medians, the memory of the process, and the program's data
// opened in-process on a data folder made by make_bench_data, as the program opens it at start.
#include <QCoreApplication>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/file_find.h"
#include "core/param_files.h"

#include "../tests/support/peak_memory.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The run of `action` `rounds` times: the median and the best, in milliseconds.
struct Timing {
    double median = 0;
    double best = 0;
    double worst = 0;
};
inline Timing Time(int rounds, const std::function<void()>& action) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        const auto from = Clock::now();
        action();
        t.push_back(Ms(Clock::now() - from));
    }
    return {Median(t), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end())};
}

// The processor time of this thread, in milliseconds: an operation's own work, apart from waiting.
inline double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time of the whole process (user and system, every thread), in milliseconds: what a
// window's work costs, the threads Qt runs for it included.
inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time of this process and of the child processes it has waited for (user and system),
// in milliseconds: what a side costs when part of it runs in programs it starts (cp, sync, a second
// workstation).
inline double ProcessAndChildrenCpuMs() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                 double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

// Wall and processor time of each run of one side.
struct Runs {
    std::vector<double> wall, cpu;
    template <typename F>
    void Time(F action) {
        const auto from = Clock::now();
        const double cpuFrom = CpuMs();
        action();
        cpu.push_back(CpuMs() - cpuFrom);
        wall.push_back(Ms(Clock::now() - from));
    }
};

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
using testing_support::ProcessStatusBytes;
inline size_t ResidentBytes() { return ProcessStatusBytes("VmRSS"); }

// Reads a whole file in blocks of the buffer's size into the same buffer (the least any reader of the
// file pays); returns the bytes read.
inline size_t StreamingRead(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        total += size_t(n);
    }
    ::close(fd);
    return total;
}

inline double Mb(size_t bytes) { return double(bytes) / 1e6; }

// The share folder next to the benchmark executables (build/share), as the program finds its own.
inline std::string ShareFolder() {
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../share").absoluteFilePath().toStdString();
}

// The base folder given on the command line (made by make_bench_data), or stops with a message.
inline std::string BaseFolderArgument(int argc, char** argv, int index) {
    if (argc <= index || !QFileInfo(QString::fromLocal8Bit(argv[index]) + "/Dati").isDir()) {
        std::fprintf(stderr, "a data folder made by make_bench_data is needed as argument %d\n", index);
        std::exit(2);
    }
    return QFileInfo(QString::fromLocal8Bit(argv[index])).absoluteFilePath().toStdString();
}

// The data folders given on the command line (made by make_bench_data), and the number of rounds (any other
// argument); stops with a message when no folder is given.
inline std::vector<std::string> FolderArguments(int argc, char** argv, int& rounds) {
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (QFileInfo(QString::fromLocal8Bit(argv[i]) + "/Dati").isDir())
            folders.push_back(BaseFolderArgument(argc, argv, i));
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (folders.empty()) BaseFolderArgument(argc, argv, 1);  // says what is needed
    return folders;
}

// True when the data folder holds the clients' and the articles' archives where make_bench_data
// writes them; otherwise says which is missing on stderr. Without them the start of the program asks
// for the archives' folder in a window, which a benchmark without widgets cannot show.
inline bool HasClientsAndArticles(const std::string& base) {
    for (const char* name : {"Clienti.A1R", "ARTICOLI.A1R"}) {
        const std::string path = base + "/Dati/Archivi/" + name;
        if (platform::FileExists(platform::FindPathCaseInsensitive(path))) continue;
        std::fprintf(stderr, "%s is missing: a data folder made by make_bench_data is needed\n", path.c_str());
        return false;
    }
    return true;
}

// The program's data opened on the base folder as a start of the program opens them (folders,
// settings, company data, archives), without the main window.
inline void OpenProgramDataIn(const std::string& base) {
    app::SetInstallation(ShareFolder(), base);
    app::SetProgramFolders();
    core::DetectRunMode();
    app::InitProgramFolders();
}

}  // namespace bench
