#include "platform/process/multitasker.h"

#include "platform/process/host_multitasker.h"

namespace platform {
namespace {
// Process-wide: the machine the program was given (platform.h); nullptr: the host.
Multitasker* g_multitasker = nullptr;
}  // namespace

Multitasker& TheMultitasker() {
  return g_multitasker ? *g_multitasker : TheHostMultitasker();
}
Multitasker* SetMultitasker(Multitasker* m) {
  Multitasker* previous = g_multitasker;
  g_multitasker = m;
  return previous;
}

}  // namespace platform
