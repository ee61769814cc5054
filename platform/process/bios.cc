#include "platform/process/bios.h"

#include "platform/process/host_bios.h"

namespace platform {
namespace {
// Process-wide: the machine the program was given (platform.h); nullptr: the host.
Bios* g_bios = nullptr;
}  // namespace

Bios& TheBios() { return g_bios ? *g_bios : TheHostBios(); }
Bios* SetBios(Bios* bios) {
  Bios* previous = g_bios;
  g_bios = bios;
  return previous;
}

}  // namespace platform
