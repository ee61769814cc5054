// The Windows headers and the conversions every Windows implementation file
// needs at the system boundary. Only platform/*_windows.cc include it.
#ifndef WICKFOLD_PLATFORM_PROCESS_WINDOWS_API_H_
#define WICKFOLD_PLATFORM_PROCESS_WINDOWS_API_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/process/wide_text.h"

namespace platform {

// A DOS handle of the host DOS (host_dos.h) for a system handle opened
// elsewhere in platform/, written at the handle's own position.
int AdoptSystemHandle(HANDLE system);

// A path or text of the program as the system's wide string.
inline std::wstring Wide(std::string_view text) {
  const std::u16string wide = WideFromProgramText(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view text) {
  return Utf8FromWide(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The new list's file, open: a console closed, a log-off or a shut-down marks
// it for deletion through this handle (opened with DELETE access), so the
// file goes with the process even though nobody else may delete it while it
// is open (it is not shared for deletion). INVALID_HANDLE_VALUE: none. The
// handle is forgotten before it is closed (ForgetOpenFileOnTermination),
// never used after.
void RemoveOpenFileOnTermination(HANDLE file);
void ForgetOpenFileOnTermination(HANDLE file);

// Marks the calling thread, for its life, as waiting in a read that may not
// end by itself (a pipe whose writer is quiet): a Ctrl-C or Ctrl-Break then
// cancels the read (CancelSynchronousIo), which fails with
// ERROR_OPERATION_ABORTED, and the reader stops the run as for any break.
class BreakableRead {
 public:
  BreakableRead();
  ~BreakableRead();
  BreakableRead(const BreakableRead&) = delete;
  BreakableRead& operator=(const BreakableRead&) = delete;
};

// The console control handler the run installs, as the system calls it (on
// a thread of its own); tests call it to stand for an event.
BOOL WINAPI OnConsoleControl(DWORD event);

// A host path as the system's file calls take it: as it stands, or, when its
// full path is too long for that (a folder's 248 characters, a file's 260),
// that full path in the long form ("\\?\C:\...", "\\?\UNC\server\share\..."),
// which takes up to 32,767. A path already in a "\\?\" or "\\.\" form
// stays as it is.
inline std::wstring SystemPath(std::string_view host_path) {
  std::wstring wide = Wide(host_path);
  if (wide.compare(0, 4, L"\\\\?\\") == 0 || wide.compare(0, 4, L"\\\\.\\") == 0)
    return wide;
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  constexpr DWORD kPlainLimit = MAX_PATH - 12;  // with the NUL, as the count is
  if (length == 0 || length <= kPlainLimit) return wide;
  std::wstring full(length, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (got == 0 || got >= length) return wide;
  full.resize(got);
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return wide;
}

// An environment variable in UTF-8; nullopt when it is not set.
inline std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::wstring wide_name = Wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                 static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return Narrow(value);
    }
    value.resize(length);
  }
}

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_WINDOWS_API_H_
