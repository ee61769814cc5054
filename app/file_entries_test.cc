#include "app/file_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/settings.h"
#include "bbs/directory.h"
#include "support/cp437.h"

namespace app {
namespace {

FileEntry Entry(std::string name, int64_t size, uint8_t y, uint8_t m, uint8_t d,
                int32_t downloads, std::string description, uint8_t status = 0,
                std::string extra1 = "", std::string extra2 = "") {
  FileEntry e;
  e.name = std::move(name);
  e.sizeBytes = size;
  e.year = y;
  e.month = m;
  e.day = d;
  e.downloads = downloads;
  e.description = std::move(description);
  e.status = status;
  e.extra1 = std::move(extra1);
  e.extra2 = std::move(extra2);
  return e;
}

TEST(FileEntriesTest, FormatEntryLine) {
  struct Case {
    const char* what;
    FileEntry entry;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", Entry("README.TXT", 1280, 91, 7, 4, 42, "Read me first"),
       "README.TXT         1280 07-04-91   42 Read me first"},
      {"status flag on a 12-character name lands in column 14",
       Entry("ABCDEFGH.ZIP", 128, 93, 12, 31, 0, "Twelve", 1),
       "ABCDEFGH.ZIP +      128 12-31-93    0 Twelve"},
      {"any non-zero status byte sets the flag", Entry("A", 0, 0, 1, 1, 7, "", 200),
       "A            +        0 01-01-00    7 "},
      {"both extra lines",
       Entry("X.ARC", 256, 90, 1, 2, 3, "Desc", 0, "more", "and more"),
       "X.ARC               256 01-02-90    3 Desc\r\n  more\r\n  and more"},
      {"only the second extra line",
       Entry("X.ARC", 256, 90, 1, 2, 3, "Desc", 0, "", "second"),
       "X.ARC               256 01-02-90    3 Desc\r\n  second"},
      {"wide numbers push the columns, nothing is cut",
       Entry("BIG.ISO", 123456789012, 99, 3, 9, 1234567, "Huge"),
       "BIG.ISO        123456789012 03-09-991234567 Huge"},
      {"a year byte of 100 or more is written whole",
       Entry("Y.TXT", 128, 100, 5, 6, 1, "d"),
       "Y.TXT               128 05-06-100    1 d"},
      {"negative values keep their sign", Entry("N.TXT", -256, 91, 1, 1, -5, "neg"),
       "N.TXT              -256 01-01-91   -5 neg"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatEntryLine(c.entry), c.expected) << c.what;
}

TEST(FileEntriesTest, DateText) {
  struct Case {
    uint8_t y, m, d;
    const char* expected;
  };
  const Case cases[] = {{91, 7, 4, "07-04-91"},
                        {0, 12, 31, "12-31-00"},
                        {100, 1, 2, "01-02-100"},
                        {99, 0, 0, "00-00-99"},
                        {255, 255, 255, "255-255-255"}};
  for (const Case& c : cases) EXPECT_EQ(DateText(c.y, c.m, c.d), c.expected);
}

// A 256-byte file record with the given fields; lengths as stored, so a
// damaged length byte can be written.
struct Record {
  uint8_t bytes[bbs::kFileRecordSize] = {};
  void String(int offset, int stored_length, const std::string& chars) {
    bytes[offset] = static_cast<uint8_t>(stored_length);
    std::memcpy(bytes + offset + 1, chars.data(), chars.size());
  }
  void Int32(int offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

TEST(FileEntriesTest, EntryFromRecordDecodesLittleEndianAndCutsToCapacity) {
  namespace fr = bbs::file_record;
  Record r;
  // The name's length byte claims 200 characters: only its 12 are taken.
  r.String(fr::kName, 200, "LONGNAME.ZIP");
  r.String(fr::kDescription, 40, std::string(40, 'd'));
  r.String(fr::kExtra1, 255, std::string(60, 'e'));
  r.String(fr::kExtra2, 3, "xyz");
  r.Int32(fr::kSizeBlocks, 0x01020304);
  r.bytes[fr::kDate] = 200;
  r.bytes[fr::kDate + 1] = 13;
  r.bytes[fr::kDate + 2] = 32;
  r.Int32(fr::kDownloads, 0xFFFFFFFE);  // -2
  r.bytes[fr::kStatus] = 7;
  FileEntry e = EntryFromRecord(r.bytes);
  EXPECT_EQ(e.name, "LONGNAME.ZIP");
  EXPECT_EQ(e.description, std::string(40, 'd'));
  EXPECT_EQ(e.extra1, std::string(60, 'e'));
  EXPECT_EQ(e.extra2, "xyz");
  EXPECT_EQ(e.sizeBytes, int64_t{0x01020304} * 128);
  EXPECT_EQ(e.year, 200);
  EXPECT_EQ(e.month, 13);
  EXPECT_EQ(e.day, 32);
  EXPECT_EQ(e.downloads, -2);
  EXPECT_EQ(e.status, 7);

  // The one-step encoding used while collecting gives the same payload.
  uint8_t slow[kLargestEntrySize];
  uint8_t fast[kLargestEntrySize];
  const int32_t size = EncodeEntry(e, slow);
  ASSERT_EQ(EncodeRecord(r.bytes, fast), size);
  EXPECT_EQ(EncodedRecordSize(r.bytes), size);
  EXPECT_EQ(size, kEntryFixedSize + 12 + 40 + 60 + 3);
  EXPECT_EQ(std::memcmp(slow, fast, static_cast<std::size_t>(size)), 0);
  EXPECT_TRUE(IsWholeEntry(fast, size));

  // Blocks × 128 does not wrap at 32 bits, and a negative count stays negative.
  r.Int32(fr::kSizeBlocks, 0x7FFFFFFF);
  EXPECT_EQ(EntryFromRecord(r.bytes).sizeBytes, int64_t{0x7FFFFFFF} * 128);
  r.Int32(fr::kSizeBlocks, 0xFFFFFFFF);
  EXPECT_EQ(EntryFromRecord(r.bytes).sizeBytes, -128);

  // The payload keeps every field.
  uint8_t payload[kLargestEntrySize];
  FileEntry big = Entry("Z", int64_t{1} << 40, 1, 2, 3, -7, "desc", 9, "one", "two");
  EXPECT_EQ(EncodeEntry(big, payload), kEntryFixedSize + 1 + 4 + 3 + 3);
  FileEntry back = DecodeEntry(payload);
  EXPECT_EQ(FormatEntryLine(back), FormatEntryLine(big));
  EXPECT_EQ(back.sizeBytes, big.sizeBytes);
}

// The payload's text, written in whole 16-byte moves with a fixed-column
// path for the common numbers, against the entry's text written field by
// field: every byte value at every text length, the numbers around each
// limit of the fixed columns and of their types, every date byte that
// changes the date's width. The payload path writes nothing past its room,
// and a record's payload nothing past its size.
TEST(FileEntriesTest, PayloadTextAndRecordPayloadMatchTheFieldByFieldOnes) {
  constexpr int64_t kSizes[] = {std::numeric_limits<int64_t>::min(),
                                -128,
                                -1,
                                0,
                                7,
                                128,
                                99999999,
                                100000000,
                                int64_t{0x7FFFFFFF} * 128,
                                std::numeric_limits<int64_t>::max()};
  constexpr int32_t kCounts[] = {
      std::numeric_limits<int32_t>::min(), -1, 0, 9, 10, 99999, 100000,
      std::numeric_limits<int32_t>::max()};
  constexpr uint8_t kDateBytes[] = {0, 1, 9, 10, 99, 100, 255};
  std::mt19937 random(20270104);
  const auto text = [&](std::size_t length) {
    std::string t(length, '\0');
    for (char& c : t) c = static_cast<char>(random());
    return t;
  };
  std::vector<FileEntry> entries;
  for (int64_t size : kSizes)
    for (int32_t count : kCounts)
      entries.push_back(Entry(text(random() % 13), size, static_cast<uint8_t>(random()),
                              static_cast<uint8_t>(random()),
                              static_cast<uint8_t>(random()), count, text(random() % 41),
                              static_cast<uint8_t>(random() % 3)));
  for (int k = 0; k < 2000; ++k)
    entries.push_back(Entry("R", static_cast<int64_t>(random() % 100000000),
                            static_cast<uint8_t>(random() % 100),
                            static_cast<uint8_t>(random() % 100),
                            static_cast<uint8_t>(random() % 100),
                            static_cast<int32_t>(random() % 100000), "r"));
  for (uint8_t y : kDateBytes)
    for (uint8_t m : kDateBytes)
      for (uint8_t d : kDateBytes) entries.push_back(Entry("D", 128, y, m, d, 1, "x"));
  for (std::size_t name = 0; name <= kNameCapacity; ++name)
    for (std::size_t description = 0; description <= kDescriptionCapacity; ++description)
      for (int step = 0; step < 3; ++step)
        entries.push_back(Entry(text(name), 1280, 91, 7, 4, 42, text(description),
                                static_cast<uint8_t>(name % 2),
                                text((name * 41 + description + step * 20) % 61),
                                text((name * 7 + description * 3 + step) % 61)));
  for (int c = 0; c < 256; ++c) {
    const std::string all(60, static_cast<char>(c));
    entries.push_back(
        Entry(all.substr(0, 12), 0, 0, 0, 0, 0, all.substr(0, 40), 255, all, all));
  }

  constexpr uint8_t kUntouched = 0xA5;
  for (const FileEntry& e : entries) {
    uint8_t payload[kLargestEntrySize];
    const int32_t size = EncodeEntry(e, payload);
    ASSERT_TRUE(IsWholeEntry(payload, size));
    std::vector<char> out(kLongestEntryText + 64, static_cast<char>(kUntouched));
    const char* end = PutPayloadText(payload, out.data());
    ASSERT_EQ(std::string(static_cast<const char*>(out.data()), end), FormatEntryLine(e))
        << e.name;
    for (std::size_t at = kLongestEntryText; at < out.size(); ++at)
      ASSERT_EQ(static_cast<uint8_t>(out[at]), kUntouched) << e.name;
    // The UTF-8 lines: the same, each byte of the first line and of each
    // extra line (with its indent) as its glyph, joined by LF alone.
    FileEntry first_line = e;
    first_line.extra1.clear();
    first_line.extra2.clear();
    std::string utf8 = support::Cp437ToUtf8(FormatEntryLine(first_line));
    for (const std::string& extra : {e.extra1, e.extra2})
      if (!extra.empty()) utf8 += "\n" + support::Cp437ToUtf8("  " + extra);
    std::vector<char> wide(kLongestEntryUtf8 + 64, static_cast<char>(kUntouched));
    const char* wide_end = PutPayloadUtf8(payload, wide.data());
    ASSERT_EQ(std::string(static_cast<const char*>(wide.data()), wide_end), utf8)
        << e.name;
    for (std::size_t at = kLongestEntryUtf8; at < wide.size(); ++at)
      ASSERT_EQ(static_cast<uint8_t>(wide[at]), kUntouched) << e.name;

    // The same fields in a record, its lengths cut as stored or claiming more.
    namespace fr = bbs::file_record;
    Record r;
    for (uint8_t& b : r.bytes) b = static_cast<uint8_t>(random());
    r.bytes[fr::kDeleted] = 0;
    const bool long_claims = random() % 2 == 0;
    const auto put_text = [&](int at, const std::string& t, int capacity) {
      r.String(at,
               long_claims && static_cast<int>(t.size()) == capacity
                   ? 255
                   : static_cast<int>(t.size()),
               t);
    };
    put_text(fr::kName, e.name, kNameCapacity);
    put_text(fr::kDescription, e.description, kDescriptionCapacity);
    put_text(fr::kExtra1, e.extra1, kExtraCapacity);
    put_text(fr::kExtra2, e.extra2, kExtraCapacity);
    std::vector<uint8_t> from_record(kLargestEntrySize + 32, kUntouched);
    const int32_t record_size = EncodeRecord(r.bytes, from_record.data());
    ASSERT_EQ(record_size, EncodedRecordSize(r.bytes));
    FileEntry back = DecodeEntry(from_record.data());
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.description, e.description);
    EXPECT_EQ(back.extra1, e.extra1);
    EXPECT_EQ(back.extra2, e.extra2);
    for (std::size_t at = static_cast<std::size_t>(record_size); at < from_record.size();
         ++at)
      ASSERT_EQ(from_record[at], kUntouched) << e.name;
  }
}

// Fills a list with entries (a null entry makes a node without payload),
// sorts it the way the run does and returns the names in list order ("-" for
// a node without payload).
std::vector<std::string> Sorted(SortOrder type, bool reverse,
                                const std::vector<FileEntry*>& entries) {
  Settings& s = MutableSettingsForTest();
  s.SortType = type;
  s.ReverseSort = reverse;
  NewEntryList();
  FileEntryList& list = EntryList();
  for (FileEntry* e : entries) {
    if (!e) {
      list.Add(nullptr, 0);
      continue;
    }
    uint8_t payload[kLargestEntrySize];
    list.Add(payload, EncodeEntry(*e, payload));
  }
  list.Sort();
  std::vector<std::string> names;
  for (support::ListNode* n = list.First(); n; n = list.Next(n)) {
    if (!HasEntry(n)) {
      names.push_back("-");
      continue;
    }
    uint8_t payload[kLargestEntrySize];
    list.CopyPayload(n, payload);
    names.push_back(DecodeEntry(payload).name);
  }
  return names;
}

TEST(FileEntriesTest, SortOrder) {
  FileEntry b = Entry("B", 0, 91, 1, 1, 5, "");
  FileEntry ab = Entry("AB", 0, 0, 12, 31, -1, "");
  FileEntry a = Entry("A", 0, 99, 1, 1, 0, "");
  FileEntry az = Entry("AZ", 0, 91, 2, 1, 100, "");
  FileEntry a_small = Entry("Ab", 0, 91, 1, 2, 2, "");
  FileEntry high = Entry("\x82T.TXT", 0, 200, 1, 1, 1, "");  // a byte above 127
  struct Case {
    SortOrder type;
    bool reverse;
    std::vector<FileEntry*> in;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Names: unsigned bytes, a prefix first, capitals before small letters.
      {SortOrder::kName,
       false,
       {&b, &high, &ab, &a_small, &a, &az},
       {"A", "AB", "AZ", "Ab", "B", "\x82T.TXT"}},
      {SortOrder::kName,
       true,
       {&b, &high, &ab, &a_small, &a, &az},
       {"\x82T.TXT", "B", "Ab", "AZ", "AB", "A"}},
      // Dates: year byte first (0 before 99, 200 last), then month, then day.
      {SortOrder::kDate,
       false,
       {&b, &high, &ab, &a_small, &a, &az},
       {"AB", "B", "Ab", "AZ", "A", "\x82T.TXT"}},
      {SortOrder::kDate,
       true,
       {&b, &high, &ab, &a_small, &a, &az},
       {"\x82T.TXT", "A", "AZ", "Ab", "B", "AB"}},
      // Download counts, signed: a negative count sorts below 0.
      {SortOrder::kDownloads,
       false,
       {&b, &high, &ab, &a_small, &a, &az},
       {"AB", "A", "\x82T.TXT", "Ab", "B", "AZ"}},
      {SortOrder::kDownloads,
       true,
       {&b, &high, &ab, &a_small, &a, &az},
       {"AZ", "B", "Ab", "\x82T.TXT", "A", "AB"}},
      // A node without payload is the smallest key in either direction.
      {SortOrder::kName, false, {&b, nullptr, &a}, {"-", "A", "B"}},
      {SortOrder::kName, true, {&a, nullptr, &b}, {"B", "A", "-"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sorted(c.type, c.reverse, c.in), c.expected)
        << "sort " << SortOrderLetter(c.type) << (c.reverse ? " reversed" : "");
}

TEST(FileEntriesTest, EqualKeysAreNeverExchanged) {
  // All keys equal: record order stays, in both directions.
  FileEntry e1 = Entry("ONE", 0, 91, 1, 1, 5, "");
  FileEntry e2 = Entry("TWO", 0, 91, 1, 1, 5, "");
  FileEntry e3 = Entry("THREE", 0, 91, 1, 1, 5, "");
  for (bool reverse : {false, true}) {
    EXPECT_EQ(Sorted(SortOrder::kDownloads, reverse, {&e1, &e2, &e3}),
              (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(Sorted(SortOrder::kDate, reverse, {&e1, &e2, &e3}),
              (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  }
  // Equal keys can still change places through exchanges with others: keys
  // 1, 2 (first), 2 (second), 0 end as 0, 1, 2 (second), 2 (first).
  FileEntry k1 = Entry("K1", 0, 0, 0, 0, 1, "");
  FileEntry k2a = Entry("K2A", 0, 0, 0, 0, 2, "");
  FileEntry k2b = Entry("K2B", 0, 0, 0, 0, 2, "");
  FileEntry k0 = Entry("K0", 0, 0, 0, 0, 0, "");
  EXPECT_EQ(Sorted(SortOrder::kDownloads, false, {&k1, &k2a, &k2b, &k0}),
            (std::vector<std::string>{"K0", "K1", "K2B", "K2A"}));
}

TEST(FileEntriesTest, EachAreaSortsAfresh) {
  // The second area must be sorted as well, though the first area left its
  // list sorted.
  FileEntry a = Entry("A", 0, 0, 0, 0, 0, "");
  FileEntry b = Entry("B", 0, 0, 0, 0, 0, "");
  EXPECT_EQ(Sorted(SortOrder::kName, false, {&b, &a}),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Sorted(SortOrder::kName, false, {&b, &a}),
            (std::vector<std::string>{"A", "B"}));
}

// Exposes the order key to the test.
class KeyedEntryList : public FileEntryList {
 public:
  using FileEntryList::OrderKey;
};

// -1, 0 or 1 as node a's entry comes before, with or after node b's in the
// order (not reversed), from the entries' fields: names as unsigned byte
// strings with a prefix first, dates by year, month and day, download counts
// signed; a node without a whole entry before every entry.
int ReferenceOrder(const support::ListNode& a, const support::ListNode& b,
                   SortOrder order) {
  const bool whole_a = HasEntry(&a), whole_b = HasEntry(&b);
  if (!whole_a || !whole_b) return int{whole_a} - int{whole_b};
  const FileEntry x = DecodeEntry(a.payload), y = DecodeEntry(b.payload);
  auto sign = [](auto u, auto v) { return u < v ? -1 : (v < u ? 1 : 0); };
  switch (order) {
    case SortOrder::kDate:
      return sign(std::tuple(x.year, x.month, x.day), std::tuple(y.year, y.month, y.day));
    case SortOrder::kDownloads:
      return sign(x.downloads, y.downloads);
    case SortOrder::kName:
      break;
  }
  const std::vector<unsigned char> nx(x.name.begin(), x.name.end()),
      ny(y.name.begin(), y.name.end());
  return sign(nx, ny);
}

TEST(FileEntriesTest, OrderKeysAndWrongOrderFollowEveryOrder) {
  // Names over a small alphabet with zero bytes, shared prefixes and
  // lengths 0 to 12, texts after them of any length, few dates, extreme
  // counts; plus nodes without a whole payload.
  std::mt19937 random(7);
  const char alphabet[] = {'\0', '\1', 'A', 'a', '\xFF'};
  const int32_t counts[] = {std::numeric_limits<int32_t>::min(), -256, -1, 0, 1, 255, 256,
                            std::numeric_limits<int32_t>::max()};
  auto pick = [&](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  std::vector<std::vector<uint8_t>> payloads;
  for (int k = 0; k < 200; ++k) {
    FileEntry e;
    for (int c = pick(13); c > 0; --c) e.name += alphabet[pick(5)];
    e.description = std::string(static_cast<std::size_t>(pick(41)), alphabet[pick(5)]);
    e.extra1 = std::string(static_cast<std::size_t>(pick(3)), 'x');
    e.year = static_cast<uint8_t>(pick(3) == 0 ? 255 : pick(2));
    e.month = static_cast<uint8_t>(pick(3) == 0 ? 255 : pick(2));
    e.day = static_cast<uint8_t>(pick(3) == 0 ? 255 : pick(2));
    e.downloads = counts[pick(8)];
    std::vector<uint8_t> p(kLargestEntrySize);
    p.resize(static_cast<std::size_t>(EncodeEntry(e, p.data())));
    payloads.push_back(p);
  }
  std::vector<support::ListNode> nodes(payloads.size() + 4);
  for (std::size_t k = 0; k < payloads.size(); ++k) {
    nodes[k].payload = payloads[k].data();
    nodes[k].payloadSize = static_cast<int32_t>(payloads[k].size());
  }
  // Without a payload, with a short one, a null block with a size, and one
  // whose name length is past its capacity.
  nodes[payloads.size() + 1].payload = payloads[0].data();
  nodes[payloads.size() + 1].payloadSize = static_cast<int32_t>(payloads[0].size()) - 1;
  nodes[payloads.size() + 2].payloadSize = kEntryFixedSize;
  std::vector<uint8_t> damaged(payloads[1]);
  damaged[kEntryLengthsAt] = kNameCapacity + 1;
  damaged.resize(damaged.size() + 1 + kNameCapacity);
  nodes[payloads.size() + 3].payload = damaged.data();
  nodes[payloads.size() + 3].payloadSize = static_cast<int32_t>(damaged.size());
  EXPECT_FALSE(HasEntry(&nodes[payloads.size() + 1]));
  EXPECT_FALSE(HasEntry(&nodes[payloads.size() + 3]));

  KeyedEntryList list;
  Settings& s = MutableSettingsForTest();
  for (SortOrder type : {SortOrder::kName, SortOrder::kDate, SortOrder::kDownloads}) {
    for (bool reverse : {false, true}) {
      s.SortType = type;
      s.ReverseSort = reverse;
      std::vector<support::OrderKeyBytes> keys(nodes.size());
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        ASSERT_TRUE(list.OrderKey(&nodes[k], keys[k]));
      }
      int mismatches = 0, key_mismatches = 0;
      for (std::size_t a = 0; a < nodes.size(); ++a) {
        for (std::size_t b = 0; b < nodes.size(); ++b) {
          const int order = ReferenceOrder(nodes[a], nodes[b], type);
          const int by_key = std::memcmp(keys[a].data(), keys[b].data(), keys[a].size());
          const int expected = reverse ? -order : order;
          if ((by_key > 0) - (by_key < 0) != expected) ++key_mismatches;
          if (list.WrongOrder(&nodes[a], &nodes[b]) != (expected > 0)) ++mismatches;
        }
      }
      EXPECT_EQ(key_mismatches, 0)
          << "sort " << SortOrderLetter(type) << (reverse ? " reversed" : "");
      EXPECT_EQ(mismatches, 0) << "sort " << SortOrderLetter(type)
                               << (reverse ? " reversed" : "");
    }
  }
}

}  // namespace
}  // namespace app
