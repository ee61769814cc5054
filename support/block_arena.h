// Memory for a list's nodes and payloads, cut from a few chunks and released
// all together. A large area's entries then cost a handful of allocations
// instead of two each, and the large chunks come from a source the host can
// give (large pages, where it has them).
#ifndef WICKFOLD_SUPPORT_BLOCK_ARENA_H_
#define WICKFOLD_SUPPORT_BLOCK_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace support {

// The size an arena's chunks grow to; a chunk of this size or more is a
// large one, a multiple of it, from the large-chunk source.
inline constexpr std::size_t kLargeChunkBytes = 2 * 1024 * 1024;

// Where arenas get their large chunks. The default is the heap; the program
// installs the host's at start-up.
class LargeChunkSource {
 public:
  virtual ~LargeChunkSource() = default;
  // A block of `bytes` (a multiple of kLargeChunkBytes), or nullptr.
  virtual void* Allocate(std::size_t bytes) = 0;
  // Gives back a block of Allocate's, with its size.
  virtual void Free(void* block, std::size_t bytes) = 0;
};
// The source must outlive every arena (chunks are kept for reuse after an
// arena is gone); nullptr restores the heap.
void SetLargeChunkSource(LargeChunkSource* source);
LargeChunkSource& TheLargeChunkSource();

class BlockArena {
 public:
  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena() { Release(); }

  // A block of at least bytes bytes, aligned for any object (or to alignment,
  // a power of two up to that), or nullptr when memory runs out. It lives
  // until Release.
  void* Allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) {
    // Most blocks fit in the last chunk.
    if (alignment > 0 && alignment <= alignof(std::max_align_t) && bytes > 0) {
      const std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
      const std::size_t size = (bytes + alignment - 1) & ~(alignment - 1);
      if (at <= last_size_ && last_size_ - at >= size) {
        used_ = at + size;
        return last_base_ + at;
      }
    }
    return AllocateInNewChunk(bytes, alignment);
  }
  // Frees every chunk; every block handed out is gone.
  void Release();

 private:
  struct Chunk {
    uint8_t* base;
    std::size_t size;
    LargeChunkSource* large;  // where a large chunk came from; nullptr: new[]
  };
  void* AllocateInNewChunk(std::size_t bytes, std::size_t alignment);
  static std::vector<Chunk>& Pool();
  static bool TakeFromPool(std::size_t size, Chunk* chunk);
  static void FreeChunk(const Chunk& chunk);

  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;          // bytes handed out of the last chunk
  uint8_t* last_base_ = nullptr;  // the last chunk, when there is one
  std::size_t last_size_ = 0;
};

}  // namespace support

#endif  // WICKFOLD_SUPPORT_BLOCK_ARENA_H_
