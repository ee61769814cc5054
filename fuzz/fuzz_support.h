// Shared set-up of the fuzz targets: the simulated platform (an in-memory DOS
// and a console that keeps nothing), and the run's documented stop turned
// into a normal return, so that only crashes and sanitizer reports count.
#ifndef WICKFOLD_FUZZ_FUZZ_SUPPORT_H_
#define WICKFOLD_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/sim_platform.h"

namespace fuzz {

class QuietConsole : public platform::Console {
 public:
  void Write(std::string_view) override {}
};

// The simulated platform for the whole fuzzing process.
inline platform::SimPlatform& Platform() {
  static platform::SimPlatform* sim = [] {
    auto* p = new platform::SimPlatform;
    static QuietConsole quiet;
    platform::SetConsole(&quiet);
    return p;
  }();
  return *sim;
}

// The drive the simulated files lie on. No host folder is mapped to it, so a
// warning that names one of them does not look for that file on the host's
// disk (where it is not) to name its host path too.
inline constexpr char kDrive[] = "Q:\\";

inline std::string AsText(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs body; a stop of the run (platform::Halt) is an ordinary outcome. The
// end-of-run steps run every time, as they would at the end of a run.
template <class Body>
void RunGuarded(Body&& body) {
  try {
    body();
  } catch (const platform::RunHalted&) {
  }
  platform::RunExitSteps();
  // The simulated DOS logs every call for tests to look at; a fuzzing run
  // makes millions of them.
  platform::SimDos& dos = Platform().dos;
  dos.lock_calls.clear();
  dos.child_calls.clear();
  dos.open_modes.clear();
  // No byte from a file reaches standard error raw: warnings show control
  // characters as carets.
  for (const std::string& warning : platform::Warnings()) {
    for (char c : warning) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) __builtin_trap();
    }
  }
  platform::ClearWarnings();
}

}  // namespace fuzz

#endif  // WICKFOLD_FUZZ_FUZZ_SUPPORT_H_
