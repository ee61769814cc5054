// Starting a child program and waiting for it.
#ifndef WICKFOLD_PLATFORM_CHILD_PROCESS_H_
#define WICKFOLD_PLATFORM_CHILD_PROCESS_H_

#include <string>
#include <vector>

namespace platform {

// Runs program with the arguments (no shell parsing) and waits for it.
// Returns 0 when the child ran, else a DOS code; its exit status goes to
// *exit_status.
int RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_status);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_CHILD_PROCESS_H_
