// Ctrl-C, Ctrl-Break and the console's close, log-off and shut-down events on
// Windows, through one console control handler (which the system calls on a
// thread of its own).
#include "platform/process/exit.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/process/windows_api.h"

namespace platform {
namespace {

// Process-wide: the console control handler (another thread) must reach them.
std::atomic<bool> g_break{false};
std::atomic<bool> g_break_armed{false};
std::atomic<bool> g_termination_armed{false};

// The file a termination event removes (process-wide: the handler reads it).
std::mutex g_remove_mutex;
std::wstring g_remove_path;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!g_break_armed) return FALSE;
      g_break = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (g_termination_armed) {
        std::lock_guard<std::mutex> lock(g_remove_mutex);
        if (!g_remove_path.empty()) DeleteFileW(g_remove_path.c_str());
      }
      return FALSE;  // the system's own end follows
    default:
      return FALSE;
  }
}

void InstallControlHandler() {
  static const bool installed = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  (void)installed;
}

}  // namespace

void InstallBreakHandler() {
  g_break_armed = true;
  InstallControlHandler();
}

void InstallTerminationHandler() {
  g_termination_armed = true;
  InstallControlHandler();
}

void RemoveOnTermination(const std::string& host_path) {
  std::wstring wide = host_path.empty() ? std::wstring() : Wide(host_path);
  std::lock_guard<std::mutex> lock(g_remove_mutex);
  g_remove_path = std::move(wide);
}

void IgnoreFileSizeSignal() {}           // Windows has no file-size signal
void EndChildGroupOnTermination(int) {}  // the child's job ends with the process
void IgnoreBrokenPipeSignal() {}         // a write to a closed pipe fails there anyway

bool BreakPending() { return g_break; }
void RaiseBreakForTest() { g_break = true; }
void ClearBreak() { g_break = false; }

}  // namespace platform
