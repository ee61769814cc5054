// A minimal terminal for tests: it applies the ECMA-48 subset the terminal
// display sends (save/restore cursor, cursor position, colours and bold,
// erasing, the alternate screen and cursor visibility of xterm and its kin,
// UTF-8 text, line breaks, the VT100 line-drawing set chosen with SO / SI or
// ESC ( 0 / ESC ( B, shown as the UTF-8 glyphs it draws) to a grid of glyphs and records
// anything else as an error, such as a raw control byte or text written past the right
// edge. A line break moves to the start of the next line, scrolling at the bottom, as a
// terminal's output processing makes it do; the lines scrolled off the top of
// the main screen go to its scrollback. Like GNU screen by default, it can be
// told to ignore the switch to the alternate screen.
#ifndef WICKFOLD_PLATFORM_TESTING_VIRTUAL_TERMINAL_H_
#define WICKFOLD_PLATFORM_TESTING_VIRTUAL_TERMINAL_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

struct TerminalCell {
  std::string glyph = " ";
  int foreground = 39;  // SGR codes; 39 / 49 are the terminal's defaults
  int background = 49;
  bool bold = false;
};

class VirtualTerminal {
 public:
  VirtualTerminal(int columns, int rows);

  void Feed(std::string_view bytes);

  const TerminalCell& At(int column, int row) const;
  // The glyphs of `length` cells of a row from a column on.
  std::string Glyphs(int column, int row, int length) const;
  // A row's glyphs without the spaces at its end.
  std::string Line(int row) const;
  bool OnAlternateScreen() const { return alternate_; }
  void IgnoreAlternateScreen() { ignore_alternate_ = true; }
  // The lines scrolled off the main screen, oldest first, without the spaces
  // at their ends.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  void MoveCursor(int column, int row) {
    column_ = column;
    row_ = row;
  }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  // Cursor-position sequences seen so far.
  int Positionings() const { return positionings_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void Print(std::string glyph);
  void ControlSequence(std::string_view parameters, char final_byte);
  void PrivateMode(int mode, bool set);
  void LineFeed();

  int columns_, rows_;
  std::vector<TerminalCell> cells_;
  std::vector<TerminalCell> main_cells_;  // the main screen, while the alternate is up
  bool alternate_ = false;
  bool ignore_alternate_ = false;
  std::vector<std::string> scrollback_;
  bool cursor_visible_ = true;
  int alternate_saved_column_ = 1, alternate_saved_row_ = 1;
  int column_ = 1, row_ = 1;
  int foreground_ = 39, background_ = 49;
  bool bold_ = false;
  bool shift_out_ = false;   // SO: G1, the line-drawing set (ESC ) 0)
  bool g0_drawing_ = false;  // ESC ( 0: G0 is the line-drawing set
  int saved_column_ = 1, saved_row_ = 1, saved_foreground_ = 39, saved_background_ = 49;
  int positionings_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace platform::testing

#endif  // WICKFOLD_PLATFORM_TESTING_VIRTUAL_TERMINAL_H_
