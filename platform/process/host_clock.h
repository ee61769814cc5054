// The host's clocks: local wall-clock time for the DOS date and time, and a
// monotonic clock for the BIOS tick count.
#ifndef WICKFOLD_PLATFORM_PROCESS_HOST_CLOCK_H_
#define WICKFOLD_PLATFORM_PROCESS_HOST_CLOCK_H_

#include <cstdint>
#include <ctime>

namespace platform {

struct LocalNow {
  std::tm tm = {};
  long nanoseconds = 0;
};

// The local time now. The conversion to local time is made once a second,
// which keeps the frequent reads of a wait cheap.
LocalNow HostLocalNow();

// Microseconds from a clock that never goes back and that a change of the
// system's time does not move (POSIX CLOCK_MONOTONIC, Windows the
// performance counter): what the BIOS tick count counts.
int64_t HostMonotonicMicroseconds();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_HOST_CLOCK_H_
