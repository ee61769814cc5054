// File entries: the listed fields of one live file record, the per-area list
// that holds them, its sort order, and the collection loop.
#ifndef WICKFOLD_APP_FILE_ENTRIES_H_
#define WICKFOLD_APP_FILE_ENTRIES_H_

#include <cstdint>
#include <string>

#include "support/sortable_list.h"

namespace app {

// The fixed 188-byte payload layout (size widened to 64 bits: 192 bytes).
struct FileEntry {
  std::string name;         // capacity 12
  std::string description;  // capacity 40
  std::string extra1;       // capacity 60
  std::string extra2;       // capacity 60
  int64_t sizeBytes = 0;
  uint8_t year = 0, month = 0, day = 0;
  int32_t downloads = 0;
  uint8_t status = 0;
};

// Builds an entry from the first 256 bytes of a file record.
FileEntry EntryFromRecord(const uint8_t* record);
// Payload encoding of an entry.
inline constexpr int kFileEntrySize = 192;
void EncodeEntry(const FileEntry& e, uint8_t* out);
FileEntry DecodeEntry(const uint8_t* in);

class FileEntryList : public support::SortableList {
 public:
  ~FileEntryList() override;
  bool WrongOrder(support::ListNode* a, support::ListNode* b, bool ascending) override;
  std::string NodeText(support::ListNode* node, int32_t a, int32_t b) override;
};

FileEntryList& EntryList();

// Reads the open area directory's records into the totals and the list.
void CollectArea();

// The entry's one to three lines, joined by CR LF.
std::string FormatEntryLine(const FileEntry& e);
std::string DateText(uint8_t year, uint8_t month, uint8_t day);

}  // namespace app

#endif  // WICKFOLD_APP_FILE_ENTRIES_H_
