#include "platform/process/multitasker.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
// Process-wide: the machine the program was given (platform.h); nullptr: the host.
Multitasker* g_multitasker = nullptr;
}  // namespace

void HostMultitasker::GiveUpTimeSlice() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostMultitasker& TheHostMultitasker() {
  static HostMultitasker multitasker;
  return multitasker;
}

Multitasker& TheMultitasker() {
  return g_multitasker ? *g_multitasker : TheHostMultitasker();
}
Multitasker* SetMultitasker(Multitasker* m) {
  Multitasker* previous = g_multitasker;
  g_multitasker = m;
  return previous;
}

}  // namespace platform
