#include "app/status_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/list_layout.h"
#include "app/run_state.h"
#include "app/testing/program_runner.h"
#include "platform/files/dos_path.h"
#include "platform/run_state.h"
#include "platform/screen/screen.h"
#include "platform/testing/host_test.h"
#include "share/run_state.h"
#include "share/shared_file.h"
#include "support/cp437.h"
#include "support/text.h"

namespace app {
namespace {

using platform::Cell;
using platform::CellGrid;

namespace fs = std::filesystem;

// An attribute as words: "yellow on cyan", "blinking white on blue".
std::string AttributeWords(uint8_t attribute) {
  static const char* const kColours[16] = {
      "black",     "blue",          "green",       "cyan",
      "red",       "magenta",       "brown",       "light grey",
      "dark grey", "light blue",    "light green", "light cyan",
      "light red", "light magenta", "yellow",      "white"};
  return std::string(attribute & 0x80 ? "blinking " : "") + kColours[attribute & 0x0F] +
         " on " + kColours[(attribute >> 4) & 0x07];
}

// A grid as text: under a key to the attributes, each row's characters (code
// page 437 in Unicode, a NUL as U+2400) and below them its attributes, one
// letter a cell, the letters given in the order the attributes first appear.
std::string Dump(const CellGrid& grid) {
  std::vector<uint8_t> seen;
  std::string rows;
  for (int row = 1; row <= grid.Rows(); ++row) {
    std::string text, letters;
    for (int column = 1; column <= grid.Columns(); ++column) {
      const Cell& cell = grid.At(column, row);
      text += cell.character == 0 ? std::string("\u2400")
                                  : std::string(support::Cp437Glyph(cell.character));
      std::size_t index = 0;
      while (index < seen.size() && seen[index] != cell.attribute) ++index;
      if (index == seen.size()) seen.push_back(cell.attribute);
      letters += static_cast<char>(index < 26 ? 'a' + index : 'A' + (index - 26));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d ", row);
    rows += std::string(number) + "|" + text + "|\n   |" + letters + "|\n";
  }
  std::string key = std::to_string(grid.Columns()) + " x " + std::to_string(grid.Rows()) +
                    ": each row's text, below it its attributes\n";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "  %c = %02X  ",
                  static_cast<char>(i < 26 ? 'a' + i : 'A' + (i - 26)), seen[i]);
    key += line + AttributeWords(seen[i]) + "\n";
  }
  return key + rows;
}

class StatusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetScreen(&grid_); }
  void TearDown() override { platform::SetScreen(nullptr); }

  void Draw(const std::string& system_name = "The Lighthouse") {
    DrawStatusScreen(system_name, settings_);
  }
  // Draws the screen on another grid, which stays the screen for the test.
  void DrawOn(CellGrid& grid) {
    platform::SetScreen(&grid);
    DrawStatusScreen("The Lighthouse", settings_);
  }
  // Expects the text at a position, every cell in the attribute.
  void ExpectField(int column, int row, const std::string& text, uint8_t attribute) {
    const int n = static_cast<int>(text.size());
    EXPECT_EQ(grid_.Text(column, row, n), text) << "column " << column << " row " << row;
    EXPECT_EQ(grid_.Attributes(column, row, n),
              std::vector<uint8_t>(static_cast<std::size_t>(n), attribute))
        << "column " << column << " row " << row << " '" << text << "'";
  }

  // Compares the whole screen with its dump app/testdata/status_screen/
  // <name>.txt; WICKFOLD_UPDATE_GOLDEN=1 writes the dump anew.
  void ExpectDump(const std::string& name) {
    const fs::path path =
        fs::path(WICKFOLD_SOURCE_DIR) / "app/testdata/status_screen" / (name + ".txt");
    const std::string dump = Dump(grid_);
    if (std::getenv("WICKFOLD_UPDATE_GOLDEN")) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary | std::ios::trunc) << dump;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str()) << "the screen differs from " << path;
  }

  CellGrid grid_;
  Settings settings_;
  // A run's state of the test's own: the held-back counters, the step before
  // a flush and the wait's observer start empty and go with the test.
  RunState run_;
  BoundRunState bound_run_{run_};
  platform::RunState platform_run_;
  platform::BoundRunState bound_platform_{platform_run_};
  share::RunState share_run_;
  share::BoundState bound_share_{share_run_};
};

