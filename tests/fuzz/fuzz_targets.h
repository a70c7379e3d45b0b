#pragma once
// Every reader of stored or outside bytes, as a routine that takes any bytes: the bytes become the
// file (or the text) the reader reads, in a temporary base folder whose other files are whole. The
// fuzzers (built in the checking build) call one target per run; the ordinary tests replay every kept
// input of every target (the seeds and each crash found), so a fixed crash stays fixed.
//
// Kept inputs live in tests/fuzz/<target name>/.
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

struct FuzzTarget {
    const char* name;
    void (*run)(std::string_view bytes);
};

const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(std::string_view name);

// The folder of the kept inputs (tests/fuzz in the sources).
std::string FuzzInputFolder();

}  // namespace fuzzing
