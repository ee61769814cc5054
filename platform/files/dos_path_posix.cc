#include "platform/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The entry of folder that is name ignoring case: the exact spelling when it
// exists, else the first match in byte order; nullopt when none matches.
std::optional<std::string> MatchEntry(const std::string& folder,
                                      const std::string& name) {
  if (name == "." || name == ".." || Exists(Join(folder, name))) return name;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (!best || candidate < *best))
      best = candidate;
  }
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

}  // namespace

std::optional<std::string> HostPath(const std::string& dos_path, int* error) {
  std::string base;
  std::size_t rest = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':' && IsDriveLetter(dos_path[0])) {
    std::optional<std::string> mapped = DriveFolder(dos_path[0]);
    if (!mapped) {
      AddWarningOnce(UnmappedDriveWarning(dos_path[0]));
      if (error) *error = kDosPathNotFound;
      return std::nullopt;
    }
    base = std::move(*mapped);
    rest = 2;
    if (!IsFolder(base)) AddWarningOnce(MissingDriveFolderWarning(dos_path[0], base));
  } else if (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/')) {
    base = "/";
  }

  std::vector<std::string> parts = Components(dos_path, rest);
  if (rest == 2) {
    // A drive has a root, as on DOS: "." stays, ".." goes up one folder but
    // never above the drive's folder (path not found).
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
      if (part == ".") continue;
      if (part == "..") {
        if (kept.empty()) {
          if (error) *error = kDosPathNotFound;
          return std::nullopt;
        }
        kept.pop_back();
        continue;
      }
      kept.push_back(part);
    }
    parts = std::move(kept);
  }
  std::string host = base;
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
