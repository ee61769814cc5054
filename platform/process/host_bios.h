// The BIOS clock on a host: the tick count is the time since local midnight
// in BIOS ticks (1,193,182 / 65,536 a second), taken from the local time at
// the first read and counted on from then by the host's monotonic clock. The midnight
// flag is always 0: the date comes from the host clock and is never advanced by the
// program.
//
// A read that would give the same count as the two reads before it first
// sleeps to the next tick boundary, so a loop waiting for the count to change
// does not spin a core (one repeat is let through at once: a wait's first
// reading must not lose a tick).
#ifndef WICKFOLD_PLATFORM_PROCESS_HOST_BIOS_H_
#define WICKFOLD_PLATFORM_PROCESS_HOST_BIOS_H_

#include <cstdint>

#include "platform/process/bios.h"

namespace platform {

class HostBios : public Bios {
 public:
  BiosClock ReadClock() override;
  uint8_t TickByte() override;

 private:
  struct Reader {
    uint32_t last = UINT32_MAX;
    int repeats = 0;
  };
  static uint32_t Read(Reader& reader);
  Reader clock_;
  Reader byte_;
};

HostBios& TheHostBios();

// Ticks since midnight for a time of day given in microseconds.
uint32_t TicksForMicroseconds(int64_t microseconds);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_HOST_BIOS_H_
