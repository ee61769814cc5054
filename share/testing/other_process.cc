/*
 * Hands process start, wait and stop to the platform's test layer, and polls the file system until
 * a file appears.
 */
#include "share/testing/other_process.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace share {

ProcessId StartProcess(const std::string& program,
                       const std::vector<std::string>& arguments) {
  return platform::testing::StartHostProcess(program, arguments);
}

int WaitProcess(ProcessId pid) { return platform::testing::WaitHostProcess(pid); }

void StopProcess(ProcessId pid) { platform::testing::StopHostProcess(pid); }

int RunProcess(const std::string& program, const std::vector<std::string>& arguments) {
  return WaitProcess(StartProcess(program, arguments));
}

bool WaitForFile(const std::string& path, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::error_code error;
  // A lookup that fails sets error instead of throwing and counts as absent, so the loop retries.
  while (!std::filesystem::exists(path, error)) {
    // Tested only after a lookup, so a file already present gives true even with a timeout of 0.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace share
