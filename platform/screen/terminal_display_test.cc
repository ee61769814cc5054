#include "platform/screen/terminal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/virtual_terminal.h"

namespace platform {
namespace {

using testing::VirtualTerminal;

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
      ASSERT_EQ(terminal.At(column, row).glyph, Cp437Glyph(cell.character))
          << column << "," << row;
      ASSERT_EQ(ShownSgr(terminal.At(column, row)), AttributeSgr(cell.attribute))
          << column << "," << row;
    }
}

// Rows first to last of the terminal show the grid's characters.
void ExpectRowsShow(const VirtualTerminal& terminal, const CellGrid& grid, int first,
                    int last) {
  for (int row = first; row <= last; ++row)
    for (int column = 1; column <= grid.Columns(); ++column)
      ASSERT_EQ(terminal.At(column, row).glyph,
                Cp437Glyph(grid.At(column, row).character))
          << column << "," << row;
}

// A grid holding every character and many attributes.
void FillWithEverything(CellGrid& grid) {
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
  for (int c = 1; c < 256; ++c) {
    const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(c));
    ASSERT_FALSE(glyph.empty()) << c;
    for (char b : glyph) {
      const auto byte = static_cast<unsigned char>(b);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << c;
    }
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << c << " repeats";
  }
}

TEST(AttributeSgr, BackgroundTimesSixteenPlusForegroundAmongSixteenColours) {
  const std::pair<uint8_t, std::string> cases[] = {
      {15, "\x1b[39;49m"},     // the cleared screen: the terminal's own colours
      {0x1F, "\x1b[97;44m"},   // white on blue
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
  terminal.MoveCursor(3, 24);
  terminal.Feed(update);
  ExpectShows(terminal, grid, 80, 25);
  EXPECT_EQ(terminal.CursorColumn(), 3);
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.Foreground(), 39);
  EXPECT_EQ(terminal.Background(), 49);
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
  EXPECT_LT(one_field.size(), 40u);
  ExpectShows(terminal, grid, 80, 25);

  grid.PutText(20, 6, 27, "7");
  grid.PutText(22, 16, 27, "5    ");
  terminal.Feed(renderer.Render(grid, {80, 25}));
  EXPECT_EQ(terminal.Positionings() - before, 3);
  ExpectShows(terminal, grid, 80, 25);
}

// A larger terminal shows the grid in its middle and the backdrop around it,
// all again when the size or the backdrop changes.
TEST(Ecma48Renderer, CentresTheGridOnALargerTerminalWithTheBackdropAround) {
  CellGrid grid;
  grid.FillScreen(31, static_cast<char>(176));
  FillWithEverything(grid);
  Ecma48Renderer renderer;
  VirtualTerminal terminal(120, 40);
  terminal.Feed(renderer.Render(grid, {120, 40}));
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  for (int row = 1; row <= 40; ++row)
    for (int column = 1; column <= 120; ++column) {
      const bool inside = column > 20 && column <= 100 && row > 7 && row <= 32;
      const Cell cell = inside ? grid.At(column - 20, row - 7) : Cell{176, 31};
      ASSERT_EQ(terminal.At(column, row).glyph, Cp437Glyph(cell.character))
          << column << "," << row;
      ASSERT_EQ(ShownSgr(terminal.At(column, row)), AttributeSgr(cell.attribute))
          << column << "," << row;
    }

  grid.FillScreen(15, ' ');  // the cleared screen covers the whole terminal
  terminal.Feed(renderer.Render(grid, {120, 40}));
  for (int row : {1, 8, 40})
    for (int column : {1, 21, 120}) {
      EXPECT_EQ(terminal.At(column, row).glyph, " ");
      EXPECT_EQ(ShownSgr(terminal.At(column, row)), "\x1b[39;49m");
    }

  grid.PutText(1, 1, 27, "x");
  VirtualTerminal resized(81, 26);  // one spare column and row: the grid at the top left
  resized.Feed(renderer.Render(grid, {81, 26}));
  EXPECT_EQ(resized.Errors(), std::vector<std::string>{});
  EXPECT_EQ(resized.At(1, 1).glyph, "x");
}

