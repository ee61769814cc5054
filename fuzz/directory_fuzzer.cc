// An area file directory: the header block, the description refresh, the
// record count and every record.
#include <cstddef>
#include <cstdint>

#include "bbs/catalogue.h"
#include "bbs/directory.h"
#include "fuzz/fuzz_support.h"
#include "share/shared_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  static const std::string directory = std::string(fuzz::kDrive) + "AREA.SL2";
  dos.AddFile(directory, fuzz::AsText(data, size));
  share::StartSharedFiles();
  bbs::FreeAreaCatalogue();
  bbs::Catalogue().first =
      new bbs::AreaRecord{"AREA", fuzz::kDrive, "From the tree", nullptr};
  bbs::Catalogue().count = 1;
  bbs::StartDirectorySlot();
  fuzz::RunGuarded([] {
    if (!bbs::OpenAreaDirectory("AREA")) return;
    if (bbs::Catalogue().first->description.size() > 40) __builtin_trap();
    // Read as the run reads them: the count of the slot, many at a time.
    const int32_t count = share::RecordCount(bbs::DirectorySlot());
    bbs::FileRecordReader records(count);
    int32_t read = 0;
    uint32_t sum = 0;
    while (const uint8_t* record = records.Next()) {
      sum += record[bbs::file_record::kName] + record[bbs::file_record::kStatus];
      ++read;
    }
    (void)sum;
    if (read != count) __builtin_trap();
  });
  bbs::FreeAreaCatalogue();
  if (dos.OpenHandles() != 0) __builtin_trap();  // the end-of-run step closed it
  return 0;
}
