#include "support/sort_chains.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

namespace support::sorting {
namespace {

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

// A merge from both ends at once: the front takes the lowest entries, the
// back the highest, each step of one independent of the other's. A chain
// has as many odd entries as even ones or one fewer, so the front and the
// back each take `odds` entries without running past either half, and
// an odd-length chain's middle entry is the one left over.
template <class Item>
struct BothEnds {
  const HalvesMerge<Item>& x;
  std::ptrdiff_t e = 0, o = 0;  // the front's next entries
  std::ptrdiff_t be, bo;        // the back's
  Item* front;
  Item* back;

  explicit BothEnds(const HalvesMerge<Item>& merge)
      : x(merge),
        be(merge.evens - 1),
        bo(merge.odds - 1),
        front(merge.to),
        back(merge.to + (merge.evens + merge.odds - 1) * merge.step) {}

  // One entry from each end. At the back an even entry goes last when its
  // rank is higher, or equal while be > bo: the same test as at the front,
  // the other way round.
  [[gnu::always_inline]] void Step(Item high, int shift) {
    MergeStep(x.even, x.odd, e, o, front, x.step, high, shift);
    const Item a = x.even[be], b = x.odd[bo];
    const uint64_t limit =
        uint64_t{static_cast<Item>(b & high)} + (uint64_t{be <= bo} << shift);
    const bool take_even = !(a < limit);
    *back = take_even ? a : b;
    back -= x.step;
    be -= take_even;
    bo -= !take_even;
  }

