// The DOS services on the host's own file system.
//
// Paths go through HostPath (dos_path.h). Existing files are opened
// read-only and shared whatever the open mode asks for: the program never
// changes host data, and an account that may only read the BBS files can
// still make lists. Create opens for writing. A region lock held by another
// process answers 33. The DOS version is 5.00. Setting the date does
// nothing: the program never changes the system's date.
//
// POSIX (host_dos_posix.cc): region locks are shared open-file-description
// locks (fcntl F_OFD_SETLK), which closing another descriptor of the same
// file does not drop. Windows (host_dos_windows.cc): files through
// CreateFileW with read, write and delete shared; locks through LockFileEx,
// which are mandatory, so a read over another process's locked region fails
// with 33 as well.
#ifndef WICKFOLD_PLATFORM_FILES_HOST_DOS_H_
#define WICKFOLD_PLATFORM_FILES_HOST_DOS_H_

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/files/dos.h"
#include "platform/files/read_ahead.h"

namespace platform {

class HostDos : public Dos {
 public:
  int Open(const std::string& path, uint8_t mode, Handle* handle) override;
  int Create(const std::string& path, Handle* handle) override;
  int Close(Handle handle) override;
  int Seek(Handle handle, int64_t position) override;
  int Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) override;
  int Write(Handle handle, const void* buffer, uint32_t count, uint32_t* done) override;
  int FileSize(Handle handle, int64_t* size) override;
  int LockRegion(uint8_t mode, Handle handle, uint32_t offset, uint32_t length) override;
  int FindFirst(const std::string& path, uint8_t attribute_mask,
                FoundFile* found) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Delete(const std::string& path) override;
  std::optional<FileIdentity> Identify(const std::string& path,
                                       bool follow_link) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  CurrentFolder WhereIsCurrentFolder() override { return HostCurrentFolder(); }
  DosVersion Version() override;
  DosDate GetDate() override;
  void SetDate(const DosDate& date) override;
  // Hundredths from the wall clock. A read that would give the same time as
  // the two reads before it first sleeps to the next hundredth, so a loop
  // waiting for the time to change does not spin.
  DosTime GetTime() override;
  bool HandlesSeeCurrentSize() const override { return true; }
  int RunChild(const std::string& program, const std::vector<std::string>& arguments,
               int* exit_status) override;
  HostDos* HostFiles() override { return this; }

  // The DOS error creating an existing file at path over would give: 5 for
  // anything but a regular file (a folder, a link to a device), a file
  // without write permission for anyone or one this user may
  // not write, 150 on a read-only file system; otherwise 0.
  int CheckReplaceable(const std::string& path);
  // When path is a symbolic link to an existing file, that file's own host
  // path (so a list made through a link replaces what the link points at).
  std::optional<std::string> LinkedFile(const std::string& path);

  // The file a new list is written to before it takes the old one's place.
  // Everything after CreateNewFile happens in the folder opened then, through
  // `folder`: a folder on the way swapped for a link later cannot send the
  // list anywhere else.
  struct NewFile {
    Handle handle = -1;
    Handle folder = -1;          // the target's folder, open from creation to the end
    std::string target;          // host path of the file it replaces (for messages)
    std::string target_name;     // its name in `folder`
    std::string name;            // host path of its own name; "" while it has none
    std::string name_in_folder;  // that name in `folder`
  };
  // Creates the new file for `target` (a DOS path) in target's folder, so
  // that it cannot be a link or a file someone else made: on Linux an
  // unnamed file (O_TMPFILE) where the file system has one, which a killed
  // run leaves nothing of; otherwise a name nobody can guess
  // (TemporaryFileName), created exclusively, never through a link. Removes
  // stale temporaries of the same list first (RemoveStaleTemporaries).
  // Returns 0 or the DOS error. With named_only the unnamed kind is not
  // tried (tests of the other kind).
  int CreateNewFile(const std::string& target, NewFile* file, bool named_only = false);
  // Puts the complete new file in place of its target in one step (a reader
  // sees the old file or the new one): an existing target that may not be
  // written is kept and its error returned; otherwise the new file takes
  // over its permission bits, and its owner and group where this user may
  // give them, all through the open handle. An unnamed file is given a name
  // of its own first. The handle is closed; 0 or the DOS error.
  int PutNewFileInPlace(NewFile* file);
  // Closes the new file and removes its name, if it has one.
  void DiscardNewFile(NewFile* file);
  // The host's own file behind a handle of Create or CreateNewFile (a
  // descriptor on POSIX, a HANDLE on Windows; -1 or INVALID_HANDLE_VALUE
  // for none), for a thread that writes it without going through this
  // object (write_behind.h). The handle stays this object's to close.
  std::intptr_t NativeFileOf(Handle handle);
  // Removes, in the folder of target (a host path), this user's regular
  // files named as TemporaryFileName names target's temporaries that were
  // last changed more than a day ago: what a run killed outright left.
  // Links and every other file are left alone.
  void RemoveStaleTemporaries(const std::string& target);
  // The same in an open folder, for the target named target_name there.
  void RemoveStaleTemporariesIn(Handle folder, const std::string& target_name);

 private:
  // Opens a file (not named by the operator) where SpeltHostPath puts it,
  // when no link is on the way to its folder and it is no link itself: the
  // handle, with *host set, or -1 when Open must find it the longer way
  // (*tried is then the folder it tried to open, "" for none, and *failure
  // the host's error there, 0 for none).
  int OpenAsSpelt(const std::string& path, std::string* host, std::string* tried,
                  int* failure);

  // Handles from Open read through a window of the file read ahead
  // (read_ahead.h); handles from Create keep their position here where the
  // host's writes are positioned.
  std::unordered_map<Handle, ReadAhead> read_ahead_;
  std::unordered_map<Handle, int64_t> positions_;
  // Folders (volume, file number) found inside the BBS: files are opened in
  // them without resolving their way again.
  std::set<std::pair<uint64_t, uint64_t>> folders_inside_;
  // The time GetTime gave last and how often in a row: a clock read a third
  // time in one hundredth waits for the next, so a countdown always moves.
  DosTime last_time_ = {-1, -1, -1, -1};
  int time_repeats_ = 0;
};

// A token for a temporary's name that nobody can guess: 12 random capital
// letters and digits.
std::string NewTemporaryToken();
// The name of a temporary for the file `target` (a host file name without
// its folder): "<target>.<token>.$$$", or "WICKFOLD.<token>.$$$" when that
// would pass the 255 bytes a name may have. The token is letters and digits.
std::string TemporaryFileName(const std::string& target, const std::string& token);
// True when name is such a temporary of target (any token of 1 to 16
// letters and digits, so that one named by a process number counts too).
bool IsTemporaryFileName(const std::string& name, const std::string& target);

// The process-wide host DOS (what TheDos gives when nothing else is set).
HostDos& TheHostDos();

// True when name matches a DOS wildcard pattern ("*.SL2", "FILE?.TXT"),
// ignoring ASCII case. '*' matches any run of characters, '?' any one.
bool MatchesDosPattern(const std::string& name, const std::string& pattern);

// Splits a DOS search path into its folder (up to and with its last
// separator, or the drive "C:" of "C:*.TXT"; empty for a bare name) and, in
// *last, the name or pattern after it.
std::string SplitDosSearchPath(const std::string& path, std::string* last);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_HOST_DOS_H_
