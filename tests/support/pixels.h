#pragma once
// Comparing what two widgets painted: windows painted a quick way must look exactly as the style paints
// them.
#include <QImage>

namespace testing_support {

// The pixels that differ between two images of the same size.
inline int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

}  // namespace testing_support
