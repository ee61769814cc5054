#include "support/sort_ranking.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace support::sorting {
namespace {

// Runs this short are sorted by insertion.
constexpr std::size_t kInsertionRun = 16;

void InsertionSort(uint64_t* items, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    const uint64_t item = items[i];
    std::size_t j = i;
    for (; j > 0 && items[j - 1] > item; --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

// Sorts distinct items whose bits from `top` up are all alike, a digit of
// high bits at a time, most significant first; the digit is about as wide
// as the run is long in bits, so that few of its counts stay empty and the
// counts are had afresh for little.
void RadixSort(uint64_t* items, uint64_t* spare, std::size_t n, int top) {
  while (n > kInsertionRun && top > 0) {
    uint64_t all = ~uint64_t{0}, any = 0;
    for (std::size_t i = 0; i < n; ++i) {
      all &= items[i];
      any |= items[i];
    }
    top = std::min(top, 64 - std::countl_zero(all ^ any));
    const int digit =
        std::min(top, std::clamp(static_cast<int>(std::bit_width(n)) + 1, 4, 11));
    const int shift = top - digit;
    const uint64_t mask = (uint64_t{1} << digit) - 1;
    const std::size_t width = std::size_t{1} << digit;
    uint32_t counts[(std::size_t{1} << 11) + 1];
    std::fill(counts, counts + width + 1, 0u);
    for (std::size_t i = 0; i < n; ++i) ++counts[(items[i] >> shift & mask) + 1];
    if (counts[(items[0] >> shift & mask) + 1] == n) {
      // A digit they all share: on to the next.
      top = shift;
      continue;
    }
    for (std::size_t d = 1; d <= width; ++d) counts[d] += counts[d - 1];
    // counts[d] is where digit d's items start; each scattered item moves
    // its digit's start on, so that counts[d] ends where digit d + 1 starts.
    for (std::size_t i = 0; i < n; ++i)
      spare[counts[items[i] >> shift & mask]++] = items[i];
    std::memcpy(items, spare, n * sizeof *items);
    std::size_t start = 0;
    for (std::size_t d = 0; d < width; ++d) {
      const std::size_t end = counts[d];
      if (end - start > kInsertionRun) {
        RadixSort(items + start, spare + start, end - start, shift);
      } else if (end - start > 1) {
        InsertionSort(items + start, end - start);
      }
      start = end;
    }
    return;
  }
  InsertionSort(items, n);
}

}  // namespace

void DistinctKeys::Reset(std::size_t entries) {
  count_ = 0;
  every_key_ = false;
  const std::size_t size = std::bit_ceil(std::clamp<std::size_t>(2 * entries, 64, 4096));
  if (slots_.size() == size && mark_ + 1 != 0) {
    ++mark_;
    return;
  }
  Clear(size);
}

void DistinctKeys::Append(WideKey key) {
  keys_.push_back(key);
  count_ = keys_.size();
}

void DistinctKeys::KeepEveryKey(const ScratchVector<uint32_t>& ids, std::size_t seen,
                                std::size_t entries) {
  ScratchVector<WideKey> every;
  every.reserve(entries);
  for (std::size_t i = 0; i < seen; ++i) every.push_back(keys_[ids[i]]);
  keys_.swap(every);
  count_ = seen;
  ScratchVector<Slot>().swap(slots_);
  every_key_ = true;
}

int DistinctKeys::SortItems(bool& exact) {
  const std::size_t n = count_;
  const int number_bits =
      std::max(1, static_cast<int>(std::bit_width(n > 0 ? n - 1 : 0)));
  items_.resize(n);
  spare_.resize(n);
  exact = true;
  if (n == 0) return number_bits;
  // The bits where some keys differ: the items start at the first of them.
  uint64_t and_high = ~uint64_t{0}, and_low = ~uint64_t{0}, or_high = 0, or_low = 0;
  for (std::size_t i = 0; i < n; ++i) {
    and_high &= keys_[i].high;
    and_low &= keys_[i].low;
    or_high |= keys_[i].high;
    or_low |= keys_[i].low;
  }
  const uint64_t differ_high = or_high ^ and_high, differ_low = or_low ^ and_low;
  const int lead = differ_high != 0 ? std::countl_zero(differ_high)
                                    : 64 + std::countl_zero(differ_low | 1);
  // The 64 bits of a key from bit `lead` on.
  auto from_lead = [lead](uint64_t high, uint64_t low) {
    if (lead == 0) return high;
    if (lead < 64) return high << lead | low >> (64 - lead);
    return low << (lead - 64);
  };
  const uint64_t number_mask = (uint64_t{1} << number_bits) - 1;
  // Keys differing only in bits the items leave out need comparing whole.
  const int kept = 64 - number_bits;
  const uint64_t left_high = lead + kept >= 64 ? 0 : ~uint64_t{0} >> (lead + kept);
  const uint64_t left_low = lead + kept >= 128  ? 0
                            : lead + kept <= 64 ? ~uint64_t{0}
                                                : ~uint64_t{0} >> (lead + kept - 64);
  exact = (differ_high & left_high) == 0 && (differ_low & left_low) == 0;
  // The first split is by the first few bytes where keys differ, each byte
  // read as its rank among the values it takes: names use few of the 256
  // in each place, and a split by plain bits would leave most counts empty
  // and some runs long. A byte is read from the item's bits (the part of
  // the first one above the leading bit is the same in every key).
  int shifts[kSplitBytes];
  int candidates = 0;
  for (int b = lead / 8; b < 16 && candidates < kSplitBytes; ++b) {
    const int end = 8 * b + 8 - lead;  // the byte's last bit, counted from the lead
    if (end > kept) break;
    if (((b < 8 ? differ_high : differ_low) >> (56 - 8 * (b % 8)) & 0xFF) == 0) continue;
    shifts[candidates++] = 64 - end;
  }
  // Which values each byte takes, marked for all kSplitBytes places at once
  // (a place beyond the candidates marks a row nobody reads).
  for (int k = candidates; k < kSplitBytes; ++k) shifts[k] = 0;
  uint8_t seen[kSplitBytes][256] = {};
  const WideKey* keys = keys_.data();
  uint64_t* items = spare_.data();
  for (std::size_t i = 0; i < n; ++i) {
    const uint64_t item = (from_lead(keys[i].high, keys[i].low) & ~number_mask) | i;
    items[i] = item;
    for (int k = 0; k < kSplitBytes; ++k) seen[k][item >> shifts[k] & 0xFF] = 1;
  }
  // Each byte value's rank among those its place takes; a place not used
  // for the split ranks every value 0, in a radix of 1.
  uint16_t rank_of[kSplitBytes][256] = {};
  for (int k = 0; k < candidates; ++k) {
    for (unsigned v = 0; v < 256; ++v) rank_of[k][v] = seen[k][v];
  }
  uint32_t radix[kSplitBytes] = {1, 1, 1};
  int split_bytes = 0;
  std::size_t buckets = 1;
  for (; split_bytes < candidates && buckets < n; ++split_bytes) {
    uint16_t values = 0;
    for (uint16_t& rank : rank_of[split_bytes]) {
      const uint16_t present = rank;
      rank = values;
      values = static_cast<uint16_t>(values + present);
    }
    if (buckets * values > std::min(std::max<std::size_t>(2 * n, 256), kSplitBuckets))
      break;
    buckets *= values;
    radix[split_bytes] = values;
  }
  for (int k = split_bytes; k < kSplitBytes; ++k)
    std::fill(std::begin(rank_of[k]), std::end(rank_of[k]), uint16_t{0});
  if (buckets <= 1) {
    items_.swap(spare_);
    RadixSort(items_.data(), spare_.data(), n, 64);
  } else {
    bucket_.resize(n);
    counts_.assign(buckets + 1, 0u);
    for (std::size_t i = 0; i < n; ++i) {
      const uint64_t item = spare_[i];
      uint32_t bucket = 0;
      for (int k = 0; k < kSplitBytes; ++k)
        bucket = bucket * radix[k] + rank_of[k][item >> shifts[k] & 0xFF];
      bucket_[i] = static_cast<uint16_t>(bucket);
      ++counts_[bucket + 1];
    }
    uint32_t longest = 0;
    for (std::size_t d = 1; d <= buckets; ++d) {
      longest = std::max(longest, counts_[d]);
      counts_[d] += counts_[d - 1];
    }
    for (std::size_t i = 0; i < n; ++i) items_[counts_[bucket_[i]]++] = spare_[i];
    if (longest <= kInsertionRun) {
      // Short runs only: one insertion pass over all of them, which moves
      // nothing across a run's end.
      InsertionSort(items_.data(), n);
      return Finish(number_bits, number_mask, exact);
    }
    std::size_t start = 0;
    for (std::size_t d = 0; d < buckets; ++d) {
      const std::size_t end = counts_[d];
      if (end - start > kInsertionRun) {
        RadixSort(items_.data() + start, spare_.data() + start, end - start, 64);
      } else if (end - start > 1) {
        InsertionSort(items_.data() + start, end - start);
      }
      start = end;
    }
  }
  return Finish(number_bits, number_mask, exact);
}

int DistinctKeys::Finish(int number_bits, uint64_t number_mask, bool exact) {
  const std::size_t n = count_;
  if (exact) return number_bits;
  // Runs whose kept bits tie, put in the order of their whole keys.
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    while (end < n && (items_[end] ^ items_[start]) >> number_bits == 0) ++end;
    if (end - start > 1) {
      std::sort(items_.begin() + static_cast<std::ptrdiff_t>(start),
                items_.begin() + static_cast<std::ptrdiff_t>(end),
                [&](uint64_t a, uint64_t b) {
                  const WideKey& ka = keys_[a & number_mask];
                  const WideKey& kb = keys_[b & number_mask];
                  if (ka == kb) return a < b;
                  return KeyLess(ka, kb);
                });
    }
    start = end;
  }
  return number_bits;
}

uint32_t DistinctKeys::RankEntries(ScratchVector<uint32_t>& ranks) {
  bool exact = true;
  const int number_bits = SortItems(exact);
  const std::size_t n = count_;
  const uint64_t number_mask = (uint64_t{1} << number_bits) - 1;
  std::size_t ties = 0;
  for (std::size_t k = 1; k < n; ++k)
    ties += Same(items_[k - 1], items_[k], number_bits, exact);
  if (ties == 0) {
    // All differ: the sorted items are the order.
    for (std::size_t k = 0; k < n; ++k)
      ranks[k] = static_cast<uint32_t>(items_[k] & number_mask);
    return static_cast<uint32_t>(n);
  }
  uint32_t rank = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && !Same(items_[k - 1], items_[k], number_bits, exact)) ++rank;
    ranks[items_[k] & number_mask] = rank;
  }
  return rank + 1;
}

