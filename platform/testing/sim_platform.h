// The whole simulated platform for a test: an in-memory DOS, a BIOS clock,
// the multitasker and a console that collects what is written. Creating one
// installs all four; destroying it restores the host ones.
#ifndef WICKFOLD_PLATFORM_TESTING_SIM_PLATFORM_H_
#define WICKFOLD_PLATFORM_TESTING_SIM_PLATFORM_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen/console.h"
#include "platform/testing/sim_bios.h"
#include "platform/testing/sim_dos.h"
#include "platform/testing/sim_multitasker.h"

namespace platform {

class CaptureConsole : public Console {
 public:
  std::string text;
  void Write(std::string_view written) override { text += written; }
};

struct SimPlatform {
  SimDos dos;
  SimBios bios;
  SimMultitasker multitasker;
  CaptureConsole console;

  SimPlatform() {
    SetDos(&dos);
    SetBios(&bios);
    SetMultitasker(&multitasker);
    SetConsole(&console);
  }
  ~SimPlatform() {
    SetDos(nullptr);
    SetBios(nullptr);
    SetMultitasker(nullptr);
    SetConsole(nullptr);
  }
  // The four as a platform to run the program on (the screen left to the
  // test: the host's when none is given).
  Platform Machine() { return {&dos, &bios, &multitasker, &console, nullptr}; }

  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TESTING_SIM_PLATFORM_H_
