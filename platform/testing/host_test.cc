#include "platform/testing/host_test.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace platform::testing {

std::string MakeTemporaryFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    const fs::path folder = base / (prefix + std::to_string(random()));
    std::error_code error;
    // A folder that already exists is someone else's: create_directory
    // reports false for it.
    if (fs::create_directory(folder, error)) return folder.string();
  }
  throw std::runtime_error("no temporary folder could be made");
}

}  // namespace platform::testing
