/*
 * Keeps one borrowed pointer, whose object must outlive its use here, and answers with the host's
 * while it is null.
 */
#include "platform/multitasker.h"

#include "platform/host_multitasker.h"

namespace platform {
namespace {
Multitaskers* g_multitaskers = nullptr;
}  // namespace

Multitaskers& TheMultitaskers() {
  return g_multitaskers ? *g_multitaskers : TheHostMultitaskers();
}
void SetMultitaskers(Multitaskers* m) { g_multitaskers = m; }

}  // namespace platform
