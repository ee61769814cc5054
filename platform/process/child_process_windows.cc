// Starting the archiver's interpreter on Windows: CreateProcessW with one
// command line built from the program and its arguments.
#include "platform/process/child_process.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos.h"
#include "platform/process/windows_api.h"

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
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return kDosPathNotFound;
    case ERROR_ACCESS_DENIED:
      return kDosAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kDosNotEnoughMemory;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return kDosInvalidFormat;
    default:
      return kDosGeneralFailure;
  }
}

// Sets an environment variable of this process (nullopt: removes it) for
// the life of the object, so that a child started meanwhile inherits it,
// then puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const std::string& name, const std::optional<std::string>& value)
      : name_(Wide(name)), saved_(EnvironmentVariable(name)) {
    Set(value);
  }
  ~ScopedVariable() { Set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    SetEnvironmentVariableW(name_.c_str(), value ? Wide(*value).c_str() : nullptr);
  }
  std::wstring name_;
  std::optional<std::string> saved_;
};

// "C:\X", "C:/X", "\\server\share": not relative to the current folder
// or the current drive.
bool IsAbsoluteFolder(const std::string& folder) {
  if (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/'))
    return true;
  return folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') &&
         (folder[1] == '\\' || folder[1] == '/');
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The absolute folders of a PATH value, in order, without the quotes an
// entry may have.
std::vector<std::string> AbsoluteFolders(const std::string& path) {
  std::vector<std::string> folders;
  for (std::string folder : Split(path, ';')) {
    std::string bare;
    for (const char c : folder)
      if (c != '"') bare += c;
    if (IsAbsoluteFolder(bare)) folders.push_back(std::move(bare));
  }
  return folders;
}

// PATH for the child: the absolute entries only, as they were written.
std::string ChildPath(const std::string& path) {
  std::string kept;
  for (const std::string& entry : Split(path, ';')) {
    std::string bare;
    for (const char c : entry)
      if (c != '"') bare += c;
    if (!IsAbsoluteFolder(bare)) continue;
    if (!kept.empty()) kept += ';';
    kept += entry;
  }
  return kept;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    char d = b[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 32);
    if (c != d) return false;
  }
  return true;
}

// cmd.exe's own commands, which it runs without looking for a file.
bool IsCmdCommand(const std::string& word) {
  static const char* const kCommands[] = {
      "ASSOC", "BREAK",  "CALL",     "CD",    "CHDIR",    "CLS",    "COLOR", "COPY",
      "DATE",  "DEL",    "DIR",      "ECHO",  "ENDLOCAL", "ERASE",  "EXIT",  "FOR",
      "FTYPE", "GOTO",   "IF",       "MD",    "MKDIR",    "MKLINK", "MOVE",  "PATH",
      "PAUSE", "POPD",   "PROMPT",   "PUSHD", "RD",       "REM",    "REN",   "RENAME",
      "RMDIR", "SET",    "SETLOCAL", "SHIFT", "START",    "TIME",   "TITLE", "TYPE",
      "VER",   "VERIFY", "VOL"};
  for (const char* command : kCommands)
    if (EqualsIgnoringCase(word, command)) return true;
  return false;
}

// The extensions a program's name is tried with: none when it has one, else
// PATHEXT's in order.
std::vector<std::string> ProgramExtensions(const std::string& name) {
  if (name.find('.') != std::string::npos) return {""};
  std::vector<std::string> extensions;
  const std::optional<std::string> pathext = EnvironmentVariable("PATHEXT");
  for (const std::string& extension :
       Split(pathext && !pathext->empty() ? *pathext : ".COM;.EXE;.BAT;.CMD", ';'))
    if (extension.size() > 1 && extension[0] == '.') extensions.push_back(extension);
  return extensions;
}

// The first of stem + each extension that is a file.
std::optional<std::string> FindFile(const std::string& stem,
                                    const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions)
    if (IsFile(stem + extension)) return stem + extension;
  return std::nullopt;
}

