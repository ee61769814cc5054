/*
 * Runs and controls real child processes on Windows, and holds byte-range file locks, for tests
 * that need the live host. RunHostProgram is complete in itself: it starts a child with redirected
 * streams, gathers both outputs and the exit code, and closes its handles before it returns.
 * StartHostProcess and HoldRegionLock instead park an open handle in a map under g_mutex. The id
 * they return must later go to WaitHostProcess or StopHostProcess, or to ReleaseRegionLock, for
 * that handle to be closed.
 */
#include "platform/testing/host_test.h"

#include <stdlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/process/child_process.h"
#include "platform/process/windows_api.h"

namespace platform::testing {
namespace {

// Takes ownership of the read end and closes it. The loop ends once the write handles of the pipe
// are all closed, so the caller must close its own copy of the write end first.
std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(pipe);
  return text;
}

// Windows treats "Path" and "PATH" as one variable, so names are compared without case, and by
// code unit rather than by locale.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This process's environment with the changes, as CreateProcessW takes it.
std::wstring EnvironmentBlock(
    const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* at = strings; at && *at; at += wcslen(at) + 1) {
    const std::wstring entry = at;
    // The search starts at 1 because Windows keeps per-drive folders in entries that begin with an
    // equals sign: "=C:=C:\work" splits at 3 into the name "=C:" and the value "C:\work".
    const std::wstring::size_type equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    entries.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  if (strings) FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : env) {
    const std::wstring wide_name = Wide(name);
    // The old entry goes first, so a value replaces it without leaving a duplicate, and nullopt
    // simply removes it.
    std::erase_if(entries, [&](const auto& e) { return SameName(e.first, wide_name); });
    if (value) entries.emplace_back(wide_name, Wide(*value));
  }
  std::wstring block;
  for (const auto& [name, value] : entries) block += name + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

// Guards both maps and the lock counter below.
std::mutex g_mutex;
// Children started and not yet waited for. The open handle also keeps Windows from giving the
// process id to another process.
std::map<ProcessId, HANDLE> g_processes;
std::map<int, HANDLE> g_locks;
int g_next_lock = 0;

}  // namespace

bool PosixHost() { return false; }

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
  // The C runtime keeps a copy of its own.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  // _putenv_s with an empty value deletes the variable, from the process environment too, so an
  // empty but present variable has to be put back here.
  if (value && value->empty()) SetEnvironmentVariableW(Wide(name).c_str(), L"");
}

ProgramRun RunHostProgram(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& folder,
                          const std::map<std::string, std::optional<std::string>>& env,
                          Interrupt interrupt,
                          const std::function<bool(ProcessId)>& interrupt_when, int) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0) ||
      !CreatePipe(&err_read, &err_write, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  // The child should inherit just its own ends. If it also held a read end, its writes would not
  // fail after this process closed its copy.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);

  std::string line = QuoteArgument(program);
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
  // CreateProcessW may modify the command line in place, so it needs a writable buffer.
  std::wstring command_line = Wide(line);
  std::wstring environment = EnvironmentBlock(env);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION child = {};
  // The new process group makes the child's process id a group id, which GenerateConsoleCtrlEvent
  // needs to aim the break at the child and not at this process.
  const BOOL started =
      CreateProcessW(Wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP,
                     environment.data(), Wide(folder).c_str(), &startup, &child);
  // With these copies still open, ReadAll would wait forever for the end of the output.
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  ProgramRun result;
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    return result;
  }
  CloseHandle(child.hThread);
  // Both pipes are drained at the same time. Read one after the other, a child that filled the
  // second pipe would block while this side still waited on the first.
  std::thread err_reader([&] { result.err = ReadAll(err_read); });
  std::thread interrupter;
  std::atomic<bool> ended{false};
  if (interrupt != Interrupt::kNone) {
    // The process handle stays open until this thread is done.
    interrupter = std::thread([&, interrupt] {
      const bool ready = WaitUntil([&] {
        return ended || WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0 ||
               interrupt_when(child.dwProcessId);
      });
      // The wait also ends when the child has finished, so that is checked again before a signal
      // is sent; result.interrupted then keeps its initial value.
      if (!ready || ended || WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0)
        return;
      result.interrupted =
          interrupt == Interrupt::kBreak
              ? GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) != 0
              : TerminateProcess(child.hProcess, 1) != 0;
    });
  }
  result.out = ReadAll(out_read);
  err_reader.join();
  // Releases an interrupter that is still polling. It must be joined before the return, since it
  // refers to locals of this call and writes into result.
  ended = true;
  if (interrupter.joinable()) interrupter.join();
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(child.hProcess, &code)) result.exitCode = static_cast<int>(code);
  CloseHandle(child.hProcess);
  return result;
}

bool ProcessHoldsOpen(ProcessId, const std::string&) { return false; }

bool TerminalTakesNoOutput(const std::string&) { return false; }

ProcessId StartHostProcess(const std::string& program,
                           const std::vector<std::string>& arguments) {
  std::string line = QuoteArgument(program);
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
  std::wstring command_line = Wide(line);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(Wide(program).c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &child))
    return -1;
  CloseHandle(child.hThread);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_processes[child.dwProcessId] = child.hProcess;
  return child.dwProcessId;
}

// Removes the handle under the lock but waits outside it, so other threads can use the maps
// meanwhile. A second wait for the same process finds nothing and returns -1.
int WaitHostProcess(ProcessId process) {
  HANDLE handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_processes.find(process);
    if (it == g_processes.end()) return -1;
    handle = it->second;
    g_processes.erase(it);
  }
  WaitForSingleObject(handle, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(handle, &code);
  CloseHandle(handle);
  return known ? static_cast<int>(code) : -1;
}

// TerminateProcess does not wait for the end, so WaitHostProcess finishes the job. The inner block
// frees g_mutex first, because WaitHostProcess locks it again and it is not recursive.
void StopHostProcess(ProcessId process) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_processes.find(process);
    if (it == g_processes.end()) return;
    TerminateProcess(it->second, 1);
  }
  WaitHostProcess(process);
}

int HoldRegionLock(const std::string& host_path, int64_t offset, int64_t length) {
  // Sharing is left wide open so that others can still open the file and run into the region lock
  // itself.
  HANDLE file = CreateFileW(Wide(host_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED at = {};
  // The 64-bit offset is passed in halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  static_cast<DWORD>(length & 0xFFFFFFFF),
                  static_cast<DWORD>(length >> 32), &at)) {
    CloseHandle(file);
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  const int id = g_next_lock++;
  g_locks[id] = file;
  return id;
}

// Closing the file is what gives up its lock. An unknown or already released id is ignored.
void ReleaseRegionLock(int id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_locks.find(id);
  if (it == g_locks.end()) return;
  CloseHandle(it->second);
  g_locks.erase(it);
}

bool RunningAsSuperUser() { return false; }
bool ChangeOwner(const std::string&, uint32_t, uint32_t) { return false; }
bool OwnerOf(const std::string&, uint32_t*, uint32_t*) { return false; }

}  // namespace platform::testing
