// Measures the processor time of a long wait on the host.
//
//   wait_cost lock   a header lock held by another process for the whole of
//                    the 46 tries (about 23 seconds), wait mode 0
//   wait_cost 0|1|2  a wait of 455 ticks (about 25 seconds) in that mode
//
// Prints the wall time, the user and system time of this process, and the
// share of one core they make.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "share/shared_file.h"
#include "share/testing/other_process.h"
#include "share/wait.h"

namespace {

double CpuSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "lock";
  share::StartWaits();
  share::StartSharedFiles();

  std::string folder = "/tmp/wickfold_wait_cost_" + std::to_string(getpid());
  std::string file = folder + "/FILEDIR.SL2";
  std::string ready = folder + "/ready";
  share::ProcessId holder = -1;
  share::SharedFile shared = share::ClosedTemplate();
  if (what == "lock") {
    std::filesystem::create_directories(folder);
    std::ofstream(file, std::ios::binary) << std::string(12, '\0');
    holder =
        share::StartProcess(LOCK_HOLDER_EXE, {"lock", file, "0", "12", "60000", ready});
    if (!share::WaitForFile(ready, 5000)) {
      std::fprintf(stderr, "the lock holder did not start\n");
      return 1;
    }
    share::SetMultinode(true);
    share::AssignShared(shared, file);
  } else {
    share::SetWaitMode(static_cast<uint8_t>(std::atoi(what.c_str())));
  }

  auto start = std::chrono::steady_clock::now();
  double cpu_start = CpuSeconds();
  int code = platform::RunWithExitSteps([&] {
    if (what == "lock") {
      share::OpenShared(shared);
      share::CloseShared(shared);
    } else {
      share::WaitTicks(455);
    }
  });
  double cpu = CpuSeconds() - cpu_start;
  double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (holder > 0) share::StopProcess(holder);
  if (what == "lock") std::filesystem::remove_all(folder);
  std::printf("%s: wall %.2f s, processor %.4f s, %.3f %% of one core (exit %d)\n",
              what.c_str(), wall, cpu, 100.0 * cpu / wall, code);
  return 0;
}
