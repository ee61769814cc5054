#include "support/sort_ranking.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace support::sorting {
namespace {

// Byte b (0 the most significant) of a key.
unsigned Digit(const WideKey& key, int b) {
  const uint64_t half = b < 8 ? key.high : key.low;
  return static_cast<unsigned>(half >> (56 - 8 * (b % 8))) & 0xFF;
}

}  // namespace

void DistinctKeys::Reset(std::size_t entries) {
  keys_.clear();
  every_key_ = false;
  const std::size_t size = std::bit_ceil(std::clamp<std::size_t>(2 * entries, 64, 4096));
  if (slots_.size() == size && mark_ + 1 != 0) {
    ++mark_;
    return;
  }
  Clear(size);
}

void DistinctKeys::KeepEveryKey(const std::vector<uint32_t>& ids, std::size_t seen,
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

uint32_t DistinctKeys::RankEntries(std::vector<uint32_t>& ranks) {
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

void DistinctKeys::Rank(std::vector<uint32_t>& rank_of,
                        std::vector<uint32_t>& sorted_ids) {
  spare_.resize(keys_.size());
  SortKeys(keys_.data(), spare_.data(), keys_.size(), 0);
  rank_of.resize(keys_.size());
  sorted_ids.resize(keys_.size());
  for (std::size_t r = 0; r < keys_.size(); ++r) {
    rank_of[keys_[r].id] = static_cast<uint32_t>(r);
    sorted_ids[r] = keys_[r].id;
  }
}

void DistinctKeys::Trim() {
  if (keys_.capacity() > 65536) {
    std::vector<Numbered>().swap(keys_);
    std::vector<Numbered>().swap(spare_);
  }
  if (slots_.capacity() > 65536) std::vector<Slot>().swap(slots_);
}

void DistinctKeys::Release() {
  std::vector<Numbered>().swap(keys_);
  std::vector<Numbered>().swap(spare_);
  std::vector<Slot>().swap(slots_);
}

void DistinctKeys::Clear(std::size_t size) {
  slots_.assign(size, Slot{0, 0});
  mark_ = 1;
  bits_ = std::countr_zero(size);
}

void DistinctKeys::SortKeys(Numbered* keys, Numbered* spare, std::size_t n, int b) {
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

void DistinctKeys::Grow() {
  const std::size_t size = std::max<std::size_t>(64, 2 * slots_.size());
  Clear(size);
  const std::size_t mask = size - 1;
  for (const Numbered& n : keys_) {
    std::size_t at = Hash(n.key, bits_);
    while (slots_[at].mark == mark_) at = (at + 1) & mask;
    slots_[at] = Slot{n.id, mark_};
  }
}

}  // namespace support::sorting
