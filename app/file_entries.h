// File entries: the listed fields of one live file record, the per-area list
// that holds them, its sort order, and the collection loop.
#ifndef WICKFOLD_APP_FILE_ENTRIES_H_
#define WICKFOLD_APP_FILE_ENTRIES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/sortable_list.h"

namespace app {

// The listed fields of one file record.
struct FileEntry {
  std::string name;         // capacity 12
  std::string description;  // capacity 40
  std::string extra1;       // capacity 60
  std::string extra2;       // capacity 60
  int64_t sizeBytes = 0;    // size in blocks × 128, in 64 bits so it never wraps
  uint8_t year = 0, month = 0, day = 0;
  int32_t downloads = 0;
  uint8_t status = 0;
};

inline constexpr int kNameCapacity = 12;
inline constexpr int kDescriptionCapacity = 40;
inline constexpr int kExtraCapacity = 60;

// Builds an entry from the first 256 bytes of a file record; strings are cut
// to their capacities.
FileEntry EntryFromRecord(const uint8_t* record);

// Payload encoding of an entry: the lengths of name, description and the
// two extra lines (a byte each), then those texts one after the other, each
// cut to its capacity, then the fixed fields: size in bytes (64-bit),
// download count (32-bit), date (year, month, day), status; numbers
// little-endian. A payload is as long as its texts make it: kEntryFixedSize +
// their lengths, at most kLargestEntrySize. The fixed fields last mean that
// 16 bytes can be read from any text's start (or past its end) without
// leaving the payload, so texts are moved in whole 16-byte steps.
inline constexpr int kEntryFixedSize = 20;
inline constexpr int kEntryLengthsAt = 0;
inline constexpr int kEntryTextsAt = 4;
inline constexpr int kEntryTailSize = kEntryFixedSize - kEntryTextsAt;
inline constexpr int kLargestEntrySize =
    kEntryFixedSize + kNameCapacity + kDescriptionCapacity + 2 * kExtraCapacity;
// Encode into out (room for kLargestEntrySize bytes); both give the size.
int32_t EncodeEntry(const FileEntry& e, uint8_t* out);
// EncodeEntry(EntryFromRecord(record)) in one step; EncodedRecordSize is
// the size it will give. EncodeRecord writes no byte past that size.
int32_t EncodeRecord(const uint8_t* record, uint8_t* out);
int32_t EncodedRecordSize(const uint8_t* record);
// The entry of a whole payload.
FileEntry DecodeEntry(const uint8_t* in);
// The same fields read in place: the texts point into the payload.
struct EntryView {
  std::string_view name, description, extra1, extra2;
  int64_t sizeBytes = 0;
  uint8_t year = 0, month = 0, day = 0;
  int32_t downloads = 0;
  uint8_t status = 0;
};
// Where a whole payload's fixed fields start.
inline const uint8_t* EntryTail(const uint8_t* in) {
  const uint8_t* lengths = in + kEntryLengthsAt;
  return in + kEntryTextsAt + lengths[0] + lengths[1] + lengths[2] + lengths[3];
}
// Inline: the editions read every entry through it.
inline EntryView ViewEntry(const uint8_t* in) {
  const uint8_t* tail = EntryTail(in);
  // Spelled out byte by byte, which the compiler makes one load each.
  const auto little = [tail](int at, int bytes) {
    uint64_t v = uint64_t{tail[at]} | uint64_t{tail[at + 1]} << 8 |
                 uint64_t{tail[at + 2]} << 16 | uint64_t{tail[at + 3]} << 24;
    if (bytes == 8)
      v |= uint64_t{tail[at + 4]} << 32 | uint64_t{tail[at + 5]} << 40 |
           uint64_t{tail[at + 6]} << 48 | uint64_t{tail[at + 7]} << 56;
    return v;
  };
  const uint8_t* lengths = in + kEntryLengthsAt;
  const char* text = reinterpret_cast<const char*>(in + kEntryTextsAt);
  EntryView e;
  e.name = std::string_view(text, lengths[0]);
  e.description = std::string_view(text += lengths[0], lengths[1]);
  e.extra1 = std::string_view(text += lengths[1], lengths[2]);
  e.extra2 = std::string_view(text + lengths[2], lengths[3]);
  e.sizeBytes = static_cast<int64_t>(little(0, 8));
  e.downloads = static_cast<int32_t>(static_cast<uint32_t>(little(8, 4)));
  e.year = tail[12];
  e.month = tail[13];
  e.day = tail[14];
  e.status = tail[15];
  return e;
}
// The size of a whole payload, from the lengths it holds.
inline int32_t WholeEntrySize(const uint8_t* payload) {
  const uint8_t* lengths = payload + kEntryLengthsAt;
  return kEntryFixedSize + lengths[0] + lengths[1] + lengths[2] + lengths[3];
}
// True when the bytes are a whole payload: texts within their capacities,
// the size theirs. A node left without its payload (memory ran out) holds
// none, and gets no line.
inline bool IsWholeEntry(const uint8_t* payload, int32_t size) {
  if (payload == nullptr || size < kEntryFixedSize) return false;
  const uint8_t* lengths = payload + kEntryLengthsAt;
  if (lengths[0] > kNameCapacity || lengths[1] > kDescriptionCapacity ||
      lengths[2] > kExtraCapacity || lengths[3] > kExtraCapacity)
    return false;
  return size == WholeEntrySize(payload);
}
// The length of a whole payload's first or second extra line (`which` 1 or
// 2); 0 when it has none.
inline std::size_t PayloadExtraLength(const uint8_t* payload, int which) {
  return payload[kEntryLengthsAt + 1 + which];
}
inline bool HasEntry(const support::ListNode* node) {
  return node != nullptr && IsWholeEntry(node->payload, node->payloadSize);
}

// The per-area list of entries. Its order comes from the settings alone
// (SortType, ReverseSort). A node left without its payload sorts below every
// entry and has no text.
class FileEntryList : public support::SortableList {
 public:
  // True when key(a) > key(b) for OrderKey's keys: the key is the order.
  bool WrongOrder(const support::ListNode* a, const support::ListNode* b) override;
  ~FileEntryList() override;

