/*
 * Checks the list's text and the way it reaches the disk, against a simulated DOS. The plain tests
 * compare the box and heading builders with exact bytes split at CR LF. The fixture tests create a
 * list, write head, area blocks and tail in that order, then read the disk, because the text sits
 * in a shared buffer until the tail flushes it. A fatal stop arrives as an exception, after which
 * the end-of-run steps must run before the disk is judged.
 */
#include "app/list_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_entries.h"
#include "app/options.h"
#include "app/warnings.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/testing/sim_platform.h"
#include "support/dates.h"

namespace app {
namespace {

// Splits a text at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos;
       start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // The rest after the last CR LF is kept even when empty, so "a\r\n" gives {"a", ""}. That lets a
  // test tell a final line break from a missing one.
  lines.push_back(text.substr(start));
  return lines;
}

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// An odd spare column goes to the right: 33 characters leave 45, split 22 and 23. Text over 78
// characters would make the count negative, which Spaces turns into a huge size.
std::string Centred78(const std::string& text) {
  int spare = 78 - static_cast<int>(text.size());
  return Spaces(spare / 2) + text + Spaces(spare - spare / 2);
}

// The rule is two longer than the text, so "Games" gets 7 rule bytes between the corners. The last
// line has no line break of its own; WriteLine adds it.
TEST(ListLayoutTest, BoxText) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"Games",
       {"  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7", "  \xBA Games \xBA",
        "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD"}},
      // An empty description still gets a box, 6 characters wide.
      {"", {"  \xD6\xC4\xC4\xB7", "  \xBA  \xBA", "  \xD3\xC4\xC4\xBD"}},
      // Code page 437 bytes pass through as they are.
      {"\x84\x94",
       {"  \xD6\xC4\xC4\xC4\xC4\xB7", "  \xBA \x84\x94 \xBA",
        "  \xD3\xC4\xC4\xC4\xC4\xBD"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(BoxText(c.text)), c.expected) << c.text;
  // The grand-total text is 73 wide, so its box is 79.
  for (const std::string& line : Lines(BoxText(std::string(73, 'x'))))
    EXPECT_EQ(line.size(), 79u);
}

TEST(ListLayoutTest, ColumnHeading) {
  EXPECT_EQ(Lines(ColumnHeading()),
            (std::vector<std::string>{" Filename   St  Size     Date    D/L  Description",
                                      std::string(78, '-')}));
}

TEST(ListLayoutTest, CreditLinesFitTheCentredWidth) {
  EXPECT_LE(std::string(kCreditLine1).size(), 78u);
  EXPECT_LE(std::string(kCreditLine2).size(), 78u);
}

class ListFileTest : public ::testing::Test {
 protected:
  // The options are not reset here, so a test that changes them has to restore them itself.
  void SetUp() override {
    support::CreateDateNames();
    platform::ClearWarnings();
    StartListLayout();
    sim_.dos.AddFolder("C:\\BBS");
  }
  // Runs while sim_ still exists, since members are destroyed only after TearDown and the steps
  // may still close or delete files on its disk.
  void TearDown() override { platform::RunExitSteps(); }

  void AddEntry(const FileEntry& e) {
    uint8_t payload[kLargestEntrySize];
    EntryList().Add(payload, EncodeEntry(e, payload));
  }

  // Runs body and returns the exit code it stopped with (-1: it returned).
  int HaltCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunHalted& halted) {
      // The exception only unwinds the call. Running the steps here lets DiscardTemporary close
      // the handle and delete the temporary before the caller checks the disk.
      platform::RunExitSteps();
      return halted.code;
    }
    return -1;
  }

  platform::SimPlatform sim_;
};

