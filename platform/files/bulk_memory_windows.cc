#include "platform/files/bulk_memory.h"

#include "platform/process/windows_api.h"

namespace platform {

// Committed pages come zero-filled. Large pages need a privilege a sysop's
// account seldom has, so plain pages serve.
void* AllocateBulk(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeBulk(void* block, std::size_t) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
