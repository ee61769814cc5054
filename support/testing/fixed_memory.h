// A memory source for tests: answers a largest free block that the test sets,
// and installs itself for the lifetime of the object.
#ifndef WICKFOLD_SUPPORT_TESTING_FIXED_MEMORY_H_
#define WICKFOLD_SUPPORT_TESTING_FIXED_MEMORY_H_

#include <cstdint>

#include "support/sortable_list.h"

namespace support::testing {

class FixedMemory : public MemorySource {
 public:
  explicit FixedMemory(int64_t largest_free_block);
  ~FixedMemory() override;
  FixedMemory(const FixedMemory&) = delete;
  FixedMemory& operator=(const FixedMemory&) = delete;

  int64_t LargestFreeBlock() override { return largest_; }
  void Set(int64_t largest_free_block) { largest_ = largest_free_block; }

 private:
  int64_t largest_;
};

}  // namespace support::testing

#endif  // WICKFOLD_SUPPORT_TESTING_FIXED_MEMORY_H_
