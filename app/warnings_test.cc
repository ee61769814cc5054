/*
 * Checks OpenOperatorFile through its return value and the run's warning list: a named file that
 * cannot be opened adds a warning saying what the list does without it, while an empty name fails
 * silently.
 */
#include "app/warnings.h"

#include <gtest/gtest.h>

#include "app/testing/program_runner.h"
#include "platform/screen/console.h"

namespace app {
namespace {

bool Opens(OperatorFile kind, const std::string& name) {
  platform::TextReader reader;
  return OpenOperatorFile(kind, name, &reader);
}

TEST(OpenOperatorFile, WarnsOnceForANamedFileThatCannotBeOpened) {
  testing::ScratchFolder folder;
  folder.Write("HEAD.TXT", "Welcome\r\n");
  platform::ClearWarnings();
  {
    platform::TextReader reader;  // opens: no warning, and the reader is open
    ASSERT_TRUE(OpenOperatorFile(OperatorFile::kHeader, "HEAD.TXT", &reader));
    EXPECT_EQ(reader.ReadLine(), "Welcome");
  }
  Opens(OperatorFile::kFooter, "");  // none named: no warning
  Opens(OperatorFile::kAreaList, "AREAS.LST");
  // The same name fails a second time and must add nothing, so AREAS.LST stands only once in the
  // expected list.
  Opens(OperatorFile::kAreaList, "AREAS.LST");
  Opens(OperatorFile::kFooter, "FOOT.TXT");
  const std::vector<std::string> expected = {
      "Warning: cannot open the area list file AREAS.LST; listing every area",
      "Warning: cannot open the footer file FOOT.TXT; the list has no footer",
  };
  EXPECT_EQ(platform::Warnings(), expected);
  EXPECT_TRUE(Opens(OperatorFile::kHeader, "HEAD.TXT"));
  EXPECT_FALSE(Opens(OperatorFile::kHeader, ""));
  // The warnings were compared above, so this repeated failure checks the return value alone.
  EXPECT_FALSE(Opens(OperatorFile::kFooter, "FOOT.TXT"));
  platform::ClearWarnings();
}

}  // namespace
}  // namespace app
