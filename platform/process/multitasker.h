// Where a wait hands the processor back, once every round of reading its
// clock. On a host the operating system is the multitasker (see
// host_multitasker.h); tests count the rounds.
#ifndef WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_
#define WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_

namespace platform {

class Multitasker {
 public:
  virtual ~Multitasker() = default;
  virtual void GiveUpTimeSlice() = 0;
};

Multitasker& TheMultitasker();
// Installs a multitasker (nullptr restores the host one); gives back the one
// before.
Multitasker* SetMultitasker(Multitasker* m);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_
