// The multitaskers on a host: neither DoubleDOS nor DESQview answers (E4h
// gives 0, the DESQview query FFh) and their time-slice calls do nothing.
// The operating system is the multitasker here, so enabling interrupts, the
// step after every time-slice release, sleeps about a millisecond: a wait
// hands the processor back on every round instead of spinning.
#ifndef WICKFOLD_PLATFORM_HOST_MULTITASKER_H_
#define WICKFOLD_PLATFORM_HOST_MULTITASKER_H_

#include "platform/multitasker.h"

namespace platform {

class HostMultitaskers : public Multitaskers {
 public:
  uint8_t DoubleDosQuery() override { return 0; }
  void DoubleDosStart() override {}
  void DoubleDosGiveSlice() override {}
  uint8_t DesqviewQuery() override { return 0xFF; }
  void DesqviewGiveSlice() override {}
  void EnableInterrupts() override;
};

HostMultitaskers& TheHostMultitaskers();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_HOST_MULTITASKER_H_
