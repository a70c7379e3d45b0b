#include "platform/platform_state.h"

#include "platform/shell.h"

namespace platform {

void ResetPlatformState() { SetShellTestRecorder(nullptr); }

}  // namespace platform
