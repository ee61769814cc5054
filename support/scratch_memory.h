// Memory for the large arrays a sort needs for a moment. Blocks of
// kScratchBlockBytes and more are laid one after another in large chunks
// from the arenas' source (large pages, where the host has them), so a large
// sort's arrays fault in as a few large pages instead of as thousands of
// small ones; smaller blocks come from the heap. A chunk goes back to the
// source once every block cut from it is freed.
#ifndef WICKFOLD_SUPPORT_SCRATCH_MEMORY_H_
#define WICKFOLD_SUPPORT_SCRATCH_MEMORY_H_

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace support {

inline constexpr std::size_t kScratchBlockBytes = 256 * 1024;

// A block of `bytes` (kScratchBlockBytes or more), aligned for any object
// (and to a cache line where the chunk is), or nullptr when memory runs out.
// Give it back with FreeScratchBlock.
void* AllocateScratchBlock(std::size_t bytes);
void FreeScratchBlock(void* block);
// How many chunks hold blocks not yet freed, for tests.
std::size_t ScratchChunksInUse();

template <class T>
struct ScratchAllocator {
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t), "blocks fit any object");

  ScratchAllocator() = default;
  template <class U>
  ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kScratchBlockBytes) return static_cast<T*>(::operator new(bytes));
    void* block = AllocateScratchBlock(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kScratchBlockBytes) {
      ::operator delete(p);
    } else {
      FreeScratchBlock(p);
    }
  }
  template <class U>
  bool operator==(const ScratchAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;

}  // namespace support

#endif  // WICKFOLD_SUPPORT_SCRATCH_MEMORY_H_
