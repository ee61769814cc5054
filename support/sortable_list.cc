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
  if (TheMemorySource().LargestFreeBlock() < kListNodeSize) return 1;
  void* room = arena_.Allocate(sizeof(ListNode));
  if (room == nullptr) return 1;
  auto* node = new (room) ListNode();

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
  current_number_ = 0;
}

bool SortableList::OrderKey(const ListNode*, bool, OrderKeyBytes&) { return false; }

void SortableList::Sort(uint8_t key, bool ascending) {
  const bool already = sort_key_ == key && ascending_ == ascending && sorted_;
  if (!already && count_ >= 2) {
    sort_key_ = key;
    ascending_ = ascending;
    ShellSort();
  }
  sorted_ = true;
}

namespace {

// What a node carries, taken out of the chain while it is sorted.
struct Contents {
  uint8_t* payload;
  int32_t payloadSize;
  uint8_t status;
};

// An entry's order key (when the list gives keys) as two big-endian halves,
// and where the entry stood before the sort.
struct Keyed {
  uint64_t high;
  uint64_t low;
  uint32_t index;
};

uint64_t BigEndianAt(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// "a's key is strictly greater than b's", by the order keys.
struct KeyGreater {
  bool operator()(const Keyed& a, const Keyed& b) const {
    return a.high != b.high ? a.high > b.high : a.low > b.low;
  }
};

// An entry's contents, for lists that give no order keys, and where the
// entry stood before the sort. The contents travel with the entry, so a
// comparison reaches the two payloads and nothing else.
struct NodeItem {
  Contents contents;
  uint32_t index;
};

// "a's key is strictly greater than b's", by WrongOrder on stand-in nodes
// holding the entries' contents.
struct NodeGreater {
  SortableList* list;
  bool operator()(const NodeItem& a, const NodeItem& b) const {
    ListNode x, y;
    x.payload = a.contents.payload;
    x.payloadSize = a.contents.payloadSize;
    x.status = a.contents.status;
    y.payload = b.contents.payload;
    y.payloadSize = b.contents.payloadSize;
    y.status = b.contents.status;
    return list->WrongOrder(&x, &y, list->Ascending());
  }
};

// An entry during the phases: its key's rank among the distinct keys (equal
// keys, equal ranks) and where it stood before the sort.
struct Ranked {
  uint32_t rank;
  uint32_t index;
};

// Sorts the entries once by key and ranks the keys. Distinct keys have
// exactly one sorted order, whichever way it is reached: when no two
// neighbours turn out equal, that sort settles it, order[p] is {p, the p-th
// entry's index} and the answer is true. Otherwise order[i] is {rank of
// entry i's key, i} and the answer is false: only lists with equal keys need
// the phases, whose exact steps decide where equal entries end up.
template <class Item, class Greater>
bool SortOrRank(const Greater& greater, std::vector<Item>& keys,
                std::vector<Ranked>& order) {
  std::sort(keys.begin(), keys.end(),
            [&greater](const Item& a, const Item& b) { return greater(b, a); });
  order.resize(keys.size());
  bool distinct = true;
  uint32_t rank = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) {
      if (greater(keys[k], keys[k - 1])) {
        ++rank;
      } else {
        distinct = false;
      }
    }
    order[keys[k].index] = Ranked{rank, keys[k].index};
  }
  if (distinct) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      order[k] = Ranked{static_cast<uint32_t>(k), keys[k].index};
    }
  }
  return distinct;
}

// Asks for memory that will soon be read.
inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

bool RankLess(const Ranked& a, const Ranked& b) { return a.rank < b.rank; }

// Stable merge of the chain of items at start, start + gap, ... (length
// entries) whose even and odd entries are each in order, into to; ties go to
// the entry earlier in the chain. Written without branches on the ranks,
// which equal keys make unpredictable.
void MergeHalves(const Ranked* items, int32_t start, int32_t gap, int32_t length,
                 Ranked* to) {
  const std::ptrdiff_t step = 2 * static_cast<std::ptrdiff_t>(gap);
  const Ranked* even = items + start;
  const Ranked* odd = even + gap;
  const std::ptrdiff_t evens = (length + 1) / 2, odds = length / 2;
  std::ptrdiff_t e = 0, o = 0, out = 0;
  while (e < evens && o < odds) {
    const Ranked a = even[e * step], b = odd[o * step];
    // Even entry e is chain entry 2 e, odd entry o is 2 o + 1.
    const bool take_even = a.rank < b.rank || (a.rank == b.rank && e <= o);
    to[out++] = take_even ? a : b;
    e += take_even;
    o += !take_even;
  }
  for (; e < evens; ++e) to[out++] = even[e * step];
  for (; o < odds; ++o) to[out++] = odd[o * step];
}

