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

std::vector<int32_t> Keys(int64_t count, Shape shape) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> key(1, 1000);
  std::vector<int32_t> keys(static_cast<std::size_t>(count));
  for (auto& k : keys) k = key(random);
  if (shape == Shape::kSorted || shape == Shape::kSortedWithKeys)
    std::sort(keys.begin(), keys.end());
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
    std::vector<int32_t> sorted = keys;
    state.ResumeTiming();
    std::stable_sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
  }
}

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
