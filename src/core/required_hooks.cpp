/*
 * Keeps the tests' observer as one global routine pointer; a missing hook is passed to it first,
 * then reported as an error message.
 */
#include "core/required_hooks.h"

#include "core/messages.h"

namespace core {

namespace {
MissingHookObserver g_observer = nullptr;
}

void SetMissingHookObserver(MissingHookObserver observer) { g_observer = observer; }

void ReportMissingHook(const char* name) {
    if (g_observer) g_observer(name);
    ReportError(std::string(kMissingHookText) + name);
}

}  // namespace core
