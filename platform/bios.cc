/*
 * Picks the clock source: the one last set, otherwise the host's own.
 */
#include "platform/bios.h"

#include "platform/host_bios.h"

namespace platform {
namespace {
Bios* g_bios = nullptr;
}  // namespace

Bios& TheBios() { return g_bios ? *g_bios : TheHostBios(); }
void SetBios(Bios* bios) { g_bios = bios; }

}  // namespace platform
