/*
 * Replays the bytes of the renderer and the display on a virtual terminal and compares what it
 * shows with the grid. Updates carry differences from what was last sent, so they must be fed in
 * the order they were made. FakeDisplay stands in for the sink, size and clock, which lets a test
 * move time by hand. The host-screen test uses a real pipe and pseudo-terminal in place of
 * standard output.
 */
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/virtual_terminal.h"

namespace platform {
namespace {

using testing::VirtualTerminal;

// Turns a shown cell's colours back into an SGR string, so that they compare directly with
// AttributeSgr.
std::string ShownSgr(const testing::TerminalCell& cell) {
  return "\x1b[" + std::to_string(cell.foreground) + ";" +
         std::to_string(cell.background) + "m";
}

// Every cell of the terminal that the grid covers shows the grid's cell.
void ExpectShows(const VirtualTerminal& terminal, const CellGrid& grid, int columns,
                 int rows) {
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = grid.At(column, row);
      // ASSERT leaves this helper at the first wrong cell, so a bad frame reports one cell and not
      // thousands.
      ASSERT_EQ(terminal.At(column, row).glyph, Cp437Glyph(cell.character))
          << column << "," << row;
      ASSERT_EQ(ShownSgr(terminal.At(column, row)), AttributeSgr(cell.attribute))
          << column << "," << row;
    }
}

// A grid holding every character and many attributes.
void FillWithEverything(CellGrid& grid) {
  // The index drives both values: the character is i modulo 256, the attribute 1 + (7i modulo
  // 255). As 7 and 255 share no factor, 255 cells in a row use the attributes 1 to 255 once each,
  // and 0 never appears.
  int i = 0;
  for (int row = 1; row <= grid.Rows(); ++row)
    for (int column = 1; column <= grid.Columns(); ++column, ++i)
      grid.PutText(column, row, static_cast<uint8_t>(1 + (i * 7) % 255),
                   std::string(1, static_cast<char>(i % 256)));
}

TEST(Cp437Glyph, ControlCodesAndGraphicsBecomeTheirGlyphs) {
  const std::pair<uint8_t, std::string> cases[] = {
      {0, " "},   {1, "☺"},   {7, "•"},        {10, "◙"},  {13, "♪"},  {27, "←"},
      {31, "▼"},  {'A', "A"}, {'~', "~"},      {127, "⌂"}, {128, "Ç"}, {176, "░"},
      {179, "│"}, {191, "┐"}, {192, "└"},      {196, "─"}, {217, "┘"}, {218, "┌"},
      {224, "α"}, {254, "■"}, {255, "\u00a0"},
  };
  for (const auto& [c, glyph] : cases) EXPECT_EQ(Cp437Glyph(c), glyph) << int(c);
}

TEST(Cp437Glyph, NoGlyphCarriesAControlByteAndAllAreDistinct) {
  std::set<std::string_view> seen;
  // Starts at 1 because 0 shows as a space, the glyph of 32, and would count as a repeat.
  for (int c = 1; c < 256; ++c) {
    const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(c));
    ASSERT_FALSE(glyph.empty()) << c;
    for (char b : glyph) {
      // Where char is signed, UTF-8 bytes from 0x80 up are negative and would wrongly count as
      // below 0x20.
      const auto byte = static_cast<unsigned char>(b);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << c;
    }
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << c << " repeats";
  }
}

TEST(AttributeSgr, BackgroundTimesSixteenPlusForegroundAmongSixteenColours) {
  // In an attribute 1 is blue and 4 is red, while SGR numbers them the other way round. 0x9C
  // splits into background 9, light blue, giving 104, and foreground 12, light red, giving 91.
  const std::pair<uint8_t, std::string> cases[] = {
      {15, "\x1b[97;40m"},     // white on black
      {31, "\x1b[97;44m"},     // white on blue
      {62, "\x1b[93;46m"},     // yellow on cyan
      {48, "\x1b[30;46m"},     // black on cyan
      {27, "\x1b[96;44m"},     // light cyan on blue
      {29, "\x1b[95;44m"},     // light magenta on blue
      {26, "\x1b[92;44m"},     // light green on blue
      {7, "\x1b[37;40m"},      // light grey on black
      {0x46, "\x1b[33;41m"},   // brown on red
      {0x9C, "\x1b[91;104m"},  // light red on light blue
  };
  for (const auto& [attribute, sgr] : cases) EXPECT_EQ(AttributeSgr(attribute), sgr);
}

