/*
 * Finds the host folder that stands for a drive letter, words the messages about drives and paths,
 * and keeps paths from host data within their drive or the current folder. Folders and disk images
 * set for drives live in the run state, keyed by uppercase letter, and an environment variable
 * overrides a configured folder. ConfineDataPath works on text alone and returns a path still in
 * DOS form. Turning such a path into a host path is left to HostPath, which HostPathTried and
 * HostPathPair call.
 */
#include "platform/files/dos_path.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "platform/files/dos.h"
#include "platform/run_state.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace platform {
namespace {

// Returns a reference into the run state, so the setters here change what later lookups read.
std::map<char, std::string>& ConfiguredDrives() { return TheRunState().configuredDrives; }

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would count
  // as control bytes.
  return b < 32 || b == 127;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string DriveVariable(char letter) {
  return std::string("WICKFOLD_DRIVE_") + support::AsciiUpper(letter);
}

void SetConfiguredDrive(char letter, const std::string& folder) {
  ConfiguredDrives()[support::AsciiUpper(letter)] = folder;
}

// Drives mapped by environment variables stay mapped after this.
void ClearConfiguredDrives() {
  ConfiguredDrives().clear();
  TheRunState().imageDrives.clear();
}

void SetImageDrive(char letter, const std::string& where) {
  TheRunState().imageDrives[support::AsciiUpper(letter)] = where;
}

std::optional<std::string> ImageDrive(char letter) {
  const std::map<char, std::string>& images = TheRunState().imageDrives;
  const auto image = images.find(support::AsciiUpper(letter));
  if (image == images.end()) return std::nullopt;
  return image->second;
}

std::optional<std::string> ConfiguredDrive(char letter) {
  const auto configured = ConfiguredDrives().find(support::AsciiUpper(letter));
  // An empty folder counts as no mapping, the same as a letter that was never set.
  if (configured != ConfiguredDrives().end() && !configured->second.empty())
    return configured->second;
  return std::nullopt;
}

std::optional<std::string> DriveFolder(char letter) {
  const char* variable = std::getenv(DriveVariable(letter).c_str());
  // A variable that is set but empty does not hide the configured folder.
  if (variable != nullptr && *variable != '\0') return std::string(variable);
  return ConfiguredDrive(letter);
}

// Mapped folders come in letter order with the current folder last. A folder that serves two
// drives is listed twice.
std::vector<std::string> BbsFolders() {
  std::vector<std::string> folders;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (const std::optional<std::string> mapped = DriveFolder(letter))
      folders.push_back(*mapped);
  folders.push_back(".");
  return folders;
}

std::string UnmappedDriveWarning(char letter) {
  const char drive = support::AsciiUpper(letter);
  const std::map<char, std::string>& images = TheRunState().imageDrives;
  if (const auto image = images.find(drive); image != images.end())
    return std::string("Warning: drive ") + drive + ": is a disk image (" +
           OneLine(image->second) +
           " mounts it with imgmount), which cannot be read from the host; put its "
           "files in a folder and mount that instead (mount " +
           drive + " FOLDER), or set " + DriveVariable(drive) +
           " to a folder where the host mounts the image";
  return std::string("Warning: drive ") + drive + ": is not mapped to a folder; set " +
         DriveVariable(letter) + " to the folder that stands for it";
}

std::string MissingDriveFolderWarning(char letter, const std::string& folder) {
  // Repeats the test in DriveFolder, so that the warning blames the source the folder came from.
  const char* variable = std::getenv(DriveVariable(letter).c_str());
  const std::string source =
      (variable != nullptr && *variable != '\0')
          ? support::Concat({DriveVariable(letter), " names ", OneLine(folder)})
          : std::string("the DOSBox configuration mounts drive ") +
                support::AsciiUpper(letter) + ": on " + OneLine(folder);
  return "Warning: " + source + ", which is not a folder; nothing on drive " +
         support::AsciiUpper(letter) + ": can be found";
}

// Falls back to joining the text itself when HostPath gives nothing, so a message can still show
// where the file was looked for. With D: on /srv/d, D:GAMES\X.TXT gives /srv/d/GAMES/X.TXT.
std::string HostPathTried(const std::string& dos_path) {
  std::string tried;
  std::size_t rest = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    // An unmapped drive has no host path (and the mapping is not asked, as it
    // would record the drive's warning again).
    const std::optional<std::string> mapped = DriveFolder(dos_path[0]);
    if (!mapped) return dos_path;
    tried = *mapped;
    rest = 2;
  }
  int error = 0;
  if (std::optional<std::string> host = HostPath(dos_path, &error)) return *host;
  for (std::size_t i = rest; i < dos_path.size(); ++i) {
    const char c = dos_path[i] == '\\' ? '/' : dos_path[i];
    // Drops a slash that would double one already there, as when the drive's folder ends in a
    // slash.
    if (c == '/' && !tried.empty() && tried.back() == '/') continue;
    if (c != '/' && i == rest && rest == 2 && !tried.empty() && tried.back() != '/')
      tried += '/';
    tried += c;
  }
  return tried;
}

