#include "app/file_entries.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/run.h"
#include "app/run_state.h"
#include "app/settings.h"
#include "app/status_screen.h"
#include "bbs/directory.h"
#include "bbs/record_fields.h"
#include "platform/process/exit.h"
#include "platform/screen/screen.h"
#include "share/shared_file.h"
#include "support/big_endian.h"
#include "support/cp437.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {
namespace {

// A 32-bit field of an entry's own packed payload (a BBS record's are read
// through bbs::RecordFields).
inline int32_t PayloadI32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

// Written out byte by byte, so that the compiler makes each one load or
// store (a loop it leaves as eight steps: a million entries pay for it).
inline void PutInt32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline int64_t Int64At(const uint8_t* p) {
  const uint64_t v = uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 |
                     uint64_t{p[3]} << 24 | uint64_t{p[4]} << 32 | uint64_t{p[5]} << 40 |
                     uint64_t{p[6]} << 48 | uint64_t{p[7]} << 56;
  return static_cast<int64_t>(v);
}

inline void PutInt64(uint8_t* p, int64_t value) {
  const auto v = static_cast<uint64_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
  p[4] = static_cast<uint8_t>(v >> 32);
  p[5] = static_cast<uint8_t>(v >> 40);
  p[6] = static_cast<uint8_t>(v >> 48);
  p[7] = static_cast<uint8_t>(v >> 56);
}

// Offsets of the payload's fields: the four texts' lengths, the texts one
// after the other, then (from the tail, EntryTail) the fixed ones.
constexpr int kPLengths = kEntryLengthsAt;  // name, description, extra 1, extra 2
constexpr int kPSize = 0;
constexpr int kPDownloads = 8;
constexpr int kPDate = 12;
constexpr int kPStatus = 15;
static_assert(kPLengths == 0 && kEntryTextsAt == 4 && kEntryTailSize == 16);
// ViewEntry (file_entries.h) reads the fixed fields at these places.
static_assert(kPSize == 0 && kPDownloads == 8 && kPDate == 12 && kPStatus == 15);
constexpr int kCapacities[4] = {kNameCapacity, kDescriptionCapacity, kExtraCapacity,
                                kExtraCapacity};

// Copies a text of at most 64 bytes in a few fixed-size moves: a large
// board copies millions of short texts, and a general copy's set-up would
// be most of the cost.
inline void CopyShort(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n >= 16) {
    std::memcpy(d, s, 16);
    if (n > 32) {
      std::memcpy(d + 16, s + 16, 16);
      if (n > 48) std::memcpy(d + 32, s + 32, 16);
    }
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n > 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// Copies a text of at most 64 bytes in whole 16-byte steps, at least one:
// reads and writes up to 16 bytes past its end (which the caller has), and
// gives the end of the text at `to`.
template <typename To>
[[gnu::always_inline]] inline To* CopyWide(To* to, const void* from, std::size_t n) {
  auto* d = reinterpret_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  std::memcpy(d, s, 16);
  if (n > 16) {
    std::memcpy(d + 16, s + 16, 16);
    if (n > 32) {
      std::memcpy(d + 32, s + 32, 16);
      if (n > 48) std::memcpy(d + 48, s + 48, 16);
    }
  }
  return to + n;
}

// The four texts of a whole payload.
struct PayloadTexts {
  std::string_view name, description, extra1, extra2;
};

inline PayloadTexts TextsOf(const uint8_t* p) {
  const char* name = reinterpret_cast<const char*>(p + kEntryTextsAt);
  const char* description = name + p[kPLengths];
  const char* extra1 = description + p[kPLengths + 1];
  const char* extra2 = extra1 + p[kPLengths + 2];
  return {std::string_view(name, p[kPLengths]),
          std::string_view(description, p[kPLengths + 1]),
          std::string_view(extra1, p[kPLengths + 2]),
          std::string_view(extra2, p[kPLengths + 3])};
}

// The payload's fixed fields, at its tail.
inline void PutFixedFields(uint8_t* tail, int64_t size_bytes, const uint8_t* date,
                           int32_t downloads, uint8_t status) {
  PutInt64(tail + kPSize, size_bytes);
  PutInt32(tail + kPDownloads, downloads);
  tail[kPDate] = date[0];
  tail[kPDate + 1] = date[1];
  tail[kPDate + 2] = date[2];
  tail[kPStatus] = status;
}

// Lays out a payload from its fields; texts longer than their capacities are
// cut to them. Gives the payload's size.
int32_t Encode(std::string_view name, std::string_view description,
               std::string_view extra1, std::string_view extra2, int64_t size_bytes,
               const uint8_t* date, int32_t downloads, uint8_t status, uint8_t* out) {
  uint8_t* at = out + kEntryTextsAt;
  const std::string_view texts[4] = {name, description, extra1, extra2};
  for (int k = 0; k < 4; ++k) {
    const std::size_t length =
        std::min(texts[k].size(), static_cast<std::size_t>(kCapacities[k]));
    out[kPLengths + k] = static_cast<uint8_t>(length);
    CopyShort(at, texts[k].data(), length);
    at += length;
  }
  PutFixedFields(at, size_bytes, date, downloads, status);
  return static_cast<int32_t>(at + kEntryTailSize - out);
}

// A record's four text lengths, each cut to its capacity.
struct RecordLengths {
  uint8_t name, description, extra1, extra2;
  int32_t PayloadSize() const {
    return kEntryFixedSize + name + description + extra1 + extra2;
  }
};

inline RecordLengths LengthsOf(const uint8_t* record) {
  namespace fr = bbs::file_record;
  return {std::min<uint8_t>(record[fr::kName], kNameCapacity),
          std::min<uint8_t>(record[fr::kDescription], kDescriptionCapacity),
          std::min<uint8_t>(record[fr::kExtra1], kExtraCapacity),
          std::min<uint8_t>(record[fr::kExtra2], kExtraCapacity)};
}

// The payload of a record whose lengths are `lengths`, written at out (room
// for exactly lengths.PayloadSize() bytes). Each text is moved in 16-byte
// steps: what one writes past its end the next text, or the fixed fields
// (16 bytes, written last), covers again; and a record's last text ends far
// enough before its 256 bytes do for the reads.
inline void PutRecordPayload(const uint8_t* record, RecordLengths lengths, uint8_t* out) {
  namespace fr = bbs::file_record;
  static_assert(fr::kExtra2 + 1 + kExtraCapacity + 16 <= bbs::kFileRecordSize);
  out[kPLengths] = lengths.name;
  out[kPLengths + 1] = lengths.description;
  out[kPLengths + 2] = lengths.extra1;
  out[kPLengths + 3] = lengths.extra2;
  uint8_t* at = out + kEntryTextsAt;
  at = CopyWide(at, record + fr::kName + 1, lengths.name);
  at = CopyWide(at, record + fr::kDescription + 1, lengths.description);
  at = CopyWide(at, record + fr::kExtra1 + 1, lengths.extra1);
  at = CopyWide(at, record + fr::kExtra2 + 1, lengths.extra2);
  const bbs::RecordFields fields(record, bbs::kFileRecordSize);
  PutFixedFields(at, static_cast<int64_t>(fields.I32(fr::kSizeBlocks)) * 128,
                 record + fr::kDate, fields.I32(fr::kDownloads), record[fr::kStatus]);
}

}  // namespace

int32_t EncodedRecordSize(const uint8_t* record) {
  return LengthsOf(record).PayloadSize();
}

int32_t EncodeRecord(const uint8_t* record, uint8_t* out) {
  // Field by field, straight from the record: Encode's layout, without
  // building the entry's strings (every record of every area comes here).
  const RecordLengths lengths = LengthsOf(record);
  PutRecordPayload(record, lengths, out);
  return lengths.PayloadSize();
}

FileEntry EntryFromRecord(const uint8_t* record) {
  namespace fr = bbs::file_record;
  const bbs::RecordFields fields(record, bbs::kFileRecordSize);
  FileEntry e;
  e.name = fields.Text(fr::kNameText);
  e.description = fields.Text(fr::kDescriptionText);
  e.extra1 = fields.Text(fr::kExtra1Text);
  e.extra2 = fields.Text(fr::kExtra2Text);
  e.sizeBytes = static_cast<int64_t>(fields.I32(fr::kSizeBlocks)) * 128;
  e.year = record[fr::kDate];
  e.month = record[fr::kDate + 1];
  e.day = record[fr::kDate + 2];
  e.downloads = fields.I32(fr::kDownloads);
  e.status = record[fr::kStatus];
  return e;
}

int32_t EncodeEntry(const FileEntry& e, uint8_t* out) {
  const uint8_t date[3] = {e.year, e.month, e.day};
  return Encode(e.name, e.description, e.extra1, e.extra2, e.sizeBytes, date, e.downloads,
                e.status, out);
}

FileEntry DecodeEntry(const uint8_t* in) {
  const PayloadTexts texts = TextsOf(in);
  const uint8_t* tail = EntryTail(in);
  FileEntry e;
  e.name = texts.name;
  e.description = texts.description;
  e.extra1 = texts.extra1;
  e.extra2 = texts.extra2;
  e.sizeBytes = Int64At(tail + kPSize);
  e.year = tail[kPDate];
  e.month = tail[kPDate + 1];
  e.day = tail[kPDate + 2];
  e.downloads = PayloadI32(tail + kPDownloads);
  e.status = tail[kPStatus];
  return e;
}

FileEntryList::~FileEntryList() { FreeAll(); }

bool FileEntryList::WrongOrder(const support::ListNode* a, const support::ListNode* b) {
  // The order key is the order's one definition: two nodes are out of order
  // exactly when the first one's key is the greater.
  support::OrderKeyBytes key_a, key_b;
  OrderKey(a, key_a);
  OrderKey(b, key_b);
  return std::memcmp(key_a.data(), key_b.data(), key_a.size()) > 0;
}

bool FileEntryList::OrderKey(const support::ListNode* node, support::OrderKeyBytes& key) {
  const Settings& s = TheSettings();
  // The key's 16 bytes as two numbers, most significant byte first, made in
  // registers and stored whole: a sort asks this of every node. Byte 0 is 1
  // for an entry (0 for a node without one), the sort field follows.
  uint64_t high = 0, low = 0;
  if (HasEntry(node)) {
    const uint8_t* p = node->payload;
    const uint8_t* tail = p + node->payloadSize - kEntryTailSize;
    switch (s.SortType) {
      case SortOrder::kDate:
        high = uint64_t{1} << 56 | uint64_t{tail[kPDate]} << 48 |
               uint64_t{tail[kPDate + 1]} << 40 | uint64_t{tail[kPDate + 2]} << 32;
        break;
      case SortOrder::kDownloads: {
        // Flipping the sign bit turns signed order into unsigned order.
        const uint32_t v =
            static_cast<uint32_t>(PayloadI32(tail + kPDownloads)) ^ 0x80000000u;
        high = uint64_t{1} << 56 | uint64_t{v} << 24;
        break;
      }
      case SortOrder::kName:
      default: {
        // Zero padding then the length: where one name is a prefix of the
        // other, the longer one's next bytes are either above zero (it wins
        // there) or zeros (the length decides), so the prefix comes first.
        // The name's field is read whole (the fixed fields at least follow
        // it), the bytes past the name cleared: 1, the twelve bytes, the
        // length.
        const std::size_t length = p[kPLengths];
        const uint8_t* name = p + kEntryTextsAt;
        static_assert(kEntryTextsAt + kNameCapacity <= kEntryFixedSize);
        uint64_t first = support::BigEndianAt(name);
        uint64_t last = uint64_t{name[8]} << 24 | uint64_t{name[9]} << 16 |
                        uint64_t{name[10]} << 8 | name[11];
        if (length < 8) first &= length == 0 ? 0 : ~(~uint64_t{0} >> (8 * length));
        if (length < 12)
          last &= length <= 8 ? 0 : ~(~uint64_t{0} >> (8 * (length - 8))) >> 32;
        high = uint64_t{1} << 56 | first >> 8;
        low = (first & 0xFF) << 56 | last << 24 | uint64_t{length} << 16;
        break;
      }
    }
  }
  if (s.ReverseSort) {
    high = ~high;
    low = ~low;
  }
  support::PutBigEndian(key.data(), high);
  support::PutBigEndian(key.data() + 8, low);
  return true;
}

FileEntryList& EntryList() {
  std::optional<FileEntryList>& list = TheRun().entries;
  if (!list) list.emplace();
  return *list;
}

void NewEntryList() {
  // A fresh object, not just FreeAll: the list's remembered sort state must
  // not make the next area's Sort a no-op.
  std::optional<FileEntryList>& list = TheRun().entries;
  list.reset();
  list.emplace();
}

void StartFileEntries() {
  NewEntryList();
  TheRun().listedSince.reset();
}

std::optional<int32_t> EntryDay(uint8_t year, uint8_t month, uint8_t day) {
  const int32_t full_year = 1900 + year;
  const int32_t j = support::JulianDay(month, day, full_year);
  const support::CalendarDate back = support::JulianToDate(j);
  if (month < 1 || month > 12 || back.month != month || back.day != day ||
      back.year != full_year)
    return std::nullopt;
  return j;
}

void SetListedSince(std::optional<int32_t> since) { TheRun().listedSince = since; }

namespace {

bool IsListedDate(const uint8_t* date, int32_t since) {
  const std::optional<int32_t> day = EntryDay(date[0], date[1], date[2]);
  return day && *day >= since;
}

}  // namespace

int32_t CollectArea() {
  int32_t no_entry = 0;
  FileEntryList& list = EntryList();
  RunTotals& t = Totals();
  const std::optional<int32_t> since = TheRun().listedSince;
  int32_t n = share::RecordCount(bbs::DirectorySlot());
  bbs::FileRecordReader records(n);
  // With no display (standard output not a terminal) the counters reach
  // nothing, and a screen does not start or stop showing within an area.
  const bool shown = platform::TheScreen().Shown();
  while (const uint8_t* record = records.Next()) {
    platform::CheckBreak();
    if (record[bbs::file_record::kDeleted] == 255) continue;
    if (since && !IsListedDate(record + bbs::file_record::kDate, *since)) continue;
    // Counted before the entry is offered, so a file the list cannot take
    // still shows in the totals.
    CountLiveFile(t, bbs::RecordFields(record, bbs::kFileRecordSize)
                         .I32(bbs::file_record::kSizeBlocks));
    const RecordLengths lengths = LengthsOf(record);
    uint16_t added = 0;
    if (uint8_t* room = list.AddInPlace(lengths.PayloadSize(), &added))
      PutRecordPayload(record, lengths, room);
    if (added != 0) ++no_entry;
    if (shown) ShowCounters(t.GrandFiles, t.GrandBytes, t.AreaFiles, t.AreaBytes);
  }
  return no_entry;
}

namespace {

// Decimal text of value, right-justified in width with fill; never cut.
// Gives the end.
char* PutAnyNumber(char* out, int64_t value, int width, char fill) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(end - digits);
  if (length < width) {
    std::memset(out, fill, static_cast<std::size_t>(width - length));
    out += width - length;
  }
  std::memcpy(out, digits, static_cast<std::size_t>(length));
  return out + length;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of value (below 10^width) right-justified in width with spaces,
// two digits a step; gives the end. A line has three numbers and a date,
// and a large board has a million lines.
inline char* PutSmallNumber(char* out, uint32_t value, int width) {
  std::memset(out, ' ', static_cast<std::size_t>(width));
  char* at = out + width;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * value, 2);
  } else {
    *--at = static_cast<char>('0' + value);
  }
  return out + width;
}

