/*
 * Sleeps a millisecond for each interrupt enable and hands out one shared object, built on first
 * use.
 */
#include "platform/host_multitasker.h"

#include <chrono>
#include <thread>

namespace platform {

void HostMultitaskers::EnableInterrupts() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostMultitaskers& TheHostMultitaskers() {
  static HostMultitaskers multitaskers;
  return multitaskers;
}

}  // namespace platform
