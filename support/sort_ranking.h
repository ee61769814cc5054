// The ranking step of a list's sort: each entry's order key replaced by its
// rank among the list's keys (equal keys, equal ranks).
#ifndef WICKFOLD_SUPPORT_SORT_RANKING_H_
#define WICKFOLD_SUPPORT_SORT_RANKING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/scratch_memory.h"

namespace support::sorting {

// An order key as two big-endian halves, so that unsigned byte-string order
// is the order of the pair.
struct WideKey {
  uint64_t high;
  uint64_t low;
  bool operator==(const WideKey&) const = default;
};

inline bool KeyLess(const WideKey& a, const WideKey& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// The distinct order keys of a list, each numbered by its first sighting.
// Lists mostly hold few distinct keys (names, dates and counts repeat), so
// ranking them costs a sort of the distinct keys, not of every entry. A list
// whose keys nearly all differ keeps every entry's key instead
// (KeepEveryKey) and ranks them by one sort.
//
// Either sort is of 8-byte items: the bits where the keys differ, from the
// first such bit on, with the key's number in the low bits (so no two items
// are equal); only keys whose items tie there are compared whole.
class DistinctKeys {
 public:
  // Empties the table for a list of `entries` entries; memory is kept. A
  // table of the same size is not cleared: its slots from before carry an
  // older mark, which counts as empty (a run of a thousand areas would
  // otherwise clear a thousand tables).
  void Reset(std::size_t entries);

  // The key's number: the count of distinct keys seen before its first sighting.
  uint32_t Insert(const WideKey& key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    // A slot holds a key's number; the key itself is in keys_, where a list
    // of many distinct keys keeps it only once.
    for (std::size_t at = Hash(key, bits_);; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.mark != mark_) {
        const auto id = static_cast<uint32_t>(count_);
        slot = Slot{id, mark_};
        Put(id, key);
        return id;
      }
      if (keys_[slot.id] == key) return slot.id;
    }
  }
  uint32_t Count() const { return static_cast<uint32_t>(count_); }

  // A list whose keys nearly all differ: after `seen` entries, the table
  // is large and most of them brought a new key. Looking keys up then waits
  // on memory at every entry; one sort of every entry's key does better.
  bool Crowded(std::size_t seen) const {
    return count_ >= kCrowdedKeys && 2 * count_ > seen;
  }

  // Gives up the table for a list of `entries` entries: from here on each
  // entry's key is kept with its place (AddEntry), and those of the first
  // `seen` entries, whose numbers are ids[0 .. seen - 1], are kept so now.
  void KeepEveryKey(const ScratchVector<uint32_t>& ids, std::size_t seen,
                    std::size_t entries);
  // Keeps every entry's key from the first one on, for a list of `entries`
  // entries: a short list is sorted whole sooner than its keys are looked up.
  void KeepEveryKeyFromStart(std::size_t entries) {
    if (keys_.size() < entries) keys_.resize(entries);
    every_key_ = true;
  }
  bool EveryKey() const { return every_key_; }
  // Entry by entry in list order, each once, from entry 0 or from where
  // KeepEveryKey left off. A short list's room is had whole beforehand
  // (KeepEveryKeyFromStart), so most entries take no more than a store.
  void AddEntry(WideKey key, uint32_t entry) { Put(entry, key); }

  // After KeepEveryKey: sorts every entry's key and gives each entry the
  // rank of its key (ranks[entry]); returns how many keys differ. When all
  // differ, ranks[place] is instead the entry that ends at that place.
  uint32_t RankEntries(ScratchVector<uint32_t>& ranks);

  // Sorts the distinct keys and gives each number its key's rank; the table
  // takes no more keys until Reset. rank_of[id] is the rank of key id,
  // sorted_ids[rank] the id of the key of that rank.
  void Rank(ScratchVector<uint32_t>& rank_of, ScratchVector<uint32_t>& sorted_ids);

  // Gives back memory held for a large list.
  void Trim();

  // Gives back all its memory (it is had again at the next Reset).
  void Release();

 private:
  struct Slot {
    uint32_t id;
    uint32_t mark;  // the table's mark when the slot was filled
  };

  // Key number `id` (the next one, or one whose room is had already).
  [[gnu::always_inline]] void Put(std::size_t id, WideKey key) {
    if (id < keys_.size()) {
      keys_[id] = key;
      count_ = id + 1;
    } else {
      Append(key);
    }
  }
  void Append(WideKey key);

  // A table of `size` empty slots.
  void Clear(std::size_t size);

  // The top `bits` bits of a multiplicative hash.
  static std::size_t Hash(const WideKey& key, int bits) {
    const uint64_t x =
        (key.high ^ (key.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(x >> (64 - bits));
  }

  // Sorts the first count_ keys: items_ then holds their numbers in key
  // order, each in the low `number_bits` bits of its item. Equal keys lie
  // side by side in the order of their numbers. Returns number_bits and
  // whether the items' high bits tell apart any two keys that differ
  // (`exact`; otherwise Same must be asked of items whose high bits tie).
  int SortItems(bool& exact);

  // SortItems' last step, for keys the items do not tell apart.
  int Finish(int number_bits, uint64_t number_mask, bool exact);

  // Whether two neighbouring sorted items have the same key.
  bool Same(uint64_t a, uint64_t b, int number_bits, bool exact) const {
    if ((a ^ b) >> number_bits != 0) return false;
    if (exact) return true;
    const uint64_t mask = (uint64_t{1} << number_bits) - 1;
    return keys_[a & mask] == keys_[b & mask];
  }

  void Grow();

  // From this many distinct keys on (a table of 512 KB) a list may be
  // crowded.
  static constexpr std::size_t kCrowdedKeys = 32768;

  ScratchVector<Slot> slots_;
  bool every_key_ = false;  // keys_ holds every entry's key, not the table's
  uint32_t mark_ = 1;       // slots with another mark are empty
  int bits_ = 6;
  // keys_[id] for id below count_: the table's keys, or every entry's. Its
  // room is kept (not cleared) from one list to the next.
  ScratchVector<WideKey> keys_;
  std::size_t count_ = 0;
  ScratchVector<uint64_t> items_, spare_;
  // The first split of SortItems: by up to kSplitBytes bytes into at most
  // kSplitBuckets runs; each item's run (in 16 bits).
  static constexpr int kSplitBytes = 3;
  static constexpr std::size_t kSplitBuckets = 65536;
  ScratchVector<uint32_t> counts_;
  ScratchVector<uint16_t> bucket_;
};

}  // namespace support::sorting

#endif  // WICKFOLD_SUPPORT_SORT_RANKING_H_
