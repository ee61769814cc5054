#include "support/sortable_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/big_endian.h"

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
    node->prev = current_;
    node->next = current_->next;
    if (current_->next != nullptr) current_->next->prev = node;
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

// An order key as two big-endian halves, so that unsigned byte-string order
// is the order of the pair.
struct WideKey {
  uint64_t high;
  uint64_t low;
  bool operator==(const WideKey&) const = default;
};

bool KeyLess(const WideKey& a, const WideKey& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// The distinct order keys of a list, each with the number of its first
// sighting. Lists mostly hold few distinct keys (names, dates and counts
// repeat), so ranking them costs a sort of the distinct keys, not of every
// entry. A list whose keys nearly all differ keeps every entry's key instead
// (KeepEveryKey) and ranks them by one sort.
class DistinctKeys {
 public:
  // Empties the table for a list of `entries` entries; memory is kept. A
  // table of the same size is not cleared: its slots from before carry an
  // older mark, which counts as empty (a run of a thousand areas would
  // otherwise clear a thousand tables).
  void Reset(std::size_t entries) {
    keys_.clear();
    every_key_ = false;
    const std::size_t size =
        std::bit_ceil(std::clamp<std::size_t>(2 * entries, 64, 4096));
    if (slots_.size() == size && mark_ + 1 != 0) {
      ++mark_;
      return;
    }
    Clear(size);
  }

  // The key's number: the count of distinct keys seen before its first sighting.
  uint32_t Insert(const WideKey& key) {
    if (2 * (keys_.size() + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    // A slot holds a key's number; the key itself is in keys_, where a list
    // of many distinct keys keeps it only once.
    for (std::size_t at = Hash(key, bits_);; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.mark != mark_) {
        const auto id = static_cast<uint32_t>(keys_.size());
        slot = Slot{id, mark_};
        keys_.push_back(Numbered{key, id});
        return id;
      }
      if (keys_[slot.id].key == key) return slot.id;
    }
  }
  uint32_t Count() const { return static_cast<uint32_t>(keys_.size()); }

  // A list whose keys nearly all differ: after `seen` entries, the table
  // is large and most of them brought a new key. Looking keys up then waits
  // on memory at every entry; one sort of every entry's key does better.
  bool Crowded(std::size_t seen) const {
    return keys_.size() >= kCrowdedKeys && 2 * keys_.size() > seen;
  }

  // Gives up the table for a list of `entries` entries: from here on each
  // entry's key is kept with its place (AddEntry), and those of the first
  // `seen` entries, whose numbers are ids[0 .. seen - 1], are kept so now.
  void KeepEveryKey(const std::vector<uint32_t>& ids, std::size_t seen,
                    std::size_t entries) {
    spare_.clear();
    spare_.reserve(entries);
    for (std::size_t i = 0; i < seen; ++i)
      spare_.push_back(Numbered{keys_[ids[i]].key, static_cast<uint32_t>(i)});
    keys_.swap(spare_);
    std::vector<Numbered>().swap(spare_);
    std::vector<Slot>().swap(slots_);
    every_key_ = true;
  }
  bool EveryKey() const { return every_key_; }
  void AddEntry(const WideKey& key, uint32_t entry) {
    keys_.push_back(Numbered{key, entry});
  }

  // After KeepEveryKey: sorts every entry's key and gives each entry the
  // rank of its key (ranks[entry]); returns how many keys differ. When all
  // differ, ranks[place] is instead the entry that ends at that place.
  uint32_t RankEntries(std::vector<uint32_t>& ranks) {
    spare_.resize(keys_.size());
    SortKeys(keys_.data(), spare_.data(), keys_.size(), 0);
    uint32_t rank = 0;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      if (k > 0 && !(keys_[k].key == keys_[k - 1].key)) ++rank;
      ranks[keys_[k].id] = rank;
    }
    const uint32_t count = keys_.empty() ? 0 : rank + 1;
    if (count == keys_.size()) {
      for (std::size_t k = 0; k < keys_.size(); ++k) ranks[k] = keys_[k].id;
    }
    return count;
  }

  // Sorts the distinct keys and gives each number its key's rank; the table
  // takes no more keys until Reset. rank_of[id] is the rank of key id,
  // sorted_ids[rank] the id of the key of that rank.
  void Rank(std::vector<uint32_t>& rank_of, std::vector<uint32_t>& sorted_ids) {
    spare_.resize(keys_.size());
    SortKeys(keys_.data(), spare_.data(), keys_.size(), 0);
    rank_of.resize(keys_.size());
    sorted_ids.resize(keys_.size());
    for (std::size_t r = 0; r < keys_.size(); ++r) {
      rank_of[keys_[r].id] = static_cast<uint32_t>(r);
      sorted_ids[r] = keys_[r].id;
    }
  }

  // Gives back memory held for a large list.
  void Trim() {
    if (keys_.capacity() > 65536) {
      std::vector<Numbered>().swap(keys_);
      std::vector<Numbered>().swap(spare_);
    }
    if (slots_.capacity() > 65536) std::vector<Slot>().swap(slots_);
  }

  // Gives back all its memory (it is had again at the next Reset).
  void Release() {
    std::vector<Numbered>().swap(keys_);
    std::vector<Numbered>().swap(spare_);
    std::vector<Slot>().swap(slots_);
  }

 private:
  struct Numbered {
    WideKey key;
    uint32_t id;
  };

  struct Slot {
    uint32_t id;
    uint32_t mark;  // the table's mark when the slot was filled
  };

  // A table of `size` empty slots.
  void Clear(std::size_t size) {
    slots_.assign(size, Slot{0, 0});
    mark_ = 1;
    bits_ = std::countr_zero(size);
  }

  // The top `bits` bits of a multiplicative hash.
  static std::size_t Hash(const WideKey& key, int bits) {
    const uint64_t x =
        (key.high ^ (key.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(x >> (64 - bits));
  }

  // Byte b (0 the most significant) of a key.
  static unsigned Digit(const WideKey& key, int b) {
    const uint64_t half = b < 8 ? key.high : key.low;
    return static_cast<unsigned>(half >> (56 - 8 * (b % 8))) & 0xFF;
  }

  // Sorts distinct keys by their bytes from byte b on, most significant
  // first (a byte all of them share is passed over); short runs by insertion.
  static void SortKeys(Numbered* keys, Numbered* spare, std::size_t n, int b) {
    if (n <= 32) {
      for (std::size_t i = 1; i < n; ++i) {
        const Numbered item = keys[i];
        std::size_t j = i;
        for (; j > 0 && KeyLess(item.key, keys[j - 1].key); --j) keys[j] = keys[j - 1];
        keys[j] = item;
      }
      return;
    }
    // The first byte on where the keys differ, and the range of its values
    // (names use few of the 256).
    std::size_t counts[256];
    unsigned low = 0, high = 0;
    for (; b < 16; ++b) {
      std::fill(std::begin(counts), std::end(counts), std::size_t{0});
      for (std::size_t i = 0; i < n; ++i) ++counts[Digit(keys[i].key, b)];
      low = 0;
      while (counts[low] == 0) ++low;
      high = 255;
      while (counts[high] == 0) --high;
      if (low != high) break;
    }
    if (b == 16) return;
    std::size_t starts[256], next[256];
    std::size_t sum = 0;
    for (unsigned d = low; d <= high; ++d) {
      starts[d] = next[d] = sum;
      sum += counts[d];
    }
    for (std::size_t i = 0; i < n; ++i) spare[next[Digit(keys[i].key, b)]++] = keys[i];
    std::copy(spare, spare + n, keys);
    for (unsigned d = low; d <= high; ++d) {
      if (counts[d] > 1) SortKeys(keys + starts[d], spare + starts[d], counts[d], b + 1);
    }
  }

  void Grow() {
    const std::size_t size = std::max<std::size_t>(64, 2 * slots_.size());
    Clear(size);
    const std::size_t mask = size - 1;
    for (const Numbered& n : keys_) {
      std::size_t at = Hash(n.key, bits_);
      while (slots_[at].mark == mark_) at = (at + 1) & mask;
      slots_[at] = Slot{n.id, mark_};
    }
  }

  // From this many distinct keys on (a table of 512 KB) a list may be
  // crowded.
  static constexpr std::size_t kCrowdedKeys = 32768;

  std::vector<Slot> slots_;
  bool every_key_ = false;  // keys_ holds every entry's key, not the table's
  uint32_t mark_ = 1;       // slots with another mark are empty
  int bits_ = 6;
  std::vector<Numbered> keys_;
  std::vector<Numbered> spare_;
};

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

// Asks for memory that will soon be read.
inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// The chains of one phase: chain j holds the entries at j, j + gap, j + 2 gap,
// ... A phase reads its chains and writes each of them stably sorted by rank.
// Chains are read from and written to one of two layouts: in place (entry t
// of chain j at j + t gap) or chain after chain (entry t of chain j at
// start(j) + t). A phase whose chains are merges of the previous
// phase's chains (the gap halved exactly) reads them chain after chain, so
// the merge goes through memory in order; the phase before it writes that
// layout. A View names where a chain's entries lie: first and step.
//
// An entry during the phases is one unsigned number: its rank above
// `shift` bits that hold where it stood before the sort, so that a phase
// moves as few bytes as it can.
template <class Item>
struct View {
  Item* at;
  std::ptrdiff_t step;
  Item& operator[](std::ptrdiff_t t) const { return at[t * step]; }
};

template <class Item>
uint32_t RankOf(Item item, int shift) {
  return static_cast<uint32_t>(item >> shift);
}

// A chain made of two chains of the previous phase, each in order already
// and lying entry after entry: `even` holds its entries 0, 2, 4, ... and
// `odd` 1, 3, 5, ... Merged into `to` (entry t at to + t step), ties to the
// earlier entry, without branches on the ranks, which equal keys make
// unpredictable.
template <class Item>
struct HalvesMerge {
  const Item* even;
  std::ptrdiff_t evens;
  const Item* odd;
  std::ptrdiff_t odds;
  Item* to;
  std::ptrdiff_t step;
};

// One entry of a merge: even entry e is chain entry 2 e and odd entry o is
// 2 o + 1, so an even entry goes first when its rank is lower, or equal
// while e <= o. `high` keeps an entry's rank bits; the sum is taken in 64
// bits, where the rank one above the highest still fits.
template <class Item>
[[gnu::always_inline]] inline void MergeStep(const Item* even, const Item* odd,
                                             std::ptrdiff_t& e, std::ptrdiff_t& o,
                                             Item*& to, std::ptrdiff_t step, Item high,
                                             int shift) {
  const Item a = even[e], b = odd[o];
  const uint64_t limit =
      uint64_t{static_cast<Item>(b & high)} + (uint64_t{e <= o} << shift);
  const bool take_even = a < limit;
  *to = take_even ? a : b;
  to += step;
  e += take_even;
  o += !take_even;
}

template <class Item>
void MergeRest(const Item* from, std::ptrdiff_t at, std::ptrdiff_t end, Item* to,
               std::ptrdiff_t step) {
  for (; at < end; ++at, to += step) *to = from[at];
}

// Two chains' merges in step: each step of one waits on the memory reads of
// the step before, so two chains at once go about twice as fast.
template <class Item>
void MergeHalvesOfTwo(const HalvesMerge<Item>& x, const HalvesMerge<Item>& y, int shift) {
  const Item high = static_cast<Item>(~((Item{1} << shift) - 1));
  std::ptrdiff_t xe = 0, xo = 0, ye = 0, yo = 0;
  Item* xt = x.to;
  Item* yt = y.to;
  while (xe < x.evens && xo < x.odds && ye < y.evens && yo < y.odds) {
    MergeStep(x.even, x.odd, xe, xo, xt, x.step, high, shift);
    MergeStep(y.even, y.odd, ye, yo, yt, y.step, high, shift);
  }
  while (xe < x.evens && xo < x.odds)
    MergeStep(x.even, x.odd, xe, xo, xt, x.step, high, shift);
  while (ye < y.evens && yo < y.odds)
    MergeStep(y.even, y.odd, ye, yo, yt, y.step, high, shift);
  MergeRest(x.even, xe, x.evens, xt, x.step);
  MergeRest(x.odd, xo, x.odds, xt + (x.evens - xe) * x.step, x.step);
  MergeRest(y.even, ye, y.evens, yt, y.step);
  MergeRest(y.odd, yo, y.odds, yt + (y.evens - ye) * y.step, y.step);
}

template <class Item>
void MergeHalves(const HalvesMerge<Item>& x, int shift) {
  const Item high = static_cast<Item>(~((Item{1} << shift) - 1));
  std::ptrdiff_t e = 0, o = 0;
  Item* t = x.to;
  while (e < x.evens && o < x.odds)
    MergeStep(x.even, x.odd, e, o, t, x.step, high, shift);
  MergeRest(x.even, e, x.evens, t, x.step);
  MergeRest(x.odd, o, x.odds, t + (x.evens - e) * x.step, x.step);
}

// Exchanges a and b (a the earlier in its chain) when a's rank is above
// b's, with a mask: equal keys make a branch on it unpredictable.
template <class Item>
[[gnu::always_inline]] inline void OrderPair(Item& a, Item& b, int shift) {
  const Item swap = static_cast<Item>(
      (a ^ b) & (Item{0} - static_cast<Item>(RankOf(a, shift) > RankOf(b, shift))));
  a ^= swap;
  b ^= swap;
}

// Stable insertion sort by rank of a run in place.
template <class Item>
void InsertionSort(Item* items, std::ptrdiff_t length, int shift) {
  for (std::ptrdiff_t i = 1; i < length; ++i) {
    const Item item = items[i];
    const uint32_t rank = RankOf(item, shift);
    std::ptrdiff_t j = i;
    for (; j > 0 && RankOf(items[j - 1], shift) > rank; --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

// Up to eight neighbouring chains of one phase, sorted together: their
// entries at one step lie side by side, so each cache line read serves all
// of them.
constexpr std::ptrdiff_t kBlock = 8;

// A counting pass by a digit of the rank over the chains j0 ... j0 + b - 1
// read in place (entry t of chain j at from[j + t gap]); chain k has
// lengths[k] entries (the first ones may be one longer). Its counts lie at
// counts + k width: first a 0, then how many entries have each digit. Every
// chain of the block has an entry at steps below `common`; at step `common`
// only the longer ones.
template <class Item>
void CountRows(const Item* from, std::ptrdiff_t gap, std::ptrdiff_t j0, std::ptrdiff_t b,
               const std::ptrdiff_t* lengths, int shift, uint32_t mask,
               uint32_t* counts) {
  const std::size_t width = std::size_t{mask} + 2;
  const std::ptrdiff_t common = lengths[b - 1];
  auto digit = [&](Item r) { return static_cast<uint32_t>(r >> shift) & mask; };
  for (std::ptrdiff_t t = 0; t < common; ++t) {
    const Item* row = from + j0 + t * gap;
    for (std::ptrdiff_t k = 0; k < b; ++k)
      ++counts[static_cast<std::size_t>(k) * width + digit(row[k]) + 1];
  }
  for (std::ptrdiff_t k = 0; k < b && common < lengths[k]; ++k)
    ++counts[static_cast<std::size_t>(k) * width + digit(from[j0 + common * gap + k]) +
             1];
}

// The counts of one chain made where each digit's entries start.
inline void StartsFromCounts(uint32_t* counts, std::size_t width) {
  for (std::size_t d = 1; d < width; ++d) counts[d] += counts[d - 1];
}

// The entries of the chains CountRows counted, each to where its digit's
// next entry goes in its chain (outs[k]). Afterwards each chain's numbers
// are where each digit's entries end: the start of the next digit.
template <class Item>
void ScatterRows(const Item* from, std::ptrdiff_t gap, std::ptrdiff_t j0,
                 std::ptrdiff_t b, const std::ptrdiff_t* lengths, const View<Item>* outs,
                 int shift, uint32_t mask, uint32_t* starts) {
  const std::size_t width = std::size_t{mask} + 2;
  const std::ptrdiff_t common = lengths[b - 1];
  auto digit = [&](Item r) { return static_cast<uint32_t>(r >> shift) & mask; };
  for (std::ptrdiff_t t = 0; t < common; ++t) {
    const Item* row = from + j0 + t * gap;
    for (std::ptrdiff_t k = 0; k < b; ++k) {
      const Item r = row[k];
      outs[k][starts[static_cast<std::size_t>(k) * width + digit(r)]++] = r;
    }
  }
  for (std::ptrdiff_t k = 0; k < b && common < lengths[k]; ++k) {
    const Item r = from[j0 + common * gap + k];
    outs[k][starts[static_cast<std::size_t>(k) * width + digit(r)]++] = r;
  }
}

// How many digits' counts a phase keeps for all its chains at once (4 bytes
// each): enough for the chains of the late phases, few against the entries.
constexpr std::size_t kKeptCounts = std::size_t{1} << 17;

// Where each digit's entries start in each of `gap` chains, from the ends
// a phase of `previous_gap` chains left (previous_gap a multiple of gap):
// each chain now is the chains of the previous phase that lie at its own
// place modulo gap, and how many of each digit a chain holds does not
// depend on its order. In place: chain j's numbers go to j width.
inline void StartsFromPreviousEnds(uint32_t* table, std::size_t width,
                                   std::ptrdiff_t previous_gap, std::ptrdiff_t gap) {
  for (std::ptrdiff_t j = 0; j < gap; ++j) {
    uint32_t* to = table + static_cast<std::size_t>(j) * width;
    // The previous phase's ends are the starts one digit on.
    for (std::size_t d = width - 1; d > 0; --d) {
      uint32_t sum = to[d - 1];
      for (std::ptrdiff_t other = j + gap; other < previous_gap; other += gap)
        sum += table[static_cast<std::size_t>(other) * width + d - 1];
      to[d] = sum;
    }
    to[0] = 0;
  }
}

// A chain gathered into `items`, sorted by rank with counting passes of
// `digit` bits into `spare` and back (insertion for a short one); gives
// where the sorted chain lies.
template <class Item>
Item* RadixSort(Item* items, Item* spare, std::ptrdiff_t length, int bits, int digit,
                std::vector<uint32_t>& counts, int shift) {
  if (length <= 16) {
    InsertionSort(items, length, shift);
    return items;
  }
  const uint32_t mask = (uint32_t{1} << digit) - 1;
  for (int low = 0; low < bits; low += digit) {
    auto digit_of = [&](Item r) {
      return static_cast<uint32_t>(r >> (shift + low)) & mask;
    };
    counts.assign(std::size_t{mask} + 2, 0u);
    for (std::ptrdiff_t i = 0; i < length; ++i) ++counts[digit_of(items[i]) + 1];
    for (std::size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
    for (std::ptrdiff_t i = 0; i < length; ++i)
      spare[counts[digit_of(items[i])]++] = items[i];
    std::swap(items, spare);
  }
  return items;
}

// The gap-halving shell sort that repeats each gap's left-to-right pass until
// nothing moves. Such a phase only ever exchanges neighbours of one chain
// (positions i, i + gap, i + 2 gap, ...) that are strictly in the wrong
// order, so it ends with every chain sorted stably and nothing else changed.
// Each phase is therefore done here as a stable sort of each chain by rank,
// which gives the very same order in n log n work: a merge where each chain
// is two chains of the previous phase (its gap twice this one) and the
// ranks are many for the chains' length, a sort by rank digits otherwise (one
// counting pass when the chains are at least as long as the ranks are
// many). Phases go from one array to the other and back.
template <class Item>
void SortPhases(std::vector<Item>& items, uint32_t ranks, int shift,
                std::vector<Item>& other, std::vector<uint32_t>& counts,
                std::vector<uint32_t>& table, std::vector<Item>& buffer) {
  const auto n = static_cast<std::ptrdiff_t>(items.size());
  const int bits = std::bit_width(ranks - 1);
  struct Phase {
    std::ptrdiff_t gap;
    bool merge;  // of the previous phase's chains, two by two
  };
  std::vector<Phase> phases;
  for (std::ptrdiff_t gap = n / 2, previous = 0; gap > 0; previous = gap, gap /= 2) {
    phases.push_back(
        {gap, previous == 2 * gap && static_cast<std::ptrdiff_t>(ranks) > n / gap});
  }

  other.resize(items.size());
  // The counts a counting phase kept for all its chains: how many chains
  // (0 for none) and the numbers per chain.
  std::ptrdiff_t kept_gap = 0;
  std::size_t kept_width = 0;
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const std::ptrdiff_t gap = phases[k].gap;
    // Written chain after chain when the next phase merges them two by two.
    const bool chain_after_chain = k + 1 < phases.size() && phases[k + 1].merge;
    Item* from = items.data();
    Item* to = other.data();
    // Chain j has q + 1 entries for j < r, q after; lying one after another
    // they start at j q + min(j, r).
    const std::ptrdiff_t q = n / gap, r = n % gap;
    auto out_view = [&](std::ptrdiff_t j) {
      return chain_after_chain ? View<Item>{to + j * q + std::min(j, r), 1}
                               : View<Item>{to + j, gap};
    };
    if (phases[k].merge) {
      kept_gap = 0;
      const std::ptrdiff_t pq = n / (2 * gap), pr = n % (2 * gap);
      auto merge_of = [&](std::ptrdiff_t j) {
        const std::ptrdiff_t length = q + (j < r ? 1 : 0), odd_chain = j + gap;
        const View<Item> out = out_view(j);
        return HalvesMerge<Item>{from + j * pq + std::min(j, pr),
                                 (length + 1) / 2,
                                 from + odd_chain * pq + std::min(odd_chain, pr),
                                 length / 2,
                                 out.at,
                                 out.step};
      };
      if (q == 4 && r == 0) {
        // Chains of four, each of two pairs in order: an odd-even merge of
        // three exchanges, where the first entry of each exchange always
        // stands earlier in the chain.
        for (std::ptrdiff_t j = 0; j < gap; ++j) {
          const Item* even = from + 2 * j;
          const Item* odd = from + 2 * (j + gap);
          Item e0 = even[0], o0 = odd[0], e1 = even[1], o1 = odd[1];
          OrderPair(e0, o0, shift);
          OrderPair(e1, o1, shift);
          OrderPair(o0, e1, shift);
          const View<Item> out = out_view(j);
          out[0] = e0;
          out[1] = o0;
          out[2] = e1;
          out[3] = o1;
        }
      } else {
        std::ptrdiff_t j = 0;
        for (; j + 1 < gap; j += 2) MergeHalvesOfTwo(merge_of(j), merge_of(j + 1), shift);
        if (j < gap) MergeHalves(merge_of(j), shift);
      }
      items.swap(other);
      continue;
    }
    if (q == 2 && r == 0) {
      kept_gap = 0;
      // Chains of two (the first phase of an even count): one exchange each.
      // Laid out chain after chain when the next phase merges (the usual
      // case), so the two entries go side by side.
      const std::ptrdiff_t step = chain_after_chain ? 1 : gap;
      Item* out = to;
      const std::ptrdiff_t advance = chain_after_chain ? 2 : 1;
      for (std::ptrdiff_t j = 0; j < gap; ++j, out += advance) {
        Item a = from[j], b = from[j + gap];
        OrderPair(a, b, shift);
        out[0] = a;
        out[step] = b;
      }
      items.swap(other);
      continue;
    }
    // Digits of the ranks: one pass when the chains are long enough for a
    // count over every rank, otherwise digits about as wide as the chains'
    // length is in bits.
    const int widest =
        std::max(4, static_cast<int>(std::bit_width(static_cast<uint64_t>(q))));
    const int passes = std::max(1, (bits + widest - 1) / widest);
    const int digit = std::max(1, (bits + passes - 1) / passes);
    // A counting phase whose counts for all its chains fit keeps them, so
    // that a next phase whose chains are unions of these (its gap divides
    // this one) has its counts without reading the entries.
    const std::size_t count_width = (std::size_t{1} << digit) + 1;
    const bool keep_counts = passes == 1 && q > 16 &&
                             static_cast<std::size_t>(gap) * count_width <= kKeptCounts;
    bool counted = false;
    if (keep_counts) {
      if (kept_gap > 0 && kept_gap % gap == 0 && kept_width == count_width) {
        StartsFromPreviousEnds(table.data(), count_width, kept_gap, gap);
        counted = true;
      } else {
        table.assign(static_cast<std::size_t>(gap) * count_width, 0u);
      }
    }
    kept_gap = keep_counts ? gap : 0;
    kept_width = count_width;
    for (std::ptrdiff_t j0 = 0; j0 < gap; j0 += kBlock) {
      const std::ptrdiff_t b = std::min(kBlock, gap - j0);
      std::ptrdiff_t lengths[kBlock];
      View<Item> outs[kBlock];
      for (std::ptrdiff_t c = 0; c < b; ++c) {
        lengths[c] = q + (j0 + c < r ? 1 : 0);
        outs[c] = out_view(j0 + c);
      }
      if (passes == 1 && q > 16) {
        const uint32_t mask = (uint32_t{1} << digit) - 1;
        const std::size_t width = std::size_t{mask} + 2;
        uint32_t* starts;
        if (keep_counts) {
          starts = table.data() + static_cast<std::size_t>(j0) * width;
          if (!counted) {
            CountRows(from, gap, j0, b, lengths, shift, mask, starts);
            for (std::ptrdiff_t c = 0; c < b; ++c)
              StartsFromCounts(starts + static_cast<std::size_t>(c) * width, width);
          }
        } else {
          counts.assign(width * static_cast<std::size_t>(b), 0u);
          starts = counts.data();
          CountRows(from, gap, j0, b, lengths, shift, mask, starts);
          for (std::ptrdiff_t c = 0; c < b; ++c)
            StartsFromCounts(starts + static_cast<std::size_t>(c) * width, width);
        }
        ScatterRows(from, gap, j0, b, lengths, outs, shift, mask, starts);
        continue;
      }
      // Gathered side by side, sorted chain by chain, written out.
      const std::ptrdiff_t room = q + 1;
      buffer.resize(static_cast<std::size_t>(2 * room * b));
      for (std::ptrdiff_t t = 0; t <= q; ++t) {
        const Item* row = from + j0 + t * gap;
        for (std::ptrdiff_t c = 0; c < b; ++c) {
          if (t < lengths[c]) buffer[static_cast<std::size_t>(2 * room * c + t)] = row[c];
        }
      }
      for (std::ptrdiff_t c = 0; c < b; ++c) {
        Item* items_c = buffer.data() + 2 * room * c;
        const Item* sorted =
            RadixSort(items_c, items_c + room, lengths[c], bits, digit, counts, shift);
        for (std::ptrdiff_t t = 0; t < lengths[c]; ++t) outs[c][t] = sorted[t];
      }
    }
    items.swap(other);
  }
}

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
constexpr int kPackedSizeBits = 11;
constexpr int kPackedPayloadShift = 8 + kPackedSizeBits;

bool Packs(const ListNode* node) {
  const auto at = reinterpret_cast<std::uintptr_t>(node->payload);
  return (at & 7) == 0 && (static_cast<uint64_t>(at) >> 48) == 0 &&
         node->payloadSize >= 0 && node->payloadSize < (1 << kPackedSizeBits);
}

uint64_t Pack(const ListNode* node) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(node->payload));
  return at >> 3 << kPackedPayloadShift | static_cast<uint64_t>(node->payloadSize) << 8 |
         node->status;
}

void Unpack(uint64_t packed, ListNode* node) {
  node->payload = reinterpret_cast<uint8_t*>(
      static_cast<std::uintptr_t>(packed >> kPackedPayloadShift << 3));
  node->payloadSize = static_cast<int32_t>(packed >> 8 & ((1u << kPackedSizeBits) - 1));
  node->status = static_cast<uint8_t>(packed);
}

// Asks for the node a few hundred bytes on: nodes lie in memory in the order
// they were made, which for a list sorted once is its order.
inline void PrefetchAhead(const ListNode* node) {
  Prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(node) + 1024));
}

// Gives the node at place p of the list what the entry at place sources[p]
// carried before the sort, from the contents copied out in list order
// (`packed`, or `contents` when the list does not pack). One walk along the
// list; the copies are small enough to be read at random from the caches,
// and the links are not touched.
void ApplySources(ListNode* first, const std::vector<uint32_t>& sources,
                  const std::vector<uint64_t>& packed,
                  const std::vector<Contents>& contents) {
  const std::size_t n = sources.size();
  const bool is_packed = contents.empty();
  ListNode* node = first;
  for (std::size_t p = 0; p < n && node != nullptr; ++p, node = node->next) {
    PrefetchAhead(node);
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

// Arrays the sort reuses from list to list (a run sorts one list per area);
// those of a large list are given back after its sort.
struct SortScratch {
  std::vector<uint64_t> packed;
  std::vector<uint32_t> sources, narrow_other, narrow_buffer;
  std::vector<uint64_t> wide, wide_other, wide_buffer;
  DistinctKeys distinct;
  std::vector<uint32_t> rank_of, sorted_ids, counts, table;
  std::vector<Contents> contents;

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
  std::vector<uint64_t>& packed = scratch.packed;
  std::vector<Contents>& contents = scratch.contents;
  std::vector<uint32_t>& sources = scratch.sources;
  packed.resize(n);
  contents.clear();
  sources.resize(n);
  bool keyed = true, packs = true;
  uint32_t ranks = 0;
  DistinctKeys& distinct = scratch.distinct;
  distinct.Reset(n);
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
    std::vector<uint64_t>().swap(packed);
    contents.reserve(n);
    ListNode* node = first_;
    for (std::size_t i = 0; i < n; ++i, node = node->next)
      contents.push_back(Contents{node->payload, node->payloadSize, node->status});
  }
  if (keyed && distinct.EveryKey()) {
    ranks = distinct.RankEntries(sources);
    distinct.Release();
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
      std::vector<uint32_t>().swap(scratch.rank_of);
      std::vector<uint32_t>().swap(scratch.sorted_ids);
    }
  } else {
    std::vector<NodeItem> items;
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
      std::vector<uint64_t>& wide = scratch.wide;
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
