#include "platform/files/dos.h"

#include "platform/files/host_dos.h"
#include "support/dates.h"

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

int32_t TodayJulian() {
  const DosDate today = TheDos().GetDate();
  return support::JulianDay(today.month, today.day, today.year);
}

}  // namespace platform
