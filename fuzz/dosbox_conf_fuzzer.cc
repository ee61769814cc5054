// The DOSBox configuration: any text read for its mount commands. Every drive
// it maps is a letter A to Z, mapped once, to an absolute folder; every
// warning is one line of printable characters (ASCII, or a name's UTF-8 that
// messages keep). A text found unusable maps nothing, warns of nothing, and
// says why in printable characters.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/dosbox_conf.h"
#include "fuzz/fuzz_support.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const app::DosboxDrives drives =
      app::ReadDosboxConf(fuzz::AsText(data, size), "dosbox.conf", "/home/sysop");
  auto printable = [](const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (const std::size_t length = support::ShownUtf8Length(text, i)) {
        i += length - 1;
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 32 || byte > 126) return false;
    }
    return true;
  };
  if (!drives.unusable.empty() &&
      (!drives.mounts.empty() || !drives.warnings.empty() || !printable(drives.unusable)))
    __builtin_trap();
  bool seen[26] = {};
  for (const app::DosboxMount& mount : drives.mounts) {
    if (mount.letter < 'A' || mount.letter > 'Z' || seen[mount.letter - 'A'])
      __builtin_trap();
    seen[mount.letter - 'A'] = true;
    if (mount.folder.empty() || !std::filesystem::path(mount.folder).is_absolute())
      __builtin_trap();
  }
  for (const std::string& warning : drives.warnings) {
    if (warning.rfind("Warning: ", 0) != 0 || !printable(warning)) __builtin_trap();
  }
  return 0;
}