// A terminal smaller than the grid gets the summary line on its top row in
// place of the grid, rewritten in place as it changes.
TEST(Ecma48Renderer, ASmallerTerminalShowsTheSummaryLineOnly) {
  CellGrid grid;
  grid.FillScreen(31, ' ');
  grid.SetCompactFields({{"", 46, 15, 8}, {"Files: ", 20, 6, 13}});
  grid.PutText(46, 15, 27, "UPLOADS ");
  grid.PutText(20, 6, 27, "9\x07");
  Ecma48Renderer renderer;
  VirtualTerminal terminal(60, 20);
  terminal.Feed(renderer.Render(grid, {60, 20}));
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_EQ(terminal.Line(1), "UPLOADS  Files: 9•");
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(terminal.Line(row), "") << row;
  EXPECT_EQ(ShownSgr(terminal.At(1, 1)), "\x1b[39;49m");

  const int before = terminal.Positionings();
  grid.PutText(20, 6, 27, "10");
  grid.PutText(1, 3, 27, "not shown");
  terminal.Feed(renderer.Render(grid, {60, 20}));
  EXPECT_EQ(terminal.Line(1), "UPLOADS  Files: 10");
  EXPECT_EQ(terminal.Positionings() - before, 1);

  // A long line is cut at the edge, or, where a piece may lose its start,
  // there, its end kept.
  grid.SetCompactFields({{std::string(70, 'L'), 46, 15, 8}});
  terminal.Feed(renderer.Render(grid, {60, 20}));
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_EQ(terminal.Line(1), std::string(60, 'L'));
  grid.PutText(1, 25, 27, "Waiting: C:\\" + std::string(50, 'P') + "\\TWO.SL2");
  grid.SetCompactFields({{"", 46, 15, 8}, {"", 1, 25, 80, 9}});
  terminal.Feed(renderer.Render(grid, {60, 20}));
  EXPECT_EQ(terminal.Line(1),
            "UPLOADS  Waiting: ..." + std::string(31, 'P') + "\\TWO.SL2");
  EXPECT_EQ(grid.CompactLine(200), grid.CompactLine());  // room enough: whole
}

struct FakeDisplay {
  explicit FakeDisplay(TerminalSize size = {80, 25}, TerminalCaps caps = {})
      : display([this](std::string_view bytes) { sent.emplace_back(bytes); },
                [size] { return size; }, [this] { return now; }, std::move(caps),
                [this](std::string_view bytes) { leaving = bytes; }) {}
  std::string All() const {
    std::string all;
    for (const std::string& s : sent) all += s;
    return all;
  }
  std::vector<std::string> sent;
  std::string leaving;  // what a termination signal would write now
  int64_t now = 1000;
  TerminalDisplay display;
};

// The capabilities of xterm and its kin.
TerminalCaps XtermCaps() {
  TerminalCaps caps;
  caps.enterAlternateScreen = "\x1b[?1049h";
  caps.leaveAlternateScreen = "\x1b[?1049l";
  caps.resetAttributes = "\x1b[0m";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  return caps;
}

// A terminal with output on it before the run.
VirtualTerminal TerminalWithAPrompt() {
  VirtualTerminal terminal(80, 25);
  terminal.Feed("earlier output\n$ wickfold\n");
  return terminal;
}

