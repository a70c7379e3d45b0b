#pragma once
// The one routine that brings every program-wide value of the archives engine back to its state
// before start-up: the four archives (freed), the search, category, municipality and editor values
// and the hooks other subsystems install. A new global of the archives engine is reset here.

namespace archives {

void ResetArchivesState();

}  // namespace archives
