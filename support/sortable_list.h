// A linked list of nodes, each owning a copy of an opaque payload, with a
// shell sort whose ordering and exchange are virtual. Nodes link forward
// only: nothing walks a list back, and a node's memory is read at every walk.
//
// How the sort works. Its result is, node for node, what the classic shell
// sort gives: gaps halving from count / 2, each gap's left-to-right pass
// over neighbours a gap apart repeated until it exchanges nothing, an
// exchange whenever WrongOrder says so. That sort is not stable: equal keys
// can change places through exchanges with other keys, and they end exactly
// where the classic steps leave them (the same every time for the same
// input), never in an order of their own. Sort gets there in n log n work:
//   1. Ranking (sort_ranking.h): each node's order key (OrderKey) is read
//      once, along the list; the distinct keys are sorted (or every key, when
//      nearly all differ or the list is short) and each entry gets its key's
//      rank. A list that
//      gives no order keys is ranked by std::sort with WrongOrder instead.
//   2. Chain sorting (sort_chains.h): a phase of the classic sort only ever
//      moves entries within one chain (places i, i + gap, i + 2 gap, ...) and
//      leaves each chain sorted stably, so each phase is done as a stable
//      sort of every chain by rank. When no two ranks are equal the ranking
//      is already the order and the phases are skipped.
//   3. Packing (sort_packing.h): meanwhile each node's contents (payload,
//      size, status) wait in 8 bytes (in full, for a list where any node's
//      do not fit); at
//      the end each node gets the contents of the entry that ends at its
//      place, in one walk. The nodes and their links never move.
// Memory per node while it sorts: the packed contents (8 bytes) and the
// entry's rank and place (4, or 8 more when they need over 32 bits), the
// phases' second array of as many, and the key table: about 50 bytes for
// each distinct key, or 32 for every entry (its 16-byte key and two 8-byte
// items to sort) when nearly all keys differ. All of it is had before the first node
// changes; when the memory source has less than 80 bytes a node free (on a 64-bit host),
// or an array cannot be had, the classic steps run on the nodes themselves, which needs
// no memory, and give the same order. Arrays of up to 65,536 entries are kept from one
// sort to the next; large ones lie in large chunks (scratch_memory.h).
#ifndef WICKFOLD_SUPPORT_SORTABLE_LIST_H_
#define WICKFOLD_SUPPORT_SORTABLE_LIST_H_

#include <array>
#include <cstdint>

#include "support/block_arena.h"

namespace support {

// Where the list asks how much memory is left. The default answers "plenty";
// tests inject a source to drive the out-of-memory results.
class MemorySource {
 public:
  virtual ~MemorySource() = default;
  virtual int64_t LargestFreeBlock() = 0;
};
MemorySource& TheMemorySource();
void SetMemorySource(MemorySource* source);  // nullptr restores the default

struct ListNode {
  ListNode* next = nullptr;
  uint8_t* payload = nullptr;
  int32_t payloadSize = 0;
  uint8_t status = 0;
};

inline constexpr int kListNodeSize = 17;  // what a node costs, for the memory test

// A node's order key: compared as an unsigned byte string, whole array.
using OrderKeyBytes = std::array<uint8_t, 16>;

class SortableList {
 public:
  SortableList() = default;
  SortableList(const SortableList&) = delete;
  SortableList& operator=(const SortableList&) = delete;
  // True when the two nodes (b after a) must change places.
  virtual bool WrongOrder(const ListNode* a, const ListNode* b) = 0;
  // Exchanges payloads and status bytes; nodes keep their places.
  virtual void SwapNodes(ListNode* a, ListNode* b);
  // Releases every node and payload.
  virtual ~SortableList();

  // 0 done, 1 no room for a node (nothing added), 2 node added without payload.
  uint16_t Add(const void* payload, int32_t size);
  // Add with the payload written in place: makes room for size bytes, which
  // the caller fills at once, and gives where they lie (nullptr unless
  // *result is 0; a size of 0 or less adds a node without payload).
  uint8_t* AddInPlace(int32_t size, uint16_t* result);
  void FreePayload(ListNode* node);
  ListNode* First() const { return first_; }
  ListNode* Next(ListNode* node) const { return node ? node->next : nullptr; }
  int32_t PayloadSize(const ListNode* node) const;
  void CopyPayload(const ListNode* node, void* destination) const;
  // Sorts in place into the classic shell sort's order (above), provided
  // WrongOrder is a consistent "first key greater" test that looks at the
  // payload, size and status alone (the sort may call it on stand-in nodes
  // without links, in either argument order). The payload blocks change
  // nodes; no payload is allocated. Adding or freeing a payload and
  // SwapNodes clear the sorted flag; sorting a sorted list does nothing.
  void Sort();
  void FreeAll();

  int32_t Count() const { return count_; }
  ListNode* Last() const { return last_; }
  ListNode* Current() const { return current_; }
  bool Sorted() const { return sorted_; }
  int32_t LargestPayload() const { return largest_payload_; }

 protected:
  // Optional short key of a node for Sort, which asks every node once before
  // sorting. When it answers true, WrongOrder(a, b) must be true
  // exactly when key(a) > key(b) as unsigned byte strings, for every pair of
  // the list's nodes; the key then stands in for the payload in every
  // comparison. The default answers false: Sort uses WrongOrder.
  virtual bool OrderKey(const ListNode* node, OrderKeyBytes& key);

 private:
  void ShellSort();
  void FastShellSort();
  // The same order in place, by the classic steps: no memory beyond the
  // nodes, for when the arrays of the fast sort cannot be had.
  void ShellSortInPlace();
  // Add's steps; room for the payload when bytes_given and it fits.
  uint8_t* AddNode(int32_t size, bool bytes_given, uint16_t* result);
  // A copy of size bytes in a fresh block of the list's, or nullptr.
  uint8_t* NewBlock(const void* bytes, int32_t size);

  // Every node and payload block comes from here; FreeAll releases them all.
  BlockArena arena_;

  ListNode* first_ = nullptr;
  ListNode* last_ = nullptr;
  ListNode* current_ = nullptr;
  int32_t count_ = 0;
  bool sorted_ = true;
  int32_t largest_payload_ = 0;
};

}  // namespace support

#endif  // WICKFOLD_SUPPORT_SORTABLE_LIST_H_
