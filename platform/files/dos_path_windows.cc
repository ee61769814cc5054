// DOS paths on Windows are Windows paths: "C:\SL\DATA\" names that folder of
// drive C as it stands. A drive whose WICKFOLD_DRIVE_<letter> variable is set
// (or that a DOSBox configuration mounts) lies under that folder instead, as
// on other hosts. Names ignore case on
// Windows already, so no component is looked up. The host path comes back
// in UTF-8 (see wide_text.h for how the DOS path's bytes are read).
#include "platform/files/dos_path.h"

#include <vector>

#include "platform/files/dos.h"
#include "platform/process/windows_api.h"
#include "platform/screen/console.h"

namespace platform {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> Components(const std::string& path, std::size_t from) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = from; i < path.size(); ++i) {
    if (IsSeparator(path[i])) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += path[i];
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// "." dropped, ".." taking one component back but never above the first
// (path not found); false when a ".." would leave.
bool Normalise(std::vector<std::string>& parts) {
  std::vector<std::string> kept;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (kept.empty()) return false;
      kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  parts = std::move(kept);
  return true;
}

std::string InUtf8(const std::string& text) { return Narrow(Wide(text)); }

}  // namespace

std::optional<std::string> HostPath(const std::string& dos_path, int* error) {
  if (error) *error = 0;
  const bool drive =
      dos_path.size() >= 2 && dos_path[1] == ':' && IsDriveLetter(dos_path[0]);
  if (!drive) {
    // A host path: relative, rooted or a share; only the separators change.
    std::string host = InUtf8(dos_path);
    for (char& c : host)
      if (c == '/') c = '\\';
    return host;
  }

  // The variable read wide (its folder may be named in any script), else a
  // drive a DOSBox configuration mounts.
  std::optional<std::string> mapped = EnvironmentVariable(DriveVariable(dos_path[0]));
  if (!mapped || mapped->empty()) mapped = ConfiguredDrive(dos_path[0]);
  std::vector<std::string> parts = Components(dos_path, 2);
  const bool rooted = dos_path.size() > 2 && IsSeparator(dos_path[2]);
  if ((mapped && !mapped->empty()) || rooted) {
    if (!Normalise(parts)) {
      if (error) *error = kDosPathNotFound;
      return std::nullopt;
    }
  }
  std::string host;
  if (mapped && !mapped->empty()) {
    host = *mapped;
    for (char& c : host)
      if (c == '/') c = '\\';
    const DWORD attributes = GetFileAttributesW(SystemPath(host).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      AddWarningOnce(MissingDriveFolderWarning(dos_path[0], *mapped));
  } else {
    // The drive itself: "C:" alone is its current folder, "C:\" its root.
    host = dos_path.substr(0, 2);
    if (rooted) host += '\\';
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!host.empty() && !IsSeparator(host.back()) && host.back() != ':') host += '\\';
    host += InUtf8(parts[i]);
  }
  return host;
}

std::optional<std::string> HostPath(const std::string& dos_path, int* error,
                                    LastComponent* found) {
  if (found) *found = LastComponent{};
  return HostPath(dos_path, error);
}

std::optional<std::string> SpeltHostPath(const std::string&) { return std::nullopt; }

std::optional<std::string> HostPathByComponents(const std::string& dos_path, int* error) {
  return HostPath(dos_path, error);
}

namespace {

// The full path of a path, as the system makes it; "" when it cannot.
std::string FullPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return "";
  std::wstring full(length, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (got == 0 || got >= length) return "";
  full.resize(got);
  return Narrow(full);
}

// The full path of a folder, with backslashes and one at the end; "" when
// the system cannot name it.
std::string FullFolder(const std::string& folder) {
  std::string full = FullPath(folder);
  if (!full.empty() && full.back() != '\\') full += '\\';
  return full;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char a = text[i], b = start[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::string HostFolderLookedIn(const std::string& dos_path) {
  const std::string whole = FullPath(HostPathTried(dos_path));
  return whole.substr(0, whole.find_last_of("\\/") + 1);
}

CurrentFolder HostCurrentFolder() {
  CurrentFolder best;
  const std::string here = FullFolder(".");
  if (here.empty()) return best;
  std::size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> mapped = EnvironmentVariable(DriveVariable(letter));
    if (!mapped || mapped->empty()) mapped = ConfiguredDrive(letter);
    if (!mapped || mapped->empty()) continue;
    const std::string folder = FullFolder(*mapped);
    if (folder.empty() || !StartsWithIgnoringCase(here, folder)) continue;
    if (best.drive != 0 && folder.size() <= best_length) continue;
    best.drive = letter;
    best_length = folder.size();
    best.depth = static_cast<int>(Components(here.substr(folder.size()), 0).size());
  }
  // Otherwise the current folder's own drive, when no variable maps it
  // elsewhere: on Windows the real drives are the DOS drives.
  if (best.drive == 0 && here.size() >= 3 && IsDriveLetter(here[0]) && here[1] == ':' &&
      IsSeparator(here[2])) {
    const char letter = static_cast<char>(here[0] >= 'a' ? here[0] - 32 : here[0]);
    std::optional<std::string> mapped = EnvironmentVariable(DriveVariable(letter));
    if (!mapped || mapped->empty()) mapped = ConfiguredDrive(letter);
    if (!mapped || mapped->empty()) {
      best.drive = letter;
      best.depth = static_cast<int>(Components(here.substr(3), 0).size());
    }
  }
  return best;
}

}  // namespace platform
