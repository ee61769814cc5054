// The text edition: the list as it always was, code page 437 with CR LF.
// Entry lines go straight into the list file's buffer.
#include "app/edition.h"
#include "app/list_file.h"

namespace app {
namespace {

class TextEdition final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    Line("");
    Operator(part.header);
    Line(part.dateLine);
    if (part.newFilesLine) Line(*part.newFilesLine);
    Line("");
    Line("");
  }
  void AreaHeading(const AreaHeadingPart& part) override {
    Lines(part.box);
    Line("");
    Lines(part.columnHeading);
  }
  void Entry(const EntryPart& part) override {
    char* at = part.PutText(Out().Room(kLongestEntryText + 2));
    *at++ = '\r';
    *at++ = '\n';
    Out().Commit(at);
  }
  void AreaTotals(const AreaTotalsPart& part) override {
    Line("");
    Line(part.line);
    Line("");
  }
  void Footer(const OperatorText& part) override { Operator(part); }
  void GrandTotals(const GrandTotalsPart& part) override {
    Lines(part.box);
    Line("");
  }
  void Closing(const ClosingPart& part) override { Lines(part.lines); }

 private:
  void Line(const std::string& text) {
    Out().Write(text);
    Out().Write("\r\n");
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }
  // The file's lines, then an empty line; nothing at all for no file.
  void Operator(const OperatorText& text) {
    if (!text.named) return;
    Lines(text.lines);
    Line("");
  }
};

}  // namespace

std::unique_ptr<ListEncoder> MakeTextEdition() { return std::make_unique<TextEdition>(); }

}  // namespace app