inline char* PutNumber(char* out, int64_t value, int width) {
  constexpr int64_t kLimits[] = {1,      10,      100,      1000,     10000,
                                 100000, 1000000, 10000000, 100000000};
  if (value >= 0 && width <= 8 && value < kLimits[width])
    return PutSmallNumber(out, static_cast<uint32_t>(value), width);
  return PutAnyNumber(out, value, width, ' ');
}

// MM-DD-YY, each byte zero-padded to two digits; 100 and more keep all theirs.
inline char* PutDate(char* out, uint8_t year, uint8_t month, uint8_t day) {
  if (year < 100 && month < 100 && day < 100) {
    std::memcpy(out, kDigitPairs + 2 * month, 2);
    out[2] = '-';
    std::memcpy(out + 3, kDigitPairs + 2 * day, 2);
    out[5] = '-';
    std::memcpy(out + 6, kDigitPairs + 2 * year, 2);
    return out + 8;
  }
  out = PutAnyNumber(out, month, 2, '0');
  *out++ = '-';
  out = PutAnyNumber(out, day, 2, '0');
  *out++ = '-';
  return PutAnyNumber(out, year, 2, '0');
}

inline char* PutText(char* out, std::string_view text) {
  if (text.size() <= 64) {
    CopyShort(out, text.data(), text.size());
  } else {
    std::memcpy(out, text.data(), text.size());
  }
  return out + text.size();
}