TEST_F(ListFileTest, WholeListWithAreasAndTotals) {
  sim_.dos.AddFile("C:\\BBS\\ALL.TXT", "the previous list");
  CreateListFile("C:\\BBS\\ALL.TXT");
  WriteListHead("");

  NewEntryList();
  FileEntry e;
  e.name = "GAME.ZIP";
  e.description = "A game";
  e.sizeBytes = 1280;
  e.year = 91;
  e.month = 7;
  e.day = 4;
  e.downloads = 12;
  e.status = 1;
  e.extra2 = "second line only";
  AddEntry(e);
  EntryList().Add(nullptr, 0);  // a node that lost its payload: no line
  // The totals are printed as passed, not summed from the entries: the list holds one entry of
  // 1280 bytes, yet the line says 2 files and 1,408.
  WriteAreaBlock("Games", EntryList(), 2, 1408);

  NewEntryList();
  WriteAreaBlock("", EntryList(), 0, 0);
  // The byte total is past the signed 32-bit range, so a narrowing anywhere on its way to the text
  // would show.
  WriteAreaBlock("Many", EntryList(), 1000, 2147483648LL + 128);
  WriteListTail("", 1, 128);

  const std::vector<std::string> expected = {
      "",
      Spaces(20) + "List created on Thursday June 15, 1995" + Spaces(20),
      "",
      "",
      "  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7",
      "  \xBA Games \xBA",
      "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "GAME.ZIP     +     1280 07-04-91   12 A game",
      "  second line only",
      "",
      "> 2 files using 1,408 bytes in this area.",
      "",
      "  \xD6\xC4\xC4\xB7",
      "  \xBA  \xBA",
      "  \xD3\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "",
      "> 0 files using 0 bytes in this area.",
      "",
      "  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xB7",
      "  \xBA Many \xBA",
      "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "",
      "> 1000 files using 2,147,483,776 bytes in this area.",
      "",
      "  \xD6" + std::string(75, '\xC4') + "\xB7",
      "  \xBA " + Spaces(17) + "For a total of 1 files using 128 bytes" + Spaces(18) +
          " \xBA",
      "  \xD3" + std::string(75, '\xC4') + "\xBD",
      "",
      Spaces(22) + "Compiled using Wickfold Ver. 1.00" + Spaces(23),
      Centred78(kCreditLine1),
      Centred78(kCreditLine2),
      "",  // the last line ends with CR LF and nothing follows
  };
  EXPECT_EQ(Lines(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT")), expected);
  EXPECT_FALSE(sim_.dos.FileExists(TemporaryListName("C:\\BBS\\ALL.TXT")));
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
}

TEST_F(ListFileTest, FailuresAreFatalAndKeepThePreviousList) {
  // Only ALL.TXT is affected, as the temporary's name is built from the list's name; NEW.TXT can
  // still create its own.
  sim_.dos.AddFolder(TemporaryListName("C:\\BBS\\ALL.TXT"));  // the temporary is a folder
  struct Case {
    const char* what;
    std::string list_file;
    std::function<void()> script;
    int code;
    std::string console;
  };
  // The access case removes the list so that error 5 stays fatal instead of leading to a rewrite
  // in place. This short list fits the buffer, so the first write, and with it the disk-full
  // error, comes only when the tail flushes.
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
    // Added before the script runs, because the access case's script removes this very file.
    if (has_folder) sim_.dos.AddFile(c.list_file, "old");
    sim_.console.text.clear();
    c.script();
    int code = HaltCode([&] {
      CreateListFile(c.list_file);
      WriteListHead("");
      NewEntryList();
      WriteAreaBlock("Area", EntryList(), 0, 0);
      WriteListTail("", 0, 0);
    });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(sim_.console.text, c.console) << c.what;
    // Code 5 is left out because its script removed the old list, and code 3 because it never had
    // one.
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
  // A folder under the temporary's name makes its creation fail with 5. As the list exists,
  // CreateListFile then opens the list itself and leaves the temporary name empty, so closing does
  // no rename.
  sim_.dos.AddFolder(TemporaryListName("C:\\BBS\\ALL.TXT"));
  sim_.dos.AddFile("C:\\BBS\\ALL.TXT", "old");
  CreateListFile("C:\\BBS\\ALL.TXT");
  WriteListHead("");
  NewEntryList();
  WriteAreaBlock("Area", EntryList(), 0, 0);
  WriteListTail("", 0, 0);
  EXPECT_NE(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT").find("For a total of 0 files"),
            std::string::npos);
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
    CreateListFile("C:\\BBS\\ALL.TXT");
    // Not reached: the strict stop comes inside CreateListFile, before the list is opened for
    // writing.
    WriteListTail("", 0, 0);
  });
  // The options outlive the fixture, so strict mode would otherwise carry over into later tests.
  SetOptions(Options{});
  EXPECT_EQ(code, kStrictExit);
  EXPECT_EQ(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT"), "old");
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
}

}  // namespace
}  // namespace app
