// The text edition: the list as it always was, code page 437 with CR LF.
#include "app/edition.h"
#include "app/list_layout.h"

namespace app {
namespace {

class TextEdition : public EditionWriter {
 public:
  void Head(const EditionHead& head) override {
    WriteListHead(head.headerFile,
                  head.newSince ? NewFilesLine(*head.newSince) : std::string());
  }
  void Area(const std::string&, const std::string& description, FileEntryList& entries,
            int32_t files, int64_t bytes) override {
    WriteAreaBlock(description, entries, files, bytes);
  }
  void Tail(const std::string& footerFile, int32_t grandFiles,
            int64_t grandBytes) override {
    WriteListTail(footerFile, grandFiles, grandBytes);
  }
};

}  // namespace

std::unique_ptr<EditionWriter> MakeTextEdition() {
  return std::make_unique<TextEdition>();
}

}  // namespace app
