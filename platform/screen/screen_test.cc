/*
 * Checks the grid's drawing operations by reading cells back through At, Text and Attributes. Most
 * tests first fill the grid with a known character and attribute, so that a cell written by
 * mistake, or one that should have been written and was not, stands out against the fill. The last
 * test looks at the row marks instead.
 */
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<uint8_t> Repeat(uint8_t attribute, int n) {
  return std::vector<uint8_t>(static_cast<std::size_t>(n), attribute);
}

TEST(CellGrid, FillScreenCoversEveryCellOfAnyGridSize) {
  // The second size shows that cells are indexed by the grid's own width, not by a fixed 80.
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 50}}) {
    CellGrid grid(columns, rows);
    grid.FillScreen(31, static_cast<char>(176));
    for (int row = 1; row <= rows; ++row)
      for (int column = 1; column <= columns; ++column)
        ASSERT_EQ(grid.At(column, row), (Cell{176, 31})) << column << "," << row;
  }
}

TEST(CellGrid, PutTextWritesConsecutiveCellsAndClipsAtTheEdges) {
  CellGrid grid;
  grid.FillScreen(15, '.');
  // A to D land in columns 77 to 80; E and F are dropped.
  grid.PutText(77, 3, 27, "ABCDEF");  // runs past column 80
  // x and y fall on columns -1 and 0, so Z is the first character seen, in column 1.
  grid.PutText(-1, 4, 27, "xyZW");    // starts left of column 1
  grid.PutText(1, 26, 27, "gone");    // below the last row
  grid.PutText(1, 0, 27, "gone");     // above the first row
  grid.PutText(10, 5, 0, "keep");     // attribute 0 keeps the cells' attribute

  EXPECT_EQ(grid.Text(75, 3, 6), "..ABCD");
  EXPECT_EQ(grid.Attributes(75, 3, 6), (std::vector<uint8_t>{15, 15, 27, 27, 27, 27}));
  EXPECT_EQ(grid.Text(1, 3, 80).substr(0, 1), ".");  // nothing wrapped to the row start
  EXPECT_EQ(grid.Text(1, 4, 4), "ZW..");
  EXPECT_EQ(grid.Attributes(1, 4, 3), (std::vector<uint8_t>{27, 27, 15}));
  EXPECT_EQ(grid.Text(1, 25, 4), "....");
  EXPECT_EQ(grid.Text(1, 1, 4), "....");
  EXPECT_EQ(grid.Text(10, 5, 4), "keep");
  EXPECT_EQ(grid.Attributes(10, 5, 4), Repeat(15, 4));
}

TEST(CellGrid, PutMarkedTextSwitchesAttributeAtEachTildeWithoutTakingACell) {
  struct Case {
    std::string text;
    std::string shown;
    std::vector<uint8_t> attributes;  // P = 63 plain, M = 48 marked
  };
  constexpr uint8_t P = 63, M = 48;
  // Two tildes in a row cancel out: in "~a~~b~c" the attribute goes marked for a, plain and back
  // to marked before b, then plain for c.
  const Case cases[] = {
      {"abc", "abc", {P, P, P}},
      {"a~b~c", "abc", {P, M, P}},
      {"~ab", "ab", {M, M}},
      {"ab~", "ab", {P, P}},
      {"a~~b", "ab", {P, P}},
      {"~a~~b~c", "abc", {M, M, P}},
      {"~\xB3~ W", "\xB3 W", {M, P, P}},
  };
  for (const Case& c : cases) {
    CellGrid grid;
    grid.FillScreen(15, '.');
    grid.PutMarkedText(5, 2, M, P, c.text);
    const int n = static_cast<int>(c.shown.size());
    EXPECT_EQ(grid.Text(5, 2, n + 1), c.shown + ".") << c.text;
    EXPECT_EQ(grid.Attributes(5, 2, n), c.attributes) << c.text;
    // The cell after the text keeps the fill's attribute, which shows that no tilde took up a
    // cell.
    EXPECT_EQ(grid.At(5 + n, 2).attribute, 15) << c.text;
  }
}

