// Starting the lock holder (or any helper program) as a second process.
#ifndef WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_
#define WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_

#include <string>
#include <vector>

#include "platform/testing/host_test.h"

namespace share {

using ProcessId = platform::testing::ProcessId;

// Starts program with the arguments; -1 when it could not be started.
ProcessId StartProcess(const std::string& program,
                       const std::vector<std::string>& arguments);
// Waits for it and gives its exit status (-1 when it did not exit normally).
int WaitProcess(ProcessId pid);
// Ends it and reaps it.
void StopProcess(ProcessId pid);
// Runs program to its end and gives its exit status.
int RunProcess(const std::string& program, const std::vector<std::string>& arguments);
// Waits until the file exists; false after timeout_ms.
bool WaitForFile(const std::string& path, int timeout_ms);

}  // namespace share

#endif  // WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_
