#include "platform/files/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/files/dos.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace platform {
namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (support::AsciiUpper(a[i]) != support::AsciiUpper(b[i])) return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The first entry of the open folder that is name ignoring case, in byte
// order; nullopt when none is.
std::optional<std::string> FirstMatch(DIR* dir, const std::string& name) {
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (!best || candidate < *best))
      best = candidate;
  }
  return best;
}

// The entry of folder that is name ignoring case: the exact spelling when it
// exists, else the first match in byte order; nullopt when none matches.
std::optional<std::string> MatchEntry(const std::string& folder,
                                      const std::string& name) {
  if (name == "." || name == ".." || Exists(Join(folder, name))) return name;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best = FirstMatch(dir, name);
  closedir(dir);
  return best;
}

std::vector<std::string> Components(const std::string& path, std::size_t from) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = from; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The drive's folder (or "/" for a rooted path, "" for a relative one) and
// the components after it, a drive's "." and ".." taken as written
// (above_drive when a ".." would leave the drive).
struct SplitPath {
  std::string base;
  bool drive = false;
  char letter = 0;
  bool above_drive = false;
  std::vector<std::string> parts;
};

// nullopt for an unmapped drive (its warning recorded where `record`).
std::optional<SplitPath> Split(const std::string& dos_path, bool record = true) {
  SplitPath split;
  std::size_t rest = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':' && IsDriveLetter(dos_path[0])) {
    std::optional<std::string> mapped = DriveFolder(dos_path[0]);
    if (!mapped) {
      if (record) AddWarningOnce(UnmappedDriveWarning(dos_path[0]));
      return std::nullopt;
    }
    split.base = std::move(*mapped);
    split.drive = true;
    split.letter = dos_path[0];
    rest = 2;
  } else if (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/')) {
    split.base = "/";
  }
  split.parts = Components(dos_path, rest);
  if (split.drive) {
    // A drive has a root, as on DOS: "." stays, ".." goes up one folder but
    // never above the drive's folder (path not found).
    std::vector<std::string> kept;
    for (const std::string& part : split.parts) {
      if (part == ".") continue;
      if (part == "..") {
        if (kept.empty()) {
          split.above_drive = true;
          break;
        }
        kept.pop_back();
        continue;
      }
      kept.push_back(part);
    }
    split.parts = std::move(kept);
  }
  return split;
}

// The look-up one component at a time: each folder on the way as spelt or
// else matched ignoring case, the last component likewise or kept as spelt.
std::optional<std::string> ByComponents(const SplitPath& split, int* error) {
  if (split.drive && !IsFolder(split.base))
    AddWarningOnce(MissingDriveFolderWarning(split.letter, split.base));
  if (split.above_drive) {
    if (error) *error = kDosPathNotFound;
    return std::nullopt;
  }
  const std::vector<std::string>& parts = split.parts;
  std::string host = split.base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (!last && parts[i] != "." && parts[i] != "..") {
      // A folder on the way spelt as it is on the disk, in one look: what
      // MatchEntry and the folder test below would find with two.
      const std::string exact = Join(host, parts[i]);
      struct stat info;
      if (stat(exact.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
          if (error) *error = kDosPathNotFound;
          return std::nullopt;
        }
        host = exact;
        continue;
      }
    }
    std::optional<std::string> entry = MatchEntry(host, parts[i]);
    if (!entry) {
      if (!last) {
        if (error) *error = kDosPathNotFound;
        return std::nullopt;
      }
      entry = parts[i];
    }
    host = Join(host, *entry);
    if (!last && !IsFolder(host)) {
      if (error) *error = kDosPathNotFound;
      return std::nullopt;
    }
  }
  if (error) *error = 0;
  return host;
}

