#include "support/sortable_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace support {
namespace {

// Our hosts have no small heap cap: the default source never runs short.
class UnlimitedMemory : public MemorySource {
 public:
  int64_t LargestFreeBlock() override { return std::numeric_limits<int64_t>::max(); }
};

UnlimitedMemory g_unlimited;
MemorySource* g_memory = &g_unlimited;

// A copy of size bytes in a fresh block, or nullptr when the heap refuses.
uint8_t* NewBlock(const void* bytes, int32_t size) {
  auto* block = new (std::nothrow) uint8_t[static_cast<std::size_t>(size)];
  if (block != nullptr) std::memcpy(block, bytes, static_cast<std::size_t>(size));
  return block;
}

}  // namespace

MemorySource& TheMemorySource() { return *g_memory; }

void SetMemorySource(MemorySource* source) {
  g_memory = source != nullptr ? source : &g_unlimited;
}

SortableList::~SortableList() { FreeAll(); }

void SortableList::SwapNodes(ListNode* a, ListNode* b) {
  // The blocks themselves change hands: nothing is allocated, so a shortage of
  // memory can never lose a payload here.
  std::swap(a->payload, b->payload);
  std::swap(a->payloadSize, b->payloadSize);
  std::swap(a->status, b->status);
  sorted_ = false;
}

uint16_t SortableList::Add(const void* payload, int32_t size) {
  if (TheMemorySource().LargestFreeBlock() < kListNodeSize) return 1;
  auto* node = new (std::nothrow) ListNode();
  if (node == nullptr) return 1;

  if (current_ == nullptr) {
    first_ = last_ = node;
  } else {
    node->prev = current_;
    node->next = current_->next;
    if (current_->next != nullptr) current_->next->prev = node;
    current_->next = node;
    if (current_ == last_) last_ = node;
  }
  current_ = node;
  ++current_number_;
  ++count_;
  sorted_ = false;

  if (TheMemorySource().LargestFreeBlock() < size) return 2;
  if (size > 0 && payload != nullptr) {
    node->payload = NewBlock(payload, size);
    if (node->payload == nullptr) return 2;
    if (size > largest_payload_) largest_payload_ = size;
    node->payloadSize = size;
  }
  node->status = 0;
  return 0;
}

uint16_t SortableList::ReplacePayload(ListNode* node, const void* payload, int32_t size) {
  if (node == nullptr) return 3;
  // The new copy is made before the old block goes, so the bytes may come
  // from the node's own payload.
  bool room = TheMemorySource().LargestFreeBlock() >= size;
  uint8_t* fresh = nullptr;
  if (room && size > 0 && payload != nullptr) {
    fresh = NewBlock(payload, size);
    room = fresh != nullptr;
  }
  FreePayload(node);
  sorted_ = false;
  if (!room) return 2;
  node->payload = fresh;
  node->payloadSize = fresh != nullptr ? size : 0;
  return 0;
}

void SortableList::FreePayload(ListNode* node) {
  if (node == nullptr || node->payload == nullptr) return;
  delete[] node->payload;
  node->payload = nullptr;
  node->payloadSize = 0;
  sorted_ = false;
}

int32_t SortableList::PayloadSize(const ListNode* node) const {
  return (node != nullptr && node->payload != nullptr) ? node->payloadSize : 0;
}

void SortableList::CopyPayload(const ListNode* node, void* destination) const {
  if (node == nullptr || node->payload == nullptr || node->payloadSize <= 0) return;
  std::memcpy(destination, node->payload, static_cast<std::size_t>(node->payloadSize));
}

void SortableList::FreeAll() {
  ListNode* node = first_;
  while (node != nullptr) {
    ListNode* next = node->next;
    delete[] node->payload;
    delete node;
    node = next;
  }
  first_ = last_ = current_ = nullptr;
  count_ = 0;
  current_number_ = 0;
}

void SortableList::Sort(uint8_t key, bool ascending) {
  const bool already = sort_key_ == key && ascending_ == ascending && sorted_;
  if (!already && count_ >= 2) {
    sort_key_ = key;
    ascending_ = ascending;
    ShellSort();
  }
  sorted_ = true;
}

