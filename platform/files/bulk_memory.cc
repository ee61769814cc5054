#include "platform/files/bulk_memory.h"

namespace platform {
namespace {

static_assert(kBulkBlockBytes == support::kLargeChunkBytes,
              "an arena's large chunks are whole bulk blocks");

class BulkChunkSource : public support::LargeChunkSource {
 public:
  void* Allocate(std::size_t bytes) override { return AllocateBulk(bytes); }
  void Free(void* block, std::size_t bytes) override { FreeBulk(block, bytes); }
};

}  // namespace

support::LargeChunkSource& BulkChunks() {
  // Never destroyed: arenas keep chunks for reuse until the process ends.
  static auto* const source = new BulkChunkSource();
  return *source;
}

}  // namespace platform
