// The PC BIOS clock services the waits count on.
#ifndef WICKFOLD_PLATFORM_PROCESS_BIOS_H_
#define WICKFOLD_PLATFORM_PROCESS_BIOS_H_

#include <cstdint>

namespace platform {

struct BiosClock {
  uint32_t ticks = 0;    // ticks since midnight (about 18.2 a second)
  uint8_t midnight = 0;  // non-zero when midnight passed since the last read
};

class Bios {
 public:
  virtual ~Bios() = default;
  // Interrupt 1Ah, function 00h. Reading clears the midnight flag.
  virtual BiosClock ReadClock() = 0;
  // The byte at 0040:006C, the tick count's low byte.
  virtual uint8_t TickByte() = 0;
};

Bios& TheBios();
// Installs a BIOS (nullptr restores the host one); gives back the one before.
Bios* SetBios(Bios* bios);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_BIOS_H_
