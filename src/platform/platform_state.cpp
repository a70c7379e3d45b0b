#include "platform/platform_state.h"

#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/shell.h"

namespace platform {

void ResetPlatformState() {
    SetShellTestRecorder(nullptr);
    SetFileFaultHook(nullptr);
    SetWriteJournal(nullptr);
    SetDiskSpaceHook(nullptr);
    SetSpellingObserver(nullptr);
    ForgetFolderListings();
    SetFolderTimeGranularity(kDefaultFolderTimeGranularity);
    SetFolderNoticesHeard(true);
}

}  // namespace platform
