// The editions' encoders as they were first written, one value or character
// at a time, kept to check the encoders of the program against: for any
// sequence of parts both must write the same bytes. The web page's own text
// (its head, the table's head, the script) is the program's, taken from
// app/edition_html.h, so a change to the page itself is a change to both.
//
// Also what the differential test and its fuzz target share: a sequence of
// parts made from arbitrary bytes, a way to run an encoder over it, and the
// checks that an edition is well formed.
#ifndef WICKFOLD_APP_TESTING_EDITION_REFERENCE_H_
#define WICKFOLD_APP_TESTING_EDITION_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/file_entries.h"
#include "app/list_layout.h"
#include "app/options.h"
#include "platform/testing/sim_dos.h"

namespace app::testing {

std::unique_ptr<ListEncoder> MakeReferenceEncoder(EditionFormat format);

// What a producer hands an encoder over one list, every text any bytes.
struct PartScript {
  struct Area {
    std::string name, description;
    int32_t files = 0;
    int64_t bytes = 0;
    std::vector<std::string> box, columnHeading;
    std::vector<FileEntry> entries;
    std::string totalsLine;
  };
  EditionHead head;
  OperatorText header, footer;
  std::string dateLine;
  std::optional<std::string> newFilesLine;
  std::vector<Area> areas;
  int32_t grandFiles = 0;
  int64_t grandBytes = 0;
  std::string grandText;
  std::vector<std::string> grandBox;
  std::vector<std::string> closing;  // at least one line
  // The last area is not told it is the last (as when a list of new files
  // leaves out the areas after it).
  bool lastUntold = false;
};

// A script made from the bytes, taken as they come (texts of every byte
// value, numbers of every value, dates on no calendar); the same bytes give
// the same script.
PartScript ScriptFromBytes(const uint8_t* data, std::size_t size);

// The bytes `encoder` writes for the script, through a list file at `path`
// on the simulated DOS `dos` (installed, the folder made).
std::string Encode(ListEncoder& encoder, const PartScript& script, platform::SimDos& dos,
                   const std::string& path);

// Empty when `bytes` are a well-formed edition of the format: a JSON document
// that parses, UTF-8 that decodes strictly, a page whose tags are all its own
// and whose every '&' starts one of the references it writes; else what is
// wrong.
std::string EditionFault(EditionFormat format, const std::string& bytes);

}  // namespace app::testing

#endif  // WICKFOLD_APP_TESTING_EDITION_REFERENCE_H_
