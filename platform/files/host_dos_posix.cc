#include "platform/files/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#ifdef __linux__
#include <linux/openat2.h>
#endif

#include "platform/files/dos_errors.h"
#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"

namespace platform {

namespace {

// The absolute path `host_path` names with "." and ".." taken as written,
// as if no link were on the way.
std::string LexicalPath(const std::string& host_path) {
  std::string whole = host_path;
  if (whole.empty() || whole[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return std::string();
    whole = std::string(here) + "/" + whole;
    std::free(here);
  }
  std::vector<std::string> kept;
  std::string part;
  for (std::size_t i = 0; i <= whole.size(); ++i) {
    if (i < whole.size() && whole[i] != '/') {
      part += whole[i];
      continue;
    }
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    part.clear();
  }
  std::string lexical;
  for (const std::string& name : kept) lexical += "/" + name;
  return lexical.empty() ? "/" : lexical;
}

std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

bool LiesIn(const std::string& real, const std::string& folder) {
  if (folder == "/") return true;
  return real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
         real[folder.size()] == '/';
}

// The path the open folder `dir` (reached by host path `folder`) really has,
// links resolved; nullopt when it cannot be told.
std::optional<std::string> RealFolderPath(const std::string& folder, int dir,
                                          const struct stat& opened) {
#ifdef __linux__
  // The kernel knows the open folder's path: one call, where resolving the
  // path takes one for each folder on the way.
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
  char real[PATH_MAX];
  const ssize_t length = readlink(link, real, sizeof real);
  if (length > 0 && length < static_cast<ssize_t>(sizeof real) && real[0] == '/')
    return std::string(real, static_cast<std::size_t>(length));
#else
  (void)dir;
#endif
  const std::optional<std::string> resolved = RealPath(folder);
  struct stat found;
  if (!resolved || stat(resolved->c_str(), &found) != 0 ||
      found.st_dev != opened.st_dev || found.st_ino != opened.st_ino)
    return std::nullopt;
  return resolved;
}

// The first link on the way of the lexical path (for the warning).
std::string FirstLink(const std::string& lexical) {
  for (std::size_t cut = lexical.find('/', 1);; cut = lexical.find('/', cut + 1)) {
    const std::string prefix = lexical.substr(0, cut);
    struct stat info;
    if (lstat(prefix.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return prefix;
    if (cut == std::string::npos) return lexical;
  }
}

// 0 when the file open as `opened` (reached by host_path) lies inside the
// BBS: no link led to it, or every link kept it inside a mapped drive's
// folder or the current folder. Otherwise 5, with a warning naming the link.
int CheckInsideTheBbs(const std::string& dos_path, const std::string& host_path,
                      const struct stat& opened) {
  const std::optional<std::string> real = RealPath(host_path);
  struct stat found;
  if (!real || stat(real->c_str(), &found) != 0 || found.st_dev != opened.st_dev ||
      found.st_ino != opened.st_ino)
    return kDosAccessDenied;  // changed while it was opened: what was read cannot be told
  const std::string lexical = LexicalPath(host_path);
  if (*real == lexical) return 0;
  for (const std::string& folder : BbsFolders()) {
    const std::optional<std::string> inside = RealPath(folder);
    if (inside && LiesIn(*real, *inside)) return 0;
  }
  AddWarningOnce("Warning: " + PathForMessage(dos_path) +
                 " is reached through the link " + OneLine(FirstLink(lexical)) +
                 ", which leads to " + OneLine(*real) +
                 ", outside every mapped drive; it is not read");
  return kDosAccessDenied;
}

// The same for the folder a file is opened in, open as `opened` (reached by
// host path `folder`): 0 when it is a mapped drive's folder or the current
// folder, lies in one, or no link led to it.
int CheckFolderInsideTheBbs(const std::string& dos_path, const std::string& folder,
                            const std::string& name, int dir, const struct stat& opened) {
  const std::optional<std::string> real = RealFolderPath(folder, dir, opened);
  if (!real) return kDosAccessDenied;  // changed while it was opened
  const std::string lexical = LexicalPath(folder);
  if (*real == lexical) return 0;
  for (const std::string& bbs_folder : BbsFolders()) {
    const std::optional<std::string> inside = RealPath(bbs_folder);
    if (inside && (*real == *inside || LiesIn(*real, *inside))) return 0;
  }
  AddWarningOnce("Warning: " + PathForMessage(dos_path) +
                 " is reached through the link " + OneLine(FirstLink(lexical)) +
                 ", which leads to " +
                 OneLine(*real == "/" ? "/" + name : *real + "/" + name) +
                 ", outside every mapped drive; it is not read");
  return kDosAccessDenied;
}

// A folder is opened only to open files in it, and to tell which it is.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

#if defined(__linux__) && defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
// Where the kernel refuses every link on the way (openat2), nothing else.
bool g_no_openat2 = false;
#endif

// The folder at an absolute path opened with no symbolic link anywhere on
// the way: it then lies where the path says, which is what the check of a
// folder (CheckFolderInsideTheBbs) finds without asking where it is. -1 when
// a link is on the way, the folder cannot be opened or the host cannot
// refuse links; the folder is then opened as any other. *failure (when
// given) is the host's error where it tried, else 0.
int OpenFolderWithoutLinks(const std::string& folder, int flags = kFolderFlags,
                           int* failure = nullptr) {
  if (failure) *failure = 0;
#if defined(__linux__) && defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  // A path too long for the kernel to name the folder back stays with the
  // check, which refuses a folder it cannot name.
  if (g_no_openat2 || folder.empty() || folder[0] != '/' || folder.size() >= PATH_MAX)
    return -1;
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long dir = syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
  if (dir >= 0) return static_cast<int>(dir);
  if (failure) *failure = errno;
  if (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG)
    g_no_openat2 = true;  // an older kernel, or one that forbids the call here
  return -1;
#else
  (void)folder;
  (void)flags;
  return -1;
#endif
}

// The open itself never waits (a pipe with no writer, a device).
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The folder and name parts of a host path, as a file is opened in its folder.
std::pair<std::string, std::string> FolderAndName(const std::string& host) {
  const std::string::size_type cut = host.find_last_of('/');
  if (cut == std::string::npos) return {".", host};
  return {cut == 0 ? "/" : host.substr(0, cut), host.substr(cut + 1)};
}

}  // namespace

int HostDos::OpenAsSpelt(const std::string& path, std::string* host, std::string* tried,
                         int* failure) {
  tried->clear();
  *failure = 0;
  std::optional<std::string> spelt = SpeltHostPath(path);
  if (!spelt) return -1;
  const auto [folder, name] = FolderAndName(*spelt);
  // Opened for reading, to match a name spelt in another case in it.
  *tried = folder;
  const int dir =
      OpenFolderWithoutLinks(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, failure);
  if (dir < 0) return -1;
  struct stat dir_info;
  int fd = -1;
  if (fstat(dir, &dir_info) == 0) {
    // A folder with no link on the way is inside, as the check finds it.
    folders_inside_.insert({dir_info.st_dev, dir_info.st_ino});
    fd = openat(dir, name.c_str(), kOpenFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
      // Not there as spelt: the entry the mapping takes instead.
      if (const std::optional<std::string> match = MatchingEntry(dir, name)) {
        fd = openat(dir, match->c_str(), kOpenFlags | O_NOFOLLOW);
        if (fd >= 0) spelt->replace(spelt->size() - name.size(), name.size(), *match);
      }
    }
  }
  close(dir);
  if (fd >= 0) *host = std::move(*spelt);
  return fd;
}

int HostDos::Open(const std::string& path, uint8_t mode, Handle* handle) {
  *handle = -1;
  constexpr int kFlags = kOpenFlags;
  int fd = -1;
  bool checked = (mode & kOpenNamedByOperator) != 0;
  std::optional<std::string> host;
  std::string tried_folder;  // the folder OpenAsSpelt tried, and its error
  int tried_failure = 0;
  if (!checked) {
    // A file spelt as on the disk, in a folder no link leads to, is opened
    // there at once, as the way below would open it.
    std::string spelt;
    fd = OpenAsSpelt(path, &spelt, &tried_folder, &tried_failure);
    if (fd >= 0) {
      host = std::move(spelt);
      checked = true;
    } else if (tried_failure == ENOENT || tried_failure == ENOTDIR) {
      // A folder on the way missing as spelt, or no folder: the whole path
      // is not there as spelt either, and is found one folder at a time.
      int error = 0;
      host = HostPathByComponents(path, &error);
      if (!host) return error;
    }
  }
  if (!host) {
    int error = 0;
    host = HostPath(path, &error);
    if (!host) return error;
  }
  if (!checked) {
    // Opened in its folder, which is opened first and found inside the BBS
    // (once for each folder): the file is then no link and lies in that
    // folder, whatever changes on the way to it. A file that is itself a
    // link is checked where it leads.
    const auto [folder, name] = FolderAndName(*host);
    // (A link on the way that refused the folder just now refuses it again.)
    int dir = tried_failure == ELOOP && folder == tried_folder
                  ? -1
                  : OpenFolderWithoutLinks(folder);
    const bool without_links = dir >= 0;
    if (!without_links) dir = open(folder.c_str(), kFolderFlags);
    if (dir < 0) return DosErrorFromErrno(errno, *host);
    struct stat dir_info;
    int refused = fstat(dir, &dir_info) != 0 ? DosErrorFromErrno(errno) : 0;
    const std::pair<uint64_t, uint64_t> identity(dir_info.st_dev, dir_info.st_ino);
    if (refused == 0 && folders_inside_.count(identity) == 0) {
      if (!without_links)
        refused = CheckFolderInsideTheBbs(path, folder, name, dir, dir_info);
      if (refused == 0) folders_inside_.insert(identity);
    }
    if (refused == 0) {
      fd = openat(dir, name.c_str(), kFlags | O_NOFOLLOW);
      if (fd < 0 && errno != ELOOP) refused = DosErrorFromErrno(errno, *host);
    }
    close(dir);
    if (refused != 0) return refused;
    checked = fd >= 0;
  }
  if (fd < 0) fd = open(host->c_str(), kFlags);
  if (fd < 0) return DosErrorFromErrno(errno, *host);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  if (!checked) {
    if (const int refused = CheckInsideTheBbs(path, *host, info)) {
      close(fd);
      return refused;
    }
  }
  if (!S_ISREG(info.st_mode)) {
    // A record file (asked for with write access) is a plain file or it is
    // missing; the operator's own text files may be pipes or devices, read
    // as they come.
    if ((mode & kAccessBits) != kOpenRead) {
      close(fd);
      return kDosFileNotFound;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  } else {
    read_ahead_[fd] = ReadAhead{};
  }
  *handle = fd;
  return 0;
}

int HostDos::Create(const std::string& path, Handle* handle) {
  *handle = -1;
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  if (!host) return error;
  int fd = open(host->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, *host);
  *handle = fd;
  return 0;
}

int HostDos::Close(Handle handle) {
  if (handle < 0) return kDosInvalidHandle;
  read_ahead_.erase(handle);
  if (close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return 0;
}

int HostDos::Seek(Handle handle, int64_t position) {
  if (position < 0) return kDosInvalidFunction;
  if (auto it = read_ahead_.find(handle); it != read_ahead_.end()) {
    it->second.Seek(position);
    return 0;
  }
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
    return DosErrorFromErrno(errno);
  return 0;
}

namespace {

// Reads up to count bytes at offset, and at least `enough` where the file
// has them: fewer means the end of the file.
int PositionedRead(Handle handle, char* bytes, std::size_t count, std::size_t enough,
                   int64_t offset, std::size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t got = pread(handle, bytes + *done, count - *done,
                        static_cast<off_t>(offset + static_cast<int64_t>(*done)));
    if (got < 0) {
      if (errno == EINTR) {
        CheckBreak();  // Ctrl-C ends the run also in a read that waits
        continue;
      }
      return DosErrorFromErrno(errno);
    }
    if (got == 0) break;
    *done += static_cast<std::size_t>(got);
    if (*done >= enough) break;
  }
  return 0;
}

}  // namespace

int HostDos::Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  auto* bytes = static_cast<char*>(buffer);
  if (auto it = read_ahead_.find(handle); it != read_ahead_.end()) {
    const ReadAhead::PositionedRead read = [handle](char* out, std::size_t n,
                                                    std::size_t enough, int64_t offset,
                                                    std::size_t* got) {
      return PositionedRead(handle, out, n, enough, offset, got);
    };
    return it->second.Read(read, bytes, count, done);
  }
  while (*done < count) {
    ssize_t got = read(handle, bytes + *done, count - *done);
    if (got < 0) {
      if (errno == EINTR) {
        CheckBreak();  // Ctrl-C ends the run also in a read that waits
        continue;
      }
      return DosErrorFromErrno(errno);
    }
    if (got == 0) break;
    *done += static_cast<uint32_t>(got);
  }
  return 0;
}

int HostDos::Write(Handle handle, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (*done < count) {
    ssize_t put = write(handle, bytes + *done, count - *done);
    if (put < 0) {
      if (errno == EINTR) {
        CheckBreak();  // Ctrl-C ends the run also in a write that waits
        continue;
      }
      return DosErrorFromErrno(errno);
    }
    if (put == 0) break;
    *done += static_cast<uint32_t>(put);
  }
  return 0;
}

int HostDos::FileSize(Handle handle, int64_t* size) {
  struct stat info;
  if (fstat(handle, &info) != 0) return DosErrorFromErrno(errno);
  *size = info.st_size;
  return 0;
}

int HostDos::LockRegion(uint8_t mode, Handle handle, uint32_t offset, uint32_t length) {
  if (mode != kLockRegion && mode != kUnlockRegion) return kDosInvalidFunction;
  struct flock region = {};
  region.l_type = mode == kLockRegion ? F_RDLCK : F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  region.l_pid = 0;
  while (fcntl(handle, F_OFD_SETLK, &region) != 0) {
    if (errno == EINTR) {
      CheckBreak();  // Ctrl-C ends the run also in a read that waits
      continue;
    }
    return DosLockErrorFromErrno(errno);
  }
  return 0;
}

int HostDos::FindFirst(const std::string& path, uint8_t attribute_mask,
                       FoundFile* found) {
  std::string pattern;
  std::string folder_dos = SplitDosSearchPath(path, &pattern);
  if (pattern.empty()) return kDosFileNotFound;
  std::string folder;
  if (!folder_dos.empty()) {
    int error = 0;
    std::optional<std::string> host = HostPath(folder_dos, &error);
    if (!host) return error;
    folder = *host;
  }
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr)
    return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);

  // Several entries may match; the first in byte order is the answer, so the
  // result does not depend on the folder's internal order.
  bool any = false;
  FoundFile best;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesDosPattern(name, pattern)) continue;
    std::string full = folder.empty() ? name : folder + "/" + name;
    struct stat info;
    if (stat(full.c_str(), &info) != 0) continue;
    uint8_t attributes = 0;
    if (S_ISDIR(info.st_mode))
      attributes = kAttrDirectory;
    else if (S_ISREG(info.st_mode))
      attributes = kAttrArchive;
    else
      attributes = kAttrSystem;  // devices, pipes, sockets
    if (name[0] == '.') attributes |= kAttrHidden;
    if (access(full.c_str(), W_OK) != 0) attributes |= kAttrReadOnly;
    const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((attributes & special & ~attribute_mask) != 0) continue;
    if (!any || name < best.name) {
      best.name = name;
      best.size = info.st_size;
      best.attributes = attributes;
      any = true;
    }
  }
  closedir(dir);
  if (!any) return kDosFileNotFound;
  *found = best;
  return 0;
}

