#pragma once
// Memory for the large tables a first look fills at once (the names of a folder of fifty thousand
// files, the index of a register of as many records): mapped and
// filled in one call to the system, so that a table costs no page fault per 4 KB page, which on a first
// build cost more than the work itself (a fault per page is several microseconds on a virtual machine).
// Tables of 2 MB or more are aligned so that the system may back them by large pages where it has them
// at hand; they are not asked for, since finding one on a busy machine can cost milliseconds, and a
// table is therefore mapped only to its last 4 KB page (rounding it up to a whole large page would fill
// up to 2 MB that no large page ever backs).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// `bytes` (a multiple of `alignment`, a power of two of at least a page) of new memory aligned on
// `alignment`, asked to be backed by large pages (blocks filled bit by bit, as the element memory's);
// throws std::bad_alloc when none can be had.
void* MapLargePages(std::size_t bytes, std::size_t alignment);
// The same, its pages filled at once instead (tables filled whole as soon as they are made).
void* MapFilledPages(std::size_t bytes, std::size_t alignment);
// The same, asked to be backed by large pages and filled at once (`bytes` a multiple of 2 MB).
void* MapFilledLargePages(std::size_t bytes);
// Gives back what MapLargePages, MapFilledPages or MapFilledLargePages gave, with the same `bytes`.
void UnmapLargePages(void* memory, std::size_t bytes) noexcept;

namespace large_pages_detail {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlain = true;  // the address checker sees every table as an allocation of its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlain = true;
#else
constexpr bool kPlain = false;
#endif
#else
constexpr bool kPlain = false;
#endif
constexpr std::size_t kPage = 4096;
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kFromBytes = std::size_t(128) << 10;  // smaller tables: the ordinary heap
constexpr bool Large(std::size_t bytes) { return !kPlain && bytes >= kFromBytes; }
constexpr std::size_t Alignment(std::size_t bytes) { return bytes >= kLargePage ? kLargePage : kPage; }
constexpr std::size_t Rounded(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
}  // namespace large_pages_detail

namespace large_pages_detail {
// How each kind of block is mapped: from which size, to which size, and how.
struct FilledTables {
    static bool Mapped(std::size_t bytes) { return Large(bytes); }
    static std::size_t Size(std::size_t bytes) { return Rounded(bytes); }
    static void* Map(std::size_t bytes) { return MapFilledPages(Size(bytes), Alignment(bytes)); }
};
struct FilledLargePages {
    static constexpr std::size_t kFrom = std::size_t(256) << 10;
    static bool Mapped(std::size_t bytes) { return !kPlain && bytes >= kFrom; }
    static std::size_t Size(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
    static void* Map(std::size_t bytes) { return MapFilledLargePages(Size(bytes)); }
};
// An allocator whose blocks the policy maps (the smaller ones come from the ordinary heap).
template <typename T, typename Policy>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U, Policy>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (!Policy::Mapped(bytes)) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(Policy::Map(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (!Policy::Mapped(bytes))
            ::operator delete(p);
        else
            UnmapLargePages(p, Policy::Size(bytes));
    }
    template <typename U>
    bool operator==(const MappedAllocator<U, Policy>&) const noexcept {
        return true;
    }
};
}  // namespace large_pages_detail

// The allocator of such tables (std::vector, std::basic_string): from 128 KB on, mapped and filled at once.
template <typename T>
using LargeTableAllocator = large_pages_detail::MappedAllocator<T, large_pages_detail::FilledTables>;

// The allocator of the tables a look-up builds from a whole list before it answers (a million elements'
// places, where each of their codes stands), while the user waits: from 256 KB on, whole large pages
// filled at once. A fault for each 4 KB page written for the first time costs, on a virtual machine,
// more than walking the list the table is made from; a large page costs one fault for 512 of them. The
// price is the room up to the next 2 MB, which a table of this size is worth.
template <typename T>
using LargeFilledTableAllocator = large_pages_detail::MappedAllocator<T, large_pages_detail::FilledLargePages>;

// `table` made `count` zeros (new memory when it needs more than it holds: what it held is not copied).
template <typename T>
void AssignZeroes(std::vector<T, LargeTableAllocator<T>>& table, std::size_t count) {
    static_assert(std::is_trivial_v<T>);
    table.assign(count, T{});
}

}  // namespace platform