// With an alternate screen the run's screen lives there: leaving gives back
// the terminal as it was, then the console lines written meanwhile (as
// glyphs) follow; a termination signal would write the same bytes.
TEST(TerminalDisplay, LeavingTheAlternateScreenGivesTheTerminalBackThenTheKeptLines) {
  FakeDisplay fake({80, 25}, XtermCaps());
  TerminalDisplay& display = fake.display;
  display.FillScreen(15, ' ');
  display.FillScreen(31, static_cast<char>(176));
  display.Flush();
  ASSERT_TRUE(display.Up());
  display.WriteConsoleText("LOCK Error 33 on file C:\\\x1b[2JX.SL2\n");
  display.PutText(20, 6, 27, "12");
  display.Flush();
  display.WriteConsoleText("^C\n");

  VirtualTerminal terminal = TerminalWithAPrompt();
  terminal.Feed(fake.All());
  EXPECT_TRUE(terminal.OnAlternateScreen());
  EXPECT_FALSE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Line(1).find("LOCK Error 33 on file C:\\←[2JX.SL2"), 0u);
  EXPECT_EQ(terminal.Glyphs(20, 6, 2), "12");

  const std::string leaving = fake.leaving;
  const std::size_t sent_before = fake.sent.size();
  display.Leave();
  ASSERT_EQ(fake.sent.size(), sent_before + 1);
  EXPECT_EQ(fake.sent.back(), leaving);
  EXPECT_EQ(fake.leaving, "");
  EXPECT_FALSE(display.Up());
  terminal.Feed(fake.sent.back());
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_FALSE(terminal.OnAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Foreground(), 39);
  EXPECT_EQ(terminal.Background(), 49);
  EXPECT_EQ(terminal.Line(1), "earlier output");
  EXPECT_EQ(terminal.Line(2), "$ wickfold");
  EXPECT_EQ(terminal.Line(3), "LOCK Error 33 on file C:\\←[2JX.SL2");
  EXPECT_EQ(terminal.Line(4), "^C");
  EXPECT_EQ(terminal.CursorRow(), 5);

  display.Leave();  // once only
  EXPECT_EQ(fake.sent.size(), sent_before + 1);
  display.WriteConsoleText("Archiving files...");  // not kept any more
  EXPECT_EQ(fake.sent.back(), "Archiving files...");
  EXPECT_EQ(fake.leaving, "");
}

// Many console lines on the alternate screen never scroll the screen away:
// before they would, they start at the top again and the next update draws
// the whole screen again.
TEST(TerminalDisplay, ConsoleLinesNeverScrollTheScreen) {
  for (const bool alternate : {true, false}) {
    FakeDisplay fake({80, 25}, alternate ? XtermCaps() : TerminalCaps{});
    TerminalDisplay& display = fake.display;
    display.FillScreen(31, static_cast<char>(176));
    FillWithEverything(display);
    display.Flush();
    for (int i = 1; i <= 30; ++i)
      display.WriteConsoleText("LOCK Error 33 on file " + std::to_string(i) + "\n");
    fake.now += TerminalDisplay::kUpdateIntervalMs;
    display.Flush();

    // The last lines, from the top, over the screen drawn again.
    VirtualTerminal terminal = TerminalWithAPrompt();
    terminal.Feed(fake.All());
    EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
    EXPECT_EQ(terminal.Glyphs(1, 1, 24), "LOCK Error 33 on file 25") << alternate;
    EXPECT_EQ(terminal.Glyphs(1, 6, 24), "LOCK Error 33 on file 30") << alternate;
    ExpectRowsShow(terminal, display, 7, 25);
    display.Leave();
    terminal.Feed(fake.sent.back());
    EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
    // All kept, in order (the main screen scrolls).
    EXPECT_EQ(terminal.Line(1), "LOCK Error 33 on file 7") << alternate;
    EXPECT_EQ(terminal.Line(24), "LOCK Error 33 on file 30") << alternate;
  }
}