TEST_F(StatusScreenTest, ClearScreenBlanksEveryCellWhiteOnBlack) {
  CellGrid tall(100, 40);
  platform::SetScreen(&tall);
  tall.FillScreen(31, 'x');
  ClearScreen();
  for (int row = 1; row <= 40; ++row)
    for (int column = 1; column <= 100; ++column)
      ASSERT_EQ(tall.At(column, row), (Cell{' ', 15})) << column << "," << row;
}

// The screen as drawn, every cell's character and attribute, against its
// dump in app/testdata/status_screen/: the title with the first credit line
// centred (the odd spare space right), the three framed panels with their
// shadows two columns right and one row below on the shaded background, the
// labels, the 21-character separator, the version and credit lines, the
// bottom line, and every field blank panel space before the first record.
TEST_F(StatusScreenTest, TheDrawnScreenIsAsItsDump) {
  Draw();
  ExpectDump("drawn");
}

// The same screen while a run waits on a file another node holds: every
// setting shown, an area's name, the counters and the notice on the bottom
// line.
TEST_F(StatusScreenTest, TheScreenWhileARunWaitsIsAsItsDump) {
  settings_.ReverseSort = true;
  settings_.SortType = SortOrder::kDate;
  settings_.ArchiveCommand = "PKZIP -a";
  settings_.ArchiveName = "FILES";
  Draw("Harbour Light BBS");
  ShowAreaName("UPLOADS");
  ShowCounters(1234, 56789012, 56, 7890);
  const std::string path = "C:\\SL\\FILES\\UPLOADS.SL2";
  const share::BusyFileObserver observer = share::CurrentBusyFileObserver();
  ASSERT_NE(observer, nullptr);
  observer(&path);
  ExpectDump("waiting");
}

TEST_F(StatusScreenTest, SystemNameIsCutTo69OrCentredWithTheOddSpaceRight) {
  struct Case {
    std::string name;
    std::string shown;  // columns 6 to 74
  };
  const std::string long_name = std::string(60, 'L') + "0123456789ABCDEF";  // 76
  const Case cases[] = {
      {long_name, long_name.substr(0, 69)},
      {"ABCD", std::string(32, ' ') + "ABCD" + std::string(33, ' ')},
      {"ABC", std::string(33, ' ') + "ABC" + std::string(33, ' ')},
      {"", std::string(69, ' ')},
  };
  for (const Case& c : cases) {
    Draw(c.name);
    ExpectField(6, 5, c.shown, 30);
    EXPECT_EQ(grid_.At(76, 5), (Cell{179, 31})) << c.name;  // frame intact
  }
}

TEST_F(StatusScreenTest, SettingsValues) {
  const auto kNoOrder = static_cast<SortOrder>(3);
  struct Case {
    bool reverse;
    SortOrder sort_type;
    std::string command, name;
    std::string reverse_text, sort_text, archive_text;
  };
  const Case cases[] = {
      {true, SortOrder::kName, "PKZIP -a", "FILES", "Yes", "Name", "Yes"},
      {false, SortOrder::kDate, "PKZIP -a", "", "No ", "Date", "No "},
      {false, SortOrder::kDownloads, "", "FILES", "No ", "D/Ls", "No "},
      // A value that is none of the orders.
      {true, kNoOrder, "", "", "Yes", "    ", "No "},
  };
  for (const Case& c : cases) {
    settings_.ReverseSort = c.reverse;
    settings_.SortType = c.sort_type;
    settings_.ArchiveCommand = c.command;
    settings_.ArchiveName = c.name;
    Draw();
    EXPECT_EQ(grid_.Text(22, 11, 3), c.reverse_text) << static_cast<int>(c.sort_type);
    EXPECT_EQ(grid_.Text(44, 11, 4), c.sort_text) << static_cast<int>(c.sort_type);
    EXPECT_EQ(grid_.Text(72, 11, 3), c.archive_text) << static_cast<int>(c.sort_type);
    EXPECT_EQ(grid_.At(22, 11).attribute, 27);
    EXPECT_EQ(grid_.At(72, 11).attribute, 27);
    EXPECT_EQ(grid_.At(44, 11).attribute, c.sort_type == kNoOrder ? 31 : 27);
  }
}

