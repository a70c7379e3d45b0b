#include "core/service_hooks.h"

namespace core {
ServiceHooks Services;
}
