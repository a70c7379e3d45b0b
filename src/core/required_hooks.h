#pragma once
// A call that goes up the layers (a lower subsystem reaching a higher one, or engine code reaching a
// window) passes through a hook that `app::WireModules` installs; `src/app/hook_table.cpp` says which
// hooks the program needs. Calling a required hook left empty is a wiring fault, never a silent skip:
// it is reported as an error naming the hook.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace core {

inline constexpr const char* kMissingHookText = "Funzione interna non collegata: ";

// "Errore: Funzione interna non collegata: <name>" through the messages (also written to the error
// list), and the name to the observer the tests install (which fails the running test).
void ReportMissingHook(const char* name);
using MissingHookObserver = void (*)(const char* name);
void SetMissingHookObserver(MissingHookObserver observer);

// Calls a required hook (a std::function or a plain routine pointer); left empty, it is reported and
// the call gives the result type's empty value (false, nullptr, an empty text).
template <typename Hook, typename... Args>
auto CallRequiredHook(const Hook& hook, const char* name, Args&&... args) -> decltype(hook(std::forward<Args>(args)...)) {
    using R = decltype(hook(std::forward<Args>(args)...));
    if (!hook) {
        ReportMissingHook(name);
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return hook(std::forward<Args>(args)...);
}

}  // namespace core
