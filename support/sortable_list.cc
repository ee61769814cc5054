#include "support/sortable_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/big_endian.h"
#include "support/scratch_memory.h"
#include "support/sort_chains.h"
#include "support/sort_packing.h"
#include "support/sort_ranking.h"

namespace support {
namespace {

// Our hosts have no small heap cap: the default source never runs short.
class UnlimitedMemory : public MemorySource {
 public:
  int64_t LargestFreeBlock() override { return std::numeric_limits<int64_t>::max(); }
};

UnlimitedMemory g_unlimited;
MemorySource* g_memory = &g_unlimited;

}  // namespace

MemorySource& TheMemorySource() { return *g_memory; }

void SetMemorySource(MemorySource* source) {
  g_memory = source != nullptr ? source : &g_unlimited;
}

SortableList::~SortableList() { FreeAll(); }

uint8_t* SortableList::NewBlock(const void* bytes, int32_t size) {
  auto* block = static_cast<uint8_t*>(arena_.Allocate(static_cast<std::size_t>(size)));
  if (block != nullptr) std::memcpy(block, bytes, static_cast<std::size_t>(size));
  return block;
}

void SortableList::SwapNodes(ListNode* a, ListNode* b) {
  // The blocks themselves change hands: nothing is allocated, so a shortage of
  // memory can never lose a payload here.
  std::swap(a->payload, b->payload);
  std::swap(a->payloadSize, b->payloadSize);
  std::swap(a->status, b->status);
  sorted_ = false;
}

uint16_t SortableList::Add(const void* payload, int32_t size) {
  uint16_t result = 0;
  uint8_t* room = AddNode(size, payload != nullptr, &result);
  if (room != nullptr) std::memcpy(room, payload, static_cast<std::size_t>(size));
  return result;
}

uint8_t* SortableList::AddInPlace(int32_t size, uint16_t* result) {
  return AddNode(size, true, result);
}

uint8_t* SortableList::AddNode(int32_t size, bool bytes_given, uint16_t* result) {
  MemorySource& memory = TheMemorySource();
  *result = 1;
  if (memory.LargestFreeBlock() < kListNodeSize) return nullptr;
  const bool room = memory.LargestFreeBlock() >= size;
  const bool with_payload = room && size > 0 && bytes_given;
  // The node and its payload share one block, the payload right after the
  // node: a walk along the list then reads memory in one stream.
  std::size_t bytes = sizeof(ListNode);
  if (with_payload) bytes += static_cast<std::size_t>(size);
  void* room_for_node = arena_.Allocate(bytes, alignof(ListNode));
  bool payload_placed = with_payload;
  if (room_for_node == nullptr && with_payload) {
    room_for_node = arena_.Allocate(sizeof(ListNode), alignof(ListNode));
    payload_placed = false;
  }
  if (room_for_node == nullptr) return nullptr;
  auto* node = new (room_for_node) ListNode();

  if (current_ == nullptr) {
    first_ = last_ = node;
  } else {
    node->next = current_->next;
    current_->next = node;
    if (current_ == last_) last_ = node;
  }
  current_ = node;
  ++count_;
  sorted_ = false;

  *result = 2;
  if (!room || (with_payload && !payload_placed)) return nullptr;
  *result = 0;
  if (!with_payload) return nullptr;
  node->payload = reinterpret_cast<uint8_t*>(node + 1);
  if (size > largest_payload_) largest_payload_ = size;
  node->payloadSize = size;
  return node->payload;
}

void SortableList::FreePayload(ListNode* node) {
  if (node == nullptr || node->payload == nullptr) return;
  // The block's memory goes back with the rest of the list's in FreeAll.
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
  // Nodes and payloads all live in the arena: releasing it frees them all.
  arena_.Release();
  first_ = last_ = current_ = nullptr;
  count_ = 0;
}

bool SortableList::OrderKey(const ListNode*, OrderKeyBytes&) { return false; }

void SortableList::Sort() {
  if (!sorted_ && count_ >= 2) ShellSort();
  sorted_ = true;
}

namespace {

using sorting::Contents;
using sorting::DistinctKeys;
using sorting::Pack;
using sorting::Packs;
using sorting::Prefetch;
using sorting::PrefetchAhead;
using sorting::SortPhases;
using sorting::Unpack;
using sorting::WideKey;

// An entry's contents, for lists that give no order keys, and where the
// entry stood before the sort. The contents travel with the entry, so a
// comparison reaches the two payloads and nothing else.
struct NodeItem {
  uint8_t* payload;
  int32_t payloadSize;
  uint8_t status;
  uint32_t index;
};

// "a's key is strictly greater than b's", by WrongOrder on stand-in nodes
// holding the entries' contents.
struct NodeGreater {
  SortableList* list;
  bool operator()(const NodeItem& a, const NodeItem& b) const {
    ListNode x, y;
    x.payload = a.payload;
    x.payloadSize = a.payloadSize;
    x.status = a.status;
    y.payload = b.payload;
    y.payloadSize = b.payloadSize;
    y.status = b.status;
    return list->WrongOrder(&x, &y);
  }
};

// Gives the node at place p of the list what the entry at place sources[p]
// carried before the sort, from the contents copied out in list order
// (`packed`, or `contents` when the list does not pack). One walk along the
// list; the copies are small enough to be read at random from the caches,
// and the links are not touched.
void ApplySources(ListNode* first, const ScratchVector<uint32_t>& sources,
                  const ScratchVector<uint64_t>& packed,
                  const ScratchVector<Contents>& contents) {
  const std::size_t n = sources.size();
  const bool is_packed = contents.empty();
  // A large list's copies are read at random from memory: each is asked for
  // this many places ahead.
  constexpr std::size_t kAhead = 16;
  ListNode* node = first;
  for (std::size_t p = 0; p < n && node != nullptr; ++p, node = node->next) {
    PrefetchAhead(node);
    if (p + kAhead < n) {
      const uint32_t ahead = sources[p + kAhead];
      if (is_packed) {
        Prefetch(&packed[ahead]);
      } else {
        Prefetch(&contents[ahead]);
      }
    }
    if (is_packed) {
      Unpack(packed[sources[p]], node);
    } else {
      const Contents& c = contents[sources[p]];
      node->payload = c.payload;
      node->payloadSize = c.payloadSize;
      node->status = c.status;
    }
  }
}

// How many entries' worth of its arrays the sort keeps from one list to the
// next.
constexpr std::size_t kKeptScratch = 65536;

// Lists up to this long have every entry's key sorted, not just the distinct
// ones: looking each key up in a table costs more than sorting it along.
constexpr std::size_t kEveryKeyEntries = 4096;

// Arrays the sort reuses from list to list (a run sorts one list per area);
// those of a large list are given back after its sort.
struct SortScratch {
  ScratchVector<uint64_t> packed;
  ScratchVector<uint32_t> sources, narrow_other, narrow_buffer;
  ScratchVector<uint64_t> wide, wide_other, wide_buffer;
  DistinctKeys distinct;
  ScratchVector<uint32_t> rank_of, sorted_ids, counts, table;
  ScratchVector<Contents> contents;

