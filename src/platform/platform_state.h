#pragma once
// The one routine that brings the platform layer's program-wide values back to their start state.

namespace platform {

void ResetPlatformState();

}  // namespace platform
