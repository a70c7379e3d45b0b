#pragma once
// Memory of the archive elements and their record texts. An archive of 100,000 clients is 100,000
// list nodes and 100,000 texts of 1.5 KB: allocated one by one they cost more than reading the file
// (one heap call and a fresh page per element). Here they are cut from a few large blocks, one after
// the other in the order they are made, so a load fills memory front to back and a walk of the list
// reads it front to back. A block is given back when the last piece cut from it is released, and kept
// for the next blocks (as many as were ever held at once, pages the system may take back once the
// memory is settled) unless trimmed.
//
// Each thread cuts from a block of its own: the archives' records read at start on a thread beside
// the main one are cut from that thread's blocks, never from the block the main thread is filling.
// A piece is released by the thread that cut it, or by another one once that thread has ended or
// has been joined (a block's count of pieces is not shared between threads that run at once).
#include <cstddef>

namespace archives {

// Room for `bytes` at `alignment` (a power of two, at most 64); never null (std::bad_alloc).
void* AllocateElementMemory(std::size_t bytes, std::size_t alignment);
// Gives back a piece from AllocateElementMemory; null does nothing.
void ReleaseElementMemory(void* piece) noexcept;

// The calling thread cuts no more pieces: the block it was filling is given back once its last piece
// is released (at once when it holds none). A thread other than the main one calls it before it ends.
void LetGoOfElementBlock() noexcept;

// Bytes of the blocks held now (what the elements and texts take from the system).
std::size_t ElementMemoryInUse();
// Bytes of the blocks given back and kept for the next ones (not counted above): the system may take
// their pages back at any time.
std::size_t ElementMemoryKeptForReuse();
// Marks the pages of the blocks kept since the last call as free for the system to take back (it
// takes them only when it runs short). Called at the end of a load, so that the blocks a load gives
// back and at once fills again are not marked in between.
void SettleElementMemory();
// Gives the kept blocks back to the system, as malloc_trim does for the heap.
void TrimElementMemory();

}  // namespace archives
