#include "platform/screen/console_display.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

// A console window of cells, written row by row as the display sends them.
struct FakeConsole {
  TerminalSize size{80, 25};
  int64_t now = 0;
  std::map<int, std::vector<ConsoleCell>> rows;  // what each row last got
  int writes = 0;

  ConsoleCellDisplay::RowSink Sink() {
    return [this](int row, const std::vector<ConsoleCell>& cells) {
      rows[row] = cells;
      ++writes;
    };
  }
  ConsoleCellDisplay::SizeQuery Size() {
    return [this] { return size; };
  }
  ConsoleCellDisplay::Clock Clock() {
    return [this] { return now; };
  }
};

TEST(ConsoleCell, CodePage437BecomesItsGlyphAndTheAttributeStays) {
  struct Case {
    uint8_t character;
    char16_t glyph;
  } cases[] = {
      {'A', u'A'},       {0, u' '},         {1, u'\u263A'},
      {13, u'\u266A'},   {0x81, u'\u00FC'}, {0xB0, u'\u2591'},
      {0xC4, u'\u2500'}, {0xDA, u'\u250C'}, {0xFF, u'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToConsoleCell(Cell{c.character, 31}), (ConsoleCell{c.glyph, 31}))
        << int{c.character};
  }
  // The console's colour bits are the PC's: yellow on cyan is 0x3E both ways.
  EXPECT_EQ(ToConsoleCell(Cell{'x', 0x3E}).attributes, 0x3E);
}

TEST(ConsoleCellDisplay, WritesEveryRowFirstThenOnlyChangedRowsClippedToTheWindow) {
  FakeConsole console;
  ConsoleCellDisplay display(console.Sink(), console.Size(), console.Clock());
  display.FillScreen(31, '\xB0');
  ASSERT_EQ(console.rows.size(), 25u);
  EXPECT_EQ(console.rows[25].size(), 80u);
  EXPECT_EQ(console.rows[1][0], (ConsoleCell{u'\u2591', 31}));

  // Within the interval a change waits; Flush sends just its row.
  console.writes = 0;
  display.PutText(20, 6, 27, "1,234");
  EXPECT_EQ(console.writes, 0);
  display.Flush();
  EXPECT_EQ(console.writes, 1);
  EXPECT_EQ(console.rows[6][19], (ConsoleCell{u'1', 27}));
  EXPECT_EQ(console.rows[6][23], (ConsoleCell{u'4', 27}));
  EXPECT_EQ(console.rows[6][24], (ConsoleCell{u'\u2591', 31}));

  // After the interval a change goes out at once.
  console.now += ConsoleCellDisplay::kUpdateIntervalMs;
  display.PutText(1, 7, 27, "x");
  EXPECT_EQ(console.writes, 2);

  // A smaller window gets what fits of every row again, and no more.
  console.size = {40, 10};
  console.rows.clear();
  console.now += ConsoleCellDisplay::kUpdateIntervalMs;
  display.PutText(1, 1, 30, "y");
  EXPECT_EQ(console.rows.size(), 10u);
  EXPECT_EQ(console.rows[10].size(), 40u);
  EXPECT_EQ(console.rows[1][0], (ConsoleCell{u'y', 30}));
}

TEST(ConsoleCellDisplay, TheGridCoversALargerWindowButNeverLessThanTheLayout) {
  FakeConsole console;
  console.size = {120, 40};
  ConsoleCellDisplay large(console.Sink(), console.Size(), console.Clock());
  EXPECT_EQ(large.Columns(), 120);
  EXPECT_EQ(large.Rows(), 40);
  console.size = {60, 20};
  ConsoleCellDisplay small(console.Sink(), console.Size(), console.Clock());
  EXPECT_EQ(small.Columns(), 80);
  EXPECT_EQ(small.Rows(), 25);
}

}  // namespace
}  // namespace platform
