#include "app/testing/edition_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

#include "app/edition.h"
#include "app/edition_html.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "platform/files/dos.h"
#include "platform/testing/sim_dos.h"
#include "support/cp437.h"
#include "support/dates.h"
#include "support/text.h"

namespace app::testing {
namespace {

// --- The JSON edition: a document object of the library per value ----------

using Json = nlohmann::ordered_json;

// An object's text without its closing brace, so more members can follow.
std::string OpenObject(const Json& object) {
  std::string text = object.dump();
  text.pop_back();
  return text;
}

Json Totals(int32_t files, int64_t bytes) {
  Json totals = Json::object();
  totals["files"] = files;
  totals["bytes"] = bytes;
  return totals;
}

Json FileObject(const FileEntry& e) {
  Json file = Json::object();
  file["name"] = support::Cp437ToUtf8(e.name);
  file["size"] = e.sizeBytes;
  if (std::optional<int32_t> day = EntryDay(e.year, e.month, e.day))
    file["date"] = IsoDate(*day);
  else
    file["date"] = nullptr;
  file["downloads"] = e.downloads;
  file["flag"] = e.status != 0;
  Json lines = Json::array({support::Cp437ToUtf8(e.description)});
  if (!e.extra1.empty()) lines.push_back(support::Cp437ToUtf8(e.extra1));
  if (!e.extra2.empty()) lines.push_back(support::Cp437ToUtf8(e.extra2));
  file["description"] = std::move(lines);
  return file;
}

class ReferenceJson final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    const EditionHead& head = part.head;
    Json document = Json::object();
    document["system"] = support::Cp437ToUtf8(head.systemName);
    document["date"] = IsoDate(head.today);
    if (head.newSince)
      document["newSince"] = IsoDate(*head.newSince);
    else
      document["newSince"] = nullptr;
    Json order = Json::object();
    order["key"] = SortKeyName(head.sortType);
    order["reverse"] = head.reverseSort;
    document["order"] = std::move(order);
    out_ = OpenObject(document) + ",\"areas\":[";
    Flush();
  }

  void AreaHeading(const AreaHeadingPart& part) override {
    Json area = Json::object();
    area["name"] = support::Cp437ToUtf8(part.name);
    area["description"] = support::Cp437ToUtf8(part.description);
    area["totals"] = Totals(part.files, part.bytes);
    out_ += areas_ == 0 ? "\n" : ",\n";
    ++areas_;
    out_ += OpenObject(area) + ",\"files\":[";
    first_ = true;
  }

  void Entry(const EntryPart& part) override {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += FileObject(part.Fields()).dump();
    if (out_.size() >= kChunk) Flush();
  }

  void AreaTotals(const AreaTotalsPart&) override {
    out_ += "]}";
    Flush();
  }

  // The operator's header and footer are the text list's, not the data's.
  void Footer(const OperatorText&) override {}

  void GrandTotals(const GrandTotalsPart& part) override {
    out_ += "\n],\"totals\":" + Totals(part.files, part.bytes).dump() + "}\n";
  }

  void Closing(const ClosingPart&) override { Flush(); }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Flush() {
    Out().Write(out_);
    out_.clear();
  }

  std::string out_;
  int areas_ = 0;
  bool first_ = true;  // no file of the area written yet
};

// --- The UTF-8 edition: the text list's lines, one glyph at a time ----------

