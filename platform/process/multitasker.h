// Where a wait hands the processor back, once every round of reading its
// clock. On a host the operating system is the multitasker; tests count the
// rounds.
#ifndef WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_
#define WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_

namespace platform {

class Multitasker {
 public:
  virtual ~Multitasker() = default;
  virtual void GiveUpTimeSlice() = 0;
};

// The multitasker on a host: the operating system. Giving up a time slice
// sleeps about a millisecond, so a wait hands the processor back on every
// round instead of spinning.
class HostMultitasker : public Multitasker {
 public:
  void GiveUpTimeSlice() override;
};

HostMultitasker& TheHostMultitasker();

Multitasker& TheMultitasker();
// Installs a multitasker (nullptr restores the host one); gives back the one
// before.
Multitasker* SetMultitasker(Multitasker* m);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_MULTITASKER_H_
