// A second process for the file-sharing tests.
//
//   lock_holder lock FILE OFFSET LENGTH HOLD_MS READY_FILE
//     takes an exclusive lock on the region (as a node writing the file
//     would), waiting until it can, creates READY_FILE, holds the lock
//     HOLD_MS milliseconds, exits.
//   lock_holder probe FILE OFFSET LENGTH
//     exits 0 when an exclusive lock on the region could be had, 1 when
//     another process holds a conflicting lock.
//   lock_holder append FILE BYTES
//     appends the bytes to the file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/host_test.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lock_holder lock FILE OFFSET LENGTH HOLD_MS READY_FILE\n"
               "       lock_holder probe FILE OFFSET LENGTH\n"
               "       lock_holder append FILE BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using platform::testing::HoldRegionLock;
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "lock" && argc == 7) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int held = -1;
    while ((held = HoldRegionLock(argv[2], std::atoll(argv[3]), std::atoll(argv[4]))) <
           0) {
      if (std::chrono::steady_clock::now() > give_up) return 4;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!std::ofstream(argv[6], std::ios::binary | std::ios::trunc)) return 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(argv[5])));
    platform::testing::ReleaseRegionLock(held);
    return 0;
  }
  if (command == "probe" && argc == 5) {
    const int held = HoldRegionLock(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
    if (held < 0) return 1;
    platform::testing::ReleaseRegionLock(held);
    return 0;
  }
  if (command == "append" && argc == 4) {
    std::ofstream out(argv[2], std::ios::binary | std::ios::app);
    if (!out) return 3;
    out << argv[3];
    return out.flush() ? 0 : 4;
  }
  return Usage();
}
