// The multitasker for tests: a log of every time slice given up ("slice").
#ifndef WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_
#define WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_

#include <string>
#include <vector>

#include "platform/process/multitasker.h"

namespace platform {

class SimMultitasker : public Multitasker {
 public:
  std::vector<std::string> calls;

  void GiveUpTimeSlice() override { calls.push_back("slice"); }
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_