TEST_F(StatusScreenTest, CountersAreWrittenInTheirFieldsAndForms) {
  Draw();
  ShowCounters(1234, 56789012, 1234567, 9876543210);
  ExpectField(20, 6, "1,234", 27);
  EXPECT_EQ(grid_.At(25, 6), (Cell{' ', 31}));  // unpadded
  ExpectField(62, 6, "56,789,012", 27);
  ExpectField(22, 16, "1,234,567    ", 27);
  ExpectField(62, 16, "9,876,543,210", 27);

  // The area fields are 13 wide: a smaller count after a larger one leaves no
  // digits behind.
  ShowCounters(1234, 56789012, 5, 0);
  ExpectField(22, 16, "5            ", 27);

  // The grand fields are not padded: a shorter text leaves the old tail.
  ShowCounters(7, 56789012, 5, 0);
  ExpectField(20, 6, "7,234", 27);
}

// A figure longer than its 13-character field is shown scaled with its unit,
// padded to the field so the frame and the panel around it stay whole and no
// digits of a longer figure stay behind.
TEST_F(StatusScreenTest, FiguresTooLongForTheirFieldAreScaledWithTheirUnit) {
  struct Case {
    int32_t files;
    int64_t bytes;
    std::string files_shown, bytes_shown;
  };
  const Case cases[] = {
      {2147483647, 9999999999LL, "2,147,483,647", "9,999,999,999"},  // still fit
      {1, 10000000000LL, "1", "9.3 GB       "},
      {1, 141518998732LL, "1", "131.8 GB     "},
      {1, 1099511627776LL, "1", "1.0 TB       "},
      {1, 10737418239LL, "1", "10.0 GB      "},  // 9.99... rounds up whole
      {1, 123456789012345LL, "1", "112.3 TB     "},
      {1, INT64_MAX, "1", "8.0 EB       "},
      {-2147483647 - 1, -2147483648LL * 8, "-2.1 billion ", "-16.0 GB     "},
  };
  for (const Case& c : cases) {
    Draw();
    ShowCounters(c.files, c.bytes, c.files, c.bytes);
    ExpectField(20, 6, c.files_shown, 27);
    ExpectField(62, 6, c.bytes_shown, 27);
    ExpectField(22, 16, support::PadRight(c.files_shown, 13, ' '), 27);
    ExpectField(62, 16, support::PadRight(c.bytes_shown, 13, ' '), 27);
    for (int row : {6, 16}) {
      EXPECT_EQ(grid_.At(75, row), (Cell{' ', 31})) << c.bytes;
      EXPECT_EQ(grid_.At(76, row), (Cell{179, 31})) << c.bytes;
    }
  }
  // From a long figure to a scaled one, in the unpadded grand field.
  Draw();
  ShowCounters(1, 9999999999LL, 1, 1);
  ShowCounters(1, 10000000000LL, 1, 1);
  ExpectField(62, 6, "9.3 GB       ", 27);
}

