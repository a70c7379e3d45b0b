#pragma once
#include <string>

namespace core {

// Named-lock file "InfoMuCf.dat".
void ResetNamedLocks();

}  // namespace core
