#include "support/scratch_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "support/block_arena.h"

namespace support {
namespace {

// Large chunks from the heap, counted; refuses every one when told to.
class CountedChunks : public LargeChunkSource {
 public:
  bool refuse = false;
  std::vector<std::size_t> given, taken_back;

  void* Allocate(std::size_t bytes) override {
    if (refuse) return nullptr;
    given.push_back(bytes);
    return new uint8_t[bytes];
  }
  void Free(void* block, std::size_t bytes) override {
    taken_back.push_back(bytes);
    delete[] static_cast<uint8_t*>(block);
  }
};

class ScratchMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = &TheLargeChunkSource();
    SetLargeChunkSource(&chunks_);
  }
  void TearDown() override { SetLargeChunkSource(before_); }
  CountedChunks chunks_;
  LargeChunkSource* before_ = nullptr;
};

// Large blocks lie one after another in a shared chunk, aligned and apart;
// one larger than a chunk gets a chunk of its own, rounded up; a chunk goes
// back once its last block is freed, and small blocks never take one.
TEST_F(ScratchMemoryTest, LargeBlocksShareChunksThatGoBackWhenTheirLastBlockIsFreed) {
  ASSERT_EQ(ScratchChunksInUse(), 0u);
  {
    ScratchVector<uint32_t> small(1000, 7);
    EXPECT_TRUE(chunks_.given.empty());
  }
  auto* a = static_cast<uint8_t*>(AllocateScratchBlock(600 * 1024 + 1));
  auto* b = static_cast<uint8_t*>(AllocateScratchBlock(600 * 1024));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(chunks_.given, std::vector<std::size_t>{kLargeChunkBytes});
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
  EXPECT_GE(b, a + 600 * 1024 + 1);
  std::memset(a, 0xAA, 600 * 1024 + 1);
  std::memset(b, 0xBB, 600 * 1024);
  EXPECT_EQ(a[600 * 1024], 0xAA);

  auto* c = static_cast<uint8_t*>(AllocateScratchBlock(3 * 1024 * 1024));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(chunks_.given.back(), 2 * kLargeChunkBytes);
  EXPECT_EQ(ScratchChunksInUse(), 2u);

  FreeScratchBlock(a);
  EXPECT_TRUE(chunks_.taken_back.empty());  // b still lives in that chunk
  EXPECT_EQ(b[0], 0xBB);
  FreeScratchBlock(b);
  EXPECT_EQ(chunks_.taken_back, std::vector<std::size_t>{kLargeChunkBytes});
  FreeScratchBlock(c);
  EXPECT_EQ(chunks_.taken_back.back(), 2 * kLargeChunkBytes);
  EXPECT_EQ(ScratchChunksInUse(), 0u);
}

// A refused chunk is a shortage like any other: the vector throws and owns
// nothing.
TEST_F(ScratchMemoryTest, ARefusedChunkThrowsBadAlloc) {
  chunks_.refuse = true;
  ScratchVector<uint64_t> big;
  EXPECT_THROW(big.resize(kScratchBlockBytes / sizeof(uint64_t)), std::bad_alloc);
  EXPECT_TRUE(big.empty());
  EXPECT_EQ(ScratchChunksInUse(), 0u);
}

}  // namespace
}  // namespace support