// The most an entry's lines take beside its description and extra lines:
// the name's 15, a size of 20 characters, a space, a date of 11, a count of
// 11, a space, two line breaks with their indents.
constexpr std::size_t kEntryTextFrame = 15 + 20 + 1 + 11 + 11 + 1 + 2 * 4;
static_assert(kEntryTextFrame + kDescriptionCapacity + 2 * kExtraCapacity <=
              kLongestEntryText);

// The entry's lines from its fields, written at out; gives the end. Always
// inlined: with eleven arguments the call itself was a large part of a
// line's cost.
[[gnu::always_inline]] inline char* PutEntryText(
    char* out, std::string_view name, int64_t size_bytes, uint8_t year, uint8_t month,
    uint8_t day, int32_t downloads, std::string_view description, std::string_view extra1,
    std::string_view extra2, uint8_t status) {
  char* const start = out;
  const std::size_t name_length = std::min<std::size_t>(name.size(), 15);
  std::memset(out, ' ', 16);
  CopyShort(out, name.data(), name_length);
  out += 15;
  out = PutNumber(out, size_bytes, 8);
  *out++ = ' ';
  out = PutDate(out, year, month, day);
  out = PutNumber(out, downloads, 5);
  *out++ = ' ';
  out = PutText(out, description);
  if (!extra1.empty()) out = PutText(PutText(out, "\r\n  "), extra1);
  if (!extra2.empty()) out = PutText(PutText(out, "\r\n  "), extra2);
  if (status != 0) start[13] = '+';
  return out;
}

}  // namespace

