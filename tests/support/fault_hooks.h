#pragma once
// Fault hooks of the platform layer's write path for the crash and failing-write tests: count the
// steps a save takes, then fail or kill the process at each in turn; or make a folder's disk read-only.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_result.h"

namespace testing_support {

// The steps of the write path (writes, syncs, links, renames) that `action` takes.
inline int CountWriteSteps(const std::function<void()>& action) {
    int steps = 0;
    platform::SetFileFaultHook([&steps](const platform::FileFaultPoint&) {
        ++steps;
        return platform::FileFault::None;
    });
    action();
    platform::SetFileFaultHook({});
    return steps;
}

// Lets every sync succeed without waiting for the disk: the runs of a kill test that are not killed
// (the reference run, the next start) lose nothing a sync keeps either.
inline platform::FileFaultHook SkippingSyncsHook() {
    return [](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
    };
}

// Kills the process (SIGKILL) at the step-th step of the write path; with tear, a write at that step
// first puts half of its bytes on disk, as a process dying in the middle of a write does. With
// skipSyncs the syncs before it do not wait for the disk: a killed process loses nothing a sync keeps.
inline platform::FileFaultHook KillingFaultHook(int step, bool tear, bool skipSyncs = false) {
    return [step, tear, skipSyncs, seen = 0](const platform::FileFaultPoint& p) mutable {
        if (++seen < step) {
            return skipSyncs && p.step == platform::FileStep::Sync ? platform::FileFault::Skip
                                                                     : platform::FileFault::None;
        }
        if (tear && p.step == platform::FileStep::Write && p.size > 1) {
            const int fd = open(p.path.c_str(), O_WRONLY | (p.offset < 0 ? O_APPEND : 0));
            if (fd >= 0) {
                if (p.offset < 0) (void)!write(fd, p.data, p.size / 2);
                else (void)!pwrite(fd, p.data, p.size / 2, p.offset);
                close(fd);
            }
        }
        raise(SIGKILL);
        return platform::FileFault::None;
    };
}

// A disk with `bytes` free, taken in blocks of 4 KiB as each file grows: a write that needs more blocks than
// are left fails as on a full disk (ENOSPC), and so does every later one that needs a block. Space that files
// replaced or removed give back is not counted: a disk that only fills, as another program may fill it.
// `used`, when given, receives how many blocks the writes took (a run on a disk with room enough tells how
// far a sweep of free sizes must go).
inline platform::FileFaultHook DiskWithRoomHook(long long bytes, long long* used = nullptr) {
    constexpr long long kBlock = 4096;
    struct Disk {
        long long free = 0;
        long long* used = nullptr;
        std::map<std::string, long long> sizes;
    };
    auto disk = std::make_shared<Disk>();
    disk->free = bytes / kBlock;
    disk->used = used;
    if (used) *used = 0;
    return [disk](const platform::FileFaultPoint& p) {
        if (p.step != platform::FileStep::Write) return platform::FileFault::None;
        long long& had = disk->sizes[p.path];
        const auto size = static_cast<long long>(p.size);
        const long long end = p.offset < 0 ? had + size : std::max(had, p.offset + size);
        const long long need = (end + kBlock - 1) / kBlock - (had + kBlock - 1) / kBlock;
        if (need > disk->free) return platform::FileFault::NoSpace;
        disk->free -= need;
        if (disk->used) *disk->used += need;
        had = end;
        return platform::FileFault::None;
    };
}

// The disk below `folder` mounted read-only: every open that would write or create a file there, and every
// write, cut, sync, rename and link there, fails as the system fails it (EROFS). With WritesAndOpens.
inline platform::FileFaultHook ReadOnlyDiskHook(std::string folder) {
    return [folder = std::move(folder)](const platform::FileFaultPoint& p) {
        if (p.path.rfind(folder, 0) != 0) return platform::FileFault::None;
        const bool writes = (p.offset & O_ACCMODE) != O_RDONLY || (p.offset & (O_CREAT | O_TRUNC)) != 0;
        if (p.step == platform::FileStep::Open && !writes) return platform::FileFault::None;
        return platform::FileFault::ReadOnly;
    };
}

}  // namespace testing_support
