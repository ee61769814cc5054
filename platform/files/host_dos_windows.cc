// The DOS services on Windows. Files are opened through CreateFileW with the
// sharing DOS's deny-none mode gives (read, write and delete shared), always
// binary, read and written at explicit positions. Region locks are
// LockFileEx locks that fail at once; Windows locks are mandatory, so a read
// over a region another process has locked fails with 33, like a lock call.
#include "platform/files/host_dos.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/process/windows_api.h"
#include "platform/screen/console.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// DOS handles are small numbers; each stands for one system handle. The
// table is process-wide, as the system handles it holds are the process's.
std::vector<HANDLE> g_handles;

Handle AddHandle(HANDLE system) {
  for (std::size_t i = 0; i < g_handles.size(); ++i) {
    if (g_handles[i] == INVALID_HANDLE_VALUE) {
      g_handles[i] = system;
      return static_cast<Handle>(i + 5);
    }
  }
  g_handles.push_back(system);
  return static_cast<Handle>(g_handles.size() + 4);
}

HANDLE SystemHandle(Handle handle) {
  if (handle < 5 || static_cast<std::size_t>(handle - 5) >= g_handles.size())
    return INVALID_HANDLE_VALUE;
  return g_handles[static_cast<std::size_t>(handle - 5)];
}

int LastError() { return DosErrorFromSystemError(GetLastError()); }

// PositionedRead's answer for a read a break cancelled (no DOS code).
constexpr int kBreakRead = -1;

OVERLAPPED At(int64_t position) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return at;
}

// Reads up to count bytes at offset, and at least `enough` where the file
// has them: fewer means the end of the file. A pipe whose writer has closed
// its end (ERROR_BROKEN_PIPE) has ended too.
int PositionedRead(HANDLE file, char* bytes, std::size_t count, std::size_t enough,
                   int64_t offset, std::size_t* done) {
  *done = 0;
  while (*done < count) {
    OVERLAPPED at = At(offset + static_cast<int64_t>(*done));
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - *done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, bytes + *done, ask, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      if (error == ERROR_OPERATION_ABORTED && BreakPending()) return kBreakRead;
      return DosErrorFromSystemError(error);
    }
    if (got == 0) break;
    *done += got;
    if (*done >= enough) break;
  }
  return 0;
}

std::optional<std::string> Resolve(const std::string& path, int* error) {
  return HostPath(path, error);
}

DWORD Attributes(const std::string& host) {
  return GetFileAttributesW(SystemPath(host).c_str());
}

// True when a component of the DOS path is a name DOS and Windows keep for a
// device (CON, NUL, AUX, PRN, COM1 to COM9, LPT1 to LPT9), with or without an
// extension: opening it would open the device (the console waits for a key,
// a serial port may be the BBS's modem), never a file.
bool NamesADevice(const std::string& dos_path) {
  static const char* const kDevices[] = {"CON", "NUL", "AUX", "PRN", "CONIN$", "CONOUT$"};
  std::size_t start = 0;
  for (std::size_t i = 0; i <= dos_path.size(); ++i) {
    if (i < dos_path.size() && dos_path[i] != '\\' && dos_path[i] != '/' &&
        dos_path[i] != ':')
      continue;
    std::string base = dos_path.substr(start, i - start);
    start = i + 1;
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (const char* device : kDevices)
      if (base == device) return true;
    if (base.size() == 4 &&
        (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
        base[3] >= '1' && base[3] <= '9')
      return true;
  }
  return false;
}

// The path a handle's file really has, links and junctions resolved, in the
// plain "C:\..." form; "" when the system cannot tell.
std::wstring FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n + 1);
  }
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

