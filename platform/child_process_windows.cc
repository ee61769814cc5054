// Starting the archiver's interpreter on Windows: CreateProcessW with one
// command line built from the program and its arguments.
#include "platform/child_process.h"

#include <cstdio>
#include <string>

#include "platform/windows_api.h"

namespace platform {
namespace {

// Ctrl-C and Ctrl-Break reach every program on the console; while the child
// runs they are its business, so this process lets them pass.
BOOL WINAPI IgnoreBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

int DosCodeForStartError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return 2;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return 3;
    case ERROR_ACCESS_DENIED:
      return 5;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return 8;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return 11;
    default:
      return 31;
  }
}

}  // namespace

void RecordStartSignals() {}

int RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_status) {
  if (exit_status) *exit_status = 0;
  std::wstring command_line = Wide(ChildCommandLine(program, arguments));
  const std::wstring application = Wide(program);

  // Whatever we buffered reaches the console before the child's own output.
  std::fflush(nullptr);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  SetConsoleCtrlHandler(IgnoreBreak, TRUE);
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &child)) {
    const DWORD error = GetLastError();
    SetConsoleCtrlHandler(IgnoreBreak, FALSE);
    return DosCodeForStartError(error);
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(child.hProcess, &code) && exit_status)
    *exit_status = static_cast<int>(code);
  CloseHandle(child.hProcess);
  SetConsoleCtrlHandler(IgnoreBreak, FALSE);
  return 0;
}

InterpreterCall CommandInterpreter(const std::optional<std::string>& comspec,
                                   const std::string& command) {
  if (comspec && !comspec->empty()) return {*comspec, {"/C", command}};
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  std::string program = "cmd.exe";
  if (length > 0 && length < MAX_PATH)
    program = Narrow(std::wstring_view(folder, length)) + "\\cmd.exe";
  return {program, {"/C", command}};
}

bool CaseSensitiveFileNames() { return false; }

}  // namespace platform
