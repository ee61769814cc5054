#include "support/block_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace support {
namespace {

// Blocks of every size, across chunk boundaries and past the large-page size,
// are aligned, writable and never overlap; a released arena can be used again.
TEST(BlockArena, BlocksAreAlignedAndSeparateAcrossChunks) {
  BlockArena arena;
  for (int round = 0; round < 2; ++round) {
    struct Block {
      uint8_t* at;
      std::size_t size;
    };
    std::vector<Block> blocks;
    const std::size_t sizes[] = {1, 17, 188, 192, 4096, 65536};
    for (int i = 0; i < 30000; ++i) {
      std::size_t size = sizes[i % 6];
      if (i % 5000 == 0) size = 3 * 1024 * 1024;  // now and then past a large page
      auto* at = static_cast<uint8_t*>(arena.Allocate(size));
      ASSERT_NE(at, nullptr);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u);
      std::memset(at, i & 0xFF, size);
      blocks.push_back({at, size});
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const uint8_t want = static_cast<uint8_t>(i & 0xFF);
      ASSERT_EQ(blocks[i].at[0], want) << i;
      ASSERT_EQ(blocks[i].at[blocks[i].size - 1], want) << i;
    }
    arena.Release();
  }
}

}  // namespace
}  // namespace support
