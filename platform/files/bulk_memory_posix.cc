/*
 * Gives out zero-filled blocks, aligned to 2 MB through mmap on Linux and from the C++ heap on
 * other hosts, each branch pairing its own AllocateBulk with the FreeBulk that can release it.
 */
#include "platform/files/bulk_memory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

#if defined(__linux__)

void* AllocateBulk(std::size_t bytes) {
  // Map an aligned stretch: large pages only back whole aligned 2 MB spans.
  const std::size_t span = bytes + kBulkBlockBytes;
  void* mapped =
      mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  // Rounds up to the next 2 MB boundary; the extra block in span keeps the result inside the
  // mapping. A start of 0x7f0000123000 gives 0x7f0000200000, a head of 0xDD000 and a tail of
  // 0x123000.
  const std::uintptr_t aligned =
      (start + kBulkBlockBytes - 1) & ~static_cast<std::uintptr_t>(kBulkBlockBytes - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = span - head - bytes;
  if (head > 0) munmap(mapped, head);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint; refused, the block still works
#endif
  return block;
}

void FreeBulk(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, bytes);
}

#else

void* AllocateBulk(std::size_t bytes) {
  // The trailing () zero-fills the array, which new alone would not do.
  auto* block = new (std::nothrow) unsigned char[bytes]();
  return block;
}

void FreeBulk(void* block, std::size_t) { delete[] static_cast<unsigned char*>(block); }

#endif

}  // namespace platform
