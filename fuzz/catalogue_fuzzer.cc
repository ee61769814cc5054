// FILEDIR.SL2: the header, the root and the tree walk over any links, then
// look-ups in the catalogue it gave.
#include <cstddef>
#include <cstdint>

#include "bbs/catalogue.h"
#include "bbs/config.h"
#include "bbs/testing/fixture_writer.h"
#include "fuzz/fuzz_support.h"
#include "share/shared_file.h"

// Set-up runs once per process and opens the host files from a sound configuration whose data path
// is the simulated drive. Each input then replaces the tree file there, is loaded as the catalogue
// and is walked record by record.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SimDos& dos = fuzz::Platform().dos;
  const bbs::testing::Bytes config =
      bbs::testing::ConfigBytes({.dataPath = fuzz::kDrive});
  dos.AddFile("CONFIG.SL2", std::string(config.begin(), config.end()));
  share::StartSharedFiles();
  bbs::StartHostConfig();
  fuzz::RunGuarded([] { bbs::OpenHostFiles(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  static const std::string tree = std::string(fuzz::kDrive) + "FILEDIR.SL2";
  dos.AddFile(tree, fuzz::AsText(data, size));
  // A baseline rather than zero, so handles open since set-up don't trip the check at the end.
  const int before = dos.OpenHandles();
  fuzz::RunGuarded([] {
    bbs::LoadAreaCatalogue();
    int listed = 0;
    for (bbs::AreaRecord* r = bbs::Catalogue().first; r; r = r->next) {
      if (r->name.size() > 8 || r->areaPath.size() > 60 || r->description.size() > 40) {
        __builtin_trap();
      }
      ++listed;
    }
    if (listed != bbs::Catalogue().count && listed < 32767) __builtin_trap();
    // An empty catalogue is a valid outcome here, so the first name is looked up only when there
    // is one.
    if (bbs::Catalogue().first) bbs::FindArea(bbs::Catalogue().first->name);
    bbs::FindArea("");
    bbs::FindArea("A");
  });
  bbs::FreeAreaCatalogue();
  if (dos.OpenHandles() != before) __builtin_trap();  // the tree file was closed
  return 0;
}
