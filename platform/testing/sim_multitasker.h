// Multitaskers for tests: scripted presence answers and a log of every call
// ("E4", "EA", "EE", "DESQ", "1000", "STI").
#ifndef WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_
#define WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_

#include <string>
#include <vector>

#include "platform/multitasker.h"

namespace platform {

class SimMultitaskers : public Multitaskers {
 public:
  uint8_t double_dos_answer = 0;
  uint8_t desqview_answer = 0xFF;
  std::vector<std::string> calls;

  uint8_t DoubleDosQuery() override {
    calls.push_back("E4");
    return double_dos_answer;
  }
  void DoubleDosStart() override { calls.push_back("EA"); }
  void DoubleDosGiveSlice() override { calls.push_back("EE"); }
  uint8_t DesqviewQuery() override {
    calls.push_back("DESQ");
    return desqview_answer;
  }
  void DesqviewGiveSlice() override { calls.push_back("1000"); }
  void EnableInterrupts() override { calls.push_back("STI"); }
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TESTING_SIM_MULTITASKER_H_