std::wstring FullPath(const std::string& host_path) {
  const std::wstring wide = Wide(host_path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::wstring();
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(got < n ? got : 0);
  return full;
}

std::wstring Folded(std::wstring path) {
  for (wchar_t& c : path) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    if (c == L'/') c = L'\\';
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring FolderFinalPath(const std::string& folder) {
  HANDLE held = CreateFileW(SystemPath(folder).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring path = FinalPath(held);
  CloseHandle(held);
  return path;
}

// 0 when the open file lies inside the BBS: no link or junction led to it, or
// it lies in a mapped drive's folder or the current folder; otherwise 5, with
// a warning.
int CheckInsideTheBbs(const std::string& dos_path, const std::string& host_path,
                      HANDLE file) {
  const std::wstring real = Folded(FinalPath(file));
  if (real.empty()) return 0;  // nothing to compare: taken as inside
  if (real == Folded(FullPath(host_path))) return 0;
  for (const std::string& folder : BbsFolders()) {
    const std::wstring inside = Folded(FolderFinalPath(folder));
    if (inside.empty()) continue;
    const std::wstring prefix = inside.back() == L'\\' ? inside : inside + L'\\';
    if (real.compare(0, prefix.size(), prefix) == 0) return 0;
  }
  AddWarningOnce("Warning: " + PathForMessage(dos_path) +
                 " is reached through a link or junction that leads to " +
                 OneLine(Narrow(FinalPath(file))) +
                 ", outside every mapped drive; it is not read");
  return kDosAccessDenied;
}

// "\\.\pipe\NAME", "\\server\pipe\NAME" (any case, either slash): a
// name in a pipe file system, local or remote.
bool IsPipeName(const std::string& host_path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (host_path.size() < 2 || !separator(host_path[0]) || !separator(host_path[1]))
    return false;
  std::size_t i = 2;
  while (i < host_path.size() && !separator(host_path[i])) ++i;
  if (i == 2 || i + 5 >= host_path.size()) return false;
  std::string share = host_path.substr(i + 1, 4);
  for (char& c : share)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return share == "PIPE" && separator(host_path[i + 5]);
}

}  // namespace

int AdoptSystemHandle(HANDLE system) { return AddHandle(system); }

int HostDos::Open(const std::string& path, uint8_t mode, Handle* handle) {
  *handle = -1;
  int error = 0;
  std::optional<std::string> host = Resolve(path, &error);
  if (!host) return error;
  // A device is never opened from a name in host data or the settings: it is
  // missing, like a pipe where a record file should be.
  if ((mode & kOpenNamedByOperator) == 0 && NamesADevice(path)) return kDosFileNotFound;
  HANDLE file = CreateFileW(SystemPath(*host).c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // What kind of file a handle is never changes: asked once.
  const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
  if (on_disk && (mode & kOpenNamedByOperator) == 0) {
    if (const int refused = CheckInsideTheBbs(path, *host, file)) {
      CloseHandle(file);
      return refused;
    }
  }
  if (!on_disk) {
    // A record file (asked for with write access) is a plain file or it is
    // missing; the operator's own text files may be pipes or devices.
    if ((mode & kAccessBits) != kOpenRead) {
      CloseHandle(file);
      return kDosFileNotFound;
    }
    *handle = AddHandle(file);
    positions_[*handle] = 0;
    return 0;
  }
  *handle = AddHandle(file);
  read_ahead_[*handle] = ReadAhead{};
  return 0;
}

int HostDos::Create(const std::string& path, Handle* handle) {
  *handle = -1;
  int error = 0;
  std::optional<std::string> host = Resolve(path, &error);
  if (!host) return error;
  HANDLE file = CreateFileW(SystemPath(*host).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = AddHandle(file);
  positions_[*handle] = 0;
  return 0;
}

int HostDos::Close(Handle handle) {
  HANDLE file = SystemHandle(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  read_ahead_.erase(handle);
  positions_.erase(handle);
  ForgetOpenFileOnTermination(file);
  g_handles[static_cast<std::size_t>(handle - 5)] = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file)) return LastError();
  return 0;
}

int HostDos::Seek(Handle handle, int64_t position) {
  if (SystemHandle(handle) == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  if (position < 0) return kDosInvalidFunction;
  if (auto it = read_ahead_.find(handle); it != read_ahead_.end()) {
    it->second.Seek(position);
    return 0;
  }
  positions_[handle] = position;
  return 0;
}

int HostDos::Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  HANDLE file = SystemHandle(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  const ReadAhead::PositionedRead read = [file](char* out, std::size_t n,
                                                std::size_t enough, int64_t offset,
                                                std::size_t* got) {
    return PositionedRead(file, out, n, enough, offset, got);
  };
  if (auto it = read_ahead_.find(handle); it != read_ahead_.end())
    return it->second.Read(read, bytes, count, done);
  int64_t& position = positions_[handle];
  std::size_t got = 0;
  int rc = 0;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    rc = PositionedRead(file, bytes, count, count, position, &got);
  } else {
    // A pipe or a device may keep the read waiting; a break ends it.
    const BreakableRead breakable;
    rc = PositionedRead(file, bytes, count, count, position, &got);
  }
  if (rc == kBreakRead) CheckBreak();
  if (rc != 0) return rc;
  position += static_cast<int64_t>(got);
  *done = static_cast<uint32_t>(got);
  return 0;
}

int HostDos::Write(Handle handle, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  HANDLE file = SystemHandle(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  if (read_ahead_.count(handle)) return kDosAccessDenied;  // opened for reading only
  int64_t& position = positions_[handle];
  const auto* bytes = static_cast<const char*>(buffer);
  while (*done < count) {
    OVERLAPPED at = At(position);
    DWORD put = 0;
    if (!WriteFile(file, bytes + *done, count - *done, &put, &at)) return LastError();
    if (put == 0) break;
    *done += put;
    position += put;
  }
  return 0;
}

int HostDos::FileSize(Handle handle, int64_t* size) {
  HANDLE file = SystemHandle(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(file, &bytes)) return LastError();
  *size = bytes.QuadPart;
  return 0;
}

int HostDos::LockRegion(uint8_t mode, Handle handle, uint32_t offset, uint32_t length) {
  if (mode != kLockRegion && mode != kUnlockRegion) return kDosInvalidFunction;
  HANDLE file = SystemHandle(handle);
  if (file == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  OVERLAPPED at = At(offset);
  // A shared lock, as the POSIX host takes: other readers may lock too, a
  // node writing the region is kept out (and keeps us out).
  const BOOL ok = mode == kLockRegion
                      ? LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &at)
                      : UnlockFileEx(file, 0, length, 0, &at);
  if (ok) return 0;
  const DWORD error = GetLastError();
  if (error == ERROR_IO_PENDING || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_NOT_LOCKED || error == ERROR_LOCK_FAILED)
    return kDosLockViolation;
  return DosErrorFromSystemError(error);
}

int HostDos::FindFirst(const std::string& path, uint8_t attribute_mask,
                       FoundFile* found) {
  std::string pattern;
  std::string folder_dos = SplitDosSearchPath(path, &pattern);
  if (pattern.empty()) return kDosFileNotFound;
  pattern = Narrow(Wide(pattern));  // compared with the system's names in UTF-8
  std::string folder;
  if (!folder_dos.empty()) {
    int error = 0;
    std::optional<std::string> host = Resolve(folder_dos, &error);
    if (!host) return error;
    folder = *host;
  }
  std::string search = folder;
  if (!search.empty() && search.back() != '\\' && search.back() != '/' &&
      search.back() != ':')
    search += '\\';
  search += '*';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(SystemPath(search).c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
      return kDosFileNotFound;
    if (error == ERROR_DIRECTORY) return kDosPathNotFound;
    return DosErrorFromSystemError(error);
  }
  // Several entries may match; the first in byte order is the answer, so the
  // result does not depend on the folder's internal order.
  bool any = false;
  FoundFile best;
  do {
    const std::string name = Narrow(data.cFileName);
    if (name == "." || name == "..") continue;
    if (!MatchesDosPattern(name, pattern)) continue;
    uint8_t attributes = 0;
    const DWORD a = data.dwFileAttributes;
    if (a & FILE_ATTRIBUTE_DIRECTORY) attributes |= kAttrDirectory;
    if (a & FILE_ATTRIBUTE_READONLY) attributes |= kAttrReadOnly;
    if (a & FILE_ATTRIBUTE_HIDDEN) attributes |= kAttrHidden;
    if (a & FILE_ATTRIBUTE_SYSTEM) attributes |= kAttrSystem;
    if (a & FILE_ATTRIBUTE_ARCHIVE) attributes |= kAttrArchive;
    const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((attributes & special & ~attribute_mask) != 0) continue;
    if (!any || name < best.name) {
      best.name = name;
      best.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      best.attributes = attributes;
      any = true;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  if (!any) return kDosFileNotFound;
  *found = best;
  return 0;
}

namespace {

// How long a replace waits for a reader that holds the old list open without
// delete sharing (a BBS node sending it to a caller) before it gives up.
constexpr auto kReplaceWait = std::chrono::seconds(5);
constexpr auto kReplaceRetry = std::chrono::milliseconds(100);

}  // namespace

int HostDos::Rename(const std::string& from, const std::string& to) {
  std::string source, target;
  if (int error = HostPathPair(from, to, &source, &target)) return error;
  if (Attributes(target) != INVALID_FILE_ATTRIBUTES)
    return kDosAccessDenied;  // DOS never replaces
  if (!MoveFileExW(SystemPath(source).c_str(), SystemPath(target).c_str(), 0)) {
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? kDosAccessDenied
                                         : DosErrorFromSystemError(error);
  }
  return 0;
}

int HostDos::CheckReplaceable(const std::string& path) {
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  if (!host) return 0;  // creating the file reports it
  const DWORD attributes = Attributes(*host);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
    return kDosAccessDenied;
  return 0;
}

// A list reached through a link on Windows replaces the link itself: the
// link's target is never written through a name someone else may have put
// there.
std::optional<std::string> HostDos::LinkedFile(const std::string&) { return {}; }

namespace {

std::string FolderPart(const std::string& host_path) {
  const std::string::size_type cut = host_path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : host_path.substr(0, cut + 1);
}

std::string NamePart(const std::string& host_path) {
  const std::string::size_type cut = host_path.find_last_of("\\/:");
  return cut == std::string::npos ? host_path : host_path.substr(cut + 1);
}

constexpr int kNameTries = 100;

}  // namespace

void HostDos::RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderPart(target);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(SystemPath(folder + "*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const std::string target_name = NamePart(target);
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  ULARGE_INTEGER now;
  now.LowPart = now_time.dwLowDateTime;
  now.HighPart = now_time.dwHighDateTime;
  const uint64_t day = 24ULL * 60 * 60 * 10000000;  // in 100-nanosecond units
  std::vector<std::wstring> stale;
  do {
    const std::string name = Narrow(data.cFileName);
    if (!IsTemporaryFileName(name, target_name)) continue;
    // Regular files only: never a folder, a link or another reparse point.
    if (data.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
      continue;
    ULARGE_INTEGER changed;
    changed.LowPart = data.ftLastWriteTime.dwLowDateTime;
    changed.HighPart = data.ftLastWriteTime.dwHighDateTime;
    if (changed.QuadPart + day > now.QuadPart) continue;
    stale.push_back(SystemPath(folder + name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  for (const std::wstring& name : stale) DeleteFileW(name.c_str());
}

int HostDos::CreateNewFile(const std::string& target, NewFile* file, bool) {
  *file = NewFile{};
  int error = 0;
  std::optional<std::string> host = HostPath(target, &error);
  if (!host) return error;
  // Told apart here: the host reports a name it cannot take as not found.
  if (HostNameTooLong(*host)) return kDosPathNotFound;
  file->target = *host;
  file->target_name = NamePart(*host);
  const std::string folder = FolderPart(*host);
  // The folder is held open from here to the end without delete sharing, so
  // neither it nor a folder above it can be renamed, removed or swapped for a
  // link while the list is written: its path keeps naming it.
  // A long folder is named in the long form, which takes no trailing
  // backslash.
  std::string folder_itself = folder.empty() ? "." : folder;
  if (folder_itself.size() >= MAX_PATH - 12 && folder_itself.back() == '\\')
    folder_itself.pop_back();
  HANDLE held = CreateFileW(SystemPath(folder_itself).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    return failure == ERROR_FILE_NOT_FOUND ? kDosPathNotFound
                                           : DosErrorFromSystemError(failure);
  }
  file->folder = AddHandle(held);
  RemoveStaleTemporaries(*host);
  // A name nobody can guess, made new: an existing file or link of that name
  // is never opened.
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name =
        folder + TemporaryFileName(NamePart(*host), NewTemporaryToken());
    // DELETE access lets a console's close remove it through this handle; it
    // is not shared for deletion, so nobody else can rename or remove it.
    HANDLE created =
        CreateFileW(SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      file->handle = AddHandle(created);
      positions_[file->handle] = 0;
      file->name = name;
      file->name_in_folder = NamePart(name);
      RemoveOnTermination(name);
      RemoveOpenFileOnTermination(created);
      return 0;
    }
    const DWORD failure = GetLastError();
    if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) {
      Close(file->folder);
      file->folder = -1;
      return DosErrorFromSystemError(failure);
    }
  }
  Close(file->folder);
  file->folder = -1;
  return kDosAccessDenied;
}

int HostDos::PutNewFileInPlace(NewFile* file) {
  int rc = 0;
  const DWORD attributes = Attributes(file->target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    rc = kDosAccessDenied;
  if (file->handle >= 0 && Close(file->handle) != 0 && rc == 0) rc = kDosDiskWrite;
  file->handle = -1;
  if (rc == 0) {
    const std::wstring source = SystemPath(file->name);
    const std::wstring target = SystemPath(file->target);
    const auto give_up = std::chrono::steady_clock::now() + kReplaceWait;
    for (;;) {
      if (MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        file->name.clear();
        break;
      }
      const DWORD error = GetLastError();
      // A reader holding the old list without delete sharing (a node sending
      // it to a caller) lets go soon; anything else is the answer.
      const bool held = error == ERROR_ACCESS_DENIED ||
                        error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
      if (!held || std::chrono::steady_clock::now() >= give_up) {
        rc = DosErrorFromSystemError(error);
        break;
      }
      std::this_thread::sleep_for(kReplaceRetry);
    }
  }
  if (!file->name.empty()) DeleteFileW(SystemPath(file->name).c_str());
  file->name.clear();
  file->name_in_folder.clear();
  RemoveOnTermination("");
  if (file->folder >= 0) Close(file->folder);
  file->folder = -1;
  return rc;
}

std::intptr_t HostDos::NativeFileOf(Handle handle) {
  return reinterpret_cast<std::intptr_t>(SystemHandle(handle));
}

void HostDos::DiscardNewFile(NewFile* file) {
  if (file->handle >= 0) Close(file->handle);
  file->handle = -1;
  if (!file->name.empty()) DeleteFileW(SystemPath(file->name).c_str());
  file->name.clear();
  file->name_in_folder.clear();
  RemoveOnTermination("");
  if (file->folder >= 0) Close(file->folder);
  file->folder = -1;
}

int HostDos::Delete(const std::string& path) {
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  if (!host) return error;
  const DWORD attributes = Attributes(*host);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return kDosAccessDenied;
  if (!DeleteFileW(SystemPath(*host).c_str())) return LastError();
  return 0;
}

std::optional<FileIdentity> HostDos::Identify(const std::string& path, bool follow_link) {
  int error = 0;
  const std::optional<std::string> host = HostPath(path, &error);
  if (!host) return std::nullopt;
  // Opening a named pipe takes one of its instances, and the run's own open
  // would then find none; a pipe is never a file the list could replace.
  if (IsPipeName(*host)) return std::nullopt;
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE file = CreateFileW(SystemPath(*host).c_str(), 0, kShareAll, nullptr,
                            OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  FileIdentity id;
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return id;
}

std::optional<std::string> HostDos::GetEnv(const std::string& name) {
  return EnvironmentVariable(name);
}

uint32_t ProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

}  // namespace platform
