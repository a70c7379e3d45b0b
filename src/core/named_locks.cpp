#include "core/named_locks.h"


namespace core {

void ResetNamedLocks() {}

}  // namespace core
