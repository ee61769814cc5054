// DOS paths on the host file system.
//
// A backslash or a slash separates components. A path that starts with a
// drive letter "X:" lies under the host folder named by the environment
// variable WICKFOLD_DRIVE_X (the upper-case letter): "C:" alone is that
// folder, "C:NAME" and "C:\NAME" are NAME in it. A drive without such a
// variable cannot be reached (DOS error 3), and the first time a run meets it
// a warning naming the variable is recorded. A path without a drive letter is
// a host path, relative to the current folder or absolute.
//
// DOS names ignore case, host names often do not: a component that does not
// exist as spelled is matched against its folder's entries ignoring ASCII
// case (the first match in byte order). A last component that matches nothing
// is kept as spelled, so a new file is created under that name.
#ifndef WICKFOLD_PLATFORM_FILES_DOS_PATH_H_
#define WICKFOLD_PLATFORM_FILES_DOS_PATH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The host path for a DOS path, or nullopt with *error set to the DOS code
// (3 for an unmapped drive or a folder on the way that does not exist).
// Every file the program opens or creates goes through this mapping.
std::optional<std::string> HostPath(const std::string& dos_path, int* error);
// What the mapping saw of the file itself, when it looked at it as named:
// whether it is a symbolic link, and its identity (not followed).
struct LastComponent {
  bool seen = false;
  bool link = false;
  uint64_t volume = 0;
  uint64_t file = 0;
};
// The same, telling in *found what it saw of the file (seen stays false
// where it did not look at it, or the host gives no such answer).
std::optional<std::string> HostPath(const std::string& dos_path, int* error,
                                    LastComponent* found);
// The host path HostPath gives when the path names something that exists
// as spelt, without looking and recording nothing: the drive's folder and the
// components joined as written. nullopt where HostPath never gives that
// answer without a look of its own (an unmapped drive, a ".." above the
// drive, a last "." or "..", a NUL). A caller that finds the file at this
// path, no link on the way, has what HostPath would give; otherwise it asks
// HostPath.
std::optional<std::string> SpeltHostPath(const std::string& dos_path);
// On POSIX hosts: the entry of the open folder `folder` (a descriptor open
// for reading) that HostPath takes for a last component `name` not there as
// spelt, the first that is name ignoring case in byte order; nullopt when
// none is (HostPath then keeps name as spelt).
std::optional<std::string> MatchingEntry(int folder, const std::string& name);
// The same mapping found one component at a time, never the whole path in
// one look (the answers HostPath must give; on Windows, where no component
// is looked up, HostPath itself).
std::optional<std::string> HostPathByComponents(const std::string& dos_path, int* error);
// The host paths of both names of a rename: 0, or the DOS error of the
// first that cannot be reached.
int HostPathPair(const std::string& from, const std::string& to, std::string* source,
                 std::string* target);

// The environment variable that maps a drive letter ("WICKFOLD_DRIVE_C").
std::string DriveVariable(char letter);

// Folders for drives from elsewhere than the variables: the mount commands of
// a DOSBox configuration. A WICKFOLD_DRIVE_<letter> variable that is set and
// not empty still wins for its drive.
void SetConfiguredDrive(char letter, const std::string& folder);
void ClearConfiguredDrives();
// A drive a DOSBox configuration mounts from a disk image (imgmount), which
// the host cannot read: it stays unmapped, and its warning says so and where
// it is mounted (`where`, "line 5 of the DOSBox configuration dosbox.conf").
void SetImageDrive(char letter, const std::string& where);
// Where a drive in a disk image is mounted, nullopt for any other drive.
std::optional<std::string> ImageDrive(char letter);

// The configured folder of a drive, nullopt when none is.
std::optional<std::string> ConfiguredDrive(char letter);

// The folder that stands for a drive: its variable, else a configured folder;
// nullopt when neither maps it.
std::optional<std::string> DriveFolder(char letter);
// The host folders a file of the BBS may lie in: every mapped drive's
// folder, then "." (the current folder, where relative paths lead).
std::vector<std::string> BbsFolders();

// The warning recorded for an unmapped drive.
std::string UnmappedDriveWarning(char letter);
// The warning recorded (once) when a drive's variable names something that
// is not a folder.
std::string MissingDriveFolderWarning(char letter, const std::string& folder);

// For messages: the host path a DOS path maps to, or, when a folder on the
// way is missing, the path that was tried (the drive's folder and the rest
// with slashes); the DOS path itself for a drive that is not mapped.
std::string HostPathTried(const std::string& dos_path);
// A DOS path for a warning: "C:\SL\AREAS.LST (/srv/bbs/SL/AREAS.LST)", or the
// path alone when the host path is spelled the same; control characters as
// in OneLine (console.h).
std::string PathForMessage(const std::string& dos_path);
// The absolute host folder a DOS path's file is looked for in ("/srv/bbs/"
// for "WICKFOLD.CFG" run there), ending in the host's separator; "" when its
// drive is not mapped or the current folder cannot be told.
std::string HostFolderLookedIn(const std::string& dos_path);

// --- Paths from the host's own data ------------------------------------
// The data path in CONFIG.SL2 and the areas' paths in FILEDIR.SL2 come from
// files others can write, so they are kept inside the BBS before they are
// opened (the operator's own files, named in the settings, are not).

// Where the current folder lies among the mapped drives: the drive whose
// folder holds it (0 for none) and how many folders down from that folder it
// is. That drive is the current drive of a path without a drive letter.
struct CurrentFolder {
  char drive = 0;
  int depth = 0;
};

enum class DataPathRefusal {
  kNone,
  kControlByte,         // a NUL or another control byte (0 to 31, 127)
  kRootWithoutDrive,    // "\SL\FILES" with no mapped drive holding the current folder
  kAboveDrive,          // ".." above the drive's folder
  kAboveCurrentFolder,  // ".." above the current folder, when no drive holds it
};

// The path to open for a path from host data, or nullopt with *why set.
// The path comes back as components joined by backslashes, with no "." or
// ".." left and no empty component: "X:\A\B" under a drive ("\A\B" takes the
// current drive's letter), "A\B" or "..\A" relative to the current folder
// (its ".." never more than current.depth, and none without a drive).
std::optional<std::string> ConfineDataPath(const std::string& path,
                                           const CurrentFolder& current,
                                           DataPathRefusal* why);
// Where the current folder of this process lies among the mapped drives
// (WICKFOLD_DRIVE_*): of the drives whose folder holds it, the one with the
// deepest folder (the first letter of equals).
CurrentFolder HostCurrentFolder();

// The same with the current folder the DOS layer reports.
std::optional<std::string> ConfineDataPath(const std::string& path, DataPathRefusal* why);

// What a refusal says in a warning ("holds a control byte", ...).
std::string DataPathRefusalText(DataPathRefusal why);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_DOS_PATH_H_