std::string DateText(uint8_t year, uint8_t month, uint8_t day) {
  char text[16];
  return std::string(text, PutDate(text, year, month, day));
}

std::string FormatEntryLine(const FileEntry& e) {
  std::string text(
      kEntryTextFrame + e.description.size() + e.extra1.size() + e.extra2.size(), '\0');
  char* end = PutEntryText(text.data(), e.name, e.sizeBytes, e.year, e.month, e.day,
                           e.downloads, e.description, e.extra1, e.extra2, e.status);
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

namespace {

// The two digits of k (below 100) as they lie in memory, read as a number.
inline uint64_t DigitPair(unsigned k) {
  uint16_t pair;
  std::memcpy(&pair, kDigitPairs + 2 * k, 2);
  return pair;
}

// The eight digits of value (below 10^8, leading zeros kept) as they lie in
// memory, read as a number on a little-endian host: the number is split
// into halves of four digits, pairs, then digits, each step for every lane
// of the word at once (a division by 100 or 10 as a multiplication and a
// shift, exact for these ranges).
inline uint64_t EightDigits(uint32_t value) {
  const uint64_t fours = value / 10000 | uint64_t{value % 10000} << 32;
  const uint64_t hundreds = (fours * 5243 >> 19) & 0x0000007F0000007Fu;
  const uint64_t pairs = hundreds | (fours - hundreds * 100) << 16;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;
  const uint64_t digits = tens | (pairs - tens * 10) << 8;
  return digits + 0x3030303030303030u;
}

// Digits as EightDigits gives them, the last `width` of them kept, with the
// leading zeros but the last turned into spaces.
inline uint64_t RightJustified(uint64_t digits, int width) {
  digits >>= 8 * (8 - width);
  // The first byte that is not '0' (the last digit always counts as one).
  const uint64_t values = (digits - 0x3030303030303030u) | uint64_t{1}
                                                               << (8 * (width - 1));
  const int zeros = std::countr_zero(values) / 8;
  const uint64_t leading = (uint64_t{1} << (8 * zeros)) - 1;
  return digits - (0x1010101010101010u & leading);  // '0' - ' ' is 0x10
}

inline void PutWord(char* out, uint64_t word) { std::memcpy(out, &word, 8); }

// The columns from the size to the space before the description, for the
// common entry: a size below 10^8, a count below 10^5, the date's bytes
// below 100. Then they have fixed places (the size's eight columns from
// column 16, a space, the date, the count's five, a space). Writes whole
// eight-byte words, up to two bytes past the frame's end.
inline bool PutCommonFrame(char* line, int64_t size_bytes, uint8_t year, uint8_t month,
                           uint8_t day, int32_t downloads) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    if (static_cast<uint64_t>(size_bytes) >= 100000000u ||
        static_cast<uint32_t>(downloads) >= 100000u || year >= 100 || month >= 100 ||
        day >= 100)
      return false;
    PutWord(line + 15, RightJustified(EightDigits(static_cast<uint32_t>(size_bytes)), 8));
    line[23] = ' ';
    PutWord(line + 24, DigitPair(month) | uint64_t{'-'} << 16 | DigitPair(day) << 24 |
                           uint64_t{'-'} << 40 | DigitPair(year) << 48);
    PutWord(line + 32, RightJustified(EightDigits(static_cast<uint32_t>(downloads)), 5) |
                           uint64_t{' '} << 40);
    return true;
  }
}

