// What the shared-file layer keeps for one run: the clock its waits use, how
// the host's record files are opened, and who hears of a long wait. A run owns one and
// binds it (support/bound.h).
#ifndef WICKFOLD_SHARE_RUN_STATE_H_
#define WICKFOLD_SHARE_RUN_STATE_H_

#include <cstdint>

#include "platform/files/dos.h"
#include "share/shared_file.h"
#include "share/wait.h"
#include "support/bound.h"

namespace share {

struct RunState {
  // From the host configuration (SetWaitMode, SetMultinode, SetRecordOpenMode).
  uint8_t waitMode = 0;
  bool multinode = false;
  uint8_t recordOpenMode = platform::kOpenReadWrite | platform::kDenyNone;
  BusyFileObserver busyObserver = nullptr;
};

using BoundState = support::Bound<RunState>;
inline RunState& State() { return BoundState::Current(); }

}  // namespace share

#endif  // WICKFOLD_SHARE_RUN_STATE_H_
