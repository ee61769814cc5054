// The machine one run works on: its DOS, BIOS clock, multitasker, console
// and screen. It is chosen once (the host's in main, a simulated one in a
// test) and passed to the program, which installs it for as long as it runs;
// the code inside reaches each part through TheDos(), TheBios() and the rest,
// and none of it asks which machine it got.
#ifndef WICKFOLD_PLATFORM_PLATFORM_H_
#define WICKFOLD_PLATFORM_PLATFORM_H_

#include "platform/files/dos.h"
#include "platform/process/bios.h"
#include "platform/process/multitasker.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"

namespace platform {

struct Platform {
  Dos* dos = nullptr;
  Bios* bios = nullptr;
  Multitasker* multitasker = nullptr;
  Console* console = nullptr;
  // nullptr: the host's screen, made when first used (it looks at the
  // terminal only then).
  Screen* screen = nullptr;
};

// The real host: its file system, clock and standard output.
Platform HostPlatform();

// Installs a platform for the life of the object; the one installed before
// comes back after.
class UsePlatform {
 public:
  explicit UsePlatform(const Platform& platform);
  ~UsePlatform();
  UsePlatform(const UsePlatform&) = delete;
  UsePlatform& operator=(const UsePlatform&) = delete;

 private:
  Platform previous_;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PLATFORM_H_
