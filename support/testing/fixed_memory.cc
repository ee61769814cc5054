/*
 * Construction registers the object as the memory source; destruction sets the source to null.
 */
#include "support/testing/fixed_memory.h"

namespace support::testing {

FixedMemory::FixedMemory(int64_t largest_free_block) : largest_(largest_free_block) {
  SetMemorySource(this);
}

FixedMemory::~FixedMemory() { SetMemorySource(nullptr); }

}  // namespace support::testing