// Console lines written while the screen is up run down from the top (below
// the summary line of a small terminal), wherever the shell left the cursor:
// the screen never scrolls under the figures written into it.
TEST(TerminalDisplay, ConsoleLinesLeaveTheScreenAndTheSummaryLineWhole) {
  for (const bool alternate : {true, false})
    for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{60, 20}}) {
      FakeDisplay fake(size, alternate ? XtermCaps() : TerminalCaps{});
      TerminalDisplay& display = fake.display;
      display.FillScreen(31, ' ');
      display.PutText(1, 25, 31, std::string(80, static_cast<char>(176)));
      display.SetCompactFields({{"", 46, 15, 8}, {"Files: ", 20, 6, 13}});
      display.PutText(46, 15, 27, "UPLOADS ");
      display.PutText(20, 6, 27, "9");
      display.Flush();
      display.WriteConsoleText("LOCK Error 33 on file C:\\SL\\X.SL2\n");
      display.WriteConsoleText("READ Error 100 on file C:\\SL\\Y.SL2\n");
      fake.now += TerminalDisplay::kUpdateIntervalMs;
      display.PutText(20, 6, 27, "10");
      display.Flush();

      VirtualTerminal terminal(size.columns, size.rows);
      for (int i = 0; i < 40; ++i)
        terminal.Feed("earlier output\n");  // prompt at the bottom
      terminal.Feed(fake.All());
      EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
      const bool compact = size.rows < 25;
      const int first = compact ? 2 : 1;
      EXPECT_EQ(terminal.Glyphs(1, first, 33), "LOCK Error 33 on file C:\\SL\\X.SL2")
          << alternate << compact;
      EXPECT_EQ(terminal.Glyphs(1, first + 1, 34), "READ Error 100 on file C:\\SL\\Y.SL2")
          << alternate << compact;
      if (compact) {
        EXPECT_EQ(terminal.Line(1), "UPLOADS  Files: 10") << alternate;
        for (int row = 4; row <= size.rows; ++row)
          EXPECT_EQ(terminal.Line(row), "") << row;
      } else {
        ExpectRowsShow(terminal, display, 3, 25);
      }
    }
}

// Without an alternate screen, or on one that ignores the switch (GNU
// screen's default), what the terminal showed goes up into its scrollback
// before the screen is drawn, never erased; leaving clears the screen and the
// kept lines start at the top, once each, whether the status screen is still
// up, was cleared after them, or never came. Where the switch works the
// terminal is back as it was, the kept lines after the prompt.
TEST(TerminalDisplay, TheEarlierTextGoesToTheScrollbackWhereNoAlternateScreenHoldsIt) {
  enum class Alternate { kNone, kIgnored, kWorking };
  for (const Alternate alternate :
       {Alternate::kNone, Alternate::kIgnored, Alternate::kWorking})
    for (int screen_first : {31, 15}) {
      for (bool cleared_first : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(alternate)) + " " +
                     std::to_string(screen_first) + " " + std::to_string(cleared_first));
        FakeDisplay fake({80, 25},
                         alternate == Alternate::kNone ? TerminalCaps{} : XtermCaps());
        TerminalDisplay& display = fake.display;
        display.FillScreen(static_cast<uint8_t>(screen_first),
                           static_cast<char>(screen_first == 31 ? 176 : ' '));
        display.Flush();
        display.WriteConsoleText("READ Error 100 on file C:\\X.SL2\n");
        if (cleared_first) {
          display.FillScreen(15, ' ');
          display.Flush();
        }
        const std::string leaving = fake.leaving;  // what a signal would write
        display.Leave();
        EXPECT_EQ(fake.sent.back(), leaving);
        VirtualTerminal terminal = TerminalWithAPrompt();
        if (alternate == Alternate::kIgnored) terminal.IgnoreAlternateScreen();
        terminal.Feed(fake.All());
        EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
        EXPECT_EQ(terminal.Foreground(), 39);
        EXPECT_TRUE(terminal.CursorVisible());
        EXPECT_FALSE(terminal.OnAlternateScreen());
        const std::vector<std::string> earlier = {"earlier output", "$ wickfold", ""};
        const int first = alternate == Alternate::kWorking ? 3 : 1;
        if (alternate == Alternate::kWorking) {
          EXPECT_EQ(terminal.Scrollback(), std::vector<std::string>{});
          EXPECT_EQ(terminal.Line(1), earlier[0]);
          EXPECT_EQ(terminal.Line(2), earlier[1]);
        } else {
          EXPECT_EQ(terminal.Scrollback(), earlier);
        }
        for (int row = first; row <= 25; ++row) {
          EXPECT_EQ(terminal.Line(row),
                    row == first ? "READ Error 100 on file C:\\X.SL2" : "")
              << row;
          EXPECT_EQ(ShownSgr(terminal.At(40, row)), "\x1b[39;49m") << row;
        }
        EXPECT_EQ(terminal.CursorRow(), first + 1);
      }
    }
}

