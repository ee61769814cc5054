// The JSON edition: one document (the schema is doc/wickfold-list.schema.json).
// It is written as it goes, one file object at a time, straight into the list
// file's buffer, so a large area costs no more memory than for the text list.
//
// Every text is code page 437 and goes out as its glyphs, none of which is a
// control character, so the only characters a JSON string must escape are
// the quote and the backslash: one table gives each byte's UTF-8 glyph,
// escaped, and a string is written in one pass over its bytes.
#include <array>

#include "app/edition.h"
#include "app/edition_put.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "support/cp437.h"

namespace app {
namespace {

using Glyphs = std::array<support::Utf8Glyph, 256>;

Glyphs MakeJsonGlyphs() {
  Glyphs table = support::kCp437Utf8Glyphs;
  table['"'] = {{'\\', '"', 0}, 2};
  table['\\'] = {{'\\', '\\', 0}, 2};
  return table;
}

const Glyphs kJsonGlyphs = MakeJsonGlyphs();

// The most bytes a string of `length` code page 437 bytes takes: three a
// byte, the quotes, and the room the table's copy writes past the end.
constexpr std::size_t StringRoom(std::size_t length) {
  return 3 * length + 2 + sizeof(support::Utf8Glyph);
}

// A JSON string of the code page 437 text.
char* PutString(char* out, std::string_view cp437) {
  *out++ = '"';
  out = support::PutMapped<'"', '\\'>(out, cp437, kJsonGlyphs);
  *out++ = '"';
  return out;
}

// PutString for a text of an entry's payload, which has at least 16 bytes of
// the payload after it, with room for 16 bytes more at out.
char* PutEntryString(char* out, std::string_view cp437) {
  *out++ = '"';
  out = support::PutMappedReadingPast<'"', '\\'>(out, cp437, kJsonGlyphs);
  *out++ = '"';
  return out;
}

// The most bytes one file object and its comma take.
constexpr std::size_t kLongestFile =
    StringRoom(kNameCapacity) + StringRoom(kDescriptionCapacity) +
    2 * StringRoom(kExtraCapacity) + 2 * kLongestNumber + 128;

class JsonEdition final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    const EditionHead& head = part.head;
    std::string out = "{\"system\":";
    Put(out, StringRoom(head.systemName.size()),
        [&](char* at) { return PutString(at, head.systemName); });
    // Appended piece by piece: GCC 12 at -O2 takes `"literal" + std::string&&`
    // for an overlapping copy and warns (-Wrestrict) where there is none.
    out += ",\"date\":\"";
    out += IsoDate(head.today);
    out += "\",\"newSince\":";
    if (head.newSince) {
      out += '"';
      out += IsoDate(*head.newSince);
      out += '"';
    } else {
      out += "null";
    }
    out += ",\"order\":{\"key\":\"";
    out += SortKeyName(head.sortType);
    out += "\",\"reverse\":";
    out += head.reverseSort ? "true" : "false";
    out += "},\"areas\":[";
    Out().Write(out);
  }

  void AreaHeading(const AreaHeadingPart& part) override {
    std::string out = areas_ == 0 ? "\n" : ",\n";
    ++areas_;
    out += "{\"name\":";
    Put(out, StringRoom(part.name.size()),
        [&](char* at) { return PutString(at, part.name); });
    out += ",\"description\":";
    Put(out, StringRoom(part.description.size()),
        [&](char* at) { return PutString(at, part.description); });
    out += ",\"totals\":" + Totals(part.files, part.bytes) + ",\"files\":[";
    Out().Write(out);
    first_ = true;
  }

  void Entry(const EntryPart& part) override {
    const EntryView e = part.View();
    char* const start = Out().Room(kLongestFile);
    char* at = start;
    if (!first_) *at++ = ',';
    first_ = false;
    at = PutBytes(at, "{\"name\":");
    at = PutEntryString(at, e.name);
    at = PutBytes(at, ",\"size\":");
    at = PutDecimal(at, e.sizeBytes);
    at = PutBytes(at, ",\"date\":");
    if (IsEntryDay(e.year, e.month, e.day)) {
      *at++ = '"';
      at = PutIsoDay(at, 1900 + e.year, e.month, e.day);
      *at++ = '"';
    } else {
      at = PutBytes(at, "null");
    }
    at = PutBytes(at, ",\"downloads\":");
    at = PutDecimal(at, e.downloads);
    at = PutBytes(at, e.status != 0 ? ",\"flag\":true,\"description\":["
                                    : ",\"flag\":false,\"description\":[");
    at = PutEntryString(at, e.description);
    if (!e.extra1.empty()) {
      *at++ = ',';
      at = PutEntryString(at, e.extra1);
    }
    if (!e.extra2.empty()) {
      *at++ = ',';
      at = PutEntryString(at, e.extra2);
    }
    *at++ = ']';
    *at++ = '}';
    Out().Commit(at);
  }

  void AreaTotals(const AreaTotalsPart&) override { Out().Write("]}"); }

  // The operator's header and footer are the text list's, not the data's.
  void Footer(const OperatorText&) override {}

  void GrandTotals(const GrandTotalsPart& part) override {
    Out().Write("\n],\"totals\":" + Totals(part.files, part.bytes) + "}\n");
  }

  void Closing(const ClosingPart&) override {}

 private:
  // Appends what `put` writes (at most `room` bytes) to out.
  template <class Writer>
  static void Put(std::string& out, std::size_t room, Writer put) {
    const std::size_t at = out.size();
    out.resize(at + room);
    out.resize(static_cast<std::size_t>(put(out.data() + at) - out.data()));
  }

  static std::string Totals(int32_t files, int64_t bytes) {
    return "{\"files\":" + std::to_string(files) + ",\"bytes\":" + std::to_string(bytes) +
           "}";
  }

  int areas_ = 0;
  bool first_ = true;  // no file of the area written yet
};

}  // namespace

std::unique_ptr<ListEncoder> MakeJsonEdition() { return std::make_unique<JsonEdition>(); }

}  // namespace app
