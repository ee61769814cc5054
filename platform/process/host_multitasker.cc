#include "platform/process/host_multitasker.h"

#include <chrono>
#include <thread>

namespace platform {

void HostMultitasker::GiveUpTimeSlice() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostMultitasker& TheHostMultitasker() {
  static HostMultitasker multitasker;
  return multitasker;
}

}  // namespace platform
