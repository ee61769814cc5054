/*
 * Gathers the host's machine parts, and swaps a given set in and out through each part's setter.
 */
#include "platform/platform.h"

#include "platform/files/host_dos.h"
#include "platform/process/host_bios.h"
#include "platform/process/multitasker.h"

namespace platform {

Platform HostPlatform() {
  return {&TheHostDos(), &TheHostBios(), &TheHostMultitasker(), &StandardOutputConsole(),
          nullptr};
}

UsePlatform::UsePlatform(const Platform& platform) {
  previous_.dos = SetDos(platform.dos);
  previous_.bios = SetBios(platform.bios);
  previous_.multitasker = SetMultitasker(platform.multitasker);
  previous_.console = SetConsole(platform.console);
  previous_.screen = SetScreen(platform.screen);
}

// Puts back what the constructor's setters returned, so nested objects must end in reverse order
// of their creation.
UsePlatform::~UsePlatform() {
  SetDos(previous_.dos);
  SetBios(previous_.bios);
  SetMultitasker(previous_.multitasker);
  SetConsole(previous_.console);
  SetScreen(previous_.screen);
}

}  // namespace platform