int HostDos::Rename(const std::string& from, const std::string& to) {
  std::string source, target;
  if (int error = HostPathPair(from, to, &source, &target)) return error;
  struct stat info;
  if (lstat(target.c_str(), &info) == 0)
    return kDosAccessDenied;  // DOS never replaces a file here
  if (std::rename(source.c_str(), target.c_str()) != 0)
    return DosErrorFromErrno(errno, source);
  return 0;
}

namespace {

// 0 when an existing file may be written over; otherwise the DOS error that
// writing it would give: 5 for a folder, a file with no write permission for
// anyone (read-only, as the DOS attribute is, whoever runs the program) or
// one this user may not write, 150 on a read-only file system.
int WriteRefusal(const std::string& host_path, const struct stat& info) {
  // Only a regular file is replaced: a folder, a block device or a link to a
  // device is refused as DOS refuses a folder (a device itself is written in
  // place before this is asked).
  if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) return kDosAccessDenied;
  if (access(host_path.c_str(), W_OK) != 0) return DosErrorFromErrno(errno);
  return 0;
}

}  // namespace

int HostDos::CheckReplaceable(const std::string& path) {
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  if (!host) return 0;  // creating the file reports it
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return 0;
  return WriteRefusal(*host, info);
}

std::optional<std::string> HostDos::LinkedFile(const std::string& path) {
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  struct stat link;
  if (!host || lstat(host->c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
  char* real = realpath(host->c_str(), nullptr);
  if (!real) return {};
  std::string resolved(real);
  std::free(real);
  struct stat info;
  if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // A link another account made to a file not its own (root's run meeting a
  // link to a system file) is not followed: the link itself is replaced.
  if (link.st_uid != geteuid() && link.st_uid != info.st_uid) {
    AddWarningOnce("Warning: the list " + PathForMessage(path) +
                   " is a link another account made to a file that is not its own; the "
                   "link itself is replaced by the list");
    return {};
  }
  return resolved;
}

namespace {

// The folder part of a host path, with its slash ("" for the current folder).
std::string FolderPart(const std::string& host_path) {
  const std::string::size_type cut = host_path.rfind('/');
  return cut == std::string::npos ? std::string() : host_path.substr(0, cut + 1);
}

std::string NamePart(const std::string& host_path) {
  const std::string::size_type cut = host_path.rfind('/');
  return cut == std::string::npos ? host_path : host_path.substr(cut + 1);
}

constexpr int kNameTries = 100;

// A new file is its writer's alone until it is complete: nobody else can open
// it (and keep it open) to read or change the list before it is in place.
constexpr mode_t kWhileWritten = 0600;

// Gives `file` the temporary name `name` in its folder, to be removed when a
// signal ends the run.
void TakeName(HostDos::NewFile* file, const std::string& name) {
  file->name_in_folder = name;
  file->name = FolderPart(file->target) + name;
  RemoveOnTermination(file->folder, name);
}

void DropName(HostDos::NewFile* file) {
  if (!file->name_in_folder.empty())
    unlinkat(file->folder, file->name_in_folder.c_str(), 0);
  file->name.clear();
  file->name_in_folder.clear();
  RemoveOnTermination(-1, "");
}

// Creates a new named temporary for the target in its folder: exclusively, so
// neither a link nor a file of that name is ever opened.
int CreateNamed(HostDos::NewFile* file) {
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = TemporaryFileName(file->target_name, NewTemporaryToken());
    const int fd =
        openat(file->folder, name.c_str(),
               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWhileWritten);
    if (fd >= 0) {
      file->handle = fd;
      TakeName(file, name);
      return 0;
    }
    if (errno != EEXIST) return DosErrorFromErrno(errno, FolderPart(file->target) + name);
  }
  return kDosAccessDenied;
}

// Gives an unnamed new file a name of its own. Where the host cannot link
// an unnamed file in, its bytes are copied into a named one.
int NameUnnamed(HostDos::NewFile* file) {
  const std::string through = "/proc/self/fd/" + std::to_string(file->handle);
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = TemporaryFileName(file->target_name, NewTemporaryToken());
    // Linking never replaces an existing name.
    if (linkat(AT_FDCWD, through.c_str(), file->folder, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST &&
         linkat(file->handle, "", file->folder, name.c_str(), AT_EMPTY_PATH) == 0)) {
      TakeName(file, name);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int unnamed = file->handle;
  if (int rc = CreateNamed(file)) {
    file->handle = unnamed;
    return rc;
  }
  std::vector<char> block(64 * 1024);
  for (off_t at = 0;;) {
    const ssize_t got = pread(unnamed, block.data(), block.size(), at);
    if (got < 0 && errno == EINTR) continue;
    int rc = 0;
    if (got < 0) rc = DosErrorFromErrno(errno);
    for (ssize_t put = 0; rc == 0 && put < got;) {
      const ssize_t n = pwrite(file->handle, block.data() + put,
                               static_cast<std::size_t>(got - put), at + put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) rc = n < 0 ? DosErrorFromErrno(errno) : kDosDiskWrite;
      if (n > 0) put += n;
    }
    if (rc != 0) {
      close(file->handle);
      file->handle = unnamed;
      DropName(file);
      return rc;
    }
    if (got == 0) break;
    at += got;
  }
  close(unnamed);
  return 0;
}

// 0 when the existing file `name` in `folder` may be written over; the DOS
// error otherwise (WriteRefusal).
int WriteRefusalAt(int folder, const std::string& name, const struct stat& info) {
  if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) return kDosAccessDenied;
  if (faccessat(folder, name.c_str(), W_OK, 0) != 0) return DosErrorFromErrno(errno);
  return 0;
}

}  // namespace

void HostDos::RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderPart(target);
  const int dir_fd =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  RemoveStaleTemporariesIn(dir_fd, NamePart(target));
  close(dir_fd);
}

