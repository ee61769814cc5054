/*
 * Finds the host folder that stands for a DOS drive letter and words the messages about drives and
 * paths. A folder comes from the drive's environment variable or, failing that, from the map
 * filled by SetConfiguredDrive; letters are upper-cased first, so c and C are one drive.
 * PathForMessage builds on HostPathTried, which builds on DriveFolder.
 */
#include "platform/dos_path.h"

#include <cstdlib>
#include <map>

#include "platform/console.h"

namespace platform {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::map<char, std::string>& ConfiguredDrives() {
  static std::map<char, std::string> drives;
  return drives;
}

}  // namespace

std::string DriveVariable(char letter) {
  return std::string("WICKFOLD_DRIVE_") + AsciiUpper(letter);
}

void SetConfiguredDrive(char letter, const std::string& folder) {
  ConfiguredDrives()[AsciiUpper(letter)] = folder;
}

void ClearConfiguredDrives() { ConfiguredDrives().clear(); }

std::optional<std::string> ConfiguredDrive(char letter) {
  const auto configured = ConfiguredDrives().find(AsciiUpper(letter));
  // A drive configured with an empty folder counts as not mapped.
  if (configured != ConfiguredDrives().end() && !configured->second.empty())
    return configured->second;
  return std::nullopt;
}

std::optional<std::string> DriveFolder(char letter) {
  const char* variable = std::getenv(DriveVariable(letter).c_str());
  // The environment wins over the configured folder; a variable that is set but empty is passed
  // over.
  if (variable != nullptr && *variable != '\0') return std::string(variable);
  return ConfiguredDrive(letter);
}

std::string UnmappedDriveWarning(char letter) {
  return std::string("Warning: drive ") + AsciiUpper(letter) +
         ": is not mapped to a folder; set " + DriveVariable(letter) +
         " to the folder that stands for it";
}

std::string MissingDriveFolderWarning(char letter, const std::string& folder) {
  // Repeats the test in DriveFolder so that the message blames the source the folder came from.
  // The two must change together.
  const char* variable = std::getenv(DriveVariable(letter).c_str());
  const std::string source = (variable != nullptr && *variable != '\0')
                                 ? DriveVariable(letter) + " names " + folder
                                 : std::string("the DOSBox configuration mounts drive ") +
                                       AsciiUpper(letter) + ": on " + OneLine(folder);
  return "Warning: " + source + ", which is not a folder; nothing on drive " +
         AsciiUpper(letter) + ": can be found";
}

std::string HostPathTried(const std::string& dos_path) {
  std::string tried;
  std::size_t rest = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    // An unmapped drive has no host path (and the mapping is not asked, as it
    // would record the drive's warning again).
    const std::optional<std::string> mapped = DriveFolder(dos_path[0]);
    // Returning the DOS path unchanged tells PathForMessage that there is no host path to show.
    if (!mapped) return dos_path;
    tried = *mapped;
    rest = 2;
  }
  int error = 0;
  // When HostPath finds no answer, the loop below spells out the path by plain substitution, so
  // that a message can still show where the file was looked for.
  if (std::optional<std::string> host = HostPath(dos_path, &error)) return *host;
  for (std::size_t i = rest; i < dos_path.size(); ++i) {
    const char c = dos_path[i] == '\\' ? '/' : dos_path[i];
    // Avoids a doubled slash: with the drive on /srv/f/, F:\A.TXT gives /srv/f/A.TXT.
    if (c == '/' && !tried.empty() && tried.back() == '/') continue;
    // Supplies the slash that a drive-relative path lacks: with the drive on /srv/f, F:A.TXT gives
    // /srv/f/A.TXT.
    if (c != '/' && i == rest && rest == 2 && !tried.empty() && tried.back() != '/')
      tried += '/';
    tried += c;
  }
  return tried;
}

std::string PathForMessage(const std::string& dos_path) {
  const std::string host = HostPathTried(dos_path);
  if (host == dos_path) return OneLine(dos_path);
  return OneLine(dos_path) + " (" + OneLine(host) + ")";
}

}  // namespace platform
