// What the host layer keeps for one run: the area catalogue and its name
// index, and the directory slot with the header and record buffers of the
// area being read. A run owns one and binds it (support/bound.h); the
// catalogue's records go with it.
#ifndef WICKFOLD_BBS_RUN_STATE_H_
#define WICKFOLD_BBS_RUN_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "bbs/catalogue.h"
#include "platform/files/dos_path.h"
#include "share/shared_file.h"
#include "support/bound.h"

namespace bbs {

// The last record of each name, for FindArea: a run looks up every area of
// the catalogue twice, and a walk each time would grow with the square of the
// number of areas. Built for the catalogue that starts at `first` and holds
// `count` records; the catalogue is rebuilt (a new first record) whenever it
// changes.
struct AreaNameIndex {
  const AreaRecord* first = nullptr;
  int16_t count = 0;
  bool built = false;
  std::unordered_map<std::string, AreaRecord*> last_of;
};

struct RunState {
  RunState() = default;
  ~RunState();  // frees the catalogue's records
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // catalogue.cc
  AreaCatalogue catalogue;
  AreaNameIndex index;

  // directory.cc: the open directory, the 256-byte header block read from
  // its offset 12, and what was said of it.
  share::SharedFile slot;
  uint8_t header[256] = {};
  bool pathRefused = false;
  bool cutWarned = false;  // a cut text of this directory was warned about
  // Where the current folder lay when the run first opened an area's
  // directory: every area's path is confined from there (the run does not
  // change folders, and a thousand areas need not ask a thousand times).
  std::optional<platform::CurrentFolder> currentFolder;
};

using BoundState = support::Bound<RunState>;
inline RunState& State() { return BoundState::Current(); }

}  // namespace bbs

#endif  // WICKFOLD_BBS_RUN_STATE_H_