void HostDos::RemoveStaleTemporariesIn(Handle folder, const std::string& target_name) {
  const int dir_fd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (dir_fd < 0) return;
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    close(dir_fd);
    return;
  }
  const time_t day_ago = time(nullptr) - 24 * 60 * 60;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryFileName(name, target_name)) continue;
    struct stat info;
    if (fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (info.st_mtime >= day_ago) continue;
    stale.push_back(name);
  }
  // Removing a name never follows a link: at worst a link put there since
  // goes, never what it points at.
  for (const std::string& name : stale) unlinkat(dir_fd, name.c_str(), 0);
  closedir(dir);
}

int HostDos::CreateNewFile(const std::string& target, NewFile* file, bool named_only) {
  *file = NewFile{};
  int error = 0;
  std::optional<std::string> host = HostPath(target, &error);
  if (!host) return error;
  file->target = *host;
  file->target_name = NamePart(*host);
  // The folder is resolved once, here; from now on the list goes to this
  // folder whatever its path comes to name.
  const std::string folder = FolderPart(*host);
  file->folder =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file->folder < 0) {
    const int code = errno == ENOENT || errno == ENOTDIR
                         ? kDosPathNotFound
                         : DosErrorFromErrno(errno, folder);
    *file = NewFile{};
    return code;
  }
  RemoveStaleTemporariesIn(file->folder, file->target_name);
