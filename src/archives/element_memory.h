#pragma once
// Memory of the archive elements and their record texts. An archive of 100,000 clients is 100,000
// list nodes and 100,000 texts of 1.5 KB: allocated one by one they cost more than reading the file
// (one heap call and a fresh page per element). Here they are cut from a few large blocks, one after
// the other in the order they are made, so a load fills memory front to back and a walk of the list
// reads it front to back. A block is returned when the last piece cut from it is released.
//
// The program is single-threaded: these routines are called from the main thread only.
#include <cstddef>

namespace archives {

// Room for `bytes` at `alignment` (a power of two, at most 64); never null (std::bad_alloc).
void* AllocateElementMemory(std::size_t bytes, std::size_t alignment);
// Gives back a piece from AllocateElementMemory; null does nothing.
void ReleaseElementMemory(void* piece) noexcept;

// Bytes of the blocks held now (what the elements and texts take from the system).
std::size_t ElementMemoryInUse();

}  // namespace archives
