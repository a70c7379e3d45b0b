#pragma once
// Reading a derived copy's bytes as a test sees them, to hold its layout to fixed sizes and offsets: a
// 32-byte header (mark, kind, body length, body checksum), the body, then a tail of entries sorted in
// 4 KB pages whose first keys and checksums the body holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/derived_copy.h"

namespace copy_layout {

struct Copy {
    std::string body, tail;
};

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    EXPECT_LE(offset + sizeof value, bytes.size()) << offset;
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The copy at `path` of `kind`, its header checked: the mark, the kind, the body's length and checksum.
inline Copy Read(const std::string& path, std::string_view kind) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Copy copy;
    EXPECT_GE(bytes.size(), 32u) << path;
    if (bytes.size() < 32) return copy;
    EXPECT_EQ(bytes.substr(0, 8), "BrvCopy2");
    EXPECT_EQ(bytes.substr(8, 8), std::string(kind));
    const auto length = At<uint64_t>(bytes, 16);
    EXPECT_LE(length, bytes.size() - 32);
    if (length > bytes.size() - 32) return copy;
    copy.body = bytes.substr(32, length);
    copy.tail = bytes.substr(32 + length);
    EXPECT_EQ(At<uint64_t>(bytes, 24), platform::CopyBlockChecksum(copy.body.data(), copy.body.size()));
    return copy;
}

// The tail's pages as the body's index at `firsts` describes them: `pages` first keys (the first four
// bytes of each page's first entry), then as many checksums, each of its page's entries.
inline void ExpectPages(const Copy& copy, size_t entrySize, uint64_t pages, size_t firsts) {
    const size_t perPage = 4096 / entrySize;
    ASSERT_EQ(pages, (copy.tail.size() / entrySize + perPage - 1) / perPage);
    for (uint64_t page = 0; page < pages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const size_t from = page * 4096;
        const size_t size = std::min<size_t>(4096, copy.tail.size() - from);
        EXPECT_EQ(At<uint32_t>(copy.body, firsts + 4 * page), At<uint32_t>(copy.tail, from));
        EXPECT_EQ(At<uint64_t>(copy.body, firsts + 4 * pages + 8 * page),
                  platform::CopyBlockChecksum(copy.tail.data() + from, size));
    }
}

}  // namespace copy_layout
