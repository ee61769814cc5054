// An area file directory: the header block, the description refresh, the
// record count and every record.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "host/catalogue.h"
#include "host/directory.h"
#include "share/shared_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  dos.AddFile("AREA.SL2", fuzz::AsText(data, size));
  share::StartSharedFiles();
  host::FreeAreaCatalogue();
  // The record must come from new, because FreeAreaCatalogue deletes it. The old catalogue is
  // freed first, or overwriting its head would leak it.
  host::Catalogue().first = new host::AreaRecord{"AREA", "", "From the tree", nullptr};
  host::Catalogue().count = 1;
  host::StartDirectorySlot();
  fuzz::RunGuarded([] {
    if (!host::OpenAreaDirectory("AREA")) return;
    // 40 characters is the description limit the catalogue loader applies too; a text taken from
    // the directory's header must keep to it.
    if (host::Catalogue().first->description.size() > 40) __builtin_trap();
    const int32_t count = host::DirectoryRecordCount();
    uint8_t record[host::kFileRecordSize];
    uint32_t sum = 0;
    // Record numbers start at 1, so the count itself is the last valid number and a count of 0
    // reads nothing.
    for (int32_t i = 1; i <= count; ++i) {
      host::ReadFileRecord(i, record);
      sum += record[host::file_record::kName] + record[host::file_record::kStatus];
    }
    (void)sum;
  });
  host::FreeAreaCatalogue();
  // Checked after RunGuarded, which runs the exit steps even when a read has stopped the run
  // halfway.
  if (dos.OpenHandles() != 0) __builtin_trap();  // the end-of-run step closed it
  return 0;
}
