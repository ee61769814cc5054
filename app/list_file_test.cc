#include "app/list_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/options.h"
#include "app/warnings.h"
#include "platform/files/host_dos.h"
#include "platform/files/write_behind.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/host_test.h"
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

// The list on the host's own files, where a thread of its own writes it.
class HostListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::testing::MakeTemporaryFolder("wickfold_list_file_");
    platform::testing::SetEnvironment("WICKFOLD_DRIVE_D", root_);
    std::ofstream(root_ + "/ALL.TXT", std::ios::binary) << "old";
    threads_before_ = Threads();
  }
  void TearDown() override {
    platform::RunExitSteps();
    platform::testing::SetEnvironment("WICKFOLD_DRIVE_D", std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string List() const {
    std::ifstream in(root_ + "/ALL.TXT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // This process's threads on a POSIX host (-1 elsewhere): the list's
  // writer is gone once the count is back where it was.
  static long Threads() {
    if (!platform::testing::PosixHost()) return -1;
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) return -1;
    return std::distance(tasks, std::filesystem::directory_iterator());
  }
  // About `size` bytes of numbered lines, given in pieces of many sizes
  // through both ways in.
  static std::string Text(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
      text += "line " + std::to_string(i) + std::string(i % 97, '.') + "\r\n";
    return text;
  }
  static void Put(ListFile& list, const std::string& text) {
    std::size_t at = 0;
    for (int i = 0; at < text.size(); ++i) {
      const std::size_t part =
          std::min<std::size_t>(text.size() - at, 1 + i * 331 % 9000);
      if (i % 2 == 0) {
        list.Write(std::string_view(text).substr(at, part));
      } else {
        char* room = list.Room(part);
        std::copy_n(text.data() + at, part, room);
        list.Commit(room + part);
      }
      at += part;
    }
  }

  platform::SimPlatform sim_;  // the console; the files are the host's
  platform::HostDos dos_;
  std::string root_;
  long threads_before_ = 0;
};

TEST_F(HostListFileTest, AListOfManyBuffersArrivesWholeInPlace) {
  const std::string text = Text(9 * ListFile::kBufferSize + 12345);
  {
    ListFile list(dos_, "D:\\ALL.TXT");
    if (threads_before_ >= 0) {
      // The writer, and where the host starts write-back, its hints.
      EXPECT_EQ(Threads(), threads_before_ + (platform::HasWriteBack() ? 2 : 1));
    }
    Put(list, text);
    list.Finish();
  }
  EXPECT_EQ(List().size(), text.size());
  EXPECT_TRUE(List() == text);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ALL.TXT"});
  EXPECT_EQ(Threads(), threads_before_);
}

// A run that ends (a break, a fatal error elsewhere) with a buffer on its way
// stops the writer before the new file goes: nothing of it stays.
TEST_F(HostListFileTest, ARunEndingWhileABufferIsWrittenLeavesTheOldList) {
  for (const std::size_t size : {std::size_t{100}, 5 * ListFile::kBufferSize / 2}) {
    SCOPED_TRACE(size);
    int code = -1;
    try {
      ListFile list(dos_, "D:\\ALL.TXT");
      Put(list, Text(size));
      platform::Halt(255);
    } catch (const platform::RunHalted& halted) {
      platform::RunExitSteps();
      code = halted.code;
    }
    EXPECT_EQ(code, 255);
    EXPECT_EQ(List(), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"ALL.TXT"});
    EXPECT_EQ(Threads(), threads_before_);
  }
}

}  // namespace
}  // namespace app
