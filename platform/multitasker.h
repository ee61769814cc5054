// The two DOS multitaskers the waits know: their presence tests and their
// time-slice calls. On our hosts neither answers; the host's interrupt
// enable is where the process yields the processor (see host_multitasker.cc).
#ifndef WICKFOLD_PLATFORM_MULTITASKER_H_
#define WICKFOLD_PLATFORM_MULTITASKER_H_

#include <cstdint>

namespace platform {

class Multitaskers {
 public:
  virtual ~Multitaskers() = default;
  virtual uint8_t DoubleDosQuery() = 0;   // DOS function E4h; 0 when absent
  virtual void DoubleDosStart() = 0;      // DOS function EAh
  virtual void DoubleDosGiveSlice() = 0;  // DOS function EEh, sub-function 1
  virtual uint8_t DesqviewQuery() = 0;    // DOS 2B01h with 'DESQ'; FFh when absent
  virtual void DesqviewGiveSlice() = 0;   // interrupt 15h, function 1000h
  virtual void EnableInterrupts() = 0;    // after every time-slice release
};

Multitaskers& TheMultitaskers();
// Installs multitaskers (nullptr restores the host ones); gives back the ones
// before.
Multitaskers* SetMultitaskers(Multitaskers* m);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_MULTITASKER_H_