 protected:
  // The sort key, as bytes: a leading 1 for a whole entry
  // (0 for a node without its payload, all else 0 too), then the name padded
  // with zero bytes to 12 and its length, or year, month, day, or the
  // download count with its sign bit flipped, big-endian. ReverseSort
  // inverts every byte.
  bool OrderKey(const support::ListNode* node, support::OrderKeyBytes& key) override;
};

// The run's single entry list.
FileEntryList& EntryList();
// Replaces the entry list with a newly constructed, empty one (its entries
// released, its sort state new), as at the start of every area.
void NewEntryList();
// Start-up: an empty entry list.
void StartFileEntries();

// Reads the open area directory's records into the run totals and the list.
// Returns how many of the files counted got no entry for lack of memory
// (they have no line in the list).
int32_t CollectArea();

// An entry's date as a Julian day number, the year byte counting from 1900
// (91 is 1991, 126 is 2026); nothing for a date on no calendar day (month 0,
// 31 June, 29 February 1991, ...).
std::optional<int32_t> EntryDay(uint8_t year, uint8_t month, uint8_t day);
// True when EntryDay gives a day: the same calendar, without the day number.
inline bool IsEntryDay(uint8_t year, uint8_t month, uint8_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  if (month != 2)
    return day <= (month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
  const int full_year = 1900 + year;
  const bool leap = full_year % 4 == 0 && (full_year % 100 != 0 || full_year % 400 == 0);
  return day <= (leap ? 29 : 28);
}
// A list of new files: CollectArea passes over a record dated before `since`
// (or on no calendar day) as over a deleted one, neither counted nor listed.
// Nothing (the start): every live record.
void SetListedSince(std::optional<int32_t> since);

// The entry's one to three lines, joined by CR LF.
std::string FormatEntryLine(const FileEntry& e);
// The same text straight from a whole payload.
std::string PayloadText(const uint8_t* payload);
// The most bytes a whole payload's text takes.
inline constexpr std::size_t kLongestEntryText = 256;
// Writes a whole payload's text at out, which has room for kLongestEntryText
// bytes; gives the end.
char* PutPayloadText(const uint8_t* payload, char* out);
// The same lines in UTF-8, every byte of the texts as its glyph, joined by a
// line feed alone; out has room for kLongestEntryUtf8 bytes.
inline constexpr std::size_t kLongestEntryUtf8 = 3 * kLongestEntryText + 32;
char* PutPayloadUtf8(const uint8_t* payload, char* out);
// MM-DD-YY; a byte of 100 or more is written with all its digits.
std::string DateText(uint8_t year, uint8_t month, uint8_t day);

}  // namespace app

#endif  // WICKFOLD_APP_FILE_ENTRIES_H_
