// CONFIG.SL2: the search, the size and version checks and the record's
// fields. An input whose first byte is even is brought to the exact size, so
// most inputs get past the size check to the record itself.
#include <cstddef>
#include <cstdint>

#include "bbs/config.h"
#include "fuzz/fuzz_support.h"
#include "share/shared_file.h"
#include "share/wait.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  std::string bytes = fuzz::AsText(data, size);
  if (size == 0 || (data[0] & 1) == 0) bytes.resize(bbs::kConfigSize, '\0');
  dos.AddFile("CONFIG.SL2", bytes);
  share::StartSharedFiles();
  bbs::StartHostConfig();
  fuzz::RunGuarded([] {
    if (bbs::OpenHostFiles()) {
      std::string s = bbs::SystemName() + bbs::DataPath();
      bbs::AddBackslash(s);
      if (s.size() > 56 + 45 + 1) __builtin_trap();
    }
  });
  bbs::CloseHostFiles();
  share::SetMultinode(false);
  if (dos.OpenHandles() != 0) __builtin_trap();
  return 0;
}
