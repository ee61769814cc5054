#include "support/block_arena.h"

#include <algorithm>
#include <new>

namespace support {
namespace {

class HeapChunks : public LargeChunkSource {
 public:
  void* Allocate(std::size_t bytes) override { return new (std::nothrow) uint8_t[bytes]; }
  void Free(void* block, std::size_t) override { delete[] static_cast<uint8_t*>(block); }
};

HeapChunks g_heap_chunks;
LargeChunkSource* g_large_chunks = &g_heap_chunks;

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

void SetLargeChunkSource(LargeChunkSource* source) {
  g_large_chunks = source != nullptr ? source : &g_heap_chunks;
}

LargeChunkSource& TheLargeChunkSource() { return *g_large_chunks; }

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
  if (chunk.large != nullptr) {
    chunk.large->Free(chunk.base, chunk.size);
  } else {
    delete[] chunk.base;
  }
}

void* BlockArena::AllocateInNewChunk(std::size_t bytes, std::size_t alignment) {
  alignment = std::clamp<std::size_t>(alignment, 1, kAlignment);
  bytes = RoundUp(std::max<std::size_t>(bytes, 1), alignment);
  if (!chunks_.empty()) used_ = std::min(RoundUp(used_, alignment), chunks_.back().size);
  if (chunks_.empty() || chunks_.back().size - used_ < bytes) {
    // Chunks grow eightfold from 64 KB to the large-page size (64 KB, 512 KB,
    // then large chunks): a small list stays small, and a large one soon
    // comes to large pages, which fault in far faster than as many bytes of
    // small ones.
    std::size_t size = std::min(
        kFirstChunk << std::min<std::size_t>(3 * chunks_.size(), 8), kLargeChunkBytes);
    size = std::max(size, bytes);
    const bool large = size >= kLargeChunkBytes;
    Chunk chunk{nullptr, size, large ? g_large_chunks : nullptr};
    if (large) chunk.size = RoundUp(size, kLargeChunkBytes);
    if (!TakeFromPool(chunk.size, &chunk)) {
      chunk.base = large ? static_cast<uint8_t*>(g_large_chunks->Allocate(chunk.size))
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