  void Middle() {
    if (x.evens > x.odds) *front = e <= be ? x.even[e] : x.odd[o];
  }
};

// Two chains' merges in step: each step of one waits on the memory reads of
// the step before, so two chains at once, each from both ends, keep four
// steps going.
template <class Item>
void MergeHalvesOfTwo(const HalvesMerge<Item>& x, const HalvesMerge<Item>& y, int shift) {
  const Item high = static_cast<Item>(~((Item{1} << shift) - 1));
  BothEnds<Item> mx(x), my(y);
  const std::ptrdiff_t both = std::min(x.odds, y.odds);
  for (std::ptrdiff_t k = 0; k < both; ++k) {
    mx.Step(high, shift);
    my.Step(high, shift);
  }
  for (std::ptrdiff_t k = both; k < x.odds; ++k) mx.Step(high, shift);
  for (std::ptrdiff_t k = both; k < y.odds; ++k) my.Step(high, shift);
  mx.Middle();
  my.Middle();
}

template <class Item>
void MergeHalves(const HalvesMerge<Item>& x, int shift) {
  const Item high = static_cast<Item>(~((Item{1} << shift) - 1));
  BothEnds<Item> m(x);
  for (std::ptrdiff_t k = 0; k < x.odds; ++k) m.Step(high, shift);
  m.Middle();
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

// Chains sorted a group at a time take groups of about this many entries
// (in the caches with their ranks' count), when the ranks are at most so
// many.
constexpr std::size_t kGroupEntries = 16384;
constexpr uint32_t kGroupRanks = 8192;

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
                ScratchVector<uint32_t>& counts, int shift) {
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

// Whether a phase's chains look nearly sorted already: out of a sample of
// neighbours a gap apart, few in the wrong order.
template <class Item>
bool NearlySorted(const Item* items, std::ptrdiff_t n, std::ptrdiff_t gap, int shift) {
  constexpr std::ptrdiff_t kSamples = 1024;
  const std::ptrdiff_t pairs = n - gap;
  if (pairs < kSamples) return false;
  const std::ptrdiff_t step = pairs / kSamples;
  std::ptrdiff_t wrong = 0;
  for (std::ptrdiff_t i = 0; i < pairs; i += step)
    wrong += RankOf(items[i], shift) > RankOf(items[i + gap], shift);
  return wrong * 32 <= kSamples;
}

// A phase done in place by insertion, entry after entry, each taken back
// along its chain past the entries of higher rank: each chain ends sorted
// stably, for a cost of the entries plus how far they move, which is little
// when the chains are nearly sorted. Gives up once the entries have moved
// `budget` steps in all; the chains are then only partly sorted, but no two
// entries of one rank have changed places in them, so a stable sort of each
// chain from there gives what it would have given before.
template <class Item>
bool InsertInPlace(Item* items, std::ptrdiff_t n, std::ptrdiff_t gap, int shift,
                   std::ptrdiff_t budget) {
  for (std::ptrdiff_t i = gap; i < n; ++i) {
    const Item item = items[i];
    const uint32_t rank = RankOf(item, shift);
    if (RankOf(items[i - gap], shift) <= rank) continue;
    std::ptrdiff_t j = i;
    do {
      items[j] = items[j - gap];
      j -= gap;
      --budget;
    } while (j >= gap && RankOf(items[j - gap], shift) > rank);
    items[j] = item;
    if (budget < 0) return false;
  }
  return true;
}

}  // namespace

template <class Item>
void SortPhases(ScratchVector<Item>& items, uint32_t ranks, int shift,
                ScratchVector<Item>& other, ScratchVector<uint32_t>& counts,
                ScratchVector<uint32_t>& table, ScratchVector<Item>& buffer) {
  const auto n = static_cast<std::ptrdiff_t>(items.size());
  const int bits = std::bit_width(ranks - 1);
  struct Phase {
    std::ptrdiff_t gap;
    bool merge;  // of the previous phase's chains, two by two
  };
  std::vector<Phase> phases;
  // A phase whose chains are two of the previous phase's each merges them
  // when they are short for the ranks, or when counting every rank of every
  // chain would take a table of more than a quarter as many numbers as
  // there are entries.
  for (std::ptrdiff_t gap = n / 2, previous = 0; gap > 0; previous = gap, gap /= 2) {
    const bool short_chains = static_cast<std::ptrdiff_t>(ranks) > n / gap;
    const bool large_table = gap * (std::ptrdiff_t{1} << bits) > n / 4;
    phases.push_back({gap, previous == 2 * gap && (short_chains || large_table)});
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
    // Late phases often find their chains all but sorted: then a pass of
    // insertion in place beats sorting each chain afresh.
    if (!chain_after_chain && NearlySorted(from, n, gap, shift)) {
      const bool done = InsertInPlace(from, n, gap, shift, n / 2);
      if (done) {
        kept_gap = 0;
        continue;
      }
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
    if (!keep_counts && q > 16 && ranks <= kGroupRanks &&
        (passes > 1 || gap * static_cast<std::ptrdiff_t>(count_width) > n)) {
      // Chains short for the ranks, or too many for a count of every rank
      // in each: a group of neighbouring chains at a time is sorted by rank
      // (one count for the whole group), then dealt out to its chains in
      // that order, which keeps each chain's entries of one rank in the
      // order they had. The group is read row by row, as it lies.
      const std::ptrdiff_t group = std::clamp<std::ptrdiff_t>(
          static_cast<std::ptrdiff_t>(kGroupEntries) / (q + 1), 1, gap);
      buffer.resize(static_cast<std::size_t>(2 * group * (q + 1)));
      Item* by_rank = buffer.data();
      Item* chain_of = by_rank + group * (q + 1);
      table.resize(static_cast<std::size_t>(group));
      for (std::ptrdiff_t j0 = 0; j0 < gap; j0 += group) {
        const std::ptrdiff_t g = std::min(group, gap - j0);
        // Chains j0 ... j0 + longer - 1 have an entry at step q too.
        const std::ptrdiff_t longer = std::clamp<std::ptrdiff_t>(r - j0, 0, g);
        counts.assign(std::size_t{ranks} + 1, 0u);
        for (std::ptrdiff_t t = 0; t <= q; ++t) {
          const Item* row = from + j0 + t * gap;
          const std::ptrdiff_t width = t < q ? g : longer;
          for (std::ptrdiff_t c = 0; c < width; ++c) ++counts[RankOf(row[c], shift) + 1];
        }
        for (std::size_t d = 1; d <= ranks; ++d) counts[d] += counts[d - 1];
        for (std::ptrdiff_t t = 0; t <= q; ++t) {
          const Item* row = from + j0 + t * gap;
          const std::ptrdiff_t width = t < q ? g : longer;
          for (std::ptrdiff_t c = 0; c < width; ++c) {
            const Item item = row[c];
            const uint32_t at = counts[RankOf(item, shift)]++;
            by_rank[at] = item;
            chain_of[at] = static_cast<Item>(c);
          }
        }
        const View<Item> first = out_view(j0);
        for (std::ptrdiff_t c = 0; c < g; ++c)
          table[static_cast<std::size_t>(c)] =
              static_cast<uint32_t>(out_view(j0 + c).at - first.at);
        const std::ptrdiff_t entries = g * q + longer;
        for (std::ptrdiff_t e = 0; e < entries; ++e) {
          uint32_t& next = table[static_cast<std::size_t>(chain_of[e])];
          first.at[next] = by_rank[e];
          next += static_cast<uint32_t>(first.step);
        }
      }
      kept_gap = 0;
      items.swap(other);
      continue;
    }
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

template void SortPhases<uint32_t>(ScratchVector<uint32_t>&, uint32_t, int,
                                   ScratchVector<uint32_t>&, ScratchVector<uint32_t>&,
                                   ScratchVector<uint32_t>&, ScratchVector<uint32_t>&);
template void SortPhases<uint64_t>(ScratchVector<uint64_t>&, uint32_t, int,
                                   ScratchVector<uint64_t>&, ScratchVector<uint32_t>&,
                                   ScratchVector<uint32_t>&, ScratchVector<uint64_t>&);

}  // namespace support::sorting
