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
// G / gcd(G, g)-th entry is in order (every second one when G = 2 g). The
// chain is split into those sorted strides, which are merged in one sweep so
// that each payload is fetched from memory about once per phase.
//
// Comparisons go through WrongOrder only, always with the entry that came
// first in the chain as its first node. The nodes' contents (payload
// reference, size, status) are taken out into a compact array, sorted there,
// and put back once at the end; payload bytes never move.
void SortableList::ShellSort() {
  std::vector<SortEntry> items;
  items.reserve(static_cast<std::size_t>(count_));
  for (ListNode* node = first_; node != nullptr; node = node->next) {
    items.push_back(SortEntry{node->payload, node->payloadSize, node->status});
  }
  const int32_t n = static_cast<int32_t>(items.size());

  if (!SortIfKeysDistinct(items)) {
    std::vector<SortEntry> chain, merged;
    std::vector<int32_t> runs, head, tree;
    int32_t previous_gap = 0;
    for (int32_t gap = n / 2; gap > 0; previous_gap = gap, gap /= 2) {
      const int32_t stride =
          previous_gap == 0 ? n : previous_gap / std::gcd(previous_gap, gap);
      for (int32_t start = 0; start < gap; ++start) {
        const int32_t length = (n - start + gap - 1) / gap;
        if (length < 2) continue;
        const int32_t ways = std::min(stride, length);

        // Lay the chain out stride by stride, each one a sorted run: run r
        // holds the chain's entries r, r + ways, r + 2 ways, ...
        chain.clear();
        runs.clear();
        for (int32_t r = 0; r < ways; ++r) {
          runs.push_back(static_cast<int32_t>(chain.size()));
          for (int32_t t = r; t < length; t += ways) {
            chain.push_back(items[static_cast<std::size_t>(start + t * gap)]);
          }
        }
        runs.push_back(length);

        merged.resize(static_cast<std::size_t>(length));
        if (ways == 2) {
          MergeTwo(chain.data(), runs[1], length, merged.data());
        } else {
          MergeWays(chain.data(), runs, head, tree, merged.data());
        }
        for (int32_t t = 0; t < length; ++t) {
          items[static_cast<std::size_t>(start + t * gap)] =
              merged[static_cast<std::size_t>(t)];
        }
      }
    }
  }

  std::size_t p = 0;
  for (ListNode* node = first_; node != nullptr && p < items.size();
       node = node->next, ++p) {
    node->payload = items[p].payload;
    node->payloadSize = items[p].payloadSize;
    node->status = items[p].status;
  }
}

// True when entry a's key is strictly greater than entry b's.
bool SortableList::Greater(const SortEntry& a, const SortEntry& b) {
  ListNode x, y;
  x.payload = a.payload;
  x.payloadSize = a.payloadSize;
  x.status = a.status;
  y.payload = b.payload;
  y.payloadSize = b.payloadSize;
  y.status = b.status;
  return WrongOrder(&x, &y, ascending_);
}

// Distinct keys have exactly one sorted order, whichever way it is reached:
// sort once and, when no two neighbours turn out equal, that order is the
// result (and items takes it). Only lists with equal keys need the phases,
// whose exact steps decide where equal entries end up.
bool SortableList::SortIfKeysDistinct(std::vector<SortEntry>& items) {
  std::vector<SortEntry> sorted = items;
  std::sort(sorted.begin(), sorted.end(),
            [this](const SortEntry& a, const SortEntry& b) { return Greater(b, a); });
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (!Greater(sorted[k], sorted[k - 1])) return false;
  }
  items.swap(sorted);
  return true;
}

