#include "platform/dos.h"

#include "platform/host_dos.h"
#include "support/dates.h"

namespace platform {
namespace {
Dos* g_dos = nullptr;
}  // namespace

Dos& TheDos() { return g_dos ? *g_dos : TheHostDos(); }
void SetDos(Dos* dos) { g_dos = dos; }

int32_t TodayJulian() {
  const DosDate today = TheDos().GetDate();
  return support::JulianDay(today.month, today.day, today.year);
}

}  // namespace platform
