// The list run: one object holds everything of one run (run_state.h, and the
// platform, shared-file and host layers' state of the run: its warnings, its
// mapped drives, its end-of-run steps...), made when the program starts and
// gone when it ends.
#ifndef WICKFOLD_APP_RUN_H_
#define WICKFOLD_APP_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_state.h"
#include "bbs/run_state.h"
#include "platform/platform.h"
#include "platform/run_state.h"
#include "share/run_state.h"

namespace app {

// The totals of the run in progress.
RunTotals& Totals();

// A file's size in bytes: its size in 128-byte blocks times 128, in 64 bits
// so that no size or sum wraps.
int64_t FileBytes(int32_t size_blocks);
// Counts one live file record into the four run totals (one more file in
// GrandFiles and AreaFiles, its bytes added to GrandBytes and AreaBytes).
void CountLiveFile(RunTotals& totals, int32_t size_blocks);
// The same, into the totals of the run in progress.
void CountLiveFile(int32_t size_blocks);

class Run {
 public:
  // A run that has read no command line yet. Its state, its warnings and the
  // shared-file and host layers' state are bound for as long as it lives.
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // What the command line asked for: the options and the files it named
  // (the settings file first, then whatever came after it).
  void SetCommandLine(const Options& options, const std::vector<std::string>& files);

  // Start-up of the modules that look at the machine, in order (console and
  // screen, list module, multitasker, shared files, host access, directory
  // slot, date names).
  void StartUp();
  // Steps 1 to 15 of the list run.
  void List();

  RunState& State() { return state_; }

 private:
  RunState state_;
  platform::RunState platform_;
  share::RunState share_;
  bbs::RunState host_;
  BoundRunState bound_{state_};
  platform::BoundRunState platform_bound_{platform_};
  share::BoundState share_bound_{share_};
  bbs::BoundState host_bound_{host_};
};

// The whole program on the given machine: arguments after the program name;
// returns the exit code.
int ProgramMain(const platform::Platform& platform,
                const std::vector<std::string>& arguments);

}  // namespace app

#endif  // WICKFOLD_APP_RUN_H_
