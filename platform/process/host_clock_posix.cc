#include "platform/process/host_clock.h"

namespace platform {

LocalNow HostLocalNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  static time_t cached_second = -1;
  static std::tm cached = {};
  if (now.tv_sec != cached_second) {
    localtime_r(&now.tv_sec, &cached);
    cached_second = now.tv_sec;
  }
  LocalNow local;
  local.tm = cached;
  local.nanoseconds = now.tv_nsec;
  return local;
}

int64_t HostMonotonicMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace platform
