// Formats and parses one million numbers, as a full grid refresh and sort would: these routines run for
// every cell, so their cost per call decides how fast large grids fill.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/system_settings.h"

int main() {
    constexpr int kCount = 1000000;
    const int codes[] = {12, 1, 10, 26, 17, 0, 20, 23};
    std::vector<double> values(kCount);
    for (int i = 0; i < kCount; ++i) values[i] = (i % 2 ? -1 : 1) * (i * 12.3457 + (i % 1000) / 1000.0);

    std::vector<std::string> texts(kCount);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) texts[i] = core::FormatNumber(codes[i % 8], false, values[i]);
    const double formatSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    double sum = 0;
    int failures = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) {
        double v = 0;
        if (!core::ParseNumber(texts[i], v, codes[i % 8])) ++failures;
        sum += v;
    }
    const double parseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("FormatNumber: %d values in %.3f s (%.0f ns each)\n", kCount, formatSeconds,
                formatSeconds * 1e9 / kCount);
    std::printf("ParseNumber:  %d texts in %.3f s (%.0f ns each), %d unreadable, checksum %.2f\n", kCount,
                parseSeconds, parseSeconds * 1e9 / kCount, failures, sum);
    return failures == 0 ? 0 : 1;
}