class ReferenceUtf8 final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    Line("");
    Operator(part.header);
    Line(part.dateLine);
    if (part.newFilesLine) Line(*part.newFilesLine);
    Line("");
    Line("");
    Flush();
  }
  void AreaHeading(const AreaHeadingPart& part) override {
    Lines(part.box);
    Line("");
    Lines(part.columnHeading);
  }
  void Entry(const EntryPart& part) override {
    // The text list's line of the entry without its extra lines, then each
    // extra line indented by two.
    const FileEntry e = part.Fields();
    FileEntry first_line = e;
    first_line.extra1.clear();
    first_line.extra2.clear();
    Line(FormatEntryLine(first_line));
    for (const std::string& extra : {e.extra1, e.extra2})
      if (!extra.empty()) Line("  " + extra);
    if (out_.size() >= kChunk) Flush();
  }
  void AreaTotals(const AreaTotalsPart& part) override {
    Line("");
    Line(part.line);
    Line("");
    Flush();
  }
  void Footer(const OperatorText& part) override { Operator(part); }
  void GrandTotals(const GrandTotalsPart& part) override {
    Lines(part.box);
    Line("");
  }
  void Closing(const ClosingPart& part) override {
    Lines(part.lines);
    Flush();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Line(std::string_view cp437) {
    for (const char c : cp437) out_ += support::Cp437Glyph(static_cast<uint8_t>(c));
    out_ += '\n';
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }
  // As the text edition: the file's lines, then an empty line; nothing at
  // all for no file. The operator's own text keeps its control bytes (a tab,
  // an ANSI colour) as the text list does.
  void Operator(const OperatorText& text) {
    if (!text.named) return;
    for (const std::string& line : text.lines) {
      for (const char c : line) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 32 || byte == 127)
          out_ += c;
        else
          out_ += support::Cp437Glyph(byte);
      }
      out_ += '\n';
    }
    Line("");
  }
  void Flush() {
    Out().Write(out_);
    out_.clear();
  }

  std::string out_;
};

// --- The web page: texts escaped one character at a time --------------------

// A text from the BBS's files in UTF-8, escaped for HTML text and attributes.
void AppendHtml(std::string& out, std::string_view cp437) {
  for (const char c : cp437) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += support::Cp437Glyph(static_cast<uint8_t>(c));
    }
  }
}

std::string Html(std::string_view cp437) {
  std::string out;
  AppendHtml(out, cp437);
  return out;
}

struct IndexItem {
  std::string title;  // escaped
  int32_t files = 0;
};