// The gap-halving shell sort that repeats each gap's left-to-right pass until
// nothing moves. Such a phase only ever exchanges neighbours of one chain
// (positions i, i + gap, i + 2 gap, ...) that are strictly in the wrong
// order, so it ends with every chain sorted stably and nothing else changed.
// Each phase is therefore done here as a stable sort of each chain by rank,
// which gives the very same order in n log n work.
//
// When the previous gap was twice this one, each chain is its two halves of
// the previous phase (even and odd entries), both already sorted: one merge
// does it.
void SortPhases(std::vector<Ranked>& items) {
  const int32_t n = static_cast<int32_t>(items.size());
  std::vector<Ranked> merged;
  int32_t previous_gap = 0;
  for (int32_t gap = n / 2; gap > 0; previous_gap = gap, gap /= 2) {
    const bool halves = previous_gap == 2 * gap;
    for (int32_t start = 0; start < gap; ++start) {
      const int32_t length = (n - start + gap - 1) / gap;
      if (length < 2) continue;
      merged.resize(static_cast<std::size_t>(length));
      if (halves) {
        MergeHalves(items.data(), start, gap, length, merged.data());
      } else {
        for (int32_t t = 0; t < length; ++t) {
          merged[static_cast<std::size_t>(t)] =
              items[static_cast<std::size_t>(start + t * gap)];
        }
        std::stable_sort(merged.begin(), merged.end(), RankLess);
      }
      for (int32_t t = 0; t < length; ++t) {
        items[static_cast<std::size_t>(start + t * gap)] =
            merged[static_cast<std::size_t>(t)];
      }
    }
  }
}

// True when every entry has a payload block, all of one size.
bool OneBlockSize(const std::vector<Contents>& contents) {
  for (const Contents& c : contents) {
    if (c.payload == nullptr || c.payloadSize <= 0 ||
        c.payloadSize != contents[0].payloadSize) {
      return false;
    }
  }
  return !contents.empty();
}

// Moves the bytes of blocks of one size so that entry p's block holds what
// entry order[p].index's block held (order is used up). The permutation is
// followed cycle by cycle, with the blocks a few steps ahead fetched early.
// `first` has room for one block.
void PermuteBytes(const std::vector<Contents>& contents, std::vector<Ranked>& order,
                  std::vector<uint8_t>& first) {
  constexpr uint32_t kDone = std::numeric_limits<uint32_t>::max();
  constexpr int kAhead = 4;
  const auto bytes = static_cast<std::size_t>(contents[0].payloadSize);
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start].index == kDone || order[start].index == start) continue;
    std::memcpy(first.data(), contents[start].payload, bytes);
    std::size_t ahead = start;
    for (int k = 0; k < kAhead; ++k) ahead = order[ahead].index;
    std::size_t at = start;
    for (;;) {
      if (order[ahead].index != kDone) {
        ahead = order[ahead].index;
        for (std::size_t b = 0; b < std::min<std::size_t>(bytes, 256); b += 64) {
          Prefetch(contents[ahead].payload + b);
        }
      }
      const std::size_t from = order[at].index;
      order[at].index = kDone;
      if (from == start) {
        std::memcpy(contents[at].payload, first.data(), bytes);
        break;
      }
      std::memcpy(contents[at].payload, contents[from].payload, bytes);
      at = from;
    }
  }
}

}  // namespace

// Everything the sort allocates is had before the first node changes, so
// when memory runs short the list is still whole and is sorted in place.
void SortableList::ShellSort() {
  // What the fast sort's arrays take per node, at most.
  constexpr int64_t kBytesPerNode = sizeof(Contents) + sizeof(Keyed) + 3 * sizeof(Ranked);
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
      if (WrongOrder(left, right, ascending_)) {
        SwapNodes(left, right);
        swapped = true;
      }
    }
    if (!swapped) gap /= 2;
  }
}

// The nodes' contents (payload reference, size, status) are taken out into an
// array and put back once at the end in their sorted order (as references,
// or as bytes when every block has one size; see below). One full sort by key either
// settles the order (all keys differ) or ranks the keys, after which the phases compare
// ranks alone. When every node has an order key, that one sort reads only the keys and
// never reaches the payloads scattered on the heap.
void SortableList::FastShellSort() {
  std::vector<Contents> contents;
  std::vector<Keyed> keys;
  contents.reserve(static_cast<std::size_t>(count_));
  keys.reserve(static_cast<std::size_t>(count_));
  bool keyed = true;
  OrderKeyBytes key{};
  for (ListNode* node = first_; node != nullptr; node = node->next) {
    Keyed entry{0, 0, static_cast<uint32_t>(contents.size())};
    if (keyed && OrderKey(node, ascending_, key)) {
      entry.high = BigEndianAt(key.data());
      entry.low = BigEndianAt(key.data() + 8);
    } else {
      keyed = false;
    }
    contents.push_back(Contents{node->payload, node->payloadSize, node->status});
    keys.push_back(entry);
  }

  std::vector<Ranked> order;
  bool settled = false;
  if (keyed) {
    settled = SortOrRank(KeyGreater{}, keys, order);
  } else {
    std::vector<NodeItem> items;
    items.reserve(contents.size());
    for (std::size_t i = 0; i < contents.size(); ++i) {
      items.push_back(NodeItem{contents[i], static_cast<uint32_t>(i)});
    }
    settled = SortOrRank(NodeGreater{this}, items, order);
  }
  if (!settled) SortPhases(order);

  // Statuses always travel with the contents. When every block has one
  // size, the bytes move and each node keeps its own block: nodes get their
  // blocks as they are added, so a walk along the sorted list and the release
  // of the list then go through the heap in order instead of all over it.
  const bool bytes_move = OneBlockSize(contents);
  std::vector<uint8_t> first(
      bytes_move ? static_cast<std::size_t>(contents[0].payloadSize) : 0);
  std::size_t p = 0;
  for (ListNode* node = first_; node != nullptr && p < order.size();
       node = node->next, ++p) {
    const Contents& c = contents[order[p].index];
    if (!bytes_move) {
      node->payload = c.payload;
      node->payloadSize = c.payloadSize;
    }
    node->status = c.status;
  }
  if (bytes_move) PermuteBytes(contents, order, first);
}

}  // namespace support
