// Waiting by timer ticks while handing time slices to the host.
#ifndef WICKFOLD_SHARE_WAIT_H_
#define WICKFOLD_SHARE_WAIT_H_

#include <cstdint>

namespace share {

// Start-up: sets the wait mode to 0.
void StartWaits();

// 0 BIOS clock service, 1 DOS time, 2 BIOS tick byte; anything else: no wait.
void SetWaitMode(uint8_t mode);
uint8_t WaitMode();

void GiveUpTimeSlice();
// Waits about n BIOS ticks by the clock the wait mode selects, first
// bringing the display up to date.
void WaitTicks(int16_t n);
// The same wait without touching the display: for a wait while a lock is
// held, which nothing that may wait on the user (a terminal) may prolong.
void WaitTicksQuietly(int16_t n);

}  // namespace share

#endif  // WICKFOLD_SHARE_WAIT_H_
