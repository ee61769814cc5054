#include "platform/host_bios.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The PC timer runs at 1,193,182 Hz and the BIOS counts one tick every 65,536
// of its periods.
constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kMicrosecondsPerTickScaled = 65536LL * 1000000LL;  // / kTimerHz

int64_t MicrosecondsSinceMidnight() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local = {};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return seconds * 1000000LL + now.tv_nsec / 1000;
}

}  // namespace

uint32_t TicksForMicroseconds(int64_t microseconds) {
  if (microseconds < 0) microseconds = 0;
  return static_cast<uint32_t>(microseconds * kTimerHz / kMicrosecondsPerTickScaled);
}

uint32_t HostBios::NextTicks(uint32_t last) {
  for (;;) {
    int64_t now = MicrosecondsSinceMidnight();
    uint32_t ticks = TicksForMicroseconds(now);
    if (ticks != last) return ticks;
    // Sleep to the start of the next tick (rounded up to a whole microsecond).
    int64_t next =
        ((static_cast<int64_t>(ticks) + 1) * kMicrosecondsPerTickScaled + kTimerHz - 1) /
        kTimerHz;
    int64_t pause = next - now;
    if (pause < 1) pause = 1;
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
  }
}

BiosClock HostBios::ReadClock() {
  last_clock_ = NextTicks(last_clock_);
  return BiosClock{last_clock_, 0};
}

uint8_t HostBios::TickByte() {
  uint32_t ticks = NextTicks(UINT32_MAX);
  // Only the low byte is seen, so wait for the byte itself to change.
  while ((ticks & 0xFF) == last_byte_) ticks = NextTicks(ticks);
  last_byte_ = ticks & 0xFF;
  return static_cast<uint8_t>(last_byte_);
}

HostBios& TheHostBios() {
  static HostBios bios;
  return bios;
}

}  // namespace platform
