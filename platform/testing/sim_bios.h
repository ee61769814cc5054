// A BIOS clock for tests. Every read (ReadClock or TickByte) gives the
// current count and then moves it on by `step` ticks; `midnight_flags` are
// handed out by ReadClock one per read, in order, then 0.
#ifndef WICKFOLD_PLATFORM_TESTING_SIM_BIOS_H_
#define WICKFOLD_PLATFORM_TESTING_SIM_BIOS_H_

#include <deque>

#include "platform/process/bios.h"

namespace platform {

class SimBios : public Bios {
 public:
  uint32_t ticks = 0;
  uint32_t step = 1;
  // Reads that keep the count before it starts moving (a counter that has
  // not reached its next edge yet).
  int hold_reads = 0;
  std::deque<uint8_t> midnight_flags;
  int reads = 0;

  BiosClock ReadClock() override {
    BiosClock clock{ticks, 0};
    if (!midnight_flags.empty()) {
      clock.midnight = midnight_flags.front();
      midnight_flags.pop_front();
    }
    Advance();
    return clock;
  }
  uint8_t TickByte() override {
    uint8_t byte = static_cast<uint8_t>(ticks & 0xFF);
    Advance();
    return byte;
  }

 private:
  void Advance() {
    ++reads;
    if (hold_reads > 0)
      --hold_reads;
    else
      ticks += step;
  }
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TESTING_SIM_BIOS_H_
