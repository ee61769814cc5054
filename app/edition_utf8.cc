// The UTF-8 edition: the text edition's lines, every character as its
// Unicode glyph (box lines, letters of code page 437, control bytes of the
// BBS's names and descriptions alike; only the header's and footer's control
// bytes stay as they are), each line ended by a line feed.
#include "app/edition.h"
#include "app/list_layout.h"
#include "support/cp437.h"

namespace app {
namespace {

class Utf8Edition : public EditionWriter {
 public:
  void Head(const EditionHead& head) override {
    Line("");
    CopyText(head.headerFile);
    Line(DateLine(head.today));
    if (head.newSince) Line(NewFilesLine(*head.newSince));
    Line("");
    Line("");
    Flush();
  }

  void Area(const std::string&, const std::string& description, FileEntryList& entries,
            int32_t files, int64_t bytes) override {
    Lines(BoxLines(description));
    Line("");
    Lines(ColumnHeadingLines());
    ForEachEntry(entries, [this](const FileEntry& entry) {
      Lines(EntryLines(entry));
      if (out_.size() >= kChunk) Flush();
    });
    Line("");
    Line(AreaTotalsLine(files, bytes));
    Line("");
    Flush();
  }

  void Tail(const std::string& footerFile, int32_t grandFiles,
            int64_t grandBytes) override {
    CopyText(footerFile);
    Lines(BoxLines(GrandTotalText(grandFiles, grandBytes)));
    Line("");
    Lines(ClosingLines());
    Flush();
    FinishListFile();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Line(const std::string& cp437) {
    support::AppendCp437AsUtf8(out_, cp437);
    out_ += '\n';
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }
  // As CopyTextFile: the file's lines, then an empty line; nothing at all for
  // no file. The operator's own text keeps its control bytes (a tab, an ANSI
  // colour) as the text list does.
  void CopyText(const std::string& name) {
    if (name.empty()) return;
    for (const std::string& line : OperatorTextLines(name)) {
      support::AppendCp437TextAsUtf8(out_, line);
      out_ += '\n';
    }
    Line("");
  }
  void Flush() {
    WriteListBytes(out_);
    out_.clear();
  }

  std::string out_;
};

}  // namespace

std::unique_ptr<EditionWriter> MakeUtf8Edition() {
  return std::make_unique<Utf8Edition>();
}

}  // namespace app
