// Large blocks of memory straight from the operating system, for allocators
// that hand them out in pieces.
#ifndef WICKFOLD_PLATFORM_FILES_BULK_MEMORY_H_
#define WICKFOLD_PLATFORM_FILES_BULK_MEMORY_H_

#include <cstddef>

#include "support/block_arena.h"

namespace platform {

// The size the host's large pages come in; a bulk block of this size (or a
// multiple) is laid on such pages where the host allows it, which saves most
// of the page faults of filling it.
inline constexpr std::size_t kBulkBlockBytes = 2 * 1024 * 1024;

// A zero-filled block of bytes (a multiple of kBulkBlockBytes), or nullptr
// when the system refuses. Release it with FreeBulk and the same size.
void* AllocateBulk(std::size_t bytes);
void FreeBulk(void* block, std::size_t bytes);

// Bulk blocks as the arenas' large chunks, for support::SetLargeChunkSource.
support::LargeChunkSource& BulkChunks();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_BULK_MEMORY_H_
