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

// The thread in a breakable read, if one is (the handler cancels its read).
std::mutex g_read_mutex;
HANDLE g_reading_thread = nullptr;

// Cancels the breakable read going on, trying for a while: the reader may
// have marked itself and not yet be in the system's read.
void CancelBreakableRead() {
  for (int tries = 0; tries < 100; ++tries) {
    {
      std::lock_guard<std::mutex> lock(g_read_mutex);
      if (g_reading_thread == nullptr) return;
      if (CancelSynchronousIo(g_reading_thread)) return;
    }
    Sleep(10);
  }
}

// The file a termination event removes (process-wide: the handler reads it):
// through its open handle while it is open, else by its path.
std::mutex g_remove_mutex;
std::wstring g_remove_path;
HANDLE g_remove_handle = INVALID_HANDLE_VALUE;

void RemoveTheFile() {
  std::lock_guard<std::mutex> lock(g_remove_mutex);
  if (g_remove_handle != INVALID_HANDLE_VALUE) {
    // Deleting by name would fail while the file is open without delete
    // sharing; the handle marks this very file, whatever its name is now.
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(g_remove_handle, FileDispositionInfo, &disposition,
                                   sizeof disposition))
      return;
  }
  if (!g_remove_path.empty()) DeleteFileW(g_remove_path.c_str());
}

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!g_break_armed) return FALSE;
      g_break = true;
      CancelBreakableRead();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (g_termination_armed) RemoveTheFile();
      return FALSE;  // the system's own end follows, which closes the file
    default:
      return FALSE;
  }
}

namespace {

void InstallControlHandler() {
  static const bool installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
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
  std::wstring wide = host_path.empty() ? std::wstring() : SystemPath(host_path);
  std::lock_guard<std::mutex> lock(g_remove_mutex);
  g_remove_path = std::move(wide);
}

BreakableRead::BreakableRead() {
  HANDLE thread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                  THREAD_TERMINATE, FALSE, 0);
  std::lock_guard<std::mutex> lock(g_read_mutex);
  g_reading_thread = thread;
}

BreakableRead::~BreakableRead() {
  std::lock_guard<std::mutex> lock(g_read_mutex);
  if (g_reading_thread != nullptr) CloseHandle(g_reading_thread);
  g_reading_thread = nullptr;
}

void RemoveOpenFileOnTermination(HANDLE file) {
  std::lock_guard<std::mutex> lock(g_remove_mutex);
  g_remove_handle = file;
}

void ForgetOpenFileOnTermination(HANDLE file) {
  std::lock_guard<std::mutex> lock(g_remove_mutex);
  if (g_remove_handle == file) g_remove_handle = INVALID_HANDLE_VALUE;
}

void IgnoreFileSizeSignal() {}           // Windows has no file-size signal
void EndChildGroupOnTermination(int) {}  // the child's job ends with the process
void IgnoreBrokenPipeSignal() {}         // a write to a closed pipe fails there anyway

bool BreakPending() { return g_break; }
void RaiseBreakForTest() { g_break = true; }
void ClearBreak() { g_break = false; }

}  // namespace platform
