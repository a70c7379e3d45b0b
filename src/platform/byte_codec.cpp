// The float widening of the record codecs (byte_codec.h): the rest of the codecs are inline.
#include "platform/byte_codec.h"

#include <charconv>
#include <cmath>

namespace platform {

double WidenStoredFloat(float value) {
    // Whole numbers (VAT codes, most percentages, zero) need no decimal form.
    if (!std::isfinite(value) || value == std::trunc(value)) return static_cast<double>(value);
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    if (written.ec != std::errc()) return static_cast<double>(value);
    double decimal = 0;
    const std::from_chars_result read = std::from_chars(text, written.ptr, decimal);
    // The decimal is the float's own only when it narrows back to it: a decimal that happened to lie next to
    // the middle between two floats keeps the float's exact value instead.
    if (read.ec != std::errc() || static_cast<float>(decimal) != value) return static_cast<double>(value);
    return decimal;
}

}  // namespace platform
