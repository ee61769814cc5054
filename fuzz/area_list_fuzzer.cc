// The area list file: any text narrowing and reordering a small catalogue.
#include <cstddef>
#include <cstdint>

#include "bbs/catalogue.h"
#include "fuzz/fuzz_support.h"

namespace {

// Each input becomes the text of an area list, applied to a freshly built six-area catalogue. The
// checks trap on an empty result or a count that disagrees with the linked records. A halted run
// skips those checks, but the handle check still follows.
void LoadSmallCatalogue() {
  bbs::FreeAreaCatalogue();
  bbs::AreaRecord** link = &bbs::Catalogue().first;
  for (const char* name : {"FILES", "GAMES", "GAMESX", "UTILS", "", "A#B"}) {
    *link = new bbs::AreaRecord{name, "AREAS\\", "Description", nullptr};
    link = &(*link)->next;
    ++bbs::Catalogue().count;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  static const std::string list = std::string(fuzz::kDrive) + "AREAS.LST";
  dos.AddFile(list, fuzz::AsText(data, size));
  LoadSmallCatalogue();
  fuzz::RunGuarded([] {
    bbs::ApplyAreaList(list);
    int listed = 0;
    for (bbs::AreaRecord* r = bbs::Catalogue().first; r; r = r->next) ++listed;
    // A mismatch is tolerated only from 32767 linked records up.
    if (listed == 0 || (listed != bbs::Catalogue().count && listed < 32767)) {
      __builtin_trap();
    }
  });
  bbs::FreeAreaCatalogue();
  if (dos.OpenHandles() != 0) __builtin_trap();
  return 0;
}
