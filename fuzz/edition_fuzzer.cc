// The editions' encoders: a sequence of parts made from the input, every text
// of any bytes, through each encoder and the reference encoder it replaced.
// Both must write the same bytes, and the edition must be well formed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/edition.h"
#include "app/testing/edition_reference.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  static const std::string folder = std::string(fuzz::kDrive) + "OUT";
  static const std::string path = folder + "\\EDITION";
  static const bool made = (dos.AddFolder(folder), true);
  (void)made;
  const app::testing::PartScript script = app::testing::ScriptFromBytes(data, size);
  fuzz::RunGuarded([&] {
    for (const app::EditionFormat format :
         {app::EditionFormat::kUtf8, app::EditionFormat::kHtml,
          app::EditionFormat::kJson}) {
      std::unique_ptr<app::ListEncoder> encoder = app::MakeEditionEncoder(format);
      std::unique_ptr<app::ListEncoder> reference =
          app::testing::MakeReferenceEncoder(format);
      const std::string bytes = app::testing::Encode(*encoder, script, dos, path);
      if (bytes != app::testing::Encode(*reference, script, dos, path)) __builtin_trap();
      if (!app::testing::EditionFault(format, bytes).empty()) __builtin_trap();
    }
  });
  if (dos.OpenHandles() != 0) __builtin_trap();
  return 0;
}
