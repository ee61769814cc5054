// Sorting large lists: random keys from 1,000 values (so equal keys abound),
// already sorted input and reversed input; each also with order keys, so that
// the sort never reads the payloads (as the file list's sort runs). The yardstick is
// std::stable_sort of the same random keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/files/bulk_memory.h"
#include "support/sortable_list.h"

namespace {

struct Entry {
  int32_t key;
  int32_t id;
  char name[12];
};

class EntryList : public support::SortableList {
 public:
  explicit EntryList(bool keys) : keys_(keys) {}
  bool WrongOrder(const support::ListNode* a, const support::ListNode* b) override {
    ++comparisons;
    Entry ea, eb;
    CopyPayload(a, &ea);
    CopyPayload(b, &eb);
    return ea.key > eb.key;
  }
  int64_t comparisons = 0;

 protected:
  bool OrderKey(const support::ListNode* node, support::OrderKeyBytes& key) override {
    if (!keys_) return false;
    Entry e;
    CopyPayload(node, &e);
    key.fill(0);
    const uint32_t biased = static_cast<uint32_t>(e.key) ^ 0x80000000u;
    for (int i = 0; i < 4; ++i)
      key[static_cast<std::size_t>(i)] = static_cast<uint8_t>(biased >> (24 - 8 * i));
    return true;
  }

 private:
  bool keys_;
};

// A list of file names as the file list sorts them: the key is a 1, the
// name's twelve bytes padded with zeros, its length.
class NameList : public support::SortableList {
 public:
  bool WrongOrder(const support::ListNode* a, const support::ListNode* b) override {
    support::OrderKeyBytes ka, kb;
    OrderKey(a, ka);
    OrderKey(b, kb);
    return std::memcmp(ka.data(), kb.data(), ka.size()) > 0;
  }

 protected:
  bool OrderKey(const support::ListNode* node, support::OrderKeyBytes& key) override {
    key.fill(0);
    key[0] = 1;
    const auto length = static_cast<std::size_t>(std::min(PayloadSize(node), 12));
    CopyPayload(node, key.data() + 1);
    key[13] = static_cast<uint8_t>(length);
    return true;
  }
};

// Names as a large BBS's areas hold them: numbers below 10^8 with ".ZIP"
// (nearly all different), or a few hundred stems (most repeated).
std::vector<std::string> Names(int64_t count, bool repeated) {
  std::mt19937 random(777);
  std::vector<std::string> names(static_cast<std::size_t>(count));
  for (auto& name : names) {
    name =
        std::to_string(repeated ? random() % 300 * 7919 : random() % 100000000) + ".ZIP";
  }
  return names;
}

// Many short lists sorted one after the other, as a run sorts one list per
// area; the time is per list.
void BM_SortNames(benchmark::State& state, bool repeated) {
  const std::vector<std::string> names = Names(state.range(0), repeated);
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<NameList>();
    for (const std::string& name : names)
      list->Add(name.data(), static_cast<int32_t>(name.size()));
    state.ResumeTiming();
    list->Sort();
    state.PauseTiming();
    benchmark::DoNotOptimize(list->First());
    list.reset();
    state.ResumeTiming();
  }
}

enum class Shape {
  kRandom,
  kSorted,
  kReversed,
  kRandomWithKeys,
  kSortedWithKeys,
  kReversedWithKeys
};

bool WithKeys(Shape shape) {
  return shape == Shape::kRandomWithKeys || shape == Shape::kSortedWithKeys ||
         shape == Shape::kReversedWithKeys;
}

// The fixed seed gives equal counts the same values, so the shapes differ in arrangement and not
// in content.
std::vector<int32_t> Keys(int64_t count, Shape shape) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> key(1, 1000);
  std::vector<int32_t> keys(static_cast<std::size_t>(count));
  for (auto& k : keys) k = key(random);
  if (shape == Shape::kSorted || shape == Shape::kSortedWithKeys)
    std::sort(keys.begin(), keys.end());
  // Sorting through reverse iterators puts the smallest value at the back: 2, 3, 1 becomes 3, 2,
  // 1.
  if (shape == Shape::kReversed || shape == Shape::kReversedWithKeys)
    std::sort(keys.rbegin(), keys.rend());
  return keys;
}

void BM_Sort(benchmark::State& state, Shape shape) {
  const std::vector<int32_t> keys = Keys(state.range(0), shape);
  int64_t comparisons = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<EntryList>(WithKeys(shape));
    Entry e{};
    std::strcpy(e.name, "FILE.ZIP");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      e.key = keys[i];
      e.id = static_cast<int32_t>(i);
      list->Add(&e, sizeof e);
    }
    state.ResumeTiming();
    list->Sort();
    state.PauseTiming();
    benchmark::DoNotOptimize(list->First());
    comparisons += list->comparisons;
    list.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["comparisons"] = benchmark::Counter(static_cast<double>(comparisons),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_StableSortKeys(benchmark::State& state) {
  const std::vector<int32_t> keys = Keys(state.range(0), Shape::kRandom);
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy each time, made off the clock; otherwise the second iteration would sort input
    // already in order.
    std::vector<int32_t> sorted = keys;
    state.ResumeTiming();
    std::stable_sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
  }
}

BENCHMARK_CAPTURE(BM_SortNames, distinct, false)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SortNames, repeated, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StableSortKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, random, Shape::kRandom)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_Sort, random_with_keys, Shape::kRandomWithKeys)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, sorted, Shape::kSorted)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, reversed, Shape::kReversed)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, sorted_with_keys, Shape::kSortedWithKeys)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, reversed_with_keys, Shape::kReversedWithKeys)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The lists' large chunks come from where the program takes them.
  support::SetLargeChunkSource(&platform::BulkChunks());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