// A wait on a file another node holds is told on the bottom line's free
// columns, the path keeping its end when it is long; the line is whole again
// when the wait ends.
TEST_F(StatusScreenTest, ABusyFileIsToldOnTheBottomLineWhileTheWaitLasts) {
  Draw();
  const std::vector<Cell> bottom(&grid_.At(1, 25), &grid_.At(80, 25) + 1);
  const std::string path = "C:\\SL\\FILES\\TWO.SL2";
  // The status screen is the observer while it is up.
  share::BusyFileObserver observer = share::CurrentBusyFileObserver();
  ASSERT_NE(observer, nullptr);
  observer(&path);
  ExpectField(1, 25, support::PadRight(" Waiting: another node holds " + path, 69, ' '),
              63);
  ExpectField(70, 25, "\xB3", 48);

  const std::string long_path = "C:\\" + std::string(60, 'D') + "\\LONGAREA.SL2";
  observer(&long_path);
  const std::string shown = grid_.Text(1, 25, 69);
  EXPECT_EQ(shown, " Waiting: another node holds ..." + std::string(23, 'D') +
                       "\\LONGAREA.SL2 ");

  observer(nullptr);
  EXPECT_EQ(std::vector<Cell>(&grid_.At(1, 25), &grid_.At(80, 25) + 1), bottom);

  ClearScreen();
  observer = share::CurrentBusyFileObserver();
  EXPECT_EQ(observer, nullptr);
}

// The summary a small terminal shows instead: area, totals and a wait.
TEST_F(StatusScreenTest, TheCompactLineSumsUpTheScreen) {
  Draw();
  EXPECT_EQ(grid_.CompactLine(), "");
  ShowAreaName("UPLOADS");
  ShowCounters(1234, 56789012, 5, 640);
  EXPECT_EQ(grid_.CompactLine(), "UPLOADS  Files: 1,234  Bytes: 56,789,012");
  const std::string path = "C:\\SL\\TWO.SL2";
  const share::BusyFileObserver observer = share::CurrentBusyFileObserver();
  ASSERT_NE(observer, nullptr);
  observer(&path);
  EXPECT_EQ(
      grid_.CompactLine(),
      "UPLOADS  Files: 1,234  Bytes: 56,789,012  Waiting: another node holds " + path);
  ClearScreen();
  EXPECT_EQ(grid_.CompactLine(), "");
}

TEST_F(StatusScreenTest, AreaNameIsPaddedOrCutToEight) {
  Draw();
  ShowAreaName("UPLOADS1");
  ExpectField(46, 15, "UPLOADS1", 27);
  ShowAreaName("GAMES");
  ExpectField(46, 15, "GAMES   ", 27);
  ShowAreaName("VERYLONGNAME");
  ExpectField(46, 15, "VERYLONG", 27);
  EXPECT_EQ(grid_.At(54, 15), (Cell{' ', 31}));
}

// A display between two updates unless told an update is due.
class HeldGrid : public CellGrid {
 public:
  bool UpdateDue() override { return due; }
  void Flush() override {
    if (AnyChanged()) ++flushes;
    ClearChanges();
  }
  bool due = false;
  int flushes = 0;
};

// A display between two updates: counters wait until the next due update,
// the next area name, or a flush (before a wait, at the end), and then show
// the latest values.
TEST_F(StatusScreenTest, CountersHeldBetweenUpdatesShowTheLatestValuesLater) {
  HeldGrid slow;
  DrawOn(slow);
  ShowCounters(1, 128, 1, 128);
  ShowCounters(2, 256, 2, 256);
  EXPECT_EQ(slow.Text(20, 6, 1), " ");  // nothing written yet
  platform::FlushScreen();
  EXPECT_EQ(slow.Text(20, 6, 1), "2");
  EXPECT_EQ(slow.Text(62, 16, 3), "256");

  ShowCounters(3, 384, 1, 128);
  ShowAreaName("NEXT");
  EXPECT_EQ(slow.Text(20, 6, 1), "3");
  EXPECT_EQ(slow.Text(46, 15, 4), "NEXT");

  slow.due = true;
  ShowCounters(4, 512, 2, 256);
  EXPECT_EQ(slow.Text(62, 6, 3), "512");
}