#ifdef O_TMPFILE
  if (!named_only) {
    const int fd =
        openat(file->folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kWhileWritten);
    if (fd >= 0) {
      file->handle = fd;
      return 0;
    }
    // No unnamed files here (or the folder refuses one): the named kind
    // gives the answer.
  }
#else
  (void)named_only;
#endif
  const int rc = CreateNamed(file);
  if (rc != 0) {
    close(file->folder);
    file->folder = -1;
  }
  return rc;
}

int HostDos::PutNewFileInPlace(NewFile* file) {
  int rc = 0;
  struct stat info;
  // A link here is one not followed (LinkedFile): it is replaced, and what it
  // points at gives the list nothing.
  const bool old_file =
      fstatat(file->folder, file->target_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISLNK(info.st_mode);
  if (old_file) rc = WriteRefusalAt(file->folder, file->target_name, info);
  if (rc == 0 && file->name_in_folder.empty()) rc = NameUnnamed(file);
  if (rc == 0 && old_file) {
    // The old file's owner and group where this user may give them (root
    // making a list the BBS's account reads), then its permission bits, never
    // its set-user-ID, set-group-ID or sticky bits.
    if (fchown(file->handle, info.st_uid, info.st_gid) != 0)
      (void)!fchown(file->handle, static_cast<uid_t>(-1), info.st_gid);
    if (fchmod(file->handle, info.st_mode & 0777) != 0) rc = DosErrorFromErrno(errno);
  } else if (rc == 0) {
    // A first list gets the permissions a file created now would get (a
    // file system without them keeps what it has).
    const mode_t mask = umask(0);
    umask(mask);
    (void)!fchmod(file->handle, 0666 & ~mask);
  }
  if (close(file->handle) != 0 && errno != EINTR && rc == 0)
    rc = DosErrorFromErrno(errno);
  file->handle = -1;
  if (rc == 0 && renameat(file->folder, file->name_in_folder.c_str(), file->folder,
                          file->target_name.c_str()) != 0)
    rc = DosErrorFromErrno(errno, file->target);
  if (rc == 0) {
    file->name.clear();
    file->name_in_folder.clear();
    RemoveOnTermination(-1, "");
  } else {
    DropName(file);
  }
  close(file->folder);
  file->folder = -1;
  return rc;
}

std::intptr_t HostDos::NativeFileOf(Handle handle) { return handle; }

void HostDos::DiscardNewFile(NewFile* file) {
  if (file->handle >= 0) close(file->handle);
  file->handle = -1;
  if (file->folder >= 0) {
    DropName(file);
    close(file->folder);
  }
  file->folder = -1;
}

int HostDos::Delete(const std::string& path) {
  int error = 0;
  std::optional<std::string> host = HostPath(path, &error);
  if (!host) return error;
  struct stat info;
  if (lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kDosAccessDenied;
  if (unlink(host->c_str()) != 0) return DosErrorFromErrno(errno, *host);
  return 0;
}

std::optional<FileIdentity> HostDos::Identify(const std::string& path, bool follow_link) {
  int error = 0;
  LastComponent found;
  const std::optional<std::string> host = HostPath(path, &error, &found);
  if (!host) return std::nullopt;
  FileIdentity id;
  if (found.seen && !(follow_link && found.link)) {
    // The mapping looked at the file itself already: no link to follow.
    id.volume = found.volume;
    id.file = found.file;
    return id;
  }
  struct stat info;
  if ((follow_link ? stat(host->c_str(), &info) : lstat(host->c_str(), &info)) != 0)
    return std::nullopt;
  id.volume = static_cast<uint64_t>(info.st_dev);
  id.file = static_cast<uint64_t>(info.st_ino);
  return id;
}

std::optional<std::string> HostDos::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform
