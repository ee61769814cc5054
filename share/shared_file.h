// Host record files opened shared: the 12-byte header read under a nested
// region lock, positioned block transfers that wait out sharing conflicts,
// and record addressing.
//
// ReadBlock, WriteBlock and ReadRecord return only on success; a failure
// writes "READ Error <code> on file <path>" (or WRITE) and stops the run with
// exit code 2. Lock failures of kind 1, 6 and 36 also stop the run with exit
// code 2.
#ifndef WICKFOLD_SHARE_SHARED_FILE_H_
#define WICKFOLD_SHARE_SHARED_FILE_H_

#include <cstdint>
#include <string>

#include "platform/files/dos.h"

namespace share {

// A binary file addressed in bytes.
struct BinaryFile {
  platform::Handle handle = -1;
  bool open = false;
  std::string path;      // the DOS path it is assigned to, as messages name it
  std::string openPath;  // the DOS path it is opened by, when not path itself
  const std::string& OpenPath() const { return openPath.empty() ? path : openPath; }
};

struct SharedFile {
  BinaryFile file;
  bool isOpen = false;
  int16_t lockCount = 0;
  uint16_t recordSize = 0;
  int32_t dataStart = 0;
  uint8_t header[12] = {};
};

// Start-up: prepares the closed template.
void StartSharedFiles();
const SharedFile& ClosedTemplate();

void SetMultinode(bool on);
bool Multinode();

// The open mode for every existing record file (42h: read/write, deny-none).
void SetRecordOpenMode(uint8_t mode);
uint8_t RecordOpenMode();

// Assigns a path to a (closed) shared file; with open_path, the file is
// opened by that path and messages still name the first.
void AssignShared(SharedFile& f, const std::string& path);
void AssignShared(SharedFile& f, const std::string& path, const std::string& open_path);
bool OpenShared(SharedFile& f);
void CloseShared(SharedFile& f);
bool LockHeader(SharedFile& f);
void UnlockHeader(SharedFile& f);
uint16_t LockRange(uint8_t mode, platform::Handle handle, int32_t offset, int32_t length);

void ReadBlock(BinaryFile& file, void* buffer, int32_t position, uint16_t count);
void WriteBlock(BinaryFile& file, const void* buffer, int32_t position, uint16_t count);
// Reads recordSize bytes of record n (counted from 1) into buffer, which must
// hold at least recordSize bytes.
void ReadRecord(SharedFile& f, int32_t n, void* buffer);
int32_t RecordPosition(const SharedFile& f, int32_t n);
int32_t RecordCount(SharedFile& f);

// Told when retries on a file another node holds have waited about a second
// (with the file's DOS path) and again when they end (nullptr), so that a
// display can say what the run is waiting for.
using BusyFileObserver = void (*)(const std::string* path);
void SetBusyFileObserver(BusyFileObserver observer);
BusyFileObserver CurrentBusyFileObserver();

void ReportFileError(const BinaryFile& file, const std::string& operation, int code);

}  // namespace share

#endif  // WICKFOLD_SHARE_SHARED_FILE_H_
