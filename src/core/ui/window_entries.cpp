#include "core/ui/window_entries.h"

namespace core {

HigherWindowEntries WindowEntries;

}  // namespace core
