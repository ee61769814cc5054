// The area list file: any text narrowing and reordering a small catalogue.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "host/catalogue.h"

namespace {

void LoadSmallCatalogue() {
  host::FreeAreaCatalogue();
  host::AreaRecord** link = &host::Catalogue().first;
  for (const char* name : {"FILES", "GAMES", "GAMESX", "UTILS", "", "A#B"}) {
    *link = new host::AreaRecord{name, "AREAS\\", "Description", nullptr};
    link = &(*link)->next;
    ++host::Catalogue().count;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  static const std::string list = std::string(fuzz::kDrive) + "AREAS.LST";
  dos.AddFile(list, fuzz::AsText(data, size));
  LoadSmallCatalogue();
  fuzz::RunGuarded([] {
    host::ApplyAreaList(list);
    int listed = 0;
    for (host::AreaRecord* r = host::Catalogue().first; r; r = r->next) ++listed;
    if (listed == 0 || (listed != host::Catalogue().count && listed < 32767)) {
      __builtin_trap();
    }
  });
  host::FreeAreaCatalogue();
  if (dos.OpenHandles() != 0) __builtin_trap();
  return 0;
}
