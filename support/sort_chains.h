// The shell sort's phases on ranked entries: the chain sorting of a list's
// sort, once every entry has its key's rank.
#ifndef WICKFOLD_SUPPORT_SORT_CHAINS_H_
#define WICKFOLD_SUPPORT_SORT_CHAINS_H_

#include <cstdint>

#include "support/scratch_memory.h"

namespace support::sorting {

// The gap-halving shell sort that repeats each gap's left-to-right pass until
// nothing moves. Such a phase only ever exchanges neighbours of one chain
// (positions i, i + gap, i + 2 gap, ...) that are strictly in the wrong
// order, so it ends with every chain sorted stably and nothing else changed.
// Each phase is therefore done here as a stable sort of each chain by rank,
// which gives the very same order in n log n work: a merge where each chain
// is two chains of the previous phase (its gap twice this one) and the
// ranks are many for the chains' length (or a count of every rank of every
// chain would be large), a sort by rank otherwise: one counting pass per
// chain when the chains are at least as long as the ranks are many, else a
// group of chains at a time sorted by rank and dealt out to its chains (or,
// for very many ranks, rank digits chain by chain). Phases go from one
// array to the other and back, except that a phase whose chains are nearly
// sorted already is done by insertion in place.
//
// An entry is one unsigned number: its rank above the `shift` low bits,
// which hold where it stood before the sort. `ranks` is how many ranks there
// are (2 or more); the others are scratch arrays, kept by the caller from
// one sort to the next.
template <class Item>
void SortPhases(ScratchVector<Item>& items, uint32_t ranks, int shift,
                ScratchVector<Item>& other, ScratchVector<uint32_t>& counts,
                ScratchVector<uint32_t>& table, ScratchVector<Item>& buffer);

extern template void SortPhases<uint32_t>(ScratchVector<uint32_t>&, uint32_t, int,
                                          ScratchVector<uint32_t>&,
                                          ScratchVector<uint32_t>&,
                                          ScratchVector<uint32_t>&,
                                          ScratchVector<uint32_t>&);
extern template void SortPhases<uint64_t>(ScratchVector<uint64_t>&, uint32_t, int,
                                          ScratchVector<uint64_t>&,
                                          ScratchVector<uint32_t>&,
                                          ScratchVector<uint32_t>&,
                                          ScratchVector<uint64_t>&);

}  // namespace support::sorting

#endif  // WICKFOLD_SUPPORT_SORT_CHAINS_H_
