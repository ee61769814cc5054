#include "platform/multitasker.h"

#include "platform/host_multitasker.h"

namespace platform {
namespace {
Multitasker* g_multitasker = nullptr;
}  // namespace

Multitasker& TheMultitasker() {
  return g_multitasker ? *g_multitasker : TheHostMultitasker();
}
void SetMultitasker(Multitasker* m) { g_multitasker = m; }

}  // namespace platform
