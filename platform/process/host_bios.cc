#include "platform/process/host_bios.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/process/host_clock.h"

namespace platform {
namespace {

// The PC timer runs at 1,193,182 Hz and the BIOS counts one tick every 65,536
// of its periods.
constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kMicrosecondsPerTickScaled = 65536LL * 1000000LL;  // / kTimerHz

constexpr int64_t kMicrosecondsPerDay = 86400LL * 1000000LL;

// The time of day as the BIOS counts it: local time once, at the first
// read, and from then on the monotonic clock, so a change of the system's
// time (by hand, by time synchronisation) never stretches or cuts short a
// wait.
int64_t MicrosecondsSinceMidnight() {
  static const int64_t monotonic_start = HostMonotonicMicroseconds();
  static const int64_t local_start = [] {
    const LocalNow now = HostLocalNow();
    const int64_t seconds =
        now.tm.tm_hour * 3600LL + now.tm.tm_min * 60LL + now.tm.tm_sec;
    return seconds * 1000000LL + now.nanoseconds / 1000;
  }();
  return (local_start + HostMonotonicMicroseconds() - monotonic_start) %
         kMicrosecondsPerDay;
}

}  // namespace

uint32_t TicksForMicroseconds(int64_t microseconds) {
  if (microseconds < 0) microseconds = 0;
  return static_cast<uint32_t>(microseconds * kTimerHz / kMicrosecondsPerTickScaled);
}

uint32_t HostBios::Read(Reader& reader) {
  int64_t now = MicrosecondsSinceMidnight();
  uint32_t ticks = TicksForMicroseconds(now);
  if (ticks != reader.last) {
    reader.repeats = 0;
  } else if (++reader.repeats >= 2) {
    // Sleep to the start of the next tick (rounded up to a whole microsecond).
    while (ticks == reader.last) {
      int64_t next = ((static_cast<int64_t>(ticks) + 1) * kMicrosecondsPerTickScaled +
                      kTimerHz - 1) /
                     kTimerHz;
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::max<int64_t>(next - now, 1)));
      now = MicrosecondsSinceMidnight();
      ticks = TicksForMicroseconds(now);
    }
    reader.repeats = 0;
  }
  reader.last = ticks;
  return ticks;
}

BiosClock HostBios::ReadClock() { return BiosClock{Read(clock_), 0}; }

uint8_t HostBios::TickByte() { return static_cast<uint8_t>(Read(byte_) & 0xFF); }

HostBios& TheHostBios() {
  static HostBios bios;
  return bios;
}

}  // namespace platform