void DistinctKeys::Rank(ScratchVector<uint32_t>& rank_of,
                        ScratchVector<uint32_t>& sorted_ids) {
  bool exact = true;
  const int number_bits = SortItems(exact);
  const uint64_t number_mask = (uint64_t{1} << number_bits) - 1;
  rank_of.resize(count_);
  sorted_ids.resize(count_);
  for (std::size_t r = 0; r < count_; ++r) {
    const auto id = static_cast<uint32_t>(items_[r] & number_mask);
    rank_of[id] = static_cast<uint32_t>(r);
    sorted_ids[r] = id;
  }
}

void DistinctKeys::Trim() {
  if (keys_.capacity() > 65536) ScratchVector<WideKey>().swap(keys_);
  if (items_.capacity() > 65536) {
    ScratchVector<uint64_t>().swap(items_);
    ScratchVector<uint64_t>().swap(spare_);
  }
  if (slots_.capacity() > 65536) ScratchVector<Slot>().swap(slots_);
}

void DistinctKeys::Release() {
  ScratchVector<WideKey>().swap(keys_);
  ScratchVector<uint64_t>().swap(items_);
  ScratchVector<uint64_t>().swap(spare_);
  ScratchVector<Slot>().swap(slots_);
  count_ = 0;
}

void DistinctKeys::Clear(std::size_t size) {
  slots_.assign(size, Slot{0, 0});
  mark_ = 1;
  bits_ = std::countr_zero(size);
}

void DistinctKeys::Grow() {
  const std::size_t size = std::max<std::size_t>(64, 2 * slots_.size());
  Clear(size);
  const std::size_t mask = size - 1;
  for (std::size_t id = 0; id < count_; ++id) {
    std::size_t at = Hash(keys_[id], bits_);
    while (slots_[at].mark == mark_) at = (at + 1) & mask;
    slots_[at] = Slot{static_cast<uint32_t>(id), mark_};
  }
}

}  // namespace support::sorting
