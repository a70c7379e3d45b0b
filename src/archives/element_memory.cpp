#include "archives/element_memory.h"

#include "platform/large_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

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

void SettleElementMemory() {}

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

// `bytes` (a multiple of kBlockBytes) of new memory aligned on kBlockBytes. Large pages, where the
// system allows them, make filling a block a few page faults instead of a thousand.
void* MapAligned(std::size_t bytes) { return platform::MapLargePages(bytes, kBlockBytes); }

// A block counted as held, its header at its start.
BlockHeader* StartBlock(void* memory, std::size_t bytes) {
    auto* block = new (memory) BlockHeader;
    block->used = sizeof(BlockHeader);
    block->capacity = bytes;
    g_inUse.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

BlockHeader* MapBlock(std::size_t bytes) { return StartBlock(MapAligned(bytes), bytes); }

// Blocks given back are kept for the next ones, as many as were ever held at once: loading an archive
// again (another workstation changed it) then fills memory that is already the program's, instead of
// pages the system must clear first, which cost a third of the load. A bound below that (an archive of
// 100,000 clients is 32 blocks, one of 1,000,000 is 320) would hand the largest archives, the ones
// whose reload is longest, new pages for all of their blocks past the bound.
// A kept block's pages are marked free only when the memory is settled (SettleElementMemory, at the end
// of every load): a load frees the archive's elements and at once fills the same blocks again, and
// marking them free in between would cost a sixth of that load. Once marked, under memory pressure the
// system takes them back, and the block is then filled with cleared pages like a new one: keeping a
// block costs address space, not memory the system cannot have.
// g_kept is a stack: its first g_settledCount blocks are marked free, the ones above them are not, and
// the top one, taken first, is the last given back. Its room is made when a block is mapped (where an
// allocation may fail), so that giving a block back never allocates.
// The stack is never destroyed: elements of archives released at the program's exit give their blocks
// back after every destructor of this file has run.
std::mutex g_keptMutex;
std::vector<BlockHeader*>& g_kept = *new std::vector<BlockHeader*>;
std::size_t g_settledCount = 0;
std::size_t g_standardBlocks = 0;  // standard blocks mapped and not unmapped: held or kept

BlockHeader* TakeKeptBlock() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_kept.empty()) return nullptr;
    BlockHeader* block = g_kept.back();
    g_kept.pop_back();
    g_settledCount = std::min(g_settledCount, g_kept.size());
    return block;
}

// Keeps a standard block that holds no piece; false when there is no room made for it (never, as every
// standard block has its room from its mapping on).
bool KeepBlock(BlockHeader* block) {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_kept.size() == g_kept.capacity()) return false;
    g_kept.push_back(block);
    return true;
}

// A new standard block, with room made to keep it once it is given back.
BlockHeader* MapStandardBlock() {
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        if (g_kept.capacity() < g_standardBlocks + 1)
            g_kept.reserve(std::max<std::size_t>(64, 2 * (g_standardBlocks + 1)));
        ++g_standardBlocks;
    }
    try {
        return MapBlock(kBlockBytes);
    } catch (...) {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        --g_standardBlocks;
        throw;
    }
}

void UnmapStandardBlock(BlockHeader* block) {
    munmap(block, kBlockBytes);
    std::lock_guard<std::mutex> lock(g_keptMutex);
    --g_standardBlocks;
}

void GiveBackBlock(BlockHeader* block) {
    g_inUse.fetch_sub(block->capacity, std::memory_order_relaxed);
    if (block->capacity != kBlockBytes) munmap(block, block->capacity);
    else if (!KeepBlock(block)) UnmapStandardBlock(block);
}

// A standard block: a kept one when there is one, else a new mapping.
BlockHeader* NewBlock() {
    BlockHeader* block = TakeKeptBlock();
    return block ? StartBlock(block, kBlockBytes) : MapStandardBlock();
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
    return g_kept.size() * kBlockBytes;
}

void SettleElementMemory() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (; g_settledCount < g_kept.size(); ++g_settledCount)
        if (madvise(g_kept[g_settledCount], kBlockBytes, MADV_FREE) != 0) break;
    // A block the system refused to mark stays resident; it is used again all the same.
    g_settledCount = g_kept.size();
}

void TrimElementMemory() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (BlockHeader* block : g_kept) munmap(block, kBlockBytes);
    g_standardBlocks -= g_kept.size();
    g_kept.clear();
    g_settledCount = 0;
}

#endif

}  // namespace archives
