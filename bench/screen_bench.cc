// The status screen's per-record cost: ShowCounters on a grid that shows
// nothing (standard output not a terminal) and on a terminal display whose
// updates are rendered in full but thrown away.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/settings.h"
#include "app/status_screen.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal_display.h"

namespace {

void RunCounters(benchmark::State& state) {
  app::DrawStatusScreen("Benchmark BBS", app::Settings{});
  int32_t files = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    ++files;
    bytes += 12345;
    app::ShowCounters(files, bytes, files % 5000, bytes % 99999999);
  }
  platform::FlushScreen();
}

void ShowCountersScreenOff(benchmark::State& state) {
  platform::CellGrid grid;
  platform::SetScreen(&grid);
  RunCounters(state);
  platform::SetScreen(nullptr);
}
BENCHMARK(ShowCountersScreenOff);

void ShowCountersScreenOn(benchmark::State& state) {
  int64_t sent = 0;
  platform::TerminalDisplay display(
      [&sent](std::string_view bytes) { sent += static_cast<int64_t>(bytes.size()); },
      [] {
        return platform::TerminalSize{80, 25};
      },
      platform::MonotonicMilliseconds);
  platform::SetScreen(&display);
  RunCounters(state);
  platform::SetScreen(nullptr);
  state.counters["updates"] = display.Updates();
  state.counters["bytes_sent"] = static_cast<double>(sent);
}
BENCHMARK(ShowCountersScreenOn);

}  // namespace

BENCHMARK_MAIN();
