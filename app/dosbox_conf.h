// Drives from a DOSBox configuration.
//
// A BBS run under DOSBox has its drives mounted by the [autoexec] section of
// the DOSBox configuration ("mount c /srv/bbs"). Wickfold reads those mount
// commands and maps each drive to its folder, as a WICKFOLD_DRIVE_<letter>
// variable would; a variable that is set still wins for its drive.
//
// In the [autoexec] section (its name in any case; a file may have several),
// a line is a DOS command. "mount" (any case, after an optional "@") with a
// drive letter ("c" or "c:", any case) and a host folder maps that drive. A
// folder may be quoted ("/srv/my bbs"); "~" and "~/..." stand for the home
// folder. Options (-t TYPE, -label NAME, -size ..., -freesize N, -usecd N,
// -ioctl and any other) are ignored; "mount -u c" unmounts the drive. As in
// DOSBox, a drive already mounted keeps its first folder. "imgmount" with a
// drive letter mounts a disk image, which the host cannot read: the drive
// stays unmapped, and a path on it is warned of as one in a disk image (a
// drive number, "imgmount 2 ...", is no DOS drive). Other commands,
// empty lines and comments ("#", "%", "rem", "::") are passed over.
//
// A mount command that cannot be read (an unclosed quote, no folder, not a
// drive letter, a relative folder, which DOSBox takes from the folder it was
// started in, a "~" with no home folder, "~user", an argument too many) maps
// nothing and gives a warning naming its line. Nothing is guessed. A file that
// is not a DOSBox configuration at all (not text: it holds a NUL byte; or no
// [autoexec] section) is unusable, and so is one that cannot be read: the
// operator named it, so the run stops before it writes anything.
#ifndef WICKFOLD_APP_DOSBOX_CONF_H_
#define WICKFOLD_APP_DOSBOX_CONF_H_

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct DosboxMount {
  char letter = 'C';  // upper case
  std::string folder;
};

// A drive mounted from a disk image (imgmount): the host cannot read it.
struct DosboxImage {
  char letter = 'D';  // upper case
  int line = 0;       // of the configuration
};

struct DosboxDrives {
  std::vector<DosboxMount> mounts;    // one per drive, in the order first mounted
  std::vector<DosboxImage> images;    // drives in disk images, none of them mounted
  std::vector<std::string> warnings;  // whole warning lines
  // Why the text is no DOSBox configuration, the end of a sentence that names
  // the file ("has no [autoexec] section"); "" when it is one. An unusable
  // text maps nothing and has no warnings.
  std::string unusable;
};

// Reads the text of a DOSBox configuration. `name` names the file in the
// warnings; `home` is the folder "~" stands for ("" when there is none).
DosboxDrives ReadDosboxConf(std::string_view text, const std::string& name,
                            const std::string& home);

// The variable that names a DOSBox configuration when --dosbox-conf does not.
inline constexpr const char* kDosboxConfVariable = "WICKFOLD_DOSBOX_CONF";

// Maps the drives of the DOSBox configuration named by --dosbox-conf, else by
// WICKFOLD_DOSBOX_CONF (nothing when neither names one); the file's warnings
// are the run's warnings. Returns "" then, or, for a file that cannot be read
// (missing, a folder, not a regular file, over 1 MB, a read error) or is
// unusable, the one-line message that ends the run, mapping nothing:
// "wickfold: --dosbox-conf: the DOSBox configuration NAME does not exist".
std::string LoadDosboxDrives();
// The host path LoadDosboxDrives reads, "" when no configuration is named.
std::string DosboxConfFile();

}  // namespace app

#endif  // WICKFOLD_APP_DOSBOX_CONF_H_
