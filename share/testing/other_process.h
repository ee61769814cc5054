// Starting the lock holder (or any helper program) as a second process.
#ifndef WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_
#define WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace share {

// Starts program with the arguments; -1 when it could not be started.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments);
// Waits for it and gives its exit status (-1 when it did not exit normally).
int WaitProcess(pid_t pid);
// Ends it (SIGTERM) and reaps it.
void StopProcess(pid_t pid);
// Runs program to its end and gives its exit status.
int RunProcess(const std::string& program, const std::vector<std::string>& arguments);
// Waits until the file exists; false after timeout_ms.
bool WaitForFile(const std::string& path, int timeout_ms);

}  // namespace share

#endif  // WICKFOLD_SHARE_TESTING_OTHER_PROCESS_H_
