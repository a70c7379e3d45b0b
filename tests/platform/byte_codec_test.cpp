#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/byte_codec.h"

using namespace platform;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace

// Golden bytes: the stored order is little-endian whatever the host, and reading gives the value back.
TEST(ByteCodec, IntegersAreStoredLittleEndian) {
    uint8_t b[4] = {};
    PutU16(b, 0x1234);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 2), Bytes({0x34, 0x12}));
    EXPECT_EQ(GetU16(b), 0x1234);
    PutI16(b, -2);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 2), Bytes({0xFE, 0xFF}));
    EXPECT_EQ(GetI16(b), -2);
    PutU16(b, 0xFFFF);
    EXPECT_EQ(GetU16(b), 0xFFFF);

    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, Bytes({0, 0, 0, 0})},
        {0x12345678, Bytes({0x78, 0x56, 0x34, 0x12})},
        {-1, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {2000000000, Bytes({0x00, 0x94, 0x35, 0x77})},
        {std::numeric_limits<int32_t>::min(), Bytes({0, 0, 0, 0x80})},
    };
    for (const auto& c : cases) {
        PutI32(b, c.value);
        EXPECT_EQ(std::vector<uint8_t>(b, b + 4), c.bytes) << c.value;
        EXPECT_EQ(GetI32(b), c.value);
        EXPECT_EQ(GetU32(b), static_cast<uint32_t>(c.value));
    }
}

TEST(ByteCodec, RealsAreTheirIeeeBitsLittleEndian) {
    uint8_t b[8] = {};
    PutF64(b, 1.0);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    PutF64(b, -2.5);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
    EXPECT_EQ(GetF64(b), -2.5);
    PutF64(b, 0.1);
    EXPECT_EQ(GetF64(b), 0.1);

    PutF32(b, 22.0f);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), Bytes({0, 0, 0xB0, 0x41}));
    EXPECT_EQ(GetF32(b), 22.0f);
}

// A value kept as a float reads back as the decimal it was written from, not as the float's binary tail
// (2.2999999523 for 2.3), and narrowed again it is the same four bytes, for every float.
TEST(ByteCodec, AFloatReadsBackAsTheDecimalItWasWrittenFrom) {
    const std::pair<float, double> typed[] = {
        {2.3f, 2.3},           {2.7f, 2.7},     {0.01f, 0.01}, {-0.01f, -0.01},
        {12.345f, 12.345},     {22.0f, 22.0},   {0.0f, 0.0},   {123456.78f, 123456.78},
        {0.123456f, 0.123456}, {-4.99f, -4.99}, {1e-7f, 1e-7}, {99.99f, 99.99},
    };
    for (const auto& [stored, decimal] : typed) EXPECT_EQ(WidenStoredFloat(stored), decimal) << decimal;
    // Every bit pattern the sweep meets, finite or not, narrows back to itself.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        const double wide = WidenStoredFloat(value);
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(wide));
            continue;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(static_cast<float>(wide)), static_cast<uint32_t>(bits)) << value;
    }
}

TEST(ByteCodec, TypedFormsMatchTheSizedOnes) {
    uint8_t typed[8] = {}, sized[8] = {};
    PutLittleEndian<double>(typed, 1234.5678);
    PutF64(sized, 1234.5678);
    EXPECT_EQ(std::vector<uint8_t>(typed, typed + 8), std::vector<uint8_t>(sized, sized + 8));
    EXPECT_EQ(GetLittleEndian<double>(typed), 1234.5678);
    PutLittleEndian<uint16_t>(typed, 2024);
    EXPECT_EQ(std::vector<uint8_t>(typed, typed + 2), Bytes({0xE8, 0x07}));
    EXPECT_EQ(GetLittleEndian<uint16_t>(typed), 2024);
    PutLittleEndian<int32_t>(typed, -300);
    EXPECT_EQ(GetLittleEndian<int32_t>(typed), -300);
    PutLittleEndian<float>(typed, 0.5f);
    EXPECT_EQ(GetLittleEndian<float>(typed), 0.5f);
}

TEST(ByteCodec, CharBuffersGiveTheSameBytes) {
    char c[4] = {};
    PutI32(c, -300);
    EXPECT_EQ(std::string(c, 4), std::string("\xD4\xFE\xFF\xFF", 4));
    EXPECT_EQ(GetI32(c), -300);
}

// A short string field of 5 characters is 6 bytes: length, characters, zeros past the length.
TEST(ByteCodec, ShortStringLayoutAndCut) {
    struct Case {
        std::string text;
        std::string stored;
        std::string readBack;
    } cases[] = {
        {"", std::string("\0\0\0\0\0\0", 6), ""},
        {"AB", std::string("\x02" "AB\0\0\0", 6), "AB"},
        {"ABCDE", std::string("\x05" "ABCDE", 6), "ABCDE"},
        {"ABCDEFGH", std::string("\x05" "ABCDE", 6), "ABCDE"},  // longer than the field: cut
        {std::string("\xE0\0x", 3), std::string("\x03\xE0\0x\0\0", 6), std::string("\xE0\0x", 3)},
    };
    for (const auto& c : cases) {
        // Bytes around the field show that nothing is written past it.
        std::string buffer(8, '#');
        PutShortString(buffer.data() + 1, 5, c.text);
        EXPECT_EQ(buffer.substr(1, 6), c.stored) << c.text;
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[7], '#');
        EXPECT_EQ(GetShortString(buffer.data() + 1, 5), c.readBack);
        EXPECT_TRUE(ShortStringIntact(buffer.data() + 1, 5));
    }
    // A field never set is an empty view with no storage behind it (a null pointer): it is written as
    // the empty text, without handing the null pointer to the copy (the checking build stops there).
    std::string buffer(8, '#');
    PutShortString(buffer.data() + 1, 5, std::string_view{});
    EXPECT_EQ(buffer.substr(1, 6), std::string(6, '\0'));
    EXPECT_EQ(PutShortStringChars(buffer.data() + 1, 0, std::string_view{}), 0);
}

TEST(ByteCodec, DamagedLengthByteIsNeverTrustedPastTheField) {
    uint8_t field[1 + 4 + 3] = {200, 'W', 'X', 'Y', 'Z', 'n', 'o', 't'};
    EXPECT_EQ(GetShortString(field, 4), "WXYZ");
    EXPECT_EQ(ShortStringView(field, 4), "WXYZ");
    EXPECT_FALSE(ShortStringIntact(field, 4));
    EXPECT_EQ(GetShortStringChars(255, field + 1, 4), "WXYZ");
}

TEST(ByteCodec, SeparateLengthMemberAndZeroFill) {
    char chars[6];
    std::fill(std::begin(chars), std::end(chars), '#');
    const uint8_t length = PutShortStringChars(chars, 6, "Rossi");
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(chars, 6), std::string("Rossi\0", 6));
    EXPECT_EQ(GetShortStringChars(length, chars, 6), "Rossi");

    uint8_t b[4] = {1, 2, 3, 4};
    ZeroFill(b + 1, 2);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), Bytes({1, 0, 0, 4}));
}
