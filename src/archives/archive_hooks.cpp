/*
 * Holds the one program-wide table of services the archives engine calls.
 */
#include "archives/archive_hooks.h"

namespace archives {

// Filled by WireModules at start-up; UnwireModules assigns an empty table back.
ArchiveServiceHooks ArchiveServices;

}  // namespace archives
