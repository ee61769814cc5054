#include "share/wait.h"

#include "platform/files/dos.h"
#include "platform/process/bios.h"
#include "platform/process/exit.h"
#include "platform/process/multitasker.h"
#include "platform/screen/screen.h"
#include "share/run_state.h"

namespace share {
namespace {

// Mode 0: the low word of the BIOS tick count. The midnight flag is left
// alone: the date is the host clock's, which needs no advancing.
int32_t ReadBiosClock() {
  const platform::BiosClock clock = platform::TheBios().ReadClock();
  return static_cast<int32_t>(clock.ticks & 0xFFFF);
}

int32_t ReadDosHundredths() { return platform::TheDos().GetTime().hundredths; }

int32_t ReadTickByte() { return platform::TheBios().TickByte(); }

// The shape all three methods share: wait for the counter's first edge, then
// count down the elapsed periods, giving up a time slice every round.
void CountDown(int32_t (*read)(), int32_t range, int32_t remaining) {
  int32_t first = read();
  int32_t previous = first;
  while (previous == first) {
    platform::CheckBreak();
    previous = read();
  }
  do {
    platform::CheckBreak();
    GiveUpTimeSlice();
    int32_t reading = read();
    int32_t elapsed =
        reading >= previous ? reading - previous : reading + range - previous;
    remaining -= elapsed;
    previous = reading;
  } while (remaining > 0);
}

}  // namespace

void StartWaits() { State().waitMode = 0; }

void SetWaitMode(uint8_t mode) { State().waitMode = mode; }
uint8_t WaitMode() { return State().waitMode; }

void GiveUpTimeSlice() { platform::TheMultitasker().GiveUpTimeSlice(); }

void WaitTicks(int16_t n) {
  // The display holds back changes between its timed updates; a wait may be
  // long, so show the latest area name and counters before it starts.
  platform::FlushScreen();
  WaitTicksQuietly(n);
}

void WaitTicksQuietly(int16_t n) {
  switch (State().waitMode) {
    case 0:
      CountDown(ReadBiosClock, 65536, n);
      break;
    case 1: {
      // Hundredths for n ticks of 5.5 hundredths, in 16-bit arithmetic.
      int16_t hundredths = static_cast<int16_t>(n / 2 + n * 5);
      CountDown(ReadDosHundredths, 100, hundredths);
      break;
    }
    case 2:
      CountDown(ReadTickByte, 256, n);
      break;
    default:
      break;
  }
}

}  // namespace share