namespace {

// Asks for an entry's payload ahead of its comparison: payloads lie all over
// the heap, and this keeps the merges from waiting on memory.
inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace

// True when entry a (chain index a_index) belongs before entry b: b is not
// strictly smaller, with ties going to the entry that came first in the
// chain. WrongOrder gets stand-in nodes holding the contents, the earlier
// entry first.
bool SortableList::Before(const SortEntry& a, int64_t a_index, const SortEntry& b,
                          int64_t b_index) {
  ListNode x, y;
  x.payload = a.payload;
  x.payloadSize = a.payloadSize;
  x.status = a.status;
  y.payload = b.payload;
  y.payloadSize = b.payloadSize;
  y.status = b.status;
  return a_index < b_index ? !WrongOrder(&x, &y, ascending_)
                           : WrongOrder(&y, &x, ascending_);
}

// Stable merge of a chain's even entries [0, middle) and odd entries
// [middle, end) of from into to.
void SortableList::MergeTwo(const SortEntry* from, int32_t middle, int32_t end,
                            SortEntry* to) {
  constexpr int32_t kAhead = 8;
  int32_t i = 0, j = middle, out = 0;
  while (i < middle && j < end) {
    if (i + kAhead < middle) Prefetch(from[i + kAhead].payload);
    if (j + kAhead < end) Prefetch(from[j + kAhead].payload);
    const bool take_left = Before(from[i], 2 * static_cast<int64_t>(i), from[j],
                                  2 * static_cast<int64_t>(j - middle) + 1);
    to[out++] = take_left ? from[i++] : from[j++];
  }
  while (i < middle) to[out++] = from[i++];
  while (j < end) to[out++] = from[j++];
}

// Stable merge of a chain's sorted runs (run r is [runs[r], runs[r + 1]) of
// from and holds the chain's entries r, r + ways, ...) into to, through a
// tournament tree: each entry taken costs one comparison per level of the
// tree, against entries already in the cache.
void SortableList::MergeWays(const SortEntry* from, const std::vector<int32_t>& runs,
                             std::vector<int32_t>& head, std::vector<int32_t>& tree,
                             SortEntry* to) {
  const int32_t ways = static_cast<int32_t>(runs.size()) - 1;
  int32_t leaves = 1;
  while (leaves < ways) leaves *= 2;
  head.assign(runs.begin(), runs.end() - 1);
  // tree[leaves + r] is run r (or -1 once it is used up); each inner node
  // holds the run whose head wins its subtree.
  tree.assign(static_cast<std::size_t>(2 * leaves), -1);
  auto chain_index = [&](int32_t r) {
    const auto ru = static_cast<std::size_t>(r);
    return r + static_cast<int64_t>(head[ru] - runs[ru]) * ways;
  };
  auto winner = [&](int32_t a, int32_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return Before(from[head[static_cast<std::size_t>(a)]], chain_index(a),
                  from[head[static_cast<std::size_t>(b)]], chain_index(b))
               ? a
               : b;
  };
  auto replay = [&](int32_t i) {
    for (; i >= 1; i /= 2) {
      tree[static_cast<std::size_t>(i)] =
          winner(tree[static_cast<std::size_t>(2 * i)],
                 tree[static_cast<std::size_t>(2 * i + 1)]);
    }
  };
  for (int32_t r = 0; r < ways; ++r) {
    const auto ru = static_cast<std::size_t>(r);
    if (runs[ru] < runs[ru + 1]) tree[static_cast<std::size_t>(leaves + r)] = r;
  }
  for (int32_t i = leaves - 1; i >= 1; --i) {
    tree[static_cast<std::size_t>(i)] = winner(tree[static_cast<std::size_t>(2 * i)],
                                               tree[static_cast<std::size_t>(2 * i + 1)]);
  }
  constexpr int32_t kAhead = 4;
  for (int32_t out = 0; tree[1] >= 0; ++out) {
    const int32_t r = tree[1];
    const auto ru = static_cast<std::size_t>(r);
    to[out] = from[head[ru]];
    ++head[ru];
    if (head[ru] + kAhead < runs[ru + 1]) Prefetch(from[head[ru] + kAhead].payload);
    tree[static_cast<std::size_t>(leaves + r)] = head[ru] < runs[ru + 1] ? r : -1;
    replay((leaves + r) / 2);
  }
}

}  // namespace support
