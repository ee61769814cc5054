// The host's local wall-clock time, for the DOS time and the BIOS tick count.
#ifndef WICKFOLD_PLATFORM_HOST_CLOCK_H_
#define WICKFOLD_PLATFORM_HOST_CLOCK_H_

#include <ctime>

namespace platform {

struct LocalNow {
  std::tm tm = {};
  long nanoseconds = 0;
};

// The local time now. The conversion to local time is made once a second,
// which keeps the frequent reads of a wait cheap.
LocalNow HostLocalNow();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_HOST_CLOCK_H_