class ReferenceHtml final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    const EditionHead& head = part.head;
    const std::string title =
        head.systemName.empty() ? std::string("File list") : Html(head.systemName);
    std::string out = HtmlPageTop(title);
    out += "<header>\n<h1>" + title + "</h1>\n";
    if (!part.header.lines.empty()) out += Preformatted(part.header.lines);
    if (part.newFilesLine)
      out += "<p class=\"covers\">" + Html(Trimmed(*part.newFilesLine)) + "</p>\n";
    out += "</header>\n<main>\n";
    Out().Write(out);
    dateLine_ = Trimmed(part.dateLine);
    newSince_ = head.newSince;
  }

  void AreaHeading(const AreaHeadingPart& part) override {
    const std::string id = "area-" + std::to_string(part.number);
    item_ = IndexItem{Html(part.description.empty() ? part.name : part.description),
                      part.files};
    out_ = "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n";
    out_ += "<h2 id=\"" + id + "-title\">" + item_.title + "</h2>\n";
    table_ = false;
  }

  void Entry(const EntryPart& part) override {
    if (!table_) {
      out_ += HtmlTableTop();
      table_ = true;
    }
    AppendRow(out_, part.Fields());
  }

  void AreaTotals(const AreaTotalsPart& part) override {
    if (table_) out_ += "</tbody>\n</table>\n";
    out_ += "<p class=\"totals\">";
    AppendHtml(out_, part.line);
    out_ += "</p>\n</section>\n";
    spool_ += out_;
    out_.clear();
    index_.push_back(std::move(item_));
  }

  // The footer follows the grand totals on the page.
  void Footer(const OperatorText& part) override { footer_ = part.lines; }
  void GrandTotals(const GrandTotalsPart& part) override { grand_ = Trimmed(part.text); }

  void Closing(const ClosingPart& part) override {
    std::string out = "<nav aria-label=\"File areas\">\n<h2>File areas</h2>\n";
    if (index_.empty() && newSince_) {
      out += "<p>No file is dated on or after " +
             Html(support::LongDate(*newSince_, true, true)) + ".</p>\n";
    } else if (index_.empty()) {
      out += "<p>No file areas.</p>\n";
    } else {
      out += "<ul>\n";
      for (std::size_t i = 0; i < index_.size(); ++i) {
        out += "<li><a href=\"#area-" + std::to_string(i + 1) + "\">" + index_[i].title +
               "</a> (" + support::CountWithNoun(index_[i].files, "file") + ")</li>\n";
      }
      out += "</ul>\n";
    }
    out += "</nav>\n";
    Out().Write(out);
    Out().Write(spool_);
    out = "<p class=\"grand\">" + Html(grand_) + "</p>\n</main>\n<footer>\n";
    if (!footer_.empty()) out += Preformatted(footer_);
    out += "<p>" + Html(dateLine_) + "</p>\n";
    out += "<p>" + Html(Trimmed(part.lines.front())) + "</p>\n</footer>\n";
    out += HtmlPageEnd();
    Out().Write(out);
  }

 private:
  static std::string Trimmed(const std::string& text) {
    return support::StripChar(text, 'B', ' ');
  }

  // The operator's header or footer. Its tabs stay, as the preformatted
  // block shows them; other control bytes, which a page may not hold, are
  // glyphs.
  static std::string Preformatted(const std::vector<std::string>& lines) {
    std::string out = "<pre>";
    for (const std::string& line : lines) {
      for (std::size_t at = 0; at <= line.size();) {
        const std::size_t tab = std::min(line.find('\t', at), line.size());
        AppendHtml(out, std::string_view(line).substr(at, tab - at));
        if (tab < line.size()) out += '\t';
        at = tab + 1;
      }
      out += '\n';
    }
    return out + "</pre>\n";
  }

  // One row. The cells' and the row's end tags are left out, as HTML allows:
  // on a large board they would be a quarter of the page.
  static void AppendRow(std::string& out, const FileEntry& e) {
    out += "<tr><td>";
    AppendHtml(out, e.name);
    out += e.status != 0 ? "<td>+<td>" : "<td><td>";
    out += support::NumberWithCommas(e.sizeBytes);
    out += "<td>";
    // A calendar day as YYYY-MM-DD, which reads the same everywhere; any
    // other stored date as the list shows it.
    if (std::optional<int32_t> day = EntryDay(e.year, e.month, e.day))
      out += IsoDate(*day);
    else
      out += DateText(e.year, e.month, e.day);
    out += "<td>";
    out += support::NumberWithCommas(e.downloads);
    out += "<td>";
    AppendHtml(out, e.description);
    for (const std::string* extra : {&e.extra1, &e.extra2}) {
      if (extra->empty()) continue;
      out += "<br>";
      AppendHtml(out, *extra);
    }
    out += '\n';
  }

  std::string spool_;  // the areas' sections
  std::vector<IndexItem> index_;
  std::string dateLine_;
  std::optional<int32_t> newSince_;  // a list of new files: its first day
  // The area being written: its index item, its text not yet spooled, and
  // whether its table has begun.
  IndexItem item_;
  std::string out_;
  bool table_ = false;
  std::vector<std::string> footer_;
  std::string grand_;
};

}  // namespace

std::unique_ptr<ListEncoder> MakeReferenceEncoder(EditionFormat format) {
  switch (format) {
    case EditionFormat::kUtf8:
      return std::make_unique<ReferenceUtf8>();
    case EditionFormat::kHtml:
      return std::make_unique<ReferenceHtml>();
    case EditionFormat::kJson:
      return std::make_unique<ReferenceJson>();
    case EditionFormat::kText:
      break;
  }
  return MakeTextEdition();
}

// --- Scripts of parts, and running an encoder over one ----------------------

namespace {

// Bytes taken in order; past the end, zeros.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  // Mostly small numbers of either sign; one in four of every value the type
  // holds.
  template <class Int>
  Int Number() {
    const uint8_t kind = Byte() % 4;
    const std::size_t taken = kind == 0 ? sizeof(Int) : 3;
    // Little-endian, byte by byte (a byte array copied into the value made
    // GCC 12 at -O3 warn of an overflow that cannot happen).
    using Unsigned = std::make_unsigned_t<Int>;
    Unsigned raw = 0;
    for (std::size_t i = 0; i < taken; ++i)
      raw = static_cast<Unsigned>(raw | (static_cast<Unsigned>(Byte()) << (8 * i)));
    const Int value = static_cast<Int>(raw);
    return kind == 1 ? static_cast<Int>(-value) : value;
  }
  std::string Text(std::size_t longest) {
    std::string text(Byte() % (longest + 1), '\0');
    for (char& c : text) c = static_cast<char>(Byte());
    return text;
  }
  std::vector<std::string> Lines(std::size_t count, std::size_t longest) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) lines.push_back(Text(longest));
    return lines;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

