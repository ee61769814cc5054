#include "platform/platform.h"

#include "platform/host_bios.h"
#include "platform/host_dos.h"
#include "platform/host_multitasker.h"

namespace platform {

Platform HostPlatform() {
  return {&TheHostDos(), &TheHostBios(), &TheHostMultitaskers(), &StandardOutputConsole(),
          nullptr};
}

UsePlatform::UsePlatform(const Platform& platform) {
  previous_.dos = SetDos(platform.dos);
  previous_.bios = SetBios(platform.bios);
  previous_.multitaskers = SetMultitaskers(platform.multitaskers);
  previous_.console = SetConsole(platform.console);
  previous_.screen = SetScreen(platform.screen);
}

UsePlatform::~UsePlatform() {
  SetDos(previous_.dos);
  SetBios(previous_.bios);
  SetMultitaskers(previous_.multitaskers);
  SetConsole(previous_.console);
  SetScreen(previous_.screen);
}

}  // namespace platform
