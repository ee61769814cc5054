// The day as a test foresees it for a run that reads the date itself: read
// just before and just after the run, since the run read it in between and
// so saw one of the two, also when midnight fell while it ran.
#ifndef WICKFOLD_SUPPORT_TESTING_DAY_READINGS_H_
#define WICKFOLD_SUPPORT_TESTING_DAY_READINGS_H_

#include <type_traits>

namespace support::testing {

template <class T>
struct DayReadings {
  T before{};
  T after{};
  // Whether what the run showed is one of the two readings.
  bool Either(const T& shown) const { return shown == before || shown == after; }
};

// Reads the day (the date, or what is made from it) with read, runs run,
// and reads it again.
template <class Read, class Run>
auto ReadAroundRun(Read read, Run run) {
  DayReadings<std::decay_t<decltype(read())>> readings;
  readings.before = read();
  run();
  readings.after = read();
  return readings;
}

}  // namespace support::testing

#endif  // WICKFOLD_SUPPORT_TESTING_DAY_READINGS_H_
