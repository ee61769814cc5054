#include "bbs/testing/fixture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs/catalogue.h"
#include "bbs/config.h"
#include "bbs/directory.h"
#include "platform/process/exit.h"
#include "platform/testing/host_test.h"
#include "platform/testing/sim_platform.h"
#include "share/shared_file.h"

namespace bbs::testing {
namespace {

// A BBS written to a real folder is read back through the host DOS, with the
// folder as the current one, as the demo and the benchmarks use it.
TEST(WriteBbs, ReadsBackThroughTheHostDos) {
  const std::string root = platform::testing::MakeTemporaryFolder("wickfold-fixture-");
  FixtureBbs bbs;
  bbs.config.systemName = "Fixture BBS";
  bbs.config.dataPath = "DATA\\";
  bbs.areas = {
      {.name = "UTILS",
       .path = "AREAS\\UTILS\\",
       .description = "Utilities",
       .headerDescription = "Useful utilities",
       .records = {{.name = "PKZ204G.EXE", .sizeBlocks = 1600, .downloads = 12}}},
      {.name = "GAMES",
       .path = "AREAS\\GAMES\\",
       .description = "Games",
       .headerDescription = "Games to play",
       .records = {{.name = "DOOM.ZIP"}, {.name = "OLD.ZIP", .deleted = true}}},
      {.name = "DOCS", .path = "AREAS\\DOCS\\", .description = "Documents"},
  };
  WriteBbs(root, bbs);

  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(root);
  platform::CaptureConsole console;
  platform::SetConsole(&console);
  share::StartSharedFiles();
  StartHostConfig();
  StartDirectorySlot();
  const int code = platform::RunWithExitSteps([&] {
    ASSERT_TRUE(OpenHostFiles());
    EXPECT_EQ(SystemName(), "Fixture BBS");
    LoadAreaCatalogue();
    std::vector<std::string> names;
    for (AreaRecord* r = Catalogue().first; r; r = r->next) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"DOCS", "GAMES", "UTILS"}));
    ASSERT_TRUE(OpenAreaDirectory("GAMES"));
    EXPECT_EQ(FindArea("GAMES")->description, "Games to play");
    EXPECT_EQ(DirectoryRecordCount(), 2);
    FileRecordReader records(DirectoryRecordCount());
    ASSERT_NE(records.Next(), nullptr);
    const uint8_t* record = records.Next();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[file_record::kDeleted], 255);
    ASSERT_TRUE(OpenAreaDirectory("DOCS"));
    EXPECT_EQ(DirectoryRecordCount(), 0);
    CloseAreaDirectory();
    CloseHostFiles();
  });
  FreeAreaCatalogue();
  platform::SetConsole(nullptr);
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(root);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(console.text, "");
}

TEST(FixtureWriter, UninterpretedBytesAreNeverZero) {
  FixtureConfig config;
  config.systemName = "";
  const Bytes bytes = ConfigBytes(config);
  ASSERT_EQ(bytes.size(), 6858u);
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    const bool field = k == kConfigDataPath ||
                       (k >= kConfigNodeCount && k < kConfigNodeCount + 4) ||
                       k == kConfigWaitMode;
    if (field) continue;
    ASSERT_NE(bytes[k], 0) << k;
  }
}

}  // namespace
}  // namespace bbs::testing
