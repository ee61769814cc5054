#include "share/wait.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"

namespace share {
namespace {

using platform::SimPlatform;

int Count(const std::vector<std::string>& calls, const std::string& name) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

TEST(StartWaitsTest, SetsWaitMode0AndEachSliceGoesToTheHost) {
  SimPlatform sim;
  SetWaitMode(7);
  StartWaits();
  EXPECT_EQ(WaitMode(), 0);
  EXPECT_EQ(sim.multitasker.calls, std::vector<std::string>{});
  GiveUpTimeSlice();
  EXPECT_EQ(sim.multitasker.calls, std::vector<std::string>{"slice"});
}

TEST(WaitTicksTest, CountsPeriodsAcrossEachCountersWrap) {
  struct Case {
    uint8_t mode;
    int16_t n;
    uint32_t start;  // BIOS ticks, or the DOS time's hundredths in mode 1
    uint32_t step;   // counter periods per read
    int hold;        // reads before the first edge
    int rounds;      // time slices given up
  } cases[] = {
      {0, 9, 0x1FFFA, 1, 0, 9},  // the low tick word wraps 65,535 -> 0
      {0, 9, 0, 1, 4, 9},        // no slices while waiting for the first edge
      {0, 9, 0, 100, 0, 1},      // one large step ends the wait
      {0, 0, 0, 1, 0, 1},        // 0 and negative waits still read once more
      {0, -3, 0, 1, 0, 1},      {2, 9, 250, 1, 0, 9},  // the tick byte wraps 255 -> 0
      {1, 9, 95, 1, 0, 49},  // 9 ticks are 49 hundredths; 99 -> 0 wraps
      {1, 1, 0, 1, 0, 5},       {3, 9, 0, 1, 0, 0},  // any other mode: no wait at all
      {255, 9, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SimPlatform sim;
    StartWaits();
    SetWaitMode(c.mode);
    sim.bios.ticks = c.start;
    sim.bios.step = c.step;
    sim.bios.hold_reads = c.hold;
    sim.dos.time = {10, 0, 0, static_cast<int>(c.start)};
    sim.dos.time_step = static_cast<int>(c.step);
    sim.multitasker.calls.clear();
    WaitTicks(c.n);
    int rounds = Count(sim.multitasker.calls, "slice");
    EXPECT_EQ(rounds, c.rounds) << "mode " << int(c.mode) << " n " << c.n;
    int reads = c.mode == 1 ? sim.dos.time_reads : sim.bios.reads;
    int expected_reads = c.rounds == 0 ? 0 : 1 + c.hold + 1 + c.rounds;
    EXPECT_EQ(reads, expected_reads) << "mode " << int(c.mode) << " n " << c.n;
  }
}

TEST(WaitTicksTest, AMidnightFlagLeavesTheDateAlone) {
  // The date is the host clock's: a wait across midnight changes none, at a
  // month's or a year's end either.
  struct Case {
    platform::DosDate date;
    uint8_t flag;
  } cases[] = {
      {{1992, 2, 28}, 1}, {{1900, 2, 28}, 1},  {{1993, 2, 28}, 1}, {{1992, 2, 29}, 1},
      {{1995, 4, 30}, 1}, {{1995, 12, 31}, 1}, {{1995, 4, 30}, 2}, {{1995, 4, 30}, 0},
  };
  for (const Case& c : cases) {
    SimPlatform sim;
    StartWaits();
    SetWaitMode(0);
    sim.dos.date = c.date;
    sim.bios.midnight_flags = {0, c.flag};  // seen on the first-edge read
    WaitTicks(2);
    EXPECT_EQ(sim.dos.date.year, c.date.year);
    EXPECT_EQ(sim.dos.date.month, c.date.month);
    EXPECT_EQ(sim.dos.date.day, c.date.day) << c.date.year << "-" << c.date.month;
    EXPECT_GT(sim.bios.reads, 0);  // the wait read the clock, flag and all
  }
}

TEST(WaitTicksTest, BreakStopsAWait) {
  SimPlatform sim;
  StartWaits();
  SetWaitMode(0);
  platform::RaiseBreakForTest();
  try {
    WaitTicks(9);
    ADD_FAILURE() << "the wait went on";
  } catch (const platform::RunHalted& halted) {
    EXPECT_EQ(halted.code, 255);
  }
  platform::ClearBreak();
}

}  // namespace
}  // namespace share
