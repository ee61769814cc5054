// The UTF-8 edition: the text edition's lines, every character as its
// Unicode glyph (box lines, letters of code page 437, control bytes of the
// BBS's names and descriptions alike; only the header's and footer's control
// bytes stay as they are), each line ended by a line feed. An entry's lines
// go straight into the list file's buffer, each byte as its glyph's ready
// UTF-8 bytes from one table (plain ASCII 16 bytes a step).
#include "app/edition.h"
#include "app/list_file.h"
#include "support/cp437.h"

namespace app {
namespace {

class Utf8Edition final : public ListEncoder {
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
    Flush();
  }
  void Entry(const EntryPart& part) override {
    char* at = PutPayloadUtf8(part.payload, Out().Room(kLongestEntryUtf8));
    *at++ = '\n';
    Out().Commit(at);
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
  void Line(std::string_view cp437) {
    support::AppendCp437AsUtf8(out_, cp437);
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
      support::AppendCp437TextAsUtf8(out_, line);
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

}  // namespace

std::unique_ptr<ListEncoder> MakeUtf8Edition() { return std::make_unique<Utf8Edition>(); }

}  // namespace app
