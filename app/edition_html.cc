// The web page edition: one self-contained HTML page in UTF-8 that fetches
// nothing. The system name is its title; the header file is shown
// preformatted; an index of the areas with their file counts links to each
// area's table; the grand totals, the footer and the date close it. Every
// text from the BBS's files and the operator's is escaped. A small inline
// script adds a search box that filters the rows; the page is whole without
// it, and its content security policy lets no other script run.
//
// The index comes before the areas but needs every area's count, so the
// areas' sections wait in an anonymous temporary file (in memory where none
// can be made) and follow the index when the tail is written.
#include "app/edition_html.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "app/edition.h"
#include "app/edition_put.h"
#include "app/list_file.h"
#include "platform/files/temp_file.h"
#include "platform/files/write_behind.h"
#include "platform/process/exit.h"
#include "support/cp437.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {
namespace {

// The page's own text: the head with its style, the table's head, the script.

// The search box: it hides the rows that do not hold every word typed and
// the areas left without one, makes the index, the areas' totals and the
// grand totals count what is shown, and says so when nothing is.
// The SHA-256 (base64) of the script element's text (a line feed, then this)
// stands in the page's policy below: change one with the other. The browser
// test fails when they differ (the box never appears); the hash of a page's
// script is
//   python3 -c 'import re,sys,hashlib,base64; print(base64.b64encode(hashlib.
//   sha256(re.search(r"<script>(.*?)</script>", open(sys.argv[1]).read(),
//   re.S).group(1).encode()).digest()).decode())' PAGE
constexpr std::string_view kScript =
    "(function () {\n"
    "  var nav = document.querySelector('nav');\n"
    "  var rows = Array.prototype.slice.call(document.querySelectorAll('tbody tr'));\n"
    "  var sections = Array.prototype.slice.call(document.querySelectorAll('section'));\n"
    "  var grand = document.querySelector('p.grand');\n"
    "  if (!nav) return;\n"
    "  var texts = rows.map(function (row) {\n"
    "    return Array.prototype.map.call(row.cells, function (cell) {\n"
    "      return cell.textContent;\n"
    "    }).join(' ').toLowerCase();\n"
    "  });\n"
    "  function number(n) {\n"
    "    return String(n).replace(/\\B(?=(\\d{3})+(?!\\d))/g, ',');\n"
    "  }\n"
    "  function files(n) { return number(n) + (n === 1 ? ' file' : ' files'); }\n"
    "  function bytes(row) {\n"
    "    return Number(row.cells[2].textContent.replace(/,/g, '')) || 0;\n"
    "  }\n"
    "  // Each area with its rows, its totals line and its index entry, and the\n"
    "  // texts they show without a search.\n"
    "  var areas = sections.map(function (section) {\n"
    "    var link = nav.querySelector('a[href=\"#' + section.id + '\"]');\n"
    "    var totals = section.querySelector('p.totals');\n"
    "    var count = link && link.nextSibling;\n"
    "    return {\n"
    "      section: section,\n"
    "      rows: Array.prototype.slice.call(section.querySelectorAll('tbody tr')),\n"
    "      totals: totals, totalsText: totals && totals.textContent,\n"
    "      item: link && link.parentNode,\n"
    "      count: count, countText: count && count.nodeValue\n"
    "    };\n"
    "  });\n"
    "  var grandText = grand && grand.textContent;\n"
    "  var box = document.createElement('input');\n"
    "  box.type = 'search';\n"
    "  box.id = 'search';\n"
    "  box.placeholder = 'Search files';\n"
    "  box.setAttribute('aria-label', 'Search files');\n"
    "  var none = document.createElement('p');\n"
    "  none.id = 'no-match';\n"
    "  none.setAttribute('role', 'status');\n"
    "  none.hidden = true;\n"
    "  none.textContent = 'No file matches the search.';\n"
    "  nav.insertBefore(box, nav.querySelector('ul'));\n"
    "  nav.insertBefore(none, box.nextSibling);\n"
    "  box.addEventListener('input', function () {\n"
    "    var words = box.value.toLowerCase().split(/\\s+/).filter(Boolean);\n"
    "    var searching = words.length > 0;\n"
    "    rows.forEach(function (row, i) {\n"
    "      row.hidden = !words.every(function (w) { return texts[i].indexOf(w) >= 0; "
    "});\n"
    "    });\n"
    "    var allFiles = 0, allBytes = 0;\n"
    "    areas.forEach(function (area) {\n"
    "      var n = 0, size = 0;\n"
    "      area.rows.forEach(function (row) {\n"
    "        if (!row.hidden) { n += 1; size += bytes(row); }\n"
    "      });\n"
    "      allFiles += n;\n"
    "      allBytes += size;\n"
    "      area.section.hidden = searching && n === 0;\n"
    "      if (area.item) area.item.hidden = searching && n === 0;\n"
    "      if (area.count) area.count.nodeValue = !searching ? area.countText :\n"
    "          ' (' + files(n) + (n === 1 ? ' matches)' : ' match)');\n"
    "      if (area.totals) area.totals.textContent = !searching ? area.totalsText :\n"
    "          '> ' + files(n) + ' using ' + number(size) + ' bytes in this area ' +\n"
    "          (n === 1 ? 'matches' : 'match') + ' the search.';\n"
    "    });\n"
    "    if (grand) grand.textContent = !searching ? grandText :\n"
    "        'For a total of ' + files(allFiles) + ' using ' + number(allBytes) +\n"
    "        ' bytes matching the search';\n"
    "    none.hidden = !searching || allFiles > 0;\n"
    "  });\n"
    "})();\n";

constexpr std::string_view kScriptHash =
    "sha256-BU66q4E67RRpM8WyaoeqvZ+djufITJM93cLCHlMoMlU=";

// One set of column widths for every area's table (a fixed layout takes
// them from the heading row), so the columns line up from area to area; the
// description takes the rest. On a narrow screen each row is a block of its
// own with its figures labelled.
constexpr std::string_view kStyle =
    "body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif;margin:0 auto;"
    "max-width:76em;padding:0 1em 2em;line-height:1.4;color:#1b1b1b;background:#fff}\n"
    "pre{font-family:'DejaVu Sans Mono',Consolas,monospace;line-height:1.15;"
    "overflow-x:auto}\n"
    "nav ul{columns:20em;padding-left:1.2em}\n"
    "table{border-collapse:collapse;width:100%;table-layout:fixed}\n"
    "th,td{padding:.2em .5em;text-align:left;vertical-align:top;"
    "border-bottom:1px solid #ddd;overflow-wrap:anywhere}\n"
    "th{background:#eee}\n"
    "th:nth-child(1){width:8.5em}th:nth-child(2){width:1.5em}"
    "th:nth-child(3){width:8em}th:nth-child(4){width:6.5em}th:nth-child(5){width:4.5em}\n"
    "[hidden]{display:none!important}\n"
    "td:first-child{font-family:'DejaVu Sans Mono',Consolas,monospace}\n"
    "td:nth-child(n+3):nth-child(-n+5),th:nth-child(n+3):nth-child(-n+5){"
    "text-align:right}\n"
    "input[type=search]{box-sizing:border-box;width:100%;max-width:30em;font-size:1em;"
    "padding:.4em;margin:.5em 0}\n"
    "@media (max-width:40em){thead{display:none}\n"
    "table,tbody,tr,td{display:block}\n"
    "tr{padding:.4em 0;border-bottom:1px solid #ccc}\n"
    "td{border:0;padding:0 .4em 0 0;display:inline-block;text-align:left}\n"
    "td:nth-child(3)::after{content:' bytes'}\n"
    "td:nth-child(5)::before{content:'Downloads: '}\n"
    "td:last-child{display:block}}\n";

// A character's bytes on the page, ready to copy as support::Utf8Glyph's
// are: its glyph, or the reference that escapes it.
struct HtmlGlyph {
  char bytes[7];
  uint8_t size;
};
using HtmlGlyphs = std::array<HtmlGlyph, 256>;

HtmlGlyphs MakeHtmlGlyphs() {
  HtmlGlyphs table{};
  for (int c = 0; c < 256; ++c) {
    const support::Utf8Glyph& glyph = support::kCp437Utf8Glyphs[c];
    std::copy(glyph.bytes, glyph.bytes + glyph.size, table[c].bytes);
    table[c].size = glyph.size;
  }
  const auto escape = [&](char c, std::string_view reference) {
    HtmlGlyph& entry = table[static_cast<uint8_t>(c)];
    std::copy(reference.begin(), reference.end(), entry.bytes);
    entry.size = static_cast<uint8_t>(reference.size());
  };
  escape('&', "&amp;");
  escape('<', "&lt;");
  escape('>', "&gt;");
  escape('"', "&quot;");
  escape('\'', "&#39;");
  return table;
}

const HtmlGlyphs kHtmlGlyphs = MakeHtmlGlyphs();

// The most bytes PutHtml writes for `length` bytes.
constexpr std::size_t HtmlRoom(std::size_t length) {
  return 6 * length + sizeof(HtmlGlyph);
}

// A text from the BBS's files in UTF-8, escaped for HTML text and attributes.
char* PutHtml(char* out, std::string_view cp437) {
  return support::PutMapped<'&', '<', '>', '"', '\''>(out, cp437, kHtmlGlyphs);
}

// PutHtml for a text of an entry's payload, which has at least 16 bytes of
// the payload after it, with room for 16 bytes more at out.
char* PutEntryHtml(char* out, std::string_view cp437) {
  return support::PutMappedReadingPast<'&', '<', '>', '"', '\''>(out, cp437, kHtmlGlyphs);
}

void AppendHtml(std::string& out, std::string_view cp437) {
  const std::size_t at = out.size();
  out.resize(at + HtmlRoom(cp437.size()));
  out.resize(static_cast<std::size_t>(PutHtml(out.data() + at, cp437) - out.data()));
}

std::string Html(std::string_view cp437) {
  std::string out;
  AppendHtml(out, cp437);
  return out;
}

// The areas' sections on their way to the spool: pieces, each a tag byte,
// its length (4 bytes, little-endian) and its bytes. A page piece is bytes of
// the page as they are; a row piece is an entry's payload, made into its row
// only when the spool takes it, on the spool's own thread where it has one:
// the rows are most of the page's work.
enum PieceTag : char { kPagePiece = 0, kRowPiece = 1 };
constexpr std::size_t kPieceHead = 5;

char* PutPieceHead(char* out, PieceTag tag, std::size_t length) {
  *out++ = tag;
  for (int i = 0; i < 4; ++i) *out++ = static_cast<char>((length >> (8 * i)) & 0xFF);
  return out;
}

void AppendPagePiece(Chunk& pieces, std::string_view bytes) {
  char* at =
      PutPieceHead(pieces.Room(kPieceHead + bytes.size()), kPagePiece, bytes.size());
  pieces.Commit(PutBytes(at, bytes));
}

// Makes the page of `pieces` (whole pieces only) at the end of `page`, each
// row by put_row.
using PutRowOf = char* (*)(char* out, const EntryView& entry);
void ExpandPieces(std::string_view pieces, Chunk& page, PutRowOf put_row,
                  std::size_t longest_row) {
  while (pieces.size() >= kPieceHead) {
    std::size_t length = 0;
    for (int i = 3; i >= 0; --i)
      length =
          length << 8 | static_cast<uint8_t>(pieces[static_cast<std::size_t>(1 + i)]);
    const std::string_view body = pieces.substr(kPieceHead, length);
    if (pieces[0] == kRowPiece) {
      page.Commit(put_row(page.Room(longest_row),
                          ViewEntry(reinterpret_cast<const uint8_t*>(body.data()))));
    } else {
      page.Append(body);
    }
    pieces.remove_prefix(kPieceHead + body.size());
  }
}

// Where the areas' sections wait for the index: a temporary file, made and
// written on a thread of its own while the next sections are gathered, or
// memory when none can be made or it fills up (a small /tmp) on the way.
class Spool {
 public:
  Spool(std::FILE* file, PutRowOf put_row, std::size_t longest_row)
      : file_(file), put_row_(put_row), longest_row_(longest_row) {
    if (!file_) return;
    // Unbuffered: the file is written only at the writer's offsets, and read
    // back once, from its start.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    const platform::NativeFile native = platform::NativeFileOf(file_);
    // On the writer's thread (or, where it has none, the caller's): written_
    // and made_ are its own until it is stopped.
    writer_ = std::make_unique<platform::WriteBehind>(
        [this, native](const char* bytes, std::size_t count, int64_t, std::size_t* done) {
          made_.Clear();
          made_from_ = bytes;
          ExpandPieces(std::string_view(bytes, count), made_, put_row_, longest_row_);
          std::size_t put = 0;
          const int rc = platform::WriteNative(native, made_.View().data(), made_.Size(),
                                               written_, &put);
          *done = 0;
          if (rc != 0) return rc;
          if (put < made_.Size()) return static_cast<int>(platform::kDosDiskWrite);
          written_ += static_cast<int64_t>(put);
          *done = count;
          return 0;
        },
        nullptr, platform::WriteBehind::kSlowHint, false);
  }
  ~Spool() {
    writer_.reset();  // stopped and joined before its file goes
    if (file_) std::fclose(file_);
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Takes every piece `pieces` holds and leaves it empty.
  void Take(Chunk& pieces) {
    if (pieces.Size() == 0) return;
    if (file_ && writer_->Hand(&pieces.Storage(), pieces.Size()) == 0) {
      pieces.Clear();
      return;
    }
    if (file_) ToMemory(pieces.View().data());
    ExpandPieces(pieces.View(), memory_, put_row_, longest_row_);
    pieces.Clear();
  }
  // Writes everything spooled into the list.
  void CopyTo(ListFile& list) {
    if (file_ && writer_->Finish() != 0) ToMemory(nullptr);
    if (!file_) {
      list.Write(memory_.View());
      memory_.Clear();
      return;
    }
    writer_.reset();
    if (std::fseek(file_, 0, SEEK_SET) != 0)
      platform::FatalError(101, "the web page's temporary file");
    // Read straight into the list file's buffer, a whole buffer at a time.
    for (;;) {
      char* room = list.Room(ListFile::kBufferSize);
      const std::size_t n = std::fread(room, 1, ListFile::kBufferSize, file_);
      list.Commit(room + n);
      if (n < ListFile::kBufferSize) break;
    }
    if (std::ferror(file_)) platform::FatalError(100, "the web page's temporary file");
  }

 private:
  // A write to the temporary failed: what it holds whole, and the page made
  // of the pieces it failed to take, wait in memory from now on. Pieces the
  // writer failed to take on the caller's own thread came back to it
  // (`held_back`, what the caller holds now): they are made again from there.
  void ToMemory(const char* held_back) {
    writer_->Stop();
    writer_.reset();
    const auto held = static_cast<std::size_t>(written_);
    if (written_ < 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      platform::FatalError(101, "the web page's temporary file");
    char* room = memory_.Room(held);
    if (std::fread(room, 1, held, file_) != held)
      platform::FatalError(100, "the web page's temporary file");
    memory_.Commit(room + held);
    if (made_from_ != held_back) memory_.Append(made_.View());
    std::fclose(file_);
    file_ = nullptr;
  }

  std::FILE* file_;
  PutRowOf put_row_;
  std::size_t longest_row_;
  std::unique_ptr<platform::WriteBehind> writer_;  // while file_ is written
  Chunk made_;                       // the writer's: the page of the pieces it took last
  const char* made_from_ = nullptr;  // the writer's: where those pieces were
  int64_t written_ = 0;              // the writer's: bytes in the file, whole
  Chunk memory_;                     // the page, once the temporary is given up
};

struct IndexItem {
  std::string title;  // escaped
  int32_t files = 0;
};

class HtmlEdition final : public ListEncoder {
 public:
  explicit HtmlEdition(std::FILE* spool) : spool_(spool, PutRow, kLongestRow) {}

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
    index_.push_back(IndexItem{
        Html(part.description.empty() ? part.name : part.description), part.files});
    if (part.last) {
      // Every area's title and count are known now: this last section
      // follows the index and the sections before it straight into the list,
      // without the spool's round trip.
      WriteIndexAndSections();
      direct_ = true;
    }
    Page("<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n<h2 id=\"" +
         id + "-title\">" + index_.back().title + "</h2>\n");
    table_ = false;
  }

  void Entry(const EntryPart& part) override {
    if (!table_) {
      Page(HtmlTableTop());
      table_ = true;
    }
    if (direct_) {
      Out().Commit(PutRow(Out().Room(kLongestRow), ViewEntry(part.payload)));
      return;
    }
    // The payload as it is: its row is made as the spool takes it.
    const auto size = static_cast<std::size_t>(WholeEntrySize(part.payload));
    char* at = PutPieceHead(out_.Room(kPieceHead + size), kRowPiece, size);
    std::memcpy(at, part.payload, size);
    out_.Commit(at + size);
    if (out_.Size() >= kChunk) spool_.Take(out_);
  }

  void AreaTotals(const AreaTotalsPart& part) override {
    std::string end = table_ ? "</tbody>\n</table>\n" : "";
    end += "<p class=\"totals\">";
    AppendHtml(end, part.line);
    end += "</p>\n</section>\n";
    Page(end);
    if (out_.Size() >= kChunk) spool_.Take(out_);
  }

  // The footer follows the grand totals on the page.
  void Footer(const OperatorText& part) override { footer_ = part.lines; }
  void GrandTotals(const GrandTotalsPart& part) override { grand_ = Trimmed(part.text); }

  void Closing(const ClosingPart& part) override {
    if (!direct_) WriteIndexAndSections();
    std::string out = "<p class=\"grand\">" + Html(grand_) + "</p>\n</main>\n<footer>\n";
    if (!footer_.empty()) out += Preformatted(footer_);
    out += "<p>" + Html(dateLine_) + "</p>\n";
    out += "<p>" + Html(Trimmed(part.lines.front())) + "</p>\n</footer>\n";
    out += HtmlPageEnd();
    Out().Write(out);
  }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;

  // The index of the areas, which comes before their sections.
  std::string IndexText() const {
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
    return out + "</nav>\n";
  }

  // The index, then the areas' sections spooled so far.
  void WriteIndexAndSections() {
    Out().Write(IndexText());
    spool_.Take(out_);
    spool_.CopyTo(Out());
  }

  // Bytes of the page as they are: to the spool, or once the last area has
  // begun, to the list.
  void Page(std::string_view bytes) {
    if (direct_) {
      Out().Write(bytes);
    } else {
      AppendPagePiece(out_, bytes);
    }
  }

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

  // The most bytes PutRow writes.
  static constexpr std::size_t kLongestRow =
      HtmlRoom(kNameCapacity + kDescriptionCapacity + 2 * kExtraCapacity) +
      2 * kLongestNumber + 128;

  // One row. The cells' and the row's end tags are left out, as HTML allows:
  // on a large board they would be a quarter of the page. The texts lie in
  // the entry's payload, and the row has room to spare past its end.
  static char* PutRow(char* out, const EntryView& e) {
    out = PutBytes(out, "<tr><td>");
    out = PutEntryHtml(out, e.name);
    out = PutBytes(out, e.status != 0 ? "<td>+<td>" : "<td><td>");
    out = PutWithCommas(out, e.sizeBytes);
    out = PutBytes(out, "<td>");
    // A calendar day as YYYY-MM-DD, which reads the same everywhere; any
    // other stored date as the list shows it.
    if (IsEntryDay(e.year, e.month, e.day))
      out = PutIsoDay(out, 1900 + e.year, e.month, e.day);
    else
      out = PutBytes(out, DateText(e.year, e.month, e.day));
    out = PutBytes(out, "<td>");
    out = PutWithCommas(out, e.downloads);
    out = PutBytes(out, "<td>");
    out = PutEntryHtml(out, e.description);
    for (const std::string_view extra : {e.extra1, e.extra2}) {
      if (extra.empty()) continue;
      out = PutBytes(out, "<br>");
      out = PutEntryHtml(out, extra);
    }
    *out++ = '\n';
    return out;
  }

  Spool spool_;
  std::vector<IndexItem> index_;  // the areas headed so far, the last being written
  std::string dateLine_;
  std::optional<int32_t> newSince_;  // a list of new files: its first day
  // The area being written: its text not yet spooled, and whether its table
  // has begun.
  Chunk out_;
  bool table_ = false;
  bool direct_ = false;  // the last area's section goes straight to the list
  std::vector<std::string> footer_;
  std::string grand_;
};

}  // namespace

std::string HtmlPageTop(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src '";
  out += kScriptHash;
  out += "'\">\n<title>";
  out += title;
  out += "</title>\n<style>\n";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  return out;
}

std::string_view HtmlTableTop() {
  return "<table>\n<thead><tr><th scope=\"col\">Filename</th>"
         "<th scope=\"col\">St</th><th scope=\"col\">Size</th>"
         "<th scope=\"col\">Date</th><th scope=\"col\">D/L</th>"
         "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n";
}

std::string HtmlPageEnd() {
  std::string out = "<script>\n";
  out += kScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

std::unique_ptr<ListEncoder> MakeHtmlEdition() {
  return std::make_unique<HtmlEdition>(platform::OpenTemporaryFile());
}

std::unique_ptr<ListEncoder> MakeHtmlEdition(std::FILE* spool) {
  return std::make_unique<HtmlEdition>(spool);
}

}  // namespace app