OperatorText Operator(ByteSource& in) {
  OperatorText text;
  text.named = in.Flag();
  if (text.named) text.lines = in.Lines(in.Byte() % 4, 100);
  return text;
}

}  // namespace

PartScript ScriptFromBytes(const uint8_t* data, std::size_t size) {
  ByteSource in(data, size);
  PartScript s;
  s.head.systemName = in.Text(40);
  // A run's day, or any day at all.
  s.head.today =
      in.Flag() ? 2440000 + in.Number<int32_t>() % 100000 : in.Number<int32_t>();
  // Up to 255 days before it, never below the smallest day number.
  if (in.Flag())
    s.head.newSince = static_cast<int32_t>(std::max<int64_t>(
        std::numeric_limits<int32_t>::min(), int64_t{s.head.today} - in.Byte()));
  s.head.sortType = static_cast<char>(in.Byte());
  s.head.reverseSort = in.Flag();
  s.header = Operator(in);
  s.dateLine = in.Text(90);
  if (in.Flag()) s.newFilesLine = in.Text(90);
  const int areas = in.Byte() % 4;
  for (int a = 0; a < areas; ++a) {
    PartScript::Area area;
    area.name = in.Text(12);
    area.description = in.Text(60);
    area.files = in.Number<int32_t>();
    area.bytes = in.Number<int64_t>();
    area.box = in.Lines(3, 80);
    area.columnHeading = in.Lines(2, 80);
    const int entries = in.Byte() % 8;
    for (int i = 0; i < entries; ++i) {
      FileEntry e;
      e.name = in.Text(kNameCapacity);
      e.description = in.Text(kDescriptionCapacity);
      e.extra1 = in.Flag() ? in.Text(kExtraCapacity) : "";
      e.extra2 = in.Flag() ? in.Text(kExtraCapacity) : "";
      e.sizeBytes = in.Number<int64_t>();
      // A stored date of any bytes, or a calendar day of 1900 to 2155.
      e.year = in.Byte();
      e.month = in.Byte();
      e.day = in.Byte();
      if (in.Flag()) {
        e.month = static_cast<uint8_t>(e.month % 13);
        e.day = static_cast<uint8_t>(e.day % 32);
      }
      e.downloads = in.Number<int32_t>();
      e.status = in.Flag() ? in.Byte() : 0;
      area.entries.push_back(std::move(e));
    }
    area.totalsLine = in.Text(80);
    s.areas.push_back(std::move(area));
  }
  s.footer = Operator(in);
  s.grandFiles = in.Number<int32_t>();
  s.grandBytes = in.Number<int64_t>();
  s.grandText = in.Text(80);
  s.grandBox = in.Lines(3, 80);
  s.closing = in.Lines(1 + in.Byte() % 3, 80);
  s.lastUntold = in.Flag();
  return s;
}

std::string Encode(ListEncoder& encoder, const PartScript& s, platform::SimDos& dos,
                   const std::string& path) {
  ListFile list(platform::TheDos(), path);
  encoder.WriteTo(list);
  encoder.Head(HeadPart{s.head, s.header, s.dateLine, s.newFilesLine});
  int number = 0;
  for (const PartScript::Area& a : s.areas) {
    const bool last = !s.lastUntold && number + 1 == static_cast<int>(s.areas.size());
    encoder.AreaHeading(AreaHeadingPart{++number, a.name, a.description, a.files, a.bytes,
                                        a.box, a.columnHeading, last});
    for (const FileEntry& e : a.entries) {
      uint8_t payload[kLargestEntrySize];
      EncodeEntry(e, payload);
      encoder.Entry(EntryPart{payload});
    }
    encoder.AreaTotals(AreaTotalsPart{a.files, a.bytes, a.totalsLine});
  }
  encoder.Footer(s.footer);
  encoder.GrandTotals(
      GrandTotalsPart{s.grandFiles, s.grandBytes, s.grandText, s.grandBox});
  encoder.Closing(ClosingPart{s.closing});
  list.Finish();
  return dos.FileBytes(path);
}

