#include "app/list_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/warnings.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/sim_platform.h"

namespace app {
namespace {

class ListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClearWarnings();
    sim_.dos.AddFolder("C:\\BBS");
  }
  void TearDown() override { platform::RunExitSteps(); }

  // Runs body and returns the exit code it stopped with (-1: it returned).
  int HaltCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunHalted& halted) {
      platform::RunExitSteps();
      return halted.code;
    }
    return -1;
  }

  platform::SimPlatform sim_;
};

TEST_F(ListFileTest, FailuresAreFatalAndKeepThePreviousList) {
  sim_.dos.AddFolder(TemporaryListName("C:\\BBS\\ALL.TXT"));  // the temporary is a folder
  struct Case {
    const char* what;
    std::string list_file;
    std::function<void()> script;
    int code;
    std::string console;
  };
  const Case cases[] = {
      {"folder does not exist", "C:\\NOPE\\ALL.TXT", [] {}, 3,
       "Fatal error 3: path not found on C:\\NOPE\\ALL.TXT\n"},
      {"access denied", "C:\\BBS\\ALL.TXT",
       [this] { sim_.dos.RemoveFile("C:\\BBS\\ALL.TXT"); }, 5,
       "Fatal error 5: file access denied on C:\\BBS\\ALL.TXT\n"},
      {"disk full while writing", "C:\\BBS\\NEW.TXT",
       [this] { sim_.dos.write_results = {101}; }, 101,
       "Fatal error 101: disk write error on C:\\BBS\\NEW.TXT\n"},
      {"close fails", "C:\\BBS\\NEW.TXT", [this] { sim_.dos.close_results = {101}; }, 101,
       "Fatal error 101: disk write error on C:\\BBS\\NEW.TXT\n"},
  };
  for (const Case& c : cases) {
    const bool has_folder = c.code != 3;
    if (has_folder) sim_.dos.AddFile(c.list_file, "old");
    sim_.console.text.clear();
    c.script();
    int code = HaltCode([&] {
      ListFile list(platform::TheDos(), c.list_file);
      list.Write("the new list\r\n");
      list.Finish();
    });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(sim_.console.text, c.console) << c.what;
    if (has_folder && c.code != 5) {
      EXPECT_EQ(sim_.dos.FileBytes(c.list_file), "old") << c.what;
    }
    EXPECT_FALSE(sim_.dos.FileExists(TemporaryListName("C:\\BBS\\NEW.TXT"))) << c.what;
    EXPECT_EQ(sim_.dos.OpenHandles(), 0) << c.what;
  }
}

// A folder that takes no new file (the temporary is refused) still gets a
// list that exists there and may be written: rewritten in place.
TEST_F(ListFileTest, AFolderThatTakesNoNewFileGetsTheListInPlace) {
  sim_.dos.AddFolder(TemporaryListName("C:\\BBS\\ALL.TXT"));
  sim_.dos.AddFile("C:\\BBS\\ALL.TXT", "old");
  {
    ListFile list(platform::TheDos(), "C:\\BBS\\ALL.TXT");
    list.Write("the new list\r\n");
    list.Finish();
  }
  EXPECT_EQ(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT"), "the new list\r\n");
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
  // A failed run would leave such a list short, so the run says so.
  EXPECT_EQ(platform::Warnings(),
            std::vector<std::string>{RewrittenInPlaceWarning("C:\\BBS\\ALL.TXT")});
}

// With --strict that warning stops the run before the old list is touched.
TEST_F(ListFileTest, StrictLeavesAListThatWouldBeRewrittenInPlaceWhole) {
  sim_.dos.AddFolder(TemporaryListName("C:\\BBS\\ALL.TXT"));
  sim_.dos.AddFile("C:\\BBS\\ALL.TXT", "old");
  Options strict;
  strict.strict = true;
  SetOptions(strict);
  const int code = HaltCode([] {
    ListFile list(platform::TheDos(), "C:\\BBS\\ALL.TXT");
    list.Write("the new list\r\n");
    list.Finish();
  });
  SetOptions(Options{});
  EXPECT_EQ(code, kStrictExit);
  EXPECT_EQ(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT"), "old");
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
}

}  // namespace
}  // namespace app
