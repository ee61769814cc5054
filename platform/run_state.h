// What the platform keeps for one run: the warnings it collects for standard
// error, the drives a DOSBox configuration mapped, the signal that ended the
// last child, the steps that end the run, and what the screen does before it
// shows its grid. A run owns one and binds it (support/bound.h); a second run
// binds a new one, so nothing of the first reaches it.
#ifndef WICKFOLD_PLATFORM_RUN_STATE_H_
#define WICKFOLD_PLATFORM_RUN_STATE_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/screen/console.h"
#include "support/bound.h"

namespace platform {

struct RunState {
  RunWarnings warnings;                          // console.cc
  std::map<char, std::string> configuredDrives;  // dos_path.cc
  std::map<char, std::string> imageDrives;       // dos_path.cc
  int lastChildSignal = 0;                       // child_process.cc
  int childTimeLimitSeconds = 0;                 // child_process.cc
  bool lastChildTimedOut = false;                // child_process.cc
  std::vector<std::function<void()>> exitSteps;  // exit.cc
  void (*beforeFlush)() = nullptr;               // screen.cc
};

using BoundRunState = support::Bound<RunState>;
inline RunState& TheRunState() { return BoundRunState::Current(); }

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_RUN_STATE_H_
