// What a list's sort carries for each node while it sorts: the node's
// contents (payload, size, status), in 8 bytes where they fit.
#ifndef WICKFOLD_SUPPORT_SORT_PACKING_H_
#define WICKFOLD_SUPPORT_SORT_PACKING_H_

#include <cstdint>
#include <limits>

#include "support/sortable_list.h"

namespace support::sorting {

// What a node carries, moved as SwapNodes would move it.
struct Contents {
  uint8_t* payload;
  int32_t payloadSize;
  uint8_t status;
};

// A node's contents in 8 bytes, for the usual list: a payload 8-byte aligned
// below 2^48 (where every 64-bit host puts its memory) as its top 45 bits,
// a size below 2048, the status. A list with any other node is sorted with
// Contents in full.
inline constexpr int kPackedAddressBits = 48;
inline constexpr int kPackedAlignmentBits = 3;
inline constexpr int kPackedSizeBits = 11;
inline constexpr int kPackedStatusBits = 8;
inline constexpr int kPackedPayloadShift = kPackedStatusBits + kPackedSizeBits;

static_assert(std::numeric_limits<decltype(ListNode::status)>::digits ==
                  kPackedStatusBits,
              "the status byte fills its field");
static_assert((kPackedAddressBits - kPackedAlignmentBits) + kPackedSizeBits +
                      kPackedStatusBits ==
                  64,
              "payload, size and status fill the 64 bits exactly");
static_assert(kPackedSizeBits <
                  std::numeric_limits<decltype(ListNode::payloadSize)>::digits,
              "every packed size is a payload size");
// A payload made with its node lies right after it, so such payloads are
// aligned as the node is.
static_assert(alignof(ListNode) >= (1u << kPackedAlignmentBits) &&
                  sizeof(ListNode) % (1u << kPackedAlignmentBits) == 0,
              "payloads placed after their nodes are 8-byte aligned");

inline bool Packs(const ListNode* node) {
  const auto at = reinterpret_cast<std::uintptr_t>(node->payload);
  return (at & ((1u << kPackedAlignmentBits) - 1)) == 0 &&
         (static_cast<uint64_t>(at) >> kPackedAddressBits) == 0 &&
         node->payloadSize >= 0 && node->payloadSize < (1 << kPackedSizeBits);
}

inline uint64_t Pack(const ListNode* node) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(node->payload));
  return at >> kPackedAlignmentBits << kPackedPayloadShift |
         static_cast<uint64_t>(node->payloadSize) << kPackedStatusBits | node->status;
}

inline void Unpack(uint64_t packed, ListNode* node) {
  node->payload = reinterpret_cast<uint8_t*>(
      static_cast<std::uintptr_t>(packed >> kPackedPayloadShift << kPackedAlignmentBits));
  node->payloadSize =
      static_cast<int32_t>(packed >> kPackedStatusBits & ((1u << kPackedSizeBits) - 1));
  node->status = static_cast<uint8_t>(packed);
}

// Asks for memory that will soon be read.
inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// Asks for the node a few hundred bytes on: nodes lie in memory in the order
// they were made, which for a list sorted once is its order.
inline void PrefetchAhead(const ListNode* node) {
  Prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(node) + 1024));
}

}  // namespace support::sorting

#endif  // WICKFOLD_SUPPORT_SORT_PACKING_H_
