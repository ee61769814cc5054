// The content of the file list, made once: the run hands the layout its
// head, its areas one at a time and its tail, and the layout makes of them
// the list's parts in order (the head with the header file, per area its
// heading, entries and totals, then the footer, the grand totals and the
// closing lines), each with its text as the classic list shows it (code page
// 437, no line ends). An encoder (edition.h) turns the parts into one
// edition's bytes in the list file.
#ifndef WICKFOLD_APP_LIST_LAYOUT_H_
#define WICKFOLD_APP_LIST_LAYOUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_entries.h"
#include "app/warnings.h"

namespace app {

class ListFile;

inline constexpr const char* kCreditLine1 =
    "Wickfold lists every file area of a Searchlight BBS";
inline constexpr const char* kCreditLine2 =
    "Wickfold: every file on the board in one list, to read offline";

// What the run knows of the list before its first area.
struct EditionHead {
  std::string systemName;  // from CONFIG.SL2, code page 437
  std::string headerFile;  // settings line 3; empty: none
  int32_t today = 0;       // the run's date, a Julian day number
  // A list of new files: the oldest day whose files are listed.
  std::optional<int32_t> newSince;
  char sortType = 'N';
  bool reverseSort = false;
};

// --- The parts --------------------------------------------------------------

// A header or footer file. `named`: the settings name one; `lines`: its lines,
// none when it will not open (the run has warned of it).
struct OperatorText {
  bool named = false;
  std::vector<std::string> lines;
};

struct HeadPart {
  const EditionHead& head;
  OperatorText header;
  std::string dateLine;  // "List created on ...", centred in 78
  // A list of new files: the line under the date line, centred in 78.
  std::optional<std::string> newFilesLine;
};

struct AreaHeadingPart {
  int number = 0;  // 1 for the first area listed
  const std::string& name;
  const std::string& description;
  int32_t files = 0;
  int64_t bytes = 0;
  std::vector<std::string> box;            // the description boxed, three lines
  std::vector<std::string> columnHeading;  // two lines
  bool last = false;                       // no other area follows it in the list
};

// One entry, a whole payload.
struct EntryPart {
  const uint8_t* payload = nullptr;

  // Writes the entry's one to three lines, joined by CR LF, at out (room for
  // kLongestEntryText bytes); gives the end.
  char* PutText(char* out) const { return PutPayloadText(payload, out); }
  FileEntry Fields() const { return DecodeEntry(payload); }
  // The fields read in place, for as long as the part lives.
  EntryView View() const { return ViewEntry(payload); }
};

struct AreaTotalsPart {
  int32_t files = 0;
  int64_t bytes = 0;
  std::string line;  // "> 3 files using 1,024 bytes in this area."
};

struct GrandTotalsPart {
  int32_t files = 0;
  int64_t bytes = 0;
  std::string text;              // "For a total of ... bytes", centred in 73
  std::vector<std::string> box;  // the text boxed, three lines
};

struct ClosingPart {
  std::vector<std::string> lines;  // version, then the two credits, centred in 78
};

// Turns the parts into one edition, written to the list file it is given.
class ListEncoder {
 public:
  virtual ~ListEncoder() = default;
  void WriteTo(ListFile& file) { file_ = &file; }

  virtual void Head(const HeadPart& part) = 0;
  virtual void AreaHeading(const AreaHeadingPart& part) = 0;
  virtual void Entry(const EntryPart& part) = 0;
  virtual void AreaTotals(const AreaTotalsPart& part) = 0;
  virtual void Footer(const OperatorText& part) = 0;
  virtual void GrandTotals(const GrandTotalsPart& part) = 0;
  // The last part: everything still held is written.
  virtual void Closing(const ClosingPart& part) = 0;

 protected:
  ListFile& Out() { return *file_; }

 private:
  ListFile* file_ = nullptr;
};

// Makes the parts of one list and hands them to an encoder, which writes to
// `file`.
class ListProducer {
 public:
  ListProducer(ListFile& file, ListEncoder& encoder);

  void Head(const EditionHead& head);
  // One area: its key, its description, its sorted entries (nodes without a
  // payload have no line) and its totals; `last` when no other area follows.
  void Area(const std::string& name, const std::string& description,
            FileEntryList& entries, int32_t files, int64_t bytes, bool last = false);
  // The footer, the grand totals and the closing lines; then closes the list
  // and puts it in place.
  void Tail(const std::string& footerFile, int32_t grandFiles, int64_t grandBytes);

 private:
  ListFile& file_;
  ListEncoder& encoder_;
  int areas_ = 0;
};

// --- The texts of the parts (code page 437, no line ends) -------------------

std::string DateLine(int32_t today);
std::string NewFilesLine(int32_t since);
// The three lines of an area's or the grand total's box.
std::vector<std::string> BoxLines(const std::string& text);
std::vector<std::string> ColumnHeadingLines();
std::string AreaTotalsLine(int32_t files, int64_t bytes);
std::string GrandTotalText(int32_t files, int64_t bytes);
// "Compiled using Wickfold Ver. ..." (not centred).
std::string CompiledWithLine();
std::vector<std::string> ClosingLines();
// A header or footer file as the list shows it; nothing named for an empty
// name. One that cannot be opened is warned about (see OpenOperatorFile).
OperatorText ReadOperatorText(OperatorFile kind, const std::string& name);

}  // namespace app

#endif  // WICKFOLD_APP_LIST_LAYOUT_H_
