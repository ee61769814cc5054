/*
 * Cuts large temporary blocks one after another from big chunks and counts how many of each
 * chunk's blocks are still held. Freeing finds the chunk by address and lowers its count; the
 * space is not cut again, and the whole chunk goes back at zero. One mutex guards the list of
 * chunks, which all callers share.
 */
#include "support/scratch_memory.h"

#include <cstdint>
#include <mutex>

#include "support/block_arena.h"

namespace support {
namespace {

struct ScratchChunk {
  uint8_t* base;
  std::size_t size;
  std::size_t used;  // bytes cut from the front
  std::size_t live;  // blocks not yet freed
  // Kept per chunk, so that it goes back to the source that gave it even if another has been set
  // since.
  LargeChunkSource* source;
};

// Blocks are cut in whole cache lines.
constexpr std::size_t kBlockAlignment = 64;

struct ScratchChunks {
  std::mutex mutex;
  std::vector<ScratchChunk> chunks;  // the last one is cut from next
};

ScratchChunks& Chunks() {
  // Never destroyed: a vector of a static object may free its block at exit.
  static auto* chunks = new ScratchChunks();
  return *chunks;
}

// Rounds up to a multiple: 614401 bytes to 64 gives 614464.
std::size_t RoundUp(std::size_t bytes, std::size_t to) {
  return (bytes + to - 1) / to * to;
}

}  // namespace

void* AllocateScratchBlock(std::size_t bytes) {
  // Without this limit the additions in RoundUp could wrap and turn a huge request into a small
  // block.
  if (bytes > std::numeric_limits<std::size_t>::max() - kLargeChunkBytes) return nullptr;
  bytes = RoundUp(bytes, kBlockAlignment);
  ScratchChunks& all = Chunks();
  std::lock_guard<std::mutex> lock(all.mutex);
  if (!all.chunks.empty()) {
    ScratchChunk& last = all.chunks.back();
    if (last.size - last.used >= bytes) {
      uint8_t* block = last.base + last.used;
      last.used += bytes;
      ++last.live;
      return block;
    }
  }
  LargeChunkSource& source = TheLargeChunkSource();
  const std::size_t size = RoundUp(bytes, kLargeChunkBytes);
  auto* base = static_cast<uint8_t*>(source.Allocate(size));
  if (base == nullptr) return nullptr;
  try {
    all.chunks.push_back(ScratchChunk{base, size, bytes, 1, &source});
  } catch (const std::bad_alloc&) {
    // The list may fail to grow; the new chunk would then have no record to free it by.
    source.Free(base, size);
    return nullptr;
  }
  return base;
}

void FreeScratchBlock(void* block) {
  if (block == nullptr) return;
  const auto* at = static_cast<const uint8_t*>(block);
  ScratchChunks& all = Chunks();
  std::lock_guard<std::mutex> lock(all.mutex);
  for (std::size_t i = all.chunks.size(); i-- > 0;) {
    ScratchChunk& chunk = all.chunks[i];
    if (at < chunk.base || at >= chunk.base + chunk.size) continue;
    if (--chunk.live == 0) {
      chunk.source->Free(chunk.base, chunk.size);
      all.chunks.erase(all.chunks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

std::size_t ScratchChunksInUse() {
  ScratchChunks& all = Chunks();
  std::lock_guard<std::mutex> lock(all.mutex);
  return all.chunks.size();
}

}  // namespace support
