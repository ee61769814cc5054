// The ranking step of a list's sort: each entry's order key replaced by its
// rank among the list's keys (equal keys, equal ranks).
#ifndef WICKFOLD_SUPPORT_SORT_RANKING_H_
#define WICKFOLD_SUPPORT_SORT_RANKING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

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
  void Reset(std::size_t entries);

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
                    std::size_t entries);
  // Keeps every entry's key from the first one on, for a list of `entries`
  // entries: a short list is sorted whole sooner than its keys are looked up.
  void KeepEveryKeyFromStart(std::size_t entries) {
    keys_.resize(entries);
    every_key_ = true;
  }
  bool EveryKey() const { return every_key_; }
  // Entry by entry in list order, each once. A short list's room is had
  // whole beforehand (KeepEveryKeyFromStart), so most entries take no more
  // than a store.
  void AddEntry(const WideKey& key, uint32_t entry) {
    if (entry < keys_.size()) {
      keys_[entry] = Numbered{key, entry};
    } else {
      keys_.push_back(Numbered{key, entry});
    }
  }

  // After KeepEveryKey: sorts every entry's key and gives each entry the
  // rank of its key (ranks[entry]); returns how many keys differ. When all
  // differ, ranks[place] is instead the entry that ends at that place.
  uint32_t RankEntries(std::vector<uint32_t>& ranks);

  // Sorts the distinct keys and gives each number its key's rank; the table
  // takes no more keys until Reset. rank_of[id] is the rank of key id,
  // sorted_ids[rank] the id of the key of that rank.
  void Rank(std::vector<uint32_t>& rank_of, std::vector<uint32_t>& sorted_ids);

  // Gives back memory held for a large list.
  void Trim();

  // Gives back all its memory (it is had again at the next Reset).
  void Release();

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
  void Clear(std::size_t size);

  // The top `bits` bits of a multiplicative hash.
  static std::size_t Hash(const WideKey& key, int bits) {
    const uint64_t x =
        (key.high ^ (key.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(x >> (64 - bits));
  }

  // Sorts distinct keys by their bytes from byte b on, most significant
  // first (a byte all of them share is passed over); short runs by insertion.
  static void SortKeys(Numbered* keys, Numbered* spare, std::size_t n, int b);

  void Grow();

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

}  // namespace support::sorting

#endif  // WICKFOLD_SUPPORT_SORT_RANKING_H_