// The gap-halving shell sort that repeats each gap's left-to-right pass until
// nothing moves. Such a phase only ever exchanges neighbours of one chain
// (positions i, i + gap, i + 2 gap, ...) that are strictly in the wrong
// order, so it ends with every chain sorted stably and nothing else changed.
// Each phase is therefore done here as a stable merge of each chain, which
// gives the very same order in n log n work.
//
// A chain's entries are also already sorted at a stride: the previous gap G
// left positions G apart in order, so along a chain of gap g every
// G / gcd(G, g)-th entry is in order. The chain is split into those
// sorted strides and they are merged pairwise (stride 2 when G = 2 g).
//
// Comparisons go through WrongOrder only, always with the entry that came
// first in the chain as its first node. Entries are node pointers; the nodes'
// contents are moved into their final places once, at the end.
void SortableList::ShellSort() {
  std::vector<ListNode*> order;
  order.reserve(static_cast<std::size_t>(count_));
  for (ListNode* node = first_; node != nullptr; node = node->next) order.push_back(node);
  const int32_t n = static_cast<int32_t>(order.size());

  std::vector<SortEntry> chain, merged;
  std::vector<int32_t> runs, next_runs;
  chain.reserve(static_cast<std::size_t>(n));
  merged.reserve(static_cast<std::size_t>(n));

  int32_t previous_gap = 0;
  for (int32_t gap = n / 2; gap > 0; previous_gap = gap, gap /= 2) {
    const int32_t stride =
        previous_gap == 0 ? n : previous_gap / std::gcd(previous_gap, gap);
    for (int32_t start = 0; start < gap; ++start) {
      const int32_t length = (n - start + gap - 1) / gap;
      if (length < 2) continue;
      const int32_t ways = std::min(stride, length);

      // Lay the chain out stride by stride, each one a sorted run.
      chain.clear();
      runs.clear();
      for (int32_t r = 0; r < ways; ++r) {
        runs.push_back(static_cast<int32_t>(chain.size()));
        for (int32_t t = r; t < length; t += ways) {
          chain.push_back(SortEntry{order[static_cast<std::size_t>(start + t * gap)], t});
        }
      }
      runs.push_back(length);

      // Merge neighbouring runs until one is left.
      merged.resize(static_cast<std::size_t>(length));
      while (runs.size() > 2) {
        next_runs.clear();
        std::size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
          MergeRuns(chain.data(), runs[r], runs[r + 1], runs[r + 2], merged.data());
          next_runs.push_back(runs[r]);
        }
        if (r + 1 < runs.size()) {  // an odd run left over moves on unchanged
          std::copy(chain.begin() + runs[r], chain.begin() + runs[r + 1],
                    merged.begin() + runs[r]);
          next_runs.push_back(runs[r]);
        }
        next_runs.push_back(length);
        chain.swap(merged);
        runs.swap(next_runs);
      }

      for (int32_t t = 0; t < length; ++t) {
        order[static_cast<std::size_t>(start + t * gap)] =
            chain[static_cast<std::size_t>(t)].node;
      }
    }
  }

  // Position p takes the contents of node order[p].
  struct Contents {
    uint8_t* payload;
    int32_t payloadSize;
    uint8_t status;
  };
  std::vector<Contents> contents;
  contents.reserve(order.size());
  for (ListNode* node : order) {
    contents.push_back(Contents{node->payload, node->payloadSize, node->status});
  }
  std::size_t p = 0;
  for (ListNode* node = first_; node != nullptr && p < contents.size();
       node = node->next, ++p) {
    node->payload = contents[p].payload;
    node->payloadSize = contents[p].payloadSize;
    node->status = contents[p].status;
  }
}

// Stable merge of the sorted runs [begin, middle) and [middle, end) of from
// into the same places of to. Ties go to the entry that came first in the
// chain, since the two runs' entries interleave there.
void SortableList::MergeRuns(const SortEntry* from, int32_t begin, int32_t middle,
                             int32_t end, SortEntry* to) {
  int32_t i = begin, j = middle, out = begin;
  while (i < middle && j < end) {
    const SortEntry& left = from[i];
    const SortEntry& right = from[j];
    const bool take_right = left.index < right.index
                                ? WrongOrder(left.node, right.node, ascending_)
                                : !WrongOrder(right.node, left.node, ascending_);
    to[out++] = take_right ? from[j++] : from[i++];
  }
  while (i < middle) to[out++] = from[i++];
  while (j < end) to[out++] = from[j++];
}

}  // namespace support
