#include "platform/multitasker.h"

#include "platform/host_multitasker.h"

namespace platform {
namespace {
// Process-wide: the machine the program was given (platform.h); nullptr: the host.
Multitaskers* g_multitaskers = nullptr;
}  // namespace

Multitaskers& TheMultitaskers() {
  return g_multitaskers ? *g_multitaskers : TheHostMultitaskers();
}
Multitaskers* SetMultitaskers(Multitaskers* m) {
  Multitaskers* previous = g_multitaskers;
  g_multitaskers = m;
  return previous;
}

}  // namespace platform
