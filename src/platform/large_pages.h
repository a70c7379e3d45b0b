#pragma once
// Memory for the large tables a first look fills at once (the names of a folder of fifty thousand
// files, the index of a register of as many records): backed by large pages where the system allows
// them, so that filling a table takes a few page faults instead of one per 4 KB page, which on a first
// build cost more than the work itself.
#include <cstddef>
#include <new>

namespace platform {

// `bytes` (a multiple of `alignment`, a power of two of at least a page) of new memory aligned on
// `alignment`, asked to be backed by large pages; throws std::bad_alloc when none can be had.
void* MapLargePages(std::size_t bytes, std::size_t alignment);
// Gives back what MapLargePages gave, with the same `bytes`.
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
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kFromBytes = std::size_t(1) << 20;  // smaller tables: the ordinary heap
constexpr bool Large(std::size_t bytes) { return !kPlain && bytes >= kFromBytes; }
constexpr std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
}  // namespace large_pages_detail

// The allocator of such tables (std::vector, std::basic_string): from 1 MB on, large pages.
template <typename T>
struct LargeTableAllocator {
    using value_type = T;
    LargeTableAllocator() = default;
    template <typename U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (!large_pages_detail::Large(bytes)) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(
            MapLargePages(large_pages_detail::Rounded(bytes), large_pages_detail::kLargePage));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (!large_pages_detail::Large(bytes))
            ::operator delete(p);
        else
            UnmapLargePages(p, large_pages_detail::Rounded(bytes));
    }
    template <typename U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform
