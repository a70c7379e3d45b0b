#pragma once
// Field codecs for the fixed-size little-endian records of the data files: integers of 16 and 32
// bits, IEEE doubles and floats, and Pascal short strings (a length byte, then the characters).
// Every record codec uses these instead of its own shifts or memcpy, so that one place decides the
// byte order and one place guards the length byte. The byte order is written out explicitly: the
// files are the same on any machine, whatever the host's order.
//
// The routines work on any pointer to bytes (uint8_t, char, unsigned char) at the field's offset.
// Buffers are the caller's: the record's size is checked once, before its fields are decoded.
#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

template <typename B>
concept RecordByte = sizeof(B) == 1 && (std::same_as<std::remove_const_t<B>, char> ||
                                        std::same_as<std::remove_const_t<B>, unsigned char> ||
                                        std::same_as<std::remove_const_t<B>, signed char>);

namespace byte_codec_detail {

template <std::unsigned_integral U, RecordByte B>
inline void PutUnsigned(B* p, U value) {
    for (size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<B>(static_cast<unsigned char>(value >> (8 * i)));
}

template <std::unsigned_integral U, RecordByte B>
inline U GetUnsigned(const B* p) {
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<unsigned char>(p[i])) << (8 * i);
    return value;
}

}  // namespace byte_codec_detail

// ---- integers

template <RecordByte B>
inline void PutU16(B* p, uint16_t value) { byte_codec_detail::PutUnsigned<uint16_t>(p, value); }
template <RecordByte B>
inline uint16_t GetU16(const B* p) { return byte_codec_detail::GetUnsigned<uint16_t>(p); }

template <RecordByte B>
inline void PutI16(B* p, int16_t value) { PutU16(p, static_cast<uint16_t>(value)); }
template <RecordByte B>
inline int16_t GetI16(const B* p) { return static_cast<int16_t>(GetU16(p)); }

template <RecordByte B>
inline void PutU32(B* p, uint32_t value) { byte_codec_detail::PutUnsigned<uint32_t>(p, value); }
template <RecordByte B>
inline uint32_t GetU32(const B* p) { return byte_codec_detail::GetUnsigned<uint32_t>(p); }

template <RecordByte B>
inline void PutI32(B* p, int32_t value) { PutU32(p, static_cast<uint32_t>(value)); }
template <RecordByte B>
inline int32_t GetI32(const B* p) { return static_cast<int32_t>(GetU32(p)); }

// ---- reals: the IEEE bit pattern, little-endian (8 bytes for a double, 4 for a float)

template <RecordByte B>
inline void PutF64(B* p, double value) {
    byte_codec_detail::PutUnsigned<uint64_t>(p, std::bit_cast<uint64_t>(value));
}
template <RecordByte B>
inline double GetF64(const B* p) { return std::bit_cast<double>(byte_codec_detail::GetUnsigned<uint64_t>(p)); }

template <RecordByte B>
inline void PutF32(B* p, float value) { PutU32(p, std::bit_cast<uint32_t>(value)); }
template <RecordByte B>
inline float GetF32(const B* p) { return std::bit_cast<float>(GetU32(p)); }

// The number a float field stands for, as a double: the shortest decimal that reads back as the same
// float (2.3 for the float nearest 2.3, not 2.2999999523...). A value typed with a few decimals and kept
// in four bytes thus comes back as it was typed, and sums and products made with it after a reload are
// those made before the save; narrowed again it gives the same four bytes.
double WidenStoredFloat(float value);

// ---- any of the above by type, for codecs that name the field's type rather than its size

template <typename T, RecordByte B>
inline void PutLittleEndian(B* p, T value) {
    if constexpr (std::same_as<T, double>) PutF64(p, value);
    else if constexpr (std::same_as<T, float>) PutF32(p, value);
    else if constexpr (std::integral<T> && sizeof(T) == 1) p[0] = static_cast<B>(value);
    else if constexpr (std::integral<T> && sizeof(T) == 2) PutU16(p, static_cast<uint16_t>(value));
    else if constexpr (std::integral<T> && sizeof(T) == 4) PutU32(p, static_cast<uint32_t>(value));
    else static_assert(sizeof(T) == 0, "no record codec for this type");
}

template <typename T, RecordByte B>
inline T GetLittleEndian(const B* p) {
    if constexpr (std::same_as<T, double>) return GetF64(p);
    else if constexpr (std::same_as<T, float>) return GetF32(p);
    else if constexpr (std::integral<T> && sizeof(T) == 1) return static_cast<T>(p[0]);
    else if constexpr (std::integral<T> && sizeof(T) == 2) return static_cast<T>(GetU16(p));
    else if constexpr (std::integral<T> && sizeof(T) == 4) return static_cast<T>(GetU32(p));
    else static_assert(sizeof(T) == 0, "no record codec for this type");
}

// ---- zero fill

template <RecordByte B>
inline void ZeroFill(B* p, size_t count) { std::memset(p, 0, count); }

// ---- Pascal short strings
// A field of `capacity` characters is 1 + capacity bytes: the length byte, then the characters,
// zeros past the length. A text longer than the field is cut to it. On reading, the length byte is
// never trusted past the field: a damaged byte gives at most `capacity` characters.

// The characters alone, for records that keep the length byte in a separate member: writes at most
// `capacity` characters, zeros the rest, and returns the length byte to store.
template <RecordByte B>
inline uint8_t PutShortStringChars(B* chars, size_t capacity, std::string_view text) {
    const size_t length = std::min({text.size(), capacity, size_t{255}});
    // An empty view may carry a null pointer, which memcpy must never receive, even for no bytes.
    if (length > 0) std::memcpy(chars, text.data(), length);
    std::memset(chars + length, 0, capacity - length);
    return static_cast<uint8_t>(length);
}
template <RecordByte B>
inline std::string GetShortStringChars(uint8_t length, const B* chars, size_t capacity) {
    return std::string(reinterpret_cast<const char*>(chars), std::min<size_t>(length, capacity));
}

template <RecordByte B>
inline void PutShortString(B* p, size_t capacity, std::string_view text) {
    p[0] = static_cast<B>(PutShortStringChars(p + 1, capacity, text));
}
// The stored characters in place, for readers that join many fields without copying each.
template <RecordByte B>
inline std::string_view ShortStringView(const B* p, size_t capacity) {
    return std::string_view(reinterpret_cast<const char*>(p + 1),
                            std::min<size_t>(static_cast<unsigned char>(p[0]), capacity));
}
template <RecordByte B>
inline std::string GetShortString(const B* p, size_t capacity) {
    return std::string(ShortStringView(p, capacity));
}
// False when the stored length byte says more than the field holds (a damaged record).
template <RecordByte B>
inline bool ShortStringIntact(const B* p, size_t capacity) {
    return static_cast<unsigned char>(p[0]) <= capacity;
}

}  // namespace platform
