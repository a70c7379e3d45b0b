// The libFuzzer entry of the checking build: one executable for every reader, the reader chosen by
// the environment variable BREVORIA_FUZZ_TARGET (scripts/check runs each in turn).
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

namespace {
const fuzzing::FuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static int qtArgc = 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(qtArgc, *argv);
    const char* name = std::getenv("BREVORIA_FUZZ_TARGET");
    g_target = name ? fuzzing::FindFuzzTarget(name) : nullptr;
    if (!g_target) {
        std::fprintf(stderr, "BREVORIA_FUZZ_TARGET must name one of:");
        for (const fuzzing::FuzzTarget& t : fuzzing::FuzzTargets()) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_target->run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
