#include "support/block_arena.h"

#include <algorithm>
#include <new>

#include "platform/bulk_memory.h"

namespace support {
namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kFirstChunk = 64 * 1024;

// Chunks a released arena leaves for the next one: a run makes a list per
// area, and warm memory spares the page faults of fresh memory.
constexpr std::size_t kPoolBytes = 8 * 1024 * 1024;
constexpr std::size_t kPoolChunks = 64;

std::size_t RoundUp(std::size_t bytes, std::size_t to) {
  return (bytes + to - 1) / to * to;
}

}  // namespace

std::vector<BlockArena::Chunk>& BlockArena::Pool() {
  // Never destroyed: lists that outlive main (module-wide ones) still release
  // their chunks into it at exit.
  static auto* pool = [] {
    auto* chunks = new std::vector<Chunk>();
    chunks->reserve(kPoolChunks);
    return chunks;
  }();
  return *pool;
}

bool BlockArena::TakeFromPool(std::size_t size, Chunk* chunk) {
  std::vector<Chunk>& pool = Pool();
  for (std::size_t i = pool.size(); i-- > 0;) {
    if (pool[i].size == size) {
      *chunk = pool[i];
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

void BlockArena::FreeChunk(const Chunk& chunk) {
  if (chunk.bulk) {
    platform::FreeBulk(chunk.base, chunk.size);
  } else {
    delete[] chunk.base;
  }
}

void* BlockArena::AllocateInNewChunk(std::size_t bytes, std::size_t alignment) {
  alignment = std::clamp<std::size_t>(alignment, 1, kAlignment);
  bytes = RoundUp(std::max<std::size_t>(bytes, 1), alignment);
  if (!chunks_.empty()) used_ = std::min(RoundUp(used_, alignment), chunks_.back().size);
  if (chunks_.empty() || chunks_.back().size - used_ < bytes) {
    // Chunks double from 64 KB up to the large-page size, so a small list
    // stays small and a large one needs few chunks.
    std::size_t size = std::min(kFirstChunk << std::min<std::size_t>(chunks_.size(), 8),
                                platform::kBulkBlockBytes);
    size = std::max(size, bytes);
    Chunk chunk{nullptr, size, size >= platform::kBulkBlockBytes};
    if (chunk.bulk) chunk.size = RoundUp(size, platform::kBulkBlockBytes);
    if (!TakeFromPool(chunk.size, &chunk)) {
      chunk.base = chunk.bulk ? static_cast<uint8_t*>(platform::AllocateBulk(chunk.size))
                              : new (std::nothrow) uint8_t[chunk.size];
      if (chunk.base == nullptr) return nullptr;
    }
    try {
      chunks_.push_back(chunk);
    } catch (const std::bad_alloc&) {
      FreeChunk(chunk);
      return nullptr;
    }
    used_ = 0;
    last_base_ = chunk.base;
    last_size_ = chunk.size;
  }
  void* block = chunks_.back().base + used_;
  used_ += bytes;
  return block;
}

void BlockArena::Release() {
  std::vector<Chunk>& pool = Pool();
  std::size_t pooled = 0;
  for (const Chunk& chunk : pool) pooled += chunk.size;
  for (const Chunk& chunk : chunks_) {
    if (pool.size() < kPoolChunks && pooled + chunk.size <= kPoolBytes) {
      pool.push_back(chunk);  // within the reserved capacity: cannot throw
      pooled += chunk.size;
    } else {
      FreeChunk(chunk);
    }
  }
  chunks_.clear();
  used_ = 0;
  last_base_ = nullptr;
  last_size_ = 0;
}

}  // namespace support
