#include "app/warnings.h"

#include <gtest/gtest.h>

#include "app/testing/program_runner.h"
#include "platform/screen/console.h"

namespace app {
namespace {

TEST(CheckOperatorFile, WarnsOnceForANamedFileThatCannotBeOpened) {
  testing::ScratchFolder folder;
  folder.Write("HEAD.TXT", "Welcome\r\n");
  platform::ClearWarnings();
  CheckOperatorFile(OperatorFile::kHeader, "HEAD.TXT");  // opens: no warning
  CheckOperatorFile(OperatorFile::kFooter, "");          // none named: no warning
  CheckOperatorFile(OperatorFile::kAreaList, "AREAS.LST");
  CheckOperatorFile(OperatorFile::kAreaList, "AREAS.LST");
  CheckOperatorFile(OperatorFile::kFooter, "FOOT.TXT");
  const std::vector<std::string> expected = {
      "Warning: cannot open the area list file AREAS.LST; listing every area",
      "Warning: cannot open the footer file FOOT.TXT; the list has no footer",
  };
  EXPECT_EQ(platform::Warnings(), expected);
  EXPECT_TRUE(CheckOperatorFile(OperatorFile::kHeader, "HEAD.TXT"));
  EXPECT_TRUE(CheckOperatorFile(OperatorFile::kHeader, ""));
  EXPECT_FALSE(CheckOperatorFile(OperatorFile::kFooter, "FOOT.TXT"));
  platform::ClearWarnings();
}

}  // namespace
}  // namespace app
