#include "archives/element_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVORIA_ELEMENT_MEMORY_PLAIN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BREVORIA_ELEMENT_MEMORY_PLAIN 1
#endif

namespace archives {

#ifdef BREVORIA_ELEMENT_MEMORY_PLAIN

// The checking build gives every piece its own allocation, so that the address checker sees each
// element and text on its own (an overrun, a use after release, a leak).
constexpr std::size_t kPlainAlignment = 64;

void* AllocateElementMemory(std::size_t bytes, std::size_t) {
    return ::operator new(bytes ? bytes : 1, std::align_val_t(kPlainAlignment));
}

void ReleaseElementMemory(void* piece) noexcept {
    if (piece) ::operator delete(piece, std::align_val_t(kPlainAlignment));
}

void LetGoOfElementBlock() noexcept {}

std::size_t ElementMemoryInUse() { return 0; }

std::size_t ElementMemoryKeptForReuse() { return 0; }

void TrimElementMemory() {}

#else

namespace {

// Blocks are aligned on their size, so that the block of any piece is its address with the low bits
// cleared; a piece larger than a quarter of a block gets a block of its own (a multiple of the size).
constexpr std::size_t kBlockBytes = std::size_t(4) << 20;
constexpr std::size_t kLargePiece = kBlockBytes / 4;

struct alignas(64) BlockHeader {
    std::size_t live = 0;      // pieces not yet released
    std::size_t used = 0;      // bytes from the block's start handed out (header included)
    std::size_t capacity = 0;  // bytes of the block
};

// The block the calling thread is filling. A block no thread fills any more (its thread let go of
// it, or moved on to a new block) is given back when its last piece is. The library is linked into
// executables only: the variable is reached at a fixed offset, as fast as a plain global.
thread_local BlockHeader* t_current __attribute__((tls_model("local-exec"))) = nullptr;
std::atomic<std::size_t> g_inUse{0};

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A block of `bytes` (a multiple of kBlockBytes) aligned on kBlockBytes: mapped with room to spare,
// then the parts before and after the aligned range are given back.
BlockHeader* MapBlock(std::size_t bytes) {
    const std::size_t mapped = bytes + kBlockBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, kBlockBytes);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    // Large pages, where the system allows them, make filling a block a few page faults instead of
    // a thousand.
    (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    auto* block = new (reinterpret_cast<void*>(aligned)) BlockHeader;
    block->used = sizeof(BlockHeader);
    block->capacity = bytes;
    g_inUse.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

// Blocks given back are kept for the next ones, up to kKeptBlocks (an archive of 100,000 clients is 32
// blocks): loading an archive again (another workstation changed it) then fills memory that is already
// the program's, instead of pages the system must clear first, which cost a third of the load. A kept
// block's pages are marked free: under memory pressure the system takes them back, and the block is
// then filled with cleared pages like a new one.
constexpr std::size_t kKeptBlocks = 64;
std::mutex g_keptMutex;
BlockHeader* g_kept[kKeptBlocks];
std::size_t g_keptCount = 0;

BlockHeader* TakeKeptBlock() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    return g_keptCount ? g_kept[--g_keptCount] : nullptr;
}

void GiveBackBlock(BlockHeader* block) {
    g_inUse.fetch_sub(block->capacity, std::memory_order_relaxed);
    if (block->capacity == kBlockBytes) {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        if (g_keptCount < kKeptBlocks && madvise(block, kBlockBytes, MADV_FREE) == 0) {
            g_kept[g_keptCount++] = block;
            return;
        }
    }
    munmap(block, block->capacity);
}

// A standard block: a kept one when there is one, else a new mapping.
BlockHeader* NewBlock() {
    BlockHeader* block = TakeKeptBlock();
    if (!block) return MapBlock(kBlockBytes);
    block = new (block) BlockHeader;
    block->used = sizeof(BlockHeader);
    block->capacity = kBlockBytes;
    g_inUse.fetch_add(kBlockBytes, std::memory_order_relaxed);
    return block;
}

// The thread's next block; the one it leaves is given back at once when no piece of it is left. Kept
// out of the allocation's own code, which runs for every piece.
[[gnu::noinline]] BlockHeader* StartNewBlock() {
    BlockHeader* previous = t_current;
    t_current = NewBlock();
    if (previous && previous->live == 0) GiveBackBlock(previous);
    return t_current;
}

BlockHeader* BlockOf(void* piece) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockBytes - 1));
}

}  // namespace

void* AllocateElementMemory(std::size_t bytes, std::size_t alignment) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargePiece) {
        BlockHeader* own = MapBlock(RoundUp(sizeof(BlockHeader) + bytes, kBlockBytes));
        own->used = own->capacity;
        own->live = 1;
        return reinterpret_cast<char*>(own) + sizeof(BlockHeader);
    }
    BlockHeader* current = t_current;
    std::size_t offset = current ? RoundUp(current->used, alignment) : 0;
    if (!current || offset + bytes > current->capacity) {
        current = StartNewBlock();
        offset = RoundUp(current->used, alignment);
    }
    current->used = offset + bytes;
    ++current->live;
    return reinterpret_cast<char*>(current) + offset;
}

void ReleaseElementMemory(void* piece) noexcept {
    if (!piece) return;
    BlockHeader* block = BlockOf(piece);
    if (--block->live > 0) return;
    // The block being filled is started again from its beginning; any other is given back.
    if (block == t_current) block->used = sizeof(BlockHeader);
    else GiveBackBlock(block);
}

void LetGoOfElementBlock() noexcept {
    BlockHeader* block = t_current;
    t_current = nullptr;
    if (block && block->live == 0) GiveBackBlock(block);
}

std::size_t ElementMemoryInUse() { return g_inUse.load(std::memory_order_relaxed); }

std::size_t ElementMemoryKeptForReuse() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    return g_keptCount * kBlockBytes;
}

void TrimElementMemory() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    while (g_keptCount) munmap(g_kept[--g_keptCount], kBlockBytes);
}

#endif

}  // namespace archives