TEST(Ecma48Renderer, FirstUpdateShowsEveryCellAndPutsTheCursorBack) {
  CellGrid grid;
  FillWithEverything(grid);
  Ecma48Renderer renderer;
  const std::string update = renderer.Render(grid, {80, 25});

  VirtualTerminal terminal(80, 25);
  // Parks the cursor away from the top left corner, so that a missing restore would show.
  terminal.MoveCursor(3, 24);
  terminal.Feed(update);
  ExpectShows(terminal, grid, 80, 25);
  EXPECT_EQ(terminal.CursorColumn(), 3);
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.Foreground(), 39);
  EXPECT_EQ(terminal.Background(), 49);
  // ESC 7 saves the cursor, ESC 8 restores it. The literals are split because a hex escape takes
  // in the hex digits after it, so \x1b7 would be a single code.
  EXPECT_EQ(update.substr(0, 2),
            "\x1b"
            "7");
  EXPECT_EQ(update.substr(update.size() - 2),
            "\x1b"
            "8");
}

TEST(Ecma48Renderer, LaterUpdatesSendOnlyChangedCells) {
  CellGrid grid;
  grid.FillScreen(31, static_cast<char>(176));
  Ecma48Renderer renderer;
  VirtualTerminal terminal(80, 25);
  terminal.Feed(renderer.Render(grid, {80, 25}));

  EXPECT_EQ(renderer.Render(grid, {80, 25}), "");
  grid.PutText(62, 6, 31, std::string(1, static_cast<char>(176)));  // no change
  EXPECT_EQ(renderer.Render(grid, {80, 25}), "");

  const int before = terminal.Positionings();
  grid.PutText(62, 6, 27, "1,234");
  const std::string one_field = renderer.Render(grid, {80, 25});
  terminal.Feed(one_field);
  EXPECT_EQ(terminal.Positionings() - before, 1);
  // Resending the screen would take 2000 cells; 40 bytes leave room for five characters and a few
  // control sequences.
  EXPECT_LT(one_field.size(), 40u);
  ExpectShows(terminal, grid, 80, 25);

  // Two separate runs need one positioning each, which makes 1 + 2 = 3 since the count was taken.
  grid.PutText(20, 6, 27, "7");
  grid.PutText(22, 16, 27, "5    ");
  terminal.Feed(renderer.Render(grid, {80, 25}));
  EXPECT_EQ(terminal.Positionings() - before, 3);
  ExpectShows(terminal, grid, 80, 25);
}

TEST(Ecma48Renderer, ClipsToASmallerTerminalAndResendsAllWhenTheSizeChanges) {
  CellGrid grid;
  FillWithEverything(grid);
  Ecma48Renderer renderer;
  VirtualTerminal small(40, 10);
  small.Feed(renderer.Render(grid, {40, 10}));
  ExpectShows(small, grid, 40, 10);

  // The second terminal starts blank, so an update with just this one changed cell would fail the
  // comparison below.
  grid.PutText(1, 1, 27, "x");
  VirtualTerminal resized(60, 20);
  resized.Feed(renderer.Render(grid, {60, 20}));
  ExpectShows(resized, grid, 60, 20);
}

TEST(Ecma48Renderer, AWiderGridFillsAWiderTerminal) {
  CellGrid grid(100, 30);
  grid.FillScreen(31, static_cast<char>(176));
  grid.FrameBox(5, 4, 76, 7, 31);
  Ecma48Renderer renderer;
  VirtualTerminal terminal(100, 30);
  terminal.Feed(renderer.Render(grid, {100, 30}));
  ExpectShows(terminal, grid, 100, 30);
  EXPECT_EQ(terminal.At(100, 30).glyph, "░");
}

// The callbacks hold this object's address, so it must stay where it was made. The members sent
// and now come before display so that they exist before the display can call back.
struct FakeDisplay {
  explicit FakeDisplay(TerminalSize size = {80, 25})
      : display([this](std::string_view bytes) { sent.emplace_back(bytes); },
                [size] { return size; }, [this] { return now; }) {}
  std::vector<std::string> sent;
  int64_t now = 1000;
  TerminalDisplay display;
};

