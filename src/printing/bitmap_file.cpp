#include "printing/bitmap_file.h"

#include <cerrno>

#include "platform/byte_codec.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace printing {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch, the screen the preview was sized for

}  // namespace

std::string EncodeBitmapFile(const QImage& source, int bits) {
    if (source.isNull() || (bits != 1 && bits != 8 && bits != 16 && bits != 32)) return {};
    QImage image;
    if (bits == 1) image = source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    else if (bits == 8) image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    else image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const int colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    const size_t rowBytes = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    const size_t dataOffset = kFileHeaderSize + kInfoHeaderSize + size_t(colours) * 4;
    std::string out(dataOffset + rowBytes * size_t(height), '\0');
    char* p = out.data();
    // File header.
    p[0] = 'B';
    p[1] = 'M';
    platform::PutU32(p + 2, uint32_t(out.size()));
    platform::PutU32(p + 10, uint32_t(dataOffset));
    // Information header.
    char* info = p + kFileHeaderSize;
    platform::PutU32(info + 0, kInfoHeaderSize);
    platform::PutI32(info + 4, width);
    platform::PutI32(info + 8, height);  // positive: the last row comes first
    platform::PutU16(info + 12, 1);
    platform::PutU16(info + 14, uint16_t(bits));
    platform::PutU32(info + 16, 0);  // BI_RGB
    platform::PutU32(info + 20, uint32_t(rowBytes * size_t(height)));
    platform::PutU32(info + 24, kPixelsPerMetre);
    platform::PutU32(info + 28, kPixelsPerMetre);
    platform::PutU32(info + 32, uint32_t(colours));
    platform::PutU32(info + 36, 0);
    // Colour table.
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < colours; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        char* q = info + kInfoHeaderSize + i * 4;
        q[0] = char(qBlue(c));
        q[1] = char(qGreen(c));
        q[2] = char(qRed(c));
    }
    for (int y = 0; y < height; ++y) {
        char* row = p + dataOffset + rowBytes * size_t(height - 1 - y);
        const uchar* line = image.constScanLine(y);
        if (bits == 1 || bits == 8) {
            std::copy(line, line + (size_t(width) * size_t(bits) + 7) / 8, row);
            continue;
        }
        const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixels[x];
            if (bits == 16) {
                platform::PutU16(row + x * 2, uint16_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3)));
            } else {
                row[x * 4] = char(qBlue(c));
                row[x * 4 + 1] = char(qGreen(c));
                row[x * 4 + 2] = char(qRed(c));
            }
        }
    }
    return out;
}

platform::FileResult WriteBitmapFile(const QImage& image, int bits, const std::string& path) {
    const std::string bytes = EncodeBitmapFile(image, bits);
    if (bytes.empty()) return platform::FileResult::Failure(platform::FileStep::Write, path, EINVAL);
    return platform::SaveWholeFile(platform::NativePath(path), bytes);
}

}  // namespace printing