TEST(CellGrid, PutMarkedTextOfAWholeRowFillsExactlyEightyColumns) {
  CellGrid grid;
  grid.FillScreen(31, '.');
  // 69 spaces, the bar and the 10 characters of " Wickfold " make 80; the two tildes add nothing.
  grid.PutMarkedText(1, 25, 48, 63, std::string(69, ' ') + "~\xB3~ Wickfold ");
  EXPECT_EQ(grid.Text(1, 25, 80), std::string(69, ' ') + "\xB3 Wickfold ");
  EXPECT_EQ(grid.At(69, 25).attribute, 63);
  EXPECT_EQ(grid.At(70, 25).attribute, 48);
  EXPECT_EQ(grid.Attributes(71, 25, 10), Repeat(63, 10));
}

TEST(CellGrid, ShadedPanelFillsTheRectangleAndShadesRightAndBelow) {
  CellGrid grid;
  grid.FillScreen(31, 'x');
  grid.ShadedPanel(4, 4, 10, 7, 30);
  // The area scanned reaches past the shadow, which ends at column 12 and row 8, so a shadow cast
  // too far would fail here.
  for (int row = 1; row <= 9; ++row) {
    for (int column = 1; column <= 14; ++column) {
      const bool inside = column >= 4 && column <= 10 && row >= 4 && row <= 7;
      const bool right_shadow = (column == 11 || column == 12) && row >= 5 && row <= 7;
      const bool lower_shadow = row == 8 && column >= 6 && column <= 12;
      const Cell expected = inside                           ? Cell{' ', 30}
                            : (right_shadow || lower_shadow) ? Cell{'x', 7}
                                                             : Cell{'x', 31};
      EXPECT_EQ(grid.At(column, row), expected) << column << "," << row;
    }
  }
}

TEST(CellGrid, ShadowPastTheEdgeIsSkipped) {
  // Panels touching the right and bottom edges; the shadow's visible part
  // is still cast and nothing else changes.
  CellGrid grid;
  grid.FillScreen(31, 'x');
  // The shadow would take columns 80 and 81 and row 26; only column 80 is on the grid.
  grid.ShadedPanel(70, 20, 79, 25, 30);
  EXPECT_EQ(grid.At(80, 21), (Cell{'x', 7}));
  EXPECT_EQ(grid.At(80, 25), (Cell{'x', 7}));
  // The shadow starts one row below the panel's top, so row 20 keeps the fill.
  EXPECT_EQ(grid.At(80, 20), (Cell{'x', 31}));
  EXPECT_EQ(grid.At(69, 25), (Cell{'x', 31}));

  CellGrid corner;
  corner.FillScreen(31, 'x');
  // Here the whole shadow falls outside the grid, and the panel's own corner must not be shaded in
  // its place.
  corner.ShadedPanel(75, 22, 80, 25, 30);
  EXPECT_EQ(corner.At(80, 25), (Cell{' ', 30}));
  EXPECT_EQ(corner.At(74, 25), (Cell{'x', 31}));
}

TEST(CellGrid, FrameBoxDrawsASingleLineFrameAndLeavesTheInside) {
  CellGrid grid;
  grid.FillScreen(31, '.');
  grid.FrameBox(5, 4, 9, 7, 30);
  // Each string takes in one column on either side of the box, so a frame drawn too wide would
  // show.
  const std::string rows[] = {
      ".\xDA\xC4\xC4\xC4\xBF.",
      ".\xB3...\xB3.",
      ".\xB3...\xB3.",
      ".\xC0\xC4\xC4\xC4\xD9.",
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Text(4, 4 + i, 7), rows[i]) << i;
  EXPECT_EQ(grid.Attributes(5, 4, 5), Repeat(30, 5));
  EXPECT_EQ(grid.At(5, 5).attribute, 30);
  EXPECT_EQ(grid.At(6, 5).attribute, 31);
  EXPECT_EQ(grid.Text(4, 3, 7), ".......");
  EXPECT_EQ(grid.Text(4, 8, 7), ".......");
}

TEST(CellGrid, OnlyRowsWhoseCellsChangeAreMarked) {
  CellGrid grid;
  grid.FillScreen(15, ' ');
  // The fill changed the attribute of every cell and so marked all rows; they are cleared to leave
  // only the marks of what follows.
  grid.ClearChanges();
  grid.PutText(1, 3, 15, "   ");  // same cells as before
  EXPECT_FALSE(grid.AnyChanged());
  grid.PutText(1, 3, 15, "a");
  grid.FrameBox(1, 10, 5, 12, 15);
  EXPECT_TRUE(grid.AnyChanged());
  // Row 11 counts as changed through the frame's two sides alone.
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(grid.RowChanged(row), row == 3 || (row >= 10 && row <= 12)) << row;
}

}  // namespace
}  // namespace platform
