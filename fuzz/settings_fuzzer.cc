// The settings file: any text as WICKFOLD.CFG, read and checked line by line.
#include <cstddef>
#include <cstdint>

#include "app/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SimDos& dos = fuzz::Platform().dos;
  dos.AddFile("WICKFOLD.CFG", fuzz::AsText(data, size));
  app::SetCommandLine({});
  fuzz::RunGuarded([] {
    app::ReadSettings();
    const app::Settings& s = app::TheSettings();
    if (s.ListFile.size() > 255 || s.AreaListFile.size() > 255) __builtin_trap();
  });
  if (dos.OpenHandles() != 0) __builtin_trap();  // the settings file was closed
  return 0;
}
