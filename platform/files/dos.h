// The DOS services the program relies on, as one small interface.
//
// Every call answers with a DOS result code: 0 for success, otherwise one of
// the DOS error codes named below. Paths are DOS paths ("C:\BBS\X.TXT");
// the host implementation maps them to host folders (see host_dos.h).
//
// Two implementations: HostDos (the real file system) and SimDos
// (platform/testing/sim_dos.h, an in-memory DOS for tests).
#ifndef WICKFOLD_PLATFORM_FILES_DOS_H_
#define WICKFOLD_PLATFORM_FILES_DOS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_path.h"

namespace platform {

class HostDos;

using Handle = int;  // a DOS file handle; -1 when none

// The DOS error codes, named once. Each is also the number of the fatal
// error that reports it ("Fatal error 2: file not found") and then the exit
// code of the run.
inline constexpr int kDosInvalidFunction =
    1;  // a call the host cannot make, a bad argument
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosNotEnoughMemory = 8;  // for a program to start
inline constexpr int kDosInvalidFormat = 11;   // a program that cannot be started
inline constexpr int kDosInvalidAccessCode = 12;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosNotSameDevice = 17;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosSharingBufferOverflow = 36;
inline constexpr int kDosFileExists = 80;
inline constexpr int kDosDiskRead = 100;   // a read that moved fewer bytes than asked
inline constexpr int kDosDiskWrite = 101;  // a write that moved fewer, a full disk
inline constexpr int kDosFileNotOpen = 103;
// The critical errors: 150 + the critical error number.
inline constexpr int kDosWriteProtected = 150;
inline constexpr int kDosUnknownUnit = 151;
inline constexpr int kDosDriveNotReady = 152;
inline constexpr int kDosUnknownCommand = 153;
inline constexpr int kDosCrcError = 154;
inline constexpr int kDosBadRequestLength = 155;
inline constexpr int kDosSeekError = 156;
inline constexpr int kDosUnknownMedia = 157;
inline constexpr int kDosSectorNotFound = 158;
inline constexpr int kDosOutOfPaper = 159;
inline constexpr int kDosWriteFault = 160;
inline constexpr int kDosReadFault = 161;
inline constexpr int kDosHardwareFailure = 162;
inline constexpr int kDosOutOfMemory = 203;

// Open-mode byte bits (DOS function 3Dh): access in bits 0-2, sharing in 4-6.
inline constexpr uint8_t kOpenRead = 0x00;
inline constexpr uint8_t kOpenWrite = 0x01;
inline constexpr uint8_t kOpenReadWrite = 0x02;
inline constexpr uint8_t kDenyNone = 0x40;
inline constexpr uint8_t kAccessBits = 0x07;
// Not a DOS bit (DOS's no-inherit bit: no handle is ever inherited here). The
// file was named by the operator (the settings file, the DOSBox
// configuration), so a link on its way is followed wherever it leads. Without it the host
// layer refuses (5, with a warning) a file that a link leads to outside every mapped
// drive's folder and the current folder: a folder others can write cannot
// make the run read, and publish, a file from elsewhere.
inline constexpr uint8_t kOpenNamedByOperator = 0x80;

// Region lock modes of function 5Ch.
inline constexpr uint8_t kLockRegion = 0;
inline constexpr uint8_t kUnlockRegion = 1;

// Directory search attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

struct DosVersion {
  uint8_t major = 0;
  uint8_t minor = 0;  // hundredths: DOS 3.30 is major 3, minor 30
};

struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
};

struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

struct FoundFile {
  std::string name;  // the entry's name as the directory holds it
  int64_t size = 0;
  uint8_t attributes = 0;
};

// What tells two names of one file apart from names of two files: the
// device and the file's number on it (on Windows the volume and file index).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

class Dos {
 public:
  virtual ~Dos() = default;

  // Opens an existing file with a DOS open-mode byte. The host layer always
  // opens host data read-only and shared, whatever write bits the mode has,
  // and never waits to open. A file asked for with write access (the host's
  // record files) must be a plain file: anything else (a pipe, a device, a
  // socket) is missing (2). Read-only opens (the operator's text files) take
  // any file.
  virtual int Open(const std::string& path, uint8_t mode, Handle* handle) = 0;
  // Creates (or truncates) a file for writing.
  virtual int Create(const std::string& path, Handle* handle) = 0;
  virtual int Close(Handle handle) = 0;
  // Absolute seek from the start of the file.
  virtual int Seek(Handle handle, int64_t position) = 0;
  // A short transfer is not an error here: *done tells how much moved.
  virtual int Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) = 0;
  virtual int Write(Handle handle, const void* buffer, uint32_t count,
                    uint32_t* done) = 0;
  // The size this handle sees.
  virtual int FileSize(Handle handle, int64_t* size) = 0;
  // Function 5Ch: mode kLockRegion or kUnlockRegion.
  virtual int LockRegion(uint8_t mode, Handle handle, uint32_t offset,
                         uint32_t length) = 0;
  // Function 4Eh: finds the first entry matching the path whose attributes
  // fit the mask (a plain file always matches; hidden, system and directory
  // entries only when their bits are in the mask).
  virtual int FindFirst(const std::string& path, uint8_t attribute_mask,
                        FoundFile* found) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Delete(const std::string& path) = 0;

  // The identity of the existing file a path names, nullopt when it names
  // none. With follow_link a link in the last place is followed (the file a
  // read would get); without it a link is itself the file (what a replace
  // would replace). By default no name is known to be any file.
  virtual std::optional<FileIdentity> Identify(const std::string& /*path*/,
                                               bool /*follow_link*/) {
    return std::nullopt;
  }

  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  // Where the current folder lies among the mapped drives: the current
  // drive of a path from host data that has no drive letter (dos_path.h).
  // By default no mapped drive holds it.
  virtual CurrentFolder WhereIsCurrentFolder() { return {}; }
  // Nothing in the run asks for it any more.
  virtual DosVersion Version() = 0;
  virtual DosDate GetDate() = 0;
  virtual void SetDate(const DosDate& date) = 0;
  virtual DosTime GetTime() = 0;

  // True when every handle sees a file's current size: on every host. Kept
  // only for the simulated DOS, whose handles can keep a stale size.
  virtual bool HandlesSeeCurrentSize() const = 0;

  // Runs a child program and waits for it. `program` is the interpreter path,
  // `arguments` its arguments (no shell parsing is added). Returns 0 when the
  // child ran, else a DOS code; the child's exit status goes to *exit_status.
  virtual int RunChild(const std::string& program,
                       const std::vector<std::string>& arguments, int* exit_status) = 0;

  // The host's own file system behind these calls, where a new file can take
  // an old one's place in one step, a name may be a device or a link
  // (host_dos.h); nullptr for a DOS that has only the calls above.
  virtual HostDos* HostFiles() { return nullptr; }
};

// The running program's process number: it keeps the temporary files of two
// runs at the same time (two nodes' batch files) apart.
uint32_t ProcessId();

// The DOS of the run in progress: the one its platform installed
// (platform.h), by default the host implementation. SetDos installs one
// (nullptr restores the host one) and gives back the one installed before.
Dos& TheDos();
Dos* SetDos(Dos* dos);

// Today's date from the DOS date service, as a Julian day number.
int32_t TodayJulian();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_DOS_H_
