#include "platform/child_process.h"

namespace platform {

// Starting child programs is not available yet: the program is not found.
int RunChildProcess(const std::string&, const std::vector<std::string>&,
                    int* exit_status) {
  if (exit_status) *exit_status = 0;
  return 2;
}

}  // namespace platform