// Values held between updates end in the grid as if every one had been
// written: a grand total whose text got shorter leaves the end of the longer
// one, as the unpadded field does.
TEST_F(StatusScreenTest, HeldCountersLeaveWhatEveryWriteWouldHaveLeft) {
  HeldGrid slow;
  DrawOn(slow);
  ShowCounters(1, 128000, 1, 128000);
  ShowCounters(2, 1280, 2, 1280);  // a damaged record of negative size
  ShowCounters(3, 1408, 3, 1408);
  platform::FlushScreen();
  EXPECT_EQ(slow.Text(62, 6, 7), "1,40800");
  EXPECT_EQ(slow.Text(62, 16, 13), "1,408        ");
}

// A large area's last counters are shown before its sort and write, as are
// any held before the footer is opened; a small area's wait for the next
// update.
TEST_F(StatusScreenTest, HeldCountersAreShownAfterALargeAreaAndBeforeTheFooter) {
  HeldGrid slow;
  DrawOn(slow);
  ShowCounters(7, 896, 7, 896);
  ShowAreaCollected(7);
  EXPECT_EQ(slow.Text(20, 6, 1), " ");
  ShowAreaCollected(-1);
  EXPECT_EQ(slow.Text(20, 6, 1), "7");
  ShowCounters(50007, 6400896, 50000, 6400000);
  ShowAreaCollected(50000);
  EXPECT_EQ(slow.Text(20, 6, 6), "50,007");
  // A last area without a live file: its name still reaches the display.
  const int flushes = slow.flushes;
  ShowAreaName("EMPTY");
  ShowAreaCollected(0);
  EXPECT_EQ(slow.flushes, flushes);
  ShowAreaCollected(-1);
  EXPECT_EQ(slow.flushes, flushes + 1);
}

// What a display would send: the four counter fields and the area name as
// they stand each time the grid reports a change.
TEST_F(StatusScreenTest, CountersAndAreaNameReachTheDisplayTogether) {
  class RecordingGrid : public CellGrid {
   public:
    std::vector<std::string> seen;

   protected:
    void Changed() override {
      seen.push_back(Text(20, 6, 1) + Text(62, 6, 3) + Text(22, 16, 1) + Text(62, 16, 3) +
                     Text(46, 15, 4));
    }
  } recording;
  DrawOn(recording);
  recording.seen.clear();
  ShowAreaName("GAME");
  ShowCounters(1, 128, 1, 128);
  ShowCounters(2, 256, 2, 256);
  EXPECT_EQ(recording.seen,
            (std::vector<std::string>{"        GAME", "11281128GAME", "22562256GAME"}));
}

// The closing line of a finished run: the list, its totals, its areas and
// the time it took.
TEST(ClosingLine, NamesTheListItsTotalsAreasAndTime) {
  EXPECT_EQ(ClosingLine({"ALLFILES.TXT", 1234, 56789012, 12, 1260}),
            "ALLFILES.TXT: 1,234 files, 56,789,012 bytes in 12 areas, 1.3 seconds");
  EXPECT_EQ(ClosingLine({"C:\\SL\\NEW.TXT", 1, 1, 1, 0}),
            "C:\\SL\\NEW.TXT: 1 file, 1 byte in 1 area, 0.0 seconds");
  EXPECT_EQ(ClosingLine({"EMPTY.TXT", 0, 0, 0, 61000}),
            "EMPTY.TXT: 0 files, 0 bytes in 0 areas, 61.0 seconds");
}

// On a drive mapped to a host folder the line names the list's host path too,
// as warnings do.
TEST(ClosingLine, NamesTheListsHostPathBesideItsDosName) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX paths";
  testing::ScratchFolder bbs;
  fs::create_directory(fs::path(bbs.Path()) / "SL");
  bbs.Write("SL/ALLFILES.TXT", "the list");
  platform::SetConfiguredDrive('C', bbs.Path());
  EXPECT_EQ(
      ClosingLine({"C:\\SL\\allfiles.txt", 308, 139502336, 6, 400}),
      "C:\\SL\\allfiles.txt (" + bbs.Path() +
          "/SL/ALLFILES.TXT): 308 files, 139,502,336 bytes in 6 areas, 0.4 seconds");
  platform::ClearConfiguredDrives();
}

}  // namespace
}  // namespace app