constexpr char kSixteenSpaces[] = "                ";

}  // namespace

namespace {

// PutEntryText's lines from a whole payload, each text put by put_text
// (out, text, length), which gives the end of what it wrote, and the lines
// joined by line_break (an extra line indented by two spaces). Every text has
// at least 16 bytes of the payload from its start on (the fixed fields follow
// the last), and out has room to spare past the longest line.
template <class PutTextOf>
[[gnu::always_inline]] inline char* PutPayloadLines(const uint8_t* p, char* out,
                                                    std::string_view line_break,
                                                    PutTextOf put_text) {
  const std::size_t name_length = p[kPLengths];
  const std::size_t description_length = p[kPLengths + 1];
  const std::size_t extra1_length = p[kPLengths + 2];
  const std::size_t extra2_length = p[kPLengths + 3];
  const uint8_t* const name = p + kEntryTextsAt;
  const uint8_t* const description = name + name_length;
  const uint8_t* const extra1 = description + description_length;
  const uint8_t* const extra2 = extra1 + extra1_length;
  const uint8_t* const tail = extra2 + extra2_length;
  const int64_t size_bytes = Int64At(tail + kPSize);
  const int32_t downloads = PayloadI32(tail + kPDownloads);
  const uint8_t year = tail[kPDate], month = tail[kPDate + 1], day = tail[kPDate + 2];
  // The name (at most 12 characters) and spaces after it, to column 15 and
  // past. From there on the line's columns are as many bytes as characters,
  // so `line` is where it would start had the name a byte a character.
  char* const name_end = put_text(out, name, name_length);
  std::memcpy(name_end, kSixteenSpaces, 16);
  char* const line = name_end - name_length;
  if (PutCommonFrame(line, size_bytes, year, month, day, downloads)) {
    out = line + 38;
  } else {
    out = line + 15;
    out = PutNumber(out, size_bytes, 8);
    *out++ = ' ';
    out = PutDate(out, year, month, day);
    out = PutNumber(out, downloads, 5);
    *out++ = ' ';
  }
  out = put_text(out, description, description_length);
  if (extra1_length != 0) {
    out = PutText(out, line_break);
    out = put_text(PutText(out, "  "), extra1, extra1_length);
  }
  if (extra2_length != 0) {
    out = PutText(out, line_break);
    out = put_text(PutText(out, "  "), extra2, extra2_length);
  }
  if (tail[kPStatus] != 0) line[13] = '+';
  return out;
}

}  // namespace

// The texts as they are, in whole 16-byte moves.
char* PutPayloadText(const uint8_t* p, char* out) {
  static_assert(kEntryTextFrame + kDescriptionCapacity + 2 * kExtraCapacity + 16 <=
                kLongestEntryText);
  return PutPayloadLines(p, out, "\r\n",
                         [](char* to, const uint8_t* text, std::size_t length) {
                           return CopyWide(to, text, length);
                         });
}

// The texts' bytes as their glyphs, plain ASCII 16 bytes a step.
char* PutPayloadUtf8(const uint8_t* p, char* out) {
  return PutPayloadLines(
      p, out, "\n", [](char* to, const uint8_t* text, std::size_t length) {
        return support::PutMappedReadingPast<>(
            to, std::string_view(reinterpret_cast<const char*>(text), length),
            support::kCp437Utf8Glyphs);
      });
}

std::string PayloadText(const uint8_t* p) {
  char text[kLongestEntryText];
  return std::string(text, PutPayloadText(p, text));
}

}  // namespace app
