// Everything one list run keeps, in one object: made when the run starts,
// gone when it ends, so a second run in one process starts clean because it
// is a new object. The run binds it (support/bound.h) for the modules that
// run inside it; a test makes one of its own the same way.
#ifndef WICKFOLD_APP_RUN_STATE_H_
#define WICKFOLD_APP_RUN_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/file_entries.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/status_screen.h"
#include "support/bound.h"

namespace app {

// The four run totals.
struct RunTotals {
  int32_t GrandFiles = 0;
  int64_t GrandBytes = 0;
  int32_t AreaFiles = 0;
  int64_t AreaBytes = 0;
};

struct RunState {
  // What the command line asked for: the options, and the settings file
  // with what came after it.
  Options options;
  std::vector<std::string> commandLine;
  std::string settingsFile = kDefaultSettingsFile;
  // The settings file's eight lines, once read.
  Settings settings;

  // The entries of the area being read (file_entries.cc), and the first day
  // a list of new files takes.
  std::optional<FileEntryList> entries;
  std::optional<int32_t> listedSince;

  RunTotals totals;
  int32_t areasListed = 0;
  bool listWritten = false;
  // What a --strict stop held back: true when the new list was withheld.
  bool listWithheld = false;
  // Why a run stopped before it began, as the DOSBox configuration it was
  // given cannot be read (written on standard error after the warnings).
  std::string stoppedBecause;

  StatusScreenState screen;
};

using BoundRunState = support::Bound<RunState>;
inline RunState& TheRun() { return BoundRunState::Current(); }

}  // namespace app

#endif  // WICKFOLD_APP_RUN_STATE_H_
