// The list run: the program's single pass, and its four run totals.
#ifndef WICKFOLD_APP_RUN_H_
#define WICKFOLD_APP_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct RunTotals {
  int32_t GrandFiles = 0;
  int64_t GrandBytes = 0;
  int32_t AreaFiles = 0;
  int64_t AreaBytes = 0;
};
RunTotals& Totals();

// A file's size in bytes: its size in 128-byte blocks times 128, in 64 bits
// so that no size or sum wraps.
int64_t FileBytes(int32_t size_blocks);
// Counts one live file record into the four run totals (one more file in
// GrandFiles and AreaFiles, its bytes added to GrandBytes and AreaBytes).
void CountLiveFile(int32_t size_blocks);

// Start-up of every module, in order (console and screen, list module,
// multitasker, shared files, host access, directory slot, date names).
void StartUp();

// Steps 1 to 15 of the list run.
void RunList();

// The whole program: arguments after the program name; returns the exit code.
int ProgramMain(const std::vector<std::string>& arguments);

}  // namespace app

#endif  // WICKFOLD_APP_RUN_H_