TEST(TerminalDisplay, GridCoversTheTerminalButNeverLessThanEightyByTwentyFive) {
  const std::pair<TerminalSize, TerminalSize> cases[] = {{{80, 25}, {80, 25}},
                                                         {{132, 50}, {132, 50}},
                                                         {{60, 20}, {80, 25}},
                                                         {{40, 60}, {80, 60}}};
  for (const auto& [terminal, grid] : cases) {
    FakeDisplay fake(terminal);
    EXPECT_EQ(fake.display.Columns(), grid.columns);
    EXPECT_EQ(fake.display.Rows(), grid.rows);
  }
}

TEST(TerminalDisplay, ChangesWithinTheIntervalAreCoalescedUntilLaterOrFlush) {
  FakeDisplay fake;
  TerminalDisplay& display = fake.display;
  display.FillScreen(31, ' ');
  EXPECT_EQ(fake.sent.size(), 1u);  // the first change goes out at once

  // The clock moves 1 ms on every hundredth pass, 100 ms in all. With 40 ms between updates the
  // bound below is 1 + 100 / 40 + 1 = 4 updates for 10000 changes.
  for (int i = 0; i < 10000; ++i) {
    fake.now += i % 100 == 0 ? 1 : 0;
    display.PutText(20, 6, 27, std::to_string(i));
  }
  EXPECT_LE(fake.sent.size(), 1u + 100 / TerminalDisplay::kUpdateIntervalMs + 1);
  const std::size_t before_flush = fake.sent.size();
  display.Flush();
  EXPECT_EQ(fake.sent.size(), before_flush + 1);
  display.Flush();  // nothing pending
  EXPECT_EQ(fake.sent.size(), before_flush + 1);

  VirtualTerminal terminal(80, 25);
  for (const std::string& update : fake.sent) terminal.Feed(update);
  ExpectShows(terminal, display, 80, 25);
  // The last text written is 9999 in columns 20 to 23, so both its ends show a 9.
  EXPECT_EQ(terminal.At(20, 6).glyph + terminal.At(23, 6).glyph, "99");

  // Exactly one interval later a change goes out again without a Flush.
  fake.now += TerminalDisplay::kUpdateIntervalMs;
  display.PutText(1, 1, 27, "z");
  EXPECT_EQ(fake.sent.size(), before_flush + 2);
}

// Runs the host screen with standard output on the given descriptor and
// returns whatever reached it.
std::string HostScreenOutput(int fd, int read_fd, const char* term) {
  const char* old_term = std::getenv("TERM");
  // Copied before TERM is changed, since setenv and unsetenv may invalidate what getenv returned.
  const std::string saved_term = old_term ? old_term : "";
  if (term)
    setenv("TERM", term, 1);
  else
    unsetenv("TERM");
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  {
    // The inner block destroys the screen while standard output still leads to fd.
    std::unique_ptr<Screen> screen = MakeHostScreen();
    screen->FillScreen(31, 'x');
    screen->PutText(1, 1, 27, "\x1b[2J");
    screen->Flush();
  }
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");

  // An end marker written after the screen's own output tells where it ends
  // (a pseudo-terminal passes data on asynchronously).
  const std::string marker = "#end#";
  EXPECT_EQ(write(fd, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
  std::string out;
  char buffer[4096];
  // Searches the whole text because the marker may arrive split over two reads. The caller still
  // holds the write end open, so waiting for end of file would block.
  while (out.find(marker) == std::string::npos) {
    const ssize_t n = read(read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  out = out.substr(0, out.find(marker));
  return out;
}

TEST(HostScreen, ShowsTheGridOnlyOnATerminalWhoseTermIsNotDumb) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_EQ(HostScreenOutput(pipe_fds[1], pipe_fds[0], "xterm"), "");
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal";
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  EXPECT_EQ(HostScreenOutput(slave, master, "dumb"), "");
  // Any other TERM, or none at all, is taken to understand the sequences.
  for (const char* term : {"xterm", "", static_cast<const char*>(nullptr)}) {
    const std::string shown = HostScreenOutput(slave, master, term);
    EXPECT_EQ(shown.substr(0, 2),
              "\x1b"
              "7");
    EXPECT_NE(shown.find("←[2J"), std::string::npos);  // the ESC shows as its glyph
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace platform
