#include "app/file_entries.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/run.h"
#include "app/settings.h"
#include "app/status_screen.h"
#include "host/directory.h"
#include "platform/exit.h"
#include "share/shared_file.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {
namespace {

std::optional<FileEntryList> g_list;
std::optional<int32_t> g_listed_since;

int32_t Int32At(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

void PutInt32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int64_t Int64At(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<int64_t>(v);
}

void PutInt64(uint8_t* p, int64_t value) {
  uint64_t v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A length-prefixed string field of the given capacity; the length byte is
// not trusted beyond the capacity.
std::string StringAt(const uint8_t* p, int capacity) {
  int length = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1),
                     static_cast<std::size_t>(length));
}

void PutString(uint8_t* p, const std::string& s, int capacity) {
  std::size_t length =
      std::min<std::size_t>(s.size(), static_cast<std::size_t>(capacity));
  p[0] = static_cast<uint8_t>(length);
  std::fill(p + 1, p + 1 + capacity, uint8_t{0});
  std::copy_n(s.data(), length, p + 1);
}

// Offsets of the payload's fields.
constexpr int kPName = 0;
constexpr int kPDescription = kPName + 1 + kNameCapacity;
constexpr int kPExtra1 = kPDescription + 1 + kDescriptionCapacity;
constexpr int kPExtra2 = kPExtra1 + 1 + kExtraCapacity;
constexpr int kPSize = kPExtra2 + 1 + kExtraCapacity;
constexpr int kPDate = kPSize + 8;
constexpr int kPDownloads = kPDate + 3;
constexpr int kPStatus = kPDownloads + 4;
static_assert(kPStatus + 1 == kFileEntrySize);

// -1, 0 or 1 as payload a's key is below, equal to or above payload b's.
// Works on the encoded bytes, so sorting costs no decoding.
int CompareKeys(const uint8_t* a, const uint8_t* b, char sort_type) {
  switch (sort_type) {
    case 'D':
      // Year, month, day: unsigned bytes in that order.
      for (int i = kPDate; i < kPDate + 3; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
      return 0;
    case 'T': {
      int32_t da = Int32At(a + kPDownloads);
      int32_t db = Int32At(b + kPDownloads);
      return da < db ? -1 : (da > db ? 1 : 0);
    }
    default: {
      // Byte strings, unsigned, a prefix before every longer name.
      int la = std::min<int>(a[kPName], kNameCapacity);
      int lb = std::min<int>(b[kPName], kNameCapacity);
      // memcmp compares bytes as unsigned values.
      int c = std::memcmp(a + kPName + 1, b + kPName + 1,
                          static_cast<std::size_t>(std::min(la, lb)));
      if (c != 0) return c < 0 ? -1 : 1;
      return la < lb ? -1 : (la > lb ? 1 : 0);
    }
  }
}

}  // namespace

void EncodeRecord(const uint8_t* record, uint8_t* out) {
  namespace fr = host::file_record;
  // Field by field, without building the entry's strings.
  auto put_string = [&](int from, int to, int capacity) {
    int length = std::min<int>(record[from], capacity);
    out[to] = static_cast<uint8_t>(length);
    std::copy_n(record + from + 1, length, out + to + 1);
    std::fill(out + to + 1 + length, out + to + 1 + capacity, uint8_t{0});
  };
  put_string(fr::kName, kPName, kNameCapacity);
  put_string(fr::kDescription, kPDescription, kDescriptionCapacity);
  put_string(fr::kExtra1, kPExtra1, kExtraCapacity);
  put_string(fr::kExtra2, kPExtra2, kExtraCapacity);
  PutInt64(out + kPSize, static_cast<int64_t>(Int32At(record + fr::kSizeBlocks)) * 128);
  std::copy_n(record + fr::kDate, 3, out + kPDate);
  std::copy_n(record + fr::kDownloads, 4, out + kPDownloads);
  out[kPStatus] = record[fr::kStatus];
}

FileEntry EntryFromRecord(const uint8_t* record) {
  namespace fr = host::file_record;
  FileEntry e;
  e.name = StringAt(record + fr::kName, kNameCapacity);
  e.description = StringAt(record + fr::kDescription, kDescriptionCapacity);
  e.extra1 = StringAt(record + fr::kExtra1, kExtraCapacity);
  e.extra2 = StringAt(record + fr::kExtra2, kExtraCapacity);
  e.sizeBytes = static_cast<int64_t>(Int32At(record + fr::kSizeBlocks)) * 128;
  e.year = record[fr::kDate];
  e.month = record[fr::kDate + 1];
  e.day = record[fr::kDate + 2];
  e.downloads = Int32At(record + fr::kDownloads);
  e.status = record[fr::kStatus];
  return e;
}

void EncodeEntry(const FileEntry& e, uint8_t* out) {
  PutString(out + kPName, e.name, kNameCapacity);
  PutString(out + kPDescription, e.description, kDescriptionCapacity);
  PutString(out + kPExtra1, e.extra1, kExtraCapacity);
  PutString(out + kPExtra2, e.extra2, kExtraCapacity);
  PutInt64(out + kPSize, e.sizeBytes);
  out[kPDate] = e.year;
  out[kPDate + 1] = e.month;
  out[kPDate + 2] = e.day;
  PutInt32(out + kPDownloads, e.downloads);
  out[kPStatus] = e.status;
}

FileEntry DecodeEntry(const uint8_t* in) {
  FileEntry e;
  e.name = StringAt(in + kPName, kNameCapacity);
  e.description = StringAt(in + kPDescription, kDescriptionCapacity);
  e.extra1 = StringAt(in + kPExtra1, kExtraCapacity);
  e.extra2 = StringAt(in + kPExtra2, kExtraCapacity);
  e.sizeBytes = Int64At(in + kPSize);
  e.year = in[kPDate];
  e.month = in[kPDate + 1];
  e.day = in[kPDate + 2];
  e.downloads = Int32At(in + kPDownloads);
  e.status = in[kPStatus];
  return e;
}

FileEntryList::~FileEntryList() { FreeAll(); }

bool FileEntryList::WrongOrder(support::ListNode* a, support::ListNode* b, bool) {
  // A node without its payload (memory ran out) holds the smallest key.
  bool a_whole = a->payload != nullptr && a->payloadSize == kFileEntrySize;
  bool b_whole = b->payload != nullptr && b->payloadSize == kFileEntrySize;
  if (!a_whole || !b_whole) {
    if (a_whole == b_whole) return false;
    bool a_greater = a_whole;
    return TheSettings().ReverseSort ? !a_greater : a_greater;
  }
  // The keys are read where the payloads lie: a sort makes millions of
  // these calls and copying both payloads out would dominate them.
  const Settings& s = TheSettings();
  int c = CompareKeys(a->payload, b->payload, s.SortType);
  return s.ReverseSort ? c < 0 : c > 0;
}

bool FileEntryList::OrderKey(const support::ListNode* node, bool,
                             support::OrderKeyBytes& key) {
  const Settings& s = TheSettings();
  key.fill(0);
  if (node->payload != nullptr && node->payloadSize == kFileEntrySize) {
    const uint8_t* p = node->payload;
    key[0] = 1;
    switch (s.SortType) {
      case 'D':
        std::copy_n(p + kPDate, 3, key.begin() + 1);
        break;
      case 'T': {
        // Flipping the sign bit turns signed order into unsigned order.
        uint32_t v = static_cast<uint32_t>(Int32At(p + kPDownloads)) ^ 0x80000000u;
        for (int i = 0; i < 4; ++i)
          key[static_cast<std::size_t>(1 + i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
        break;
      }
      default: {
        // Zero padding then the length: where one name is a prefix of the
        // other, the longer one's next bytes are either above zero (it wins
        // there) or zeros (the length decides), so the prefix comes first.
        int length = std::min<int>(p[kPName], kNameCapacity);
        std::copy_n(p + kPName + 1, length, key.begin() + 1);
        key[1 + kNameCapacity] = static_cast<uint8_t>(length);
        break;
      }
    }
  }
  if (s.ReverseSort) {
    for (uint8_t& b : key) b = static_cast<uint8_t>(255 - b);
  }
  return true;
}

std::string FileEntryList::NodeText(support::ListNode* node, int32_t, int32_t) {
  if (PayloadSize(node) != kFileEntrySize) return std::string();
  return PayloadText(node->payload);
}

FileEntryList& EntryList() {
  if (!g_list) g_list.emplace();
  return *g_list;
}

void NewEntryList() {
  // A fresh object, not just FreeAll: the list's remembered sort state must
  // not make the next area's Sort a no-op.
  g_list.reset();
  g_list.emplace();
}

void StartFileEntries() {
  NewEntryList();
  g_listed_since.reset();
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

void SetListedSince(std::optional<int32_t> since) { g_listed_since = since; }

namespace {

bool IsListedDate(const uint8_t* date) {
  const std::optional<int32_t> day = EntryDay(date[0], date[1], date[2]);
  return day && *day >= *g_listed_since;
}

}  // namespace

int32_t CollectArea() {
  int32_t no_entry = 0;
  FileEntryList& list = EntryList();
  RunTotals& t = Totals();
  int32_t n = share::RecordCount(host::DirectorySlot());
  uint8_t record[host::kFileRecordSize];
  uint8_t payload[kFileEntrySize];
  for (int32_t i = 1; i <= n; ++i) {
    platform::CheckBreak();
    host::ReadFileRecord(i, record);
    if (record[host::file_record::kDeleted] == 255) continue;
    if (g_listed_since && !IsListedDate(record + host::file_record::kDate)) continue;
    // Counted before the entry is offered, so a file the list cannot take
    // still shows in the totals.
    CountLiveFile(Int32At(record + host::file_record::kSizeBlocks));
    EncodeRecord(record, payload);
    if (list.Add(payload, kFileEntrySize) != 0) ++no_entry;
    ShowCounters(t.GrandFiles, t.GrandBytes, t.AreaFiles, t.AreaBytes);
  }
  return no_entry;
}

namespace {

// Decimal text of value, right-justified in width with fill (never cut).
void AppendNumber(std::string& out, int64_t value, int width, char fill) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(end - digits);
  if (length < width) out.append(static_cast<std::size_t>(width - length), fill);
  out.append(digits, end);
}

// MM-DD-YY, each byte zero-padded to two digits; 100 and more keep all theirs.
void AppendDate(std::string& out, uint8_t year, uint8_t month, uint8_t day) {
  AppendNumber(out, month, 2, '0');
  out += '-';
  AppendNumber(out, day, 2, '0');
  out += '-';
  AppendNumber(out, year, 2, '0');
}

// The entry's lines from its fields. Built in one string, since a large BBS
// formats a million of these.
std::string EntryText(std::string_view name, int64_t size_bytes, uint8_t year,
                      uint8_t month, uint8_t day, int32_t downloads,
                      std::string_view description, std::string_view extra1,
                      std::string_view extra2, uint8_t status) {
  std::string text;
  text.reserve(80 + extra1.size() + extra2.size() + 8);
  text.append(name.substr(0, 15));
  text.append(15 - std::min<std::size_t>(name.size(), 15), ' ');
  AppendNumber(text, size_bytes, 8, ' ');
  text += ' ';
  AppendDate(text, year, month, day);
  AppendNumber(text, downloads, 5, ' ');
  text += ' ';
  text.append(description);
  if (!extra1.empty()) text.append("\r\n  ").append(extra1);
  if (!extra2.empty()) text.append("\r\n  ").append(extra2);
  if (status != 0) text[13] = '+';
  return text;
}

std::string_view StringViewAt(const uint8_t* p, int capacity) {
  return std::string_view(reinterpret_cast<const char*>(p + 1),
                          static_cast<std::size_t>(std::min<int>(p[0], capacity)));
}

}  // namespace

std::string DateText(uint8_t year, uint8_t month, uint8_t day) {
  std::string text;
  AppendDate(text, year, month, day);
  return text;
}

std::string FormatEntryLine(const FileEntry& e) {
  return EntryText(e.name, e.sizeBytes, e.year, e.month, e.day, e.downloads,
                   e.description, e.extra1, e.extra2, e.status);
}

std::string PayloadText(const uint8_t* p) {
  return EntryText(StringViewAt(p + kPName, kNameCapacity), Int64At(p + kPSize),
                   p[kPDate], p[kPDate + 1], p[kPDate + 2], Int32At(p + kPDownloads),
                   StringViewAt(p + kPDescription, kDescriptionCapacity),
                   StringViewAt(p + kPExtra1, kExtraCapacity),
                   StringViewAt(p + kPExtra2, kExtraCapacity), p[kPStatus]);
}

}  // namespace app
