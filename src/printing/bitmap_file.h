#pragma once
// Windows bitmap files of a page image, written in the colour depth the user picks (1, 8, 16 or 32 bits
// per pixel). Qt's own bitmap writer knows only some of these depths, so the file is laid out here.
#include <QImage>
#include <string>

#include "platform/file_result.h"

namespace printing {

// The bytes of a bottom-up BI_RGB bitmap: 14-byte file header, 40-byte information header, the colour
// table (2 entries for 1 bit, 256 for 8 bits), rows padded to four bytes. 16 bits are X1R5G5B5,
// 32 bits B, G, R and an unused zero byte. Any other depth gives an empty result.
std::string EncodeBitmapFile(const QImage& image, int bitsPerPixel);
// Writes the file whole through the file layer (synced, the old file kept whole on a failure); the
// failure says the file and why.
platform::FileResult WriteBitmapFile(const QImage& image, int bitsPerPixel, const std::string& path);

}  // namespace printing
