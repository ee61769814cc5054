// The multitasker on a host: the operating system. Giving up a time slice
// sleeps about a millisecond, so a wait hands the processor back on every
// round instead of spinning.
#ifndef WICKFOLD_PLATFORM_PROCESS_HOST_MULTITASKER_H_
#define WICKFOLD_PLATFORM_PROCESS_HOST_MULTITASKER_H_

#include "platform/process/multitasker.h"

namespace platform {

class HostMultitasker : public Multitasker {
 public:
  void GiveUpTimeSlice() override;
};

HostMultitasker& TheHostMultitasker();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_HOST_MULTITASKER_H_
