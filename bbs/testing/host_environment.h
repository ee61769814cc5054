// A simulated DOS and a captured console with the host layer's modules
// started, for tests of code that reads the host files.
#ifndef WICKFOLD_BBS_TESTING_HOST_ENVIRONMENT_H_
#define WICKFOLD_BBS_TESTING_HOST_ENVIRONMENT_H_

#include <string>

#include "bbs/run_state.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"
#include "share/run_state.h"

namespace bbs::testing {

// Installs the simulated platform, binds a new state of the shared-file and
// host layers, and starts the shared files, the host configuration, the
// catalogue and the directory slot; undoes it all (running the end-of-run
// steps first) when it goes.
class HostEnvironment {
 public:
  HostEnvironment();
  ~HostEnvironment();
  HostEnvironment(const HostEnvironment&) = delete;
  HostEnvironment& operator=(const HostEnvironment&) = delete;

  void AddFile(const std::string& dosPath, const Bytes& bytes);
  // CONFIG.SL2 in the folder `home` ("" for the current one).
  void AddConfig(const FixtureConfig& config, const std::string& home = "");
  // CONFIG.SL2 (in the current folder), FILEDIR.SL2 and every directory, at
  // the DOS paths they name.
  void AddBbs(const FixtureBbs& bbs);

  // What the run wrote on the console.
  const std::string& Output() const { return sim.console.text; }

  platform::SimPlatform sim;
  platform::SimDos& dos = sim.dos;

 private:
  share::RunState share_state_;
  share::BoundState share_bound_{share_state_};
  bbs::RunState host_state_;
  bbs::BoundState host_bound_{host_state_};
};

// Runs body; the exit code it stopped the run with, or -1 when it returned.
template <class Body>
int HaltCode(Body&& body) {
  try {
    body();
  } catch (const platform::RunHalted& halted) {
    return halted.code;
  }
  return -1;
}

}  // namespace bbs::testing

#endif  // WICKFOLD_BBS_TESTING_HOST_ENVIRONMENT_H_