// The host path is added in parentheses only when it differs from the DOS path, so an unmapped
// drive's path appears once.
std::string PathForMessage(const std::string& dos_path) {
  const std::string host = HostPathTried(dos_path);
  if (host == dos_path) return OneLine(dos_path);
  return OneLine(dos_path) + " (" + OneLine(host) + ")";
}

std::optional<std::string> ConfineDataPath(const std::string& path,
                                           const CurrentFolder& current,
                                           DataPathRefusal* why) {
  *why = DataPathRefusal::kNone;
  // The whole path is scanned first, so a control byte is the reason given even when the path also
  // climbs too far.
  for (char c : path) {
    if (IsControl(c)) {
      *why = DataPathRefusal::kControlByte;
      return std::nullopt;
    }
  }
  std::string drive;  // "X:" when the path is under a drive's folder
  std::size_t at = 0;
  int may_climb = 0;  // ".." the path may have before its first folder
  // A drive letter needs no separator after it: C:X.TXT is taken from the drive's root and comes
  // out as C:\X.TXT.
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) {
    drive = path.substr(0, 2);
    at = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    if (current.drive == 0) {
      *why = DataPathRefusal::kRootWithoutDrive;
      return std::nullopt;
    }
    drive = std::string(1, current.drive) + ":";
  } else if (current.drive != 0) {
    // At depth 1 below a mapped drive's folder, ..\X.TXT is allowed and ..\..\X.TXT is refused. In
    // the other cases may_climb stays 0.
    may_climb = current.depth;
  }
  std::vector<std::string> kept;
  int climbed = 0;
  std::string part;
  // Runs one step past the end so that the last part is handled as if a separator followed it.
  for (std::size_t i = at; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      part += path[i];
      continue;
    }
    if (part == "..") {
      // A .. first cancels a folder the path itself entered, and counts as a climb only when none
      // is left. Climbs therefore precede all kept folders, which lets the result be rebuilt from
      // a count and a list.
      if (!kept.empty()) {
        kept.pop_back();
      } else if (climbed < may_climb) {
        ++climbed;
      } else {
        *why = !drive.empty() || current.drive != 0
                   ? DataPathRefusal::kAboveDrive
                   : DataPathRefusal::kAboveCurrentFolder;
        return std::nullopt;
      }
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    part.clear();
  }
  std::string confined = drive.empty() ? std::string() : drive + "\\";
  // With a drive in front, climbed is 0, so .. never follows a drive's root.
  for (int i = 0; i < climbed; ++i) confined += "..\\";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) confined += '\\';
    confined += kept[i];
  }
  // An empty path, or one made only of . parts, gives an empty string here and not a refusal.
  return confined;
}

std::optional<std::string> ConfineDataPath(const std::string& path,
                                           DataPathRefusal* why) {
  return ConfineDataPath(path, TheDos().WhereIsCurrentFolder(), why);
}

std::string DataPathRefusalText(DataPathRefusal why) {
  switch (why) {
    case DataPathRefusal::kControlByte:
      return "holds a control byte";
    case DataPathRefusal::kRootWithoutDrive:
      return "starts at the root, but no mapped drive holds the current folder";
    case DataPathRefusal::kAboveDrive:
      return "climbs above the drive's folder";
    case DataPathRefusal::kAboveCurrentFolder:
      return "climbs above the current folder";
    case DataPathRefusal::kNone:
      break;
  }
  return "";
}

int HostPathPair(const std::string& from, const std::string& to, std::string* source,
                 std::string* target) {
  // The outputs are written only after both paths have mapped, so on an error the caller's strings
  // are unchanged. The source is tried first, and its error is the one returned if both would
  // fail.
  int error = 0;
  std::optional<std::string> host_from = HostPath(from, &error);
  if (!host_from) return error;
  std::optional<std::string> host_to = HostPath(to, &error);
  if (!host_to) return error;
  *source = std::move(*host_from);
  *target = std::move(*host_to);
  return 0;
}

}  // namespace platform
