#include "archives/background_load.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "archives/archive_load.h"
#include "archives/element_memory.h"
#include "archives/record_file.h"

namespace archives {

std::function<void()> BackgroundReadBlockHook;
std::function<void()> BackgroundReadWaitHook;

namespace {

struct BackgroundLoad {
    std::vector<ArchiveToLoad> archives;
    size_t current = 0;  // the archive being read, or the next one to load
    std::function<void()> done;
    std::thread reader;
    ArchiveRecordsRead records;  // written by the reader, read once it is joined
    std::atomic<bool> stop{false};
    std::atomic<bool> readerDone{false};  // set by the reader as its last step
    bool underWay = false;
    bool stepping = false;       // the main thread is in one of the load's own steps

    ~BackgroundLoad() {
        // The program ends with a read under way: it is stopped and waited for, nothing more.
        if (reader.joinable()) {
            stop = true;
            reader.join();
        }
    }
};

BackgroundLoad& Load() {
    static BackgroundLoad load;
    return load;
}

void ContinueAfterRead();

// The reading thread: the list it makes is cut from element blocks of its own. The main thread is
// told through its event queue; the call carries nothing, what it needs is in `load`.
void ReadOnOwnThread(BackgroundLoad& load, ArchiveRecordsToRead source, QObject* context) {
    load.records = ReadArchiveRecords(source, [&load] {
        if (BackgroundReadBlockHook) BackgroundReadBlockHook();
        return !load.stop.load(std::memory_order_relaxed);
    });
    LetGoOfElementBlock();
    load.readerDone.store(true, std::memory_order_release);
    if (context) QMetaObject::invokeMethod(context, [] { ContinueAfterRead(); }, Qt::QueuedConnection);
}

void WaitForReader(BackgroundLoad& load) {
    if (BackgroundReadWaitHook) BackgroundReadWaitHook();
    load.reader.join();
}

// Every archive loaded: `done` runs outside the load's steps, so that what it does may load or save.
void Complete(BackgroundLoad& load) {
    load.underWay = false;
    load.stepping = false;
    load.archives.clear();
    const std::function<void()> done = std::exchange(load.done, nullptr);
    if (done) done();
}

// The steps after the read of the current archive, once its reader is joined.
void FinishCurrent(BackgroundLoad& load) {
    const ArchiveToLoad& a = load.archives[load.current++];
    FinishArchiveLoad(*a.archive, a.name, a.compactAllowed, a.showErrors, load.records);
}

// The steps before the read of the next archive that can be read, and its reader started; the load
// is complete when none is left.
void StartNextRead(BackgroundLoad& load) {
    load.stepping = true;
    for (; load.underWay && load.current < load.archives.size(); ++load.current) {
        const ArchiveToLoad& a = load.archives[load.current];
        ArchiveRecordsToRead source;
        if (!BeginArchiveLoad(*a.archive, a.name, a.showErrors, source)) continue;
        load.stop = false;
        load.readerDone = false;
        load.records = {};
        try {
            load.reader = std::thread(ReadOnOwnThread, std::ref(load), std::move(source), QCoreApplication::instance());
        } catch (const std::system_error&) {
            // No thread to be had: this archive is read here.
            load.records = ReadArchiveRecords(source);
            FinishArchiveLoad(*a.archive, a.name, a.compactAllowed, a.showErrors, load.records);
            continue;
        }
        load.stepping = false;
        return;
    }
    if (load.underWay) Complete(load);
    load.stepping = false;
}

// A call from a reader that was already waited for (the load finished or stopped meanwhile) finds its
// reader joined, or the next one not done yet: it does nothing.
void ContinueAfterRead() {
    BackgroundLoad& load = Load();
    if (!load.underWay || load.stepping || !load.reader.joinable() || !load.readerDone.load(std::memory_order_acquire))
        return;
    load.stepping = true;
    WaitForReader(load);
    FinishCurrent(load);
    StartNextRead(load);
}

}  // namespace

void StartBackgroundLoad(std::vector<ArchiveToLoad> archives, std::function<void()> done) {
    FinishBackgroundLoadNow();
    BackgroundLoad& load = Load();
    if (load.underWay || load.stepping) return;
    load.archives = std::move(archives);
    load.current = 0;
    load.done = std::move(done);
    load.underWay = true;
    StartNextRead(load);
}

bool BackgroundLoadUnderWay() { return Load().underWay; }

bool InBackgroundLoad(const RecArchivio* archive) {
    const BackgroundLoad& load = Load();
    return load.underWay && std::any_of(load.archives.begin(), load.archives.end(),
                                        [archive](const ArchiveToLoad& a) { return a.archive == archive; });
}

void FinishBackgroundLoadNow() {
    BackgroundLoad& load = Load();
    if (!load.underWay || load.stepping) return;
    load.stepping = true;
    if (load.reader.joinable()) {
        WaitForReader(load);
        FinishCurrent(load);
    }
    // What is left is loaded here, as LoadArchive loads it (stepping keeps it from coming back here).
    for (; load.underWay && load.current < load.archives.size(); ++load.current) {
        const ArchiveToLoad& a = load.archives[load.current];
        LoadArchive(*a.archive, a.name, a.compactAllowed, a.showErrors);
    }
    if (load.underWay) Complete(load);
    load.stepping = false;
}

void CancelBackgroundLoad() {
    BackgroundLoad& load = Load();
    if (!load.underWay) return;
    if (load.reader.joinable()) {
        load.stop = true;
        WaitForReader(load);
        FreeArchiveRecordsRead(load.records);
        CloseArchiveRecordFile(*load.archives[load.current].archive);
    }
    load.underWay = false;
    load.done = nullptr;
    // Stopped from within one of its own steps (a message it shows), the step still uses its entry.
    if (!load.stepping) load.archives.clear();
}

}  // namespace archives