// The whole path as written: the drive's folder and every component joined.
// nullopt where the walk above would give something else even with every
// component there as spelt: a ".." above the drive, a last "." or ".."
// (which the walk keeps unlooked) and a NUL (which cuts the path short for
// the host, so that the host would find another file).
std::optional<std::string> Spelt(const SplitPath& split) {
  if (split.above_drive || split.parts.empty() || split.parts.back() == "." ||
      split.parts.back() == ".." || split.base.find('\0') != std::string::npos)
    return std::nullopt;
  std::string whole = split.base;
  for (const std::string& part : split.parts) {
    if (part.find('\0') != std::string::npos) return std::nullopt;
    whole = Join(whole, part);
  }
  return whole;
}

// The whole path as written, when it exists so: one look-up where the walk
// above takes one for each folder. The kernel's walk to the last component
// passes each folder on the way as a folder (following links, as the walk's
// stat does), and the last one is then there as spelt, so the walk would
// keep every spelling and find the drive's folder a folder.
std::optional<std::string> AsSpelt(const SplitPath& split, LastComponent* found) {
  std::optional<std::string> spelt = Spelt(split);
  if (!spelt) return std::nullopt;
  const std::string& whole = *spelt;
  struct stat info;
  if (lstat(whole.c_str(), &info) != 0) return std::nullopt;
  if (found) {
    found->seen = true;
    found->link = S_ISLNK(info.st_mode);
    found->volume = static_cast<uint64_t>(info.st_dev);
    found->file = static_cast<uint64_t>(info.st_ino);
  }
  return whole;
}

}  // namespace

std::optional<std::string> HostPath(const std::string& dos_path, int* error,
                                    LastComponent* found) {
  if (found) *found = LastComponent{};
  std::optional<SplitPath> split = Split(dos_path);
  if (!split) {
    if (error) *error = kDosPathNotFound;
    return std::nullopt;
  }
  if (std::optional<std::string> whole = AsSpelt(*split, found)) {
    if (error) *error = 0;
    return whole;
  }
  return ByComponents(*split, error);
}

std::optional<std::string> HostPath(const std::string& dos_path, int* error) {
  return HostPath(dos_path, error, nullptr);
}

std::optional<std::string> MatchingEntry(int folder, const std::string& name) {
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::nullopt;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return std::nullopt;
  }
  std::optional<std::string> best = FirstMatch(dir, name);
  closedir(dir);
  return best;
}

std::optional<std::string> SpeltHostPath(const std::string& dos_path) {
  const std::optional<SplitPath> split = Split(dos_path, false);
  if (!split) return std::nullopt;
  return Spelt(*split);
}

std::optional<std::string> HostPathByComponents(const std::string& dos_path, int* error) {
  std::optional<SplitPath> split = Split(dos_path);
  if (!split) {
    if (error) *error = kDosPathNotFound;
    return std::nullopt;
  }
  return ByComponents(*split, error);
}

std::string HostFolderLookedIn(const std::string& dos_path) {
  // A drive without a folder has no host path.
  std::string path = HostPathTried(dos_path);
  if (path == dos_path && dos_path.size() >= 2 && dos_path[1] == ':' &&
      IsDriveLetter(dos_path[0]))
    return "";
  if (path.empty() || path[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return "";
    path = std::string(here) + "/" + path;
    std::free(here);
  }
  return path.substr(0, path.find_last_of('/') + 1);
}

CurrentFolder HostCurrentFolder() {
  CurrentFolder best;
  char* real_here = realpath(".", nullptr);
  if (real_here == nullptr) return best;
  const std::string here(real_here);
  std::free(real_here);
  std::size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> mapped = DriveFolder(letter);
    if (!mapped || mapped->empty()) continue;
    char* real = realpath(mapped->c_str(), nullptr);
    if (real == nullptr) continue;
    std::string folder(real);
    std::free(real);
    if (folder.back() != '/') folder += '/';
    if (here + "/" != folder && here.compare(0, folder.size(), folder) != 0) continue;
    if (best.drive != 0 && folder.size() <= best_length) continue;
    best.drive = letter;
    best_length = folder.size();
    best.depth = static_cast<int>(
        Components(here.size() < folder.size() ? "" : here.substr(folder.size()), 0)
            .size());
  }
  return best;
}

}  // namespace platform
