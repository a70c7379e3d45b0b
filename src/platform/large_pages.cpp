#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

// `bytes` of new memory aligned on `alignment`: mapped with room to spare, then the parts before and
// after the aligned range are given back.
void* MapAligned(std::size_t bytes, std::size_t alignment) {
    const std::size_t mapped = bytes + (alignment > large_pages_detail::kPage ? alignment : 0);
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* MapLargePages(std::size_t bytes, std::size_t alignment) {
    void* memory = MapAligned(bytes, alignment);
    (void)::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void* MapFilledPages(std::size_t bytes, std::size_t alignment) {
    void* memory = MapAligned(bytes, alignment);
    // Every page at once (a system without this fills them as they are first written).
    (void)::madvise(memory, bytes, MADV_POPULATE_WRITE);
    return memory;
}

void* MapFilledLargePages(std::size_t bytes) {
    void* memory = MapAligned(bytes, large_pages_detail::kLargePage);
    (void)::madvise(memory, bytes, MADV_HUGEPAGE);
    (void)::madvise(memory, bytes, MADV_POPULATE_WRITE);
    return memory;
}

void UnmapLargePages(void* memory, std::size_t bytes) noexcept {
    if (memory) (void)::munmap(memory, bytes);
}

}  // namespace platform
