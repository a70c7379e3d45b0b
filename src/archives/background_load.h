#pragma once
// The archives' load at the program's start with their records read and decoded on a thread of their
// own, so that the main window answers while the files are read. The archives are loaded one after
// the other exactly as LoadArchive loads them: every step that opens or closes a file, takes a lock,
// shows a message or rewrites a file runs on the main thread; only the read runs on the other thread,
// into a list that nothing else sees until the main thread gives it to its archive. The other thread
// is told by a queued call to the main thread when its read is done.
//
// Whatever needs the archives before the load is done finishes it first (FinishBackgroundLoadNow);
// LoadArchive and SaveArchive do so themselves, and releasing an archive of the load stops it.
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// One archive, loaded as LoadArchive(*archive, name, compactAllowed, showErrors) loads it.
struct ArchiveToLoad {
    RecArchivio* archive = nullptr;
    std::string name;
    bool compactAllowed = false;
    bool showErrors = true;
};

// Starts the load (main thread, its event loop running or to come). `done` runs on the main thread
// once every archive is loaded, from the event loop or from FinishBackgroundLoadNow; it does not run
// when the load is stopped. A load still under way is finished first.
void StartBackgroundLoad(std::vector<ArchiveToLoad> archives, std::function<void()> done);
bool BackgroundLoadUnderWay();
// Waits for the read under way, then loads what is left on this thread and runs `done`. Nothing when
// no load is under way, or when called from one of the load's own steps (a message it shows).
void FinishBackgroundLoadNow();
// Stops the load: the read under way stops at its next block and is dropped, its file is closed, the
// archives not loaded yet stay empty, `done` does not run.
void CancelBackgroundLoad();
// True when the archive is one of those of the load under way.
bool InBackgroundLoad(const RecArchivio* archive);

// For tests: run on the reading thread before each block of records it reads, and on the main thread
// right before it joins the reading thread (waiting for it when its read is still under way).
extern std::function<void()> BackgroundReadBlockHook;
extern std::function<void()> BackgroundReadWaitHook;

}  // namespace archives
