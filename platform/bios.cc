/*
 * Hands out the BIOS that was set, or the host's while the pointer is null; SetBios returns the
 * old pointer so that a caller can restore it.
 */
#include "platform/bios.h"

#include "platform/host_bios.h"

namespace platform {
namespace {
Bios* g_bios = nullptr;
}  // namespace

Bios& TheBios() { return g_bios ? *g_bios : TheHostBios(); }
Bios* SetBios(Bios* bios) {
  Bios* previous = g_bios;
  g_bios = bios;
  return previous;
}

}  // namespace platform
