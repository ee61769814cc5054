// The DOS services on a POSIX host.
//
// Paths go through HostPath (dos_path.h). Existing files are opened
// read-only and shared whatever the open mode asks for: the program never
// changes host data, and an account that may only read the BBS files can
// still make lists. Create opens for writing. Region locks are shared
// open-file-description locks (fcntl F_OFD_SETLK), which closing another
// descriptor of the same file does not drop; a lock held by another process
// answers 33. The DOS version is 5.00. Setting the date does nothing: the
// program never changes the system's date.
#ifndef WICKFOLD_PLATFORM_HOST_DOS_H_
#define WICKFOLD_PLATFORM_HOST_DOS_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"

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
  std::optional<std::string> GetEnv(const std::string& name) override;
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

  // The DOS error creating an existing file at path over would give: 5 for a
  // folder, a file without write permission for anyone or one this user may
  // not write, 150 on a read-only file system; otherwise 0.
  int CheckReplaceable(const std::string& path);
  // When path is a symbolic link to an existing file, that file's own host
  // path (so a list made through a link replaces what the link points at).
  std::optional<std::string> LinkedFile(const std::string& path);
  // Puts `from` in place of `to` in one step (a reader sees the old file or
  // the new one). An existing `to` that may not be written is kept and its
  // error returned; otherwise `from` takes over its permission bits, and its
  // owner and group where this user may give them.
  int Replace(const std::string& from, const std::string& to);

 private:
  // Handles from Open read through a window of the file read ahead with
  // pread: a run reads a directory's records one after another, and one
  // system call per window instead of two per record is most of its speed.
  // The window only serves what the file held when it was read; a request
  // that reaches past it reads the file again, so records another node
  // appends are still seen.
  struct ReadAhead {
    int64_t position = 0;      // where the next read starts
    int64_t window_start = 0;  // file offset of window[0]
    std::vector<char> window;  // bytes read ahead (may be fewer than asked)
  };
  std::unordered_map<Handle, ReadAhead> read_ahead_;
};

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

#endif  // WICKFOLD_PLATFORM_HOST_DOS_H_