// --- Is an edition well formed ----------------------------------------------

namespace {

// Where the bytes stop being UTF-8 as RFC 3629 has it (no overlong forms, no
// surrogates, nothing past U+10FFFF); npos when they are.
std::size_t NotUtf8At(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    uint32_t code = 0, least = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return at;
    }
    if (text.size() - at < length) return at;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return at;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return at;
    at += length;
  }
  return std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool IsPageTag(std::string_view name) {
  static constexpr std::string_view kTags[] = {
      "a",   "br",      "footer", "h1",    "h2", "header", "li",    "main", "nav", "p",
      "pre", "section", "table",  "tbody", "td", "th",     "thead", "tr",   "ul"};
  return std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
}

// The page between its head and its script: every '<' opens or closes one of
// the page's own tags, with attributes of the page's own values only; every
// '&' starts one of the references the page writes; no control byte but the
// line feed and the tab.
std::string BodyFault(std::string_view body) {
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    const auto byte = static_cast<uint8_t>(c);
    if ((byte < 32 && c != '\n' && c != '\t') || byte == 127)
      return "a control byte at " + std::to_string(at);
    if (c == '>') return "a '>' outside a tag at " + std::to_string(at);
    if (c == '&') {
      bool known = false;
      for (std::string_view reference : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
        known = known || StartsWith(body.substr(at), reference);
      if (!known) return "a bare '&' at " + std::to_string(at);
    }
    if (c != '<') continue;
    const std::size_t end = body.find('>', at);
    if (end == std::string_view::npos) return "an open tag at " + std::to_string(at);
    std::string_view tag = body.substr(at + 1, end - at - 1);
    if (StartsWith(tag, "/")) tag.remove_prefix(1);
    const std::size_t name_end = std::min(tag.find(' '), tag.size());
    if (!IsPageTag(tag.substr(0, name_end)))
      return "a tag not the page's own at " + std::to_string(at);
    // Attributes: name="value", the values ids, classes and links of the page.
    for (const char a : tag.substr(name_end)) {
      const bool plain = (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') ||
                         (a >= '0' && a <= '9') || a == '-' || a == '#' || a == '=' ||
                         a == '"' || a == ' ';
      if (!plain) return "a tag with text of the list in it at " + std::to_string(at);
    }
    at = end;
  }
  return "";
}

}  // namespace

std::string EditionFault(EditionFormat format, const std::string& bytes) {
  if (format == EditionFormat::kText) return "";
  if (const std::size_t at = NotUtf8At(bytes); at != std::string_view::npos)
    return "not UTF-8 at " + std::to_string(at);
  if (format == EditionFormat::kJson) {
    if (nlohmann::json::parse(bytes, nullptr, false).is_discarded())
      return "not a JSON document";
    return "";
  }
  if (format != EditionFormat::kHtml) return "";
  // The page's head, with its title between; the script at the end.
  const std::string top = HtmlPageTop("\x01");
  const std::size_t title = top.find('\x01');
  const std::string_view before_title = std::string_view(top).substr(0, title);
  const std::string_view after_title = std::string_view(top).substr(title + 1);
  const std::string end = HtmlPageEnd();
  std::string_view page = bytes;
  if (!StartsWith(page, before_title)) return "not the page's head";
  page.remove_prefix(before_title.size());
  const std::size_t title_end = page.find(after_title);
  if (title_end == std::string_view::npos) return "not the page's head";
  if (std::string fault = BodyFault(page.substr(0, title_end)); !fault.empty())
    return "the title: " + fault;
  page.remove_prefix(title_end + after_title.size());
  if (page.size() < end.size() || page.substr(page.size() - end.size()) != end)
    return "not the page's script at its end";
  page.remove_suffix(end.size());
  if (std::string fault = BodyFault(page); !fault.empty()) return "the body: " + fault;
  return "";
}

}  // namespace app::testing
