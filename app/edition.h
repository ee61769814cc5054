// Editions of the file list. The run drives one writer: its head once, one
// area at a time with the area's sorted entries and totals, then its tail,
// which closes the list and puts it in place. The text edition is the list
// itself; the others show the same content in UTF-8 text, as a web page or
// as a JSON document, all written through the list file of list_layout.
#ifndef WICKFOLD_APP_EDITION_H_
#define WICKFOLD_APP_EDITION_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/file_entries.h"
#include "app/options.h"

namespace app {

struct EditionHead {
  std::string systemName;  // from CONFIG.SL2, code page 437
  std::string headerFile;  // settings line 3; empty: none
  int32_t today = 0;       // the run's date, a Julian day number
  // A list of new files: the oldest day whose files are listed.
  std::optional<int32_t> newSince;
  char sortType = 'N';
  bool reverseSort = false;
};

class EditionWriter {
 public:
  virtual ~EditionWriter() = default;
  // The list file is already created (CreateListFile).
  virtual void Head(const EditionHead& head) = 0;
  // One area: its key, its description as boxed, its sorted entries (nodes
  // without a payload have no line) and its totals.
  virtual void Area(const std::string& name, const std::string& description,
                    FileEntryList& entries, int32_t files, int64_t bytes) = 0;
  // Copies the footer, writes the grand totals, closes the list and puts it
  // in place.
  virtual void Tail(const std::string& footerFile, int32_t grandFiles,
                    int64_t grandBytes) = 0;
};

std::unique_ptr<EditionWriter> MakeEditionWriter(EditionFormat format);
std::unique_ptr<EditionWriter> MakeTextEdition();
std::unique_ptr<EditionWriter> MakeUtf8Edition();
std::unique_ptr<EditionWriter> MakeHtmlEdition();
// The web page with its areas waiting in `spool` (taken over; nullptr: in
// memory) until the index is written.
std::unique_ptr<EditionWriter> MakeHtmlEdition(std::FILE* spool);
std::unique_ptr<EditionWriter> MakeJsonEdition();

// --- Pieces the editions share (code page 437 text, no line ends) ----------

// The date line of the head: "List created on ...", centred in 78.
std::string DateLine(int32_t today);
// The line under it in a list of new files, centred in 78.
std::string NewFilesLine(int32_t since);
// The three lines of an area's or the grand total's box.
std::vector<std::string> BoxLines(const std::string& text);
// The two lines of the column heading.
std::vector<std::string> ColumnHeadingLines();
// An entry's one to three lines, as FormatEntryLine writes them.
std::vector<std::string> EntryLines(const FileEntry& entry);
// "> 3 files using 1,024 bytes in this area."
std::string AreaTotalsLine(int32_t files, int64_t bytes);
// "For a total of ... bytes", centred in 73, as boxed at the end.
std::string GrandTotalText(int32_t files, int64_t bytes);
// The three closing lines (version and credits), centred in 78.
std::vector<std::string> ClosingLines();
// The lines of a header or footer file as CopyTextFile copies them; nothing
// when the file will not open (the run has warned of it).
std::vector<std::string> OperatorTextLines(const std::string& name);

// Calls `each` with every entry of a sorted list that has its payload.
template <typename Each>
void ForEachEntry(FileEntryList& entries, Each each) {
  for (support::ListNode* node = entries.First(); node; node = entries.Next(node))
    if (HasEntry(node)) each(DecodeEntry(node->payload));
}

// A Julian day as an ISO 8601 date, YYYY-MM-DD.
std::string IsoDate(int32_t julian);
// The sort key's name ("name", "date", "downloads").
std::string SortKeyName(char sortType);

}  // namespace app

#endif  // WICKFOLD_APP_EDITION_H_