// A huge terminal, or a size reported wrong, is laid out on its top-left
// 1000 x 1000 cells at most: the grid in their middle, the backdrop around
// it, for the memory and time of a terminal that size; nothing changed, the
// next flush sends nothing.
TEST(TerminalDisplay, AHugeTerminalIsLaidOutOnAThousandByAThousandCellsAtMost) {
  const TerminalSize sizes[] = {{65535, 65535}, {5000, 5000}, {65535, 30}, {81, 65535}};
  for (const TerminalSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    FakeDisplay fake(size, XtermCaps());
    TerminalDisplay& display = fake.display;
    display.FillScreen(31, static_cast<char>(176));
    FillWithEverything(display);
    display.Flush();
    const TerminalSize laid_out{std::min(size.columns, 1000), std::min(size.rows, 1000)};
    EXPECT_EQ(LayoutSize(size), laid_out);
    EXPECT_LT(fake.All().size(), std::size_t{1000} * 1000 * 8);

    VirtualTerminal terminal(laid_out.columns, laid_out.rows);
    terminal.Feed(fake.All());
    EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
    const int left = (laid_out.columns - 80) / 2, top = (laid_out.rows - 25) / 2;
    for (const auto& [column, row] : {std::pair{1, 1}, {80, 1}, {1, 25}, {80, 25}}) {
      const Cell& cell = display.At(column, row);
      EXPECT_EQ(terminal.At(left + column, top + row).glyph, Cp437Glyph(cell.character));
      EXPECT_EQ(ShownSgr(terminal.At(left + column, top + row)),
                AttributeSgr(cell.attribute));
    }
    EXPECT_EQ(terminal.At(laid_out.columns, laid_out.rows).glyph, "░");

    const std::size_t sent = fake.sent.size();
    fake.now += TerminalDisplay::kUpdateIntervalMs;
    display.Flush();
    EXPECT_EQ(fake.sent.size(), sent);
  }
}

// A terminal resized while nothing changes (a long wait) is drawn again, for
// its new size, at the next flush.
TEST(TerminalDisplay, AResizedTerminalIsDrawnAgainAtTheNextFlush) {
  TerminalSize size{80, 25};
  std::vector<std::string> sent;
  TerminalDisplay display([&](std::string_view bytes) { sent.emplace_back(bytes); },
                          [&] { return size; }, [] { return int64_t{0}; });
  display.FillScreen(31, static_cast<char>(176));
  display.Flush();
  const std::size_t before = sent.size();
  display.Flush();
  EXPECT_EQ(sent.size(), before);  // nothing changed, same size
  size = {100, 30};
  display.Flush();
  ASSERT_EQ(sent.size(), before + 1);
  VirtualTerminal terminal(100, 30);
  terminal.Feed(sent.back());
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_EQ(terminal.At(100, 30).glyph, "░");
  EXPECT_EQ(terminal.At(11, 3).glyph, "░");
}

TEST(TerminalDisplay, ChangesWithinTheIntervalAreCoalescedUntilLaterOrFlush) {
  FakeDisplay fake;
  TerminalDisplay& display = fake.display;
  display.FillScreen(31, ' ');
  EXPECT_EQ(fake.sent.size(), 1u);  // the first change goes out at once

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
  EXPECT_EQ(terminal.At(20, 6).glyph + terminal.At(23, 6).glyph, "99");

  fake.now += TerminalDisplay::kUpdateIntervalMs;
  display.PutText(1, 1, 27, "z");
  EXPECT_EQ(fake.sent.size(), before_flush + 2);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// What a message kept in UTF-8 (a host name) shows on a terminal: its own
// characters where the terminal takes UTF-8, one "?" each where it does not;
// the code page 437 glyphs of a BBS's bytes stay as they were.
TEST(TerminalText, ShowsAHostNamesCharactersOrOneQuestionMarkEach) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \x01";
  SetTerminalTextUtf8(true);
  EXPECT_EQ(TerminalText(text),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x98\xBA");
  SetTerminalTextUtf8(false);
  EXPECT_EQ(TerminalText(text).substr(0, 5), "Gr??e");
  SetTerminalTextUtf8(true);
}

}  // namespace
}  // namespace platform