  // Gives back what the phases used, before the nodes get their contents.
  void TrimPhases() {
    auto trim = [](auto& v) {
      if (v.capacity() > kKeptScratch) std::remove_reference_t<decltype(v)>().swap(v);
    };
    trim(narrow_other);
    trim(narrow_buffer);
    trim(wide);
    trim(wide_other);
    trim(wide_buffer);
    trim(counts);
    trim(table);
    trim(rank_of);
    trim(sorted_ids);
    distinct.Trim();
  }

  void Trim() {
    auto trim = [](auto& v) {
      if (v.capacity() > kKeptScratch) std::remove_reference_t<decltype(v)>().swap(v);
    };
    TrimPhases();
    trim(packed);
    trim(sources);
    trim(contents);
  }
};

SortScratch& Scratch() {
  static SortScratch scratch;
  return scratch;
}

}  // namespace

// Everything the sort allocates is had before the first node changes, so
// when memory runs short the list is still whole and is sorted in place.
void SortableList::ShellSort() {
  // What the fast sort's arrays take per node, at most.
  constexpr int64_t kBytesPerNode =
      sizeof(ListNode*) + 3 * sizeof(uint64_t) + 2 * sizeof(NodeItem);
  if (TheMemorySource().LargestFreeBlock() < count_ * kBytesPerNode) {
    ShellSortInPlace();
    return;
  }
  try {
    FastShellSort();
  } catch (const std::bad_alloc&) {
    ShellSortInPlace();
  }
}

void SortableList::ShellSortInPlace() {
  int32_t gap = count_ / 2;
  while (gap > 0) {
    bool swapped = false;
    ListNode* left = first_;
    ListNode* right = first_;
    for (int32_t i = 0; i < gap; ++i) right = right->next;
    for (int32_t i = 1; i <= count_ - gap; ++i) {
      if (i > 1) {
        left = left->next;
        right = right->next;
      }
      if (WrongOrder(left, right)) {
        SwapNodes(left, right);
        swapped = true;
      }
    }
    if (!swapped) gap /= 2;
  }
}

// One sort by key ranks the entries (equal keys, equal ranks); when no two
// keys are equal that sort is the order, otherwise the shell sort's phases
// run on the ranks. When every node has an order key, the keys are read once
// each, in list order, and only the distinct ones are sorted (every one, when
// nearly all differ); otherwise the
// entries are sorted by WrongOrder. At the end each node gets the contents
// (payload, size, status) of the entry that ends at its place.
void SortableList::FastShellSort() {
  const auto n = static_cast<std::size_t>(count_);
  SortScratch& scratch = Scratch();
  struct TrimAfter {
    SortScratch& scratch;
    ~TrimAfter() { scratch.Trim(); }
  } trim_after{scratch};
  // Each entry's contents, and its order key's number, read once along the
  // list.
  ScratchVector<uint64_t>& packed = scratch.packed;
  ScratchVector<Contents>& contents = scratch.contents;
  ScratchVector<uint32_t>& sources = scratch.sources;
  packed.resize(n);
  contents.clear();
  sources.resize(n);
  bool keyed = true, packs = true;
  uint32_t ranks = 0;
  DistinctKeys& distinct = scratch.distinct;
  distinct.Reset(n);
  if (n <= kEveryKeyEntries) distinct.KeepEveryKeyFromStart(n);
  OrderKeyBytes key{};
  std::size_t walked = 0;
  for (ListNode* node = first_; node != nullptr && walked < n;
       node = node->next, ++walked) {
    PrefetchAhead(node);
    if (keyed && !OrderKey(node, key)) keyed = false;
    if (keyed) {
      const WideKey wide{BigEndianAt(key.data()), BigEndianAt(key.data() + 8)};
      if (distinct.EveryKey()) {
        distinct.AddEntry(wide, static_cast<uint32_t>(walked));
      } else {
        sources[walked] = distinct.Insert(wide);  // the key's number, for now
        if ((walked & 1023) == 1023 && distinct.Crowded(walked + 1))
          distinct.KeepEveryKey(sources, walked + 1, n);
      }
    }
    packs = packs && Packs(node);
    packed[walked] = Pack(node);
  }
  if (walked < n) return;  // the count and the links disagree: left as it is
  if (!packs) {
    ScratchVector<uint64_t>().swap(packed);
    contents.reserve(n);
    ListNode* node = first_;
    for (std::size_t i = 0; i < n; ++i, node = node->next)
      contents.push_back(Contents{node->payload, node->payloadSize, node->status});
  }
  if (keyed && distinct.EveryKey()) {
    ranks = distinct.RankEntries(sources);
    // Kept for the next list unless large (TrimPhases gives back what is).
    if (n > kKeptScratch) distinct.Release();
  } else if (keyed) {
    ranks = distinct.Count();
    distinct.Rank(scratch.rank_of, scratch.sorted_ids);
    if (ranks == n) {
      // All keys differ, so entry i's key is key number i.
      std::copy(scratch.sorted_ids.begin(), scratch.sorted_ids.end(), sources.begin());
    } else {
      for (uint32_t& s : sources) s = scratch.rank_of[s];
    }
    // A long list's phases are where the sort needs most memory: the table
    // is done with by then.
    if (n > kKeptScratch) {
      distinct.Release();
      ScratchVector<uint32_t>().swap(scratch.rank_of);
      ScratchVector<uint32_t>().swap(scratch.sorted_ids);
    }
  } else {
    ScratchVector<NodeItem> items;
    items.reserve(n);
    for (ListNode* node = first_; items.size() < n; node = node->next) {
      items.push_back(NodeItem{node->payload, node->payloadSize, node->status,
                               static_cast<uint32_t>(items.size())});
    }
    const NodeGreater greater{this};
    std::sort(items.begin(), items.end(),
              [&greater](const NodeItem& a, const NodeItem& b) { return greater(b, a); });
    uint32_t rank = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (k > 0 && greater(items[k], items[k - 1])) ++rank;
      sources[items[k].index] = rank;
    }
    ranks = items.empty() ? 0 : rank + 1;
    if (ranks == n) {
      for (std::size_t p = 0; p < n; ++p) sources[p] = items[p].index;
    }
  }
  // Now sources holds each entry's rank, or (all ranks distinct) the order.
  if (ranks <= 1) {
    // One key for all: nothing moves.
    sources.clear();
  } else if (ranks != n) {
    // The phases on packed entries: rank above the index, in 32 bits when
    // both fit.
    const int shift = std::max(1, static_cast<int>(std::bit_width(n - 1)));
    const int rank_bits = std::bit_width(ranks - 1);
    if (shift + rank_bits <= 32) {
      for (std::size_t k = 0; k < n; ++k)
        sources[k] = sources[k] << shift | static_cast<uint32_t>(k);
      SortPhases(sources, ranks, shift, scratch.narrow_other, scratch.counts,
                 scratch.table, scratch.narrow_buffer);
      const uint32_t mask = (uint32_t{1} << shift) - 1;
      for (uint32_t& s : sources) s &= mask;
    } else {
      ScratchVector<uint64_t>& wide = scratch.wide;
      wide.resize(n);
      for (std::size_t k = 0; k < n; ++k) wide[k] = uint64_t{sources[k]} << shift | k;
      SortPhases(wide, ranks, shift, scratch.wide_other, scratch.counts, scratch.table,
                 scratch.wide_buffer);
      const uint64_t mask = (uint64_t{1} << shift) - 1;
      for (std::size_t k = 0; k < n; ++k)
        sources[k] = static_cast<uint32_t>(wide[k] & mask);
    }
  }
  scratch.TrimPhases();
  if (!sources.empty()) ApplySources(first_, sources, packed, contents);
}

}  // namespace support
