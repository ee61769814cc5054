// Area file directories: one open at a time in the directory slot.
#ifndef WICKFOLD_BBS_DIRECTORY_H_
#define WICKFOLD_BBS_DIRECTORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/record_fields.h"
#include "share/shared_file.h"

namespace bbs {

inline constexpr int kFileRecordSize = 256;

// The file record's fields: their offsets, and the texts' capacities.
namespace file_record {
inline constexpr int kDeleted = 0;  // 255 for a deleted file
inline constexpr int kName = 17;
inline constexpr int kDescription = 30;
inline constexpr int kExtra1 = 71;
inline constexpr int kExtra2 = 132;
inline constexpr int kSizeBlocks = 194;  // signed 32-bit
inline constexpr int kDate = 204;        // year, month, day bytes
inline constexpr int kDownloads = 207;   // signed 32-bit
inline constexpr int kStatus = 214;
inline constexpr TextField kNameText{kName, 12};
inline constexpr TextField kDescriptionText{kDescription, 40};
inline constexpr TextField kExtra1Text{kExtra1, 60};
inline constexpr TextField kExtra2Text{kExtra2, 60};
}  // namespace file_record

// Start-up: copies the closed template into the slot and installs the
// end-of-run step that closes a directory left open.
void StartDirectorySlot();

bool OpenAreaDirectory(const std::string& area_name);
// The records 1 to count of the open directory, in order, read many at a
// time (as many as fit in 65,535 bytes, at most 255). Each is given as 256
// bytes: zero-filled past the record size, and of a longer record its first
// 256. A record is valid until the next call of Next. A position past what
// a 32-bit offset reaches is the short-read error: "READ Error 100" and the
// run stops (2).
class FileRecordReader {
 public:
  explicit FileRecordReader(int32_t count) : count_(count) {}
  // The next record's 256 bytes, or nullptr after the last.
  const uint8_t* Next();

 private:
  int32_t count_;
  int32_t next_ = 1;         // the number of the record Next gives
  int32_t block_first_ = 1;  // the number of the first record in block_
  int32_t block_count_ = 0;  // records in block_
  std::vector<uint8_t> block_;
  uint8_t record_[kFileRecordSize] = {};
};
void CloseAreaDirectory();
// True when the last OpenAreaDirectory refused the area's path (a NUL or
// another control byte, a path that leads out of the BBS); it has warned.
bool AreaPathRefused();
share::SharedFile& DirectorySlot();

// The number of file records of the open directory: RecordCount of the slot,
// but 0 when no directory is open or its header is damaged (record size 0,
// negative data start, data start past the end).
int32_t DirectoryRecordCount();
// The 256-byte header block of the directory opened last (file offsets 12 to
// 267).
const uint8_t* DirectoryHeader();

}  // namespace bbs

#endif  // WICKFOLD_BBS_DIRECTORY_H_
