#include "platform/process/host_clock.h"

#include <gtest/gtest.h>

#include "platform/files/host_dos.h"
#include "platform/process/host_bios.h"
#include "support/testing/day_readings.h"

namespace platform {
namespace {

TEST(HostClockTest, TicksSinceMidnightAndReadsThatMove) {
  EXPECT_EQ(TicksForMicroseconds(0), 0u);
  EXPECT_EQ(TicksForMicroseconds(1000000), 18u);
  EXPECT_EQ(TicksForMicroseconds(3600LL * 1000000), 65543u);
  EXPECT_EQ(TicksForMicroseconds(86400LL * 1000000 - 1), 1573042u);

  HostBios bios;
  HostDos dos;
  // However fast they come, the third equal reading waits for the next
  // period, so a loop waiting for a change always sees one.
  BiosClock a = bios.ReadClock();
  bios.ReadClock();
  BiosClock c = bios.ReadClock();
  EXPECT_NE(a.ticks, c.ticks);
  EXPECT_EQ(c.midnight, 0);
  uint8_t byte = bios.TickByte();
  bios.TickByte();
  EXPECT_NE(bios.TickByte(), byte);
  DosTime t1 = dos.GetTime();
  dos.GetTime();
  DosTime t3 = dos.GetTime();
  EXPECT_TRUE(t1.hundredths != t3.hundredths || t1.second != t3.second);

  EXPECT_EQ(dos.Version().major, 5);
  EXPECT_TRUE(dos.HandlesSeeCurrentSize());
  // The year after the date was set is the host's, read around it.
  int year = 0;
  const auto read_year = [&] { return dos.GetDate().year; };
  const auto years = support::testing::ReadAroundRun(read_year, [&] {
    dos.SetDate(DosDate{1980, 1, 1});  // never reaches the host
    year = dos.GetDate().year;
  });
  EXPECT_TRUE(years.Either(year)) << year;
}

TEST(HostClockTest, TheMonotonicClockNeverGoesBack) {
  int64_t last = HostMonotonicMicroseconds();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = HostMonotonicMicroseconds();
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace platform
