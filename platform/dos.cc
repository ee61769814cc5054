#include "platform/dos.h"

#include "platform/host_dos.h"

namespace platform {
namespace {
// Process-wide: the machine the program was given (platform.h); nullptr: the host.
Dos* g_dos = nullptr;
}  // namespace

Dos& TheDos() { return g_dos ? *g_dos : TheHostDos(); }
Dos* SetDos(Dos* dos) {
  Dos* previous = g_dos;
  g_dos = dos;
  return previous;
}

}  // namespace platform
