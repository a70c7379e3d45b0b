#pragma once
// The processor time a test's own work took. Unlike the clock on the wall it hardly grows when the
// machine is busy with other work, so a bound on it, with a generous margin, holds on a loaded machine
// and still tells work that grew out of proportion (a reader gone quadratic) from work that did not.
#include <ctime>

namespace testing_support {

// Seconds of processor time used by the calling thread.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds of processor time used by the whole process, the work of its other threads included.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace testing_support
