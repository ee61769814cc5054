// Memory for a list's nodes and payloads, cut from a few chunks and released
// all together. A large area's entries then cost a handful of allocations
// instead of two each, and the large chunks sit on large pages where the host
// has them.
#ifndef WICKFOLD_SUPPORT_BLOCK_ARENA_H_
#define WICKFOLD_SUPPORT_BLOCK_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace support {

class BlockArena {
 public:
  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena() { Release(); }

  // A block of at least bytes bytes, aligned for any object (or to alignment,
  // a power of two up to that), or nullptr when memory runs out. It lives
  // until Release.
  void* Allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));
  // Frees every chunk; every block handed out is gone.
  void Release();

 private:
  struct Chunk {
    uint8_t* base;
    std::size_t size;
    bool bulk;  // from platform::AllocateBulk
  };
  static std::vector<Chunk>& Pool();
  static bool TakeFromPool(std::size_t size, Chunk* chunk);
  static void FreeChunk(const Chunk& chunk);

  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;  // bytes handed out of the last chunk
};

}  // namespace support

#endif  // WICKFOLD_SUPPORT_BLOCK_ARENA_H_