// The command with its program, when named bare, replaced by the file on
// PATH that cmd.exe would take from there; cmd.exe would otherwise look in
// the current folder first. A program cmd.exe reads differently from a
// file name (a variable, a caret), one with a folder and one of cmd.exe's
// own commands stay as written, and so does one that is nowhere. False,
// with the name in *planted, for one on no folder of PATH that the current
// folder has: cmd.exe would run that one.
bool WithProgramFromPath(const std::string& command,
                         const std::optional<std::string>& path, std::string* resolved,
                         std::string* planted) {
  *resolved = command;
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return true;
  std::size_t end = 0;
  std::string name;
  if (command[start] == '"') {
    end = command.find('"', start + 1);
    if (end == std::string::npos) return true;
    name = command.substr(start + 1, end - start - 1);
    ++end;
  } else {
    end = command.find_first_of(" \t,;=&|<>()^\"", start);
    if (end == std::string::npos) end = command.size();
    name = command.substr(start, end - start);
  }
  if (name.empty() || name.find_first_of("%!^\\/:") != std::string::npos ||
      IsCmdCommand(name))
    return true;
  const std::optional<std::string> found = FindProgram(name, path);
  if (!found) {
    if (!FindFile(name, ProgramExtensions(name))) return true;
    *planted = name;
    return false;
  }
  // A folder with a % in its name would read as a variable.
  if (found->find('%') != std::string::npos) return true;
  const bool quote = found->find_first_of(" \t,;=&|<>()^") != std::string::npos;
  *resolved = command.substr(0, start) + (quote ? "\"" + *found + "\"" : *found) +
              command.substr(end);
  return true;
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
  SetLastChildTimedOut(false);
  // A job that ends the child, and all it starts, with this process (its
  // handle closes then) or at the time limit. Where no job can be made the
  // child runs without one.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
      CloseHandle(job);
      job = nullptr;
    }
  }
  SetConsoleCtrlHandler(IgnoreBreak, TRUE);
  BOOL started = FALSE;
  {
    // What the child starts by a bare name is never taken from the current
    // folder: cmd.exe and CreateProcess skip it with this variable set, and
    // PATH keeps only its absolute folders.
    const std::optional<std::string> path = EnvironmentVariable("PATH");
    const ScopedVariable no_current("NoDefaultCurrentDirectoryInExePath", "1");
    const ScopedVariable child_path(
        "PATH", path ? std::optional<std::string>(ChildPath(*path)) : std::nullopt);
    // Started suspended, so that it is in the job before it can start anything.
    started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                             TRUE, job != nullptr ? CREATE_SUSPENDED : 0, nullptr,
                             nullptr, &startup, &child);
  }
  if (!started) {
    const DWORD error = GetLastError();
    SetConsoleCtrlHandler(IgnoreBreak, FALSE);
    if (job != nullptr) CloseHandle(job);
    return DosCodeForStartError(error);
  }
  if (job != nullptr) {
    if (!AssignProcessToJobObject(job, child.hProcess)) {
      CloseHandle(job);
      job = nullptr;
    }
    ResumeThread(child.hThread);
  }
  CloseHandle(child.hThread);
  const int limit = ChildTimeLimit();
  const DWORD wait = limit > 0 ? static_cast<DWORD>(limit) * 1000 : INFINITE;
  if (WaitForSingleObject(child.hProcess, wait) == WAIT_TIMEOUT) {
    SetLastChildTimedOut(true);
    if (job != nullptr)
      TerminateJobObject(job, 1);
    else
      TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  // Kept open: what the child left running ends with this process.
  static HANDLE kept_job = nullptr;
  if (job != nullptr) {
    if (kept_job != nullptr) CloseHandle(kept_job);
    kept_job = job;
  }
  DWORD code = 0;
  if (GetExitCodeProcess(child.hProcess, &code) && exit_status)
    *exit_status = static_cast<int>(code);
  CloseHandle(child.hProcess);
  SetConsoleCtrlHandler(IgnoreBreak, FALSE);
  return 0;
}

std::optional<std::string> FindProgram(const std::string& name,
                                       const std::optional<std::string>& path) {
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  if (name.empty() || !path) return std::nullopt;
  const std::vector<std::string> extensions = ProgramExtensions(name);
  for (const std::string& folder : AbsoluteFolders(*path)) {
    const char last = folder.back();
    const std::string stem = folder + (last == '\\' || last == '/' ? "" : "\\") + name;
    if (std::optional<std::string> found = FindFile(stem, extensions)) return found;
  }
  return std::nullopt;
}

std::string ExitCodeText(int exit_status) {
  const auto code = static_cast<uint32_t>(exit_status);
  if (code == 9009) return "9009 (cmd.exe's code for a command not found)";
  // A status code of the system has its top bit set (an error or a
  // warning); nothing exits with one by choice.
  if ((code & 0x80000000u) == 0) return std::to_string(exit_status);
  static constexpr struct {
    uint32_t code;
    const char* meaning;
  } kMeanings[] = {
      {0x80000003u, "a breakpoint"},
      {0xC0000005u, "a crash: access violation"},
      {0xC000001Du, "a crash: illegal instruction"},
      {0xC0000017u, "out of memory"},
      {0xC0000094u, "a crash: division by zero"},
      {0xC00000FDu, "a crash: stack overflow"},
      {0xC0000135u, "a DLL it needs was not found"},
      {0xC0000142u, "a DLL it needs could not start"},
      {0xC000013Au, "ended by Ctrl-C or Ctrl-Break"},
      {0xC0000409u, "a crash: it ended itself on a fault it found"},
  };
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  for (const auto& known : kMeanings)
    if (known.code == code) return std::string(hex) + " (" + known.meaning + ")";
  return hex;
}

InterpreterCall CommandInterpreter(const std::optional<std::string>& comspec,
                                   const std::optional<std::string>& path,
                                   const std::string& command) {
  std::string resolved;
  std::string planted;
  if (!WithProgramFromPath(command, path, &resolved, &planted))
    return {planted, {"/C", command}, kDosFileNotFound};
  if (comspec && !comspec->empty()) {
    // CreateProcess takes a bare name as a file in the current folder.
    const std::optional<std::string> found = FindProgram(*comspec, path);
    if (!found) return {*comspec, {"/C", command}, kDosFileNotFound};
    return {*found, {"/C", resolved}};
  }
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  std::string program = "cmd.exe";
  if (length > 0 && length < MAX_PATH)
    program = Narrow(std::wstring_view(folder, length)) + "\\cmd.exe";
  return {program, {"/C", resolved}};
}

}  // namespace platform
