#include "platform/list_device.h"

namespace platform {

// A list path on Windows is always made as a new file.
std::optional<int> OpenListDevice(const std::string&, Handle* handle) {
  *handle = -1;
  return std::nullopt;
}

}  // namespace platform
