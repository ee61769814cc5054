/*
 * Interprets the bytes a program writes to a terminal and keeps the resulting screen, so that a
 * test can look at cells, scrollback and errors. Feed splits the input into text, control bytes
 * and escape sequences, passing text to Print and sequences to ControlSequence, which hands
 * private modes to PrivateMode. Cursor, colours and character sets carry over from one Feed to the
 * next, but an escape sequence must arrive whole in one call. Unexpected input is noted in errors_
 * and does not throw.
 */
#include "platform/testing/virtual_terminal.h"

#include <cstdlib>

namespace platform::testing {
namespace {

// The glyph a VT100 line-drawing character draws; the character itself when
// it draws none.
std::string LineDrawingGlyph(char c) {
  switch (c) {
    case 'q':
      return "─";
    case 'x':
      return "│";
    case 'l':
      return "┌";
    case 'k':
      return "┐";
    case 'm':
      return "└";
    case 'j':
      return "┘";
    case 't':
      return "├";
    case 'u':
      return "┤";
    case 'v':
      return "┴";
    case 'w':
      return "┬";
    case 'n':
      return "┼";
    case 'a':
      return "▒";
    case '0':
      return "█";
    case 'f':
      return "°";
    case 'g':
      return "±";
    default:
      return std::string(1, c);
  }
}

}  // namespace

VirtualTerminal::VirtualTerminal(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

// Columns and rows count from 1 and are not checked here, so the caller must stay on the screen.
// With 80 columns, column 3 of row 2 is cell 1 * 80 + 2 = 82.
const TerminalCell& VirtualTerminal::At(int column, int row) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string VirtualTerminal::Glyphs(int column, int row, int length) const {
  std::string text;
  for (int at = column; at < column + length; ++at) text += At(at, row).glyph;
  return text;
}

// Trailing blanks are dropped whatever their colours. Glyphs may take several bytes, so the
// string's size is not a column count.
std::string VirtualTerminal::Line(int row) const {
  std::string line = Glyphs(1, row, columns_);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A line feed also returns to column 1, as on a terminal whose driver adds the carriage return.
void VirtualTerminal::LineFeed() {
  column_ = 1;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  // The top row must be saved before the erase below removes it. The alternate screen leaves no
  // scrollback.
  if (!alternate_) scrollback_.push_back(Line(1));
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

void VirtualTerminal::PrivateMode(int mode, bool set) {
  if (mode == 25) {
    cursor_visible_ = set;
  } else if (mode == 1049) {
    // Entering twice must not overwrite the saved main screen with the alternate one. With
    // ignore_alternate_ set, the request is dropped without an error.
    if (set == alternate_ || ignore_alternate_) return;
    if (set) {
      // Kept apart from the position saved by ESC 7, so a program can use that on the alternate
      // screen and still return to the right place. Entering does not move the cursor.
      alternate_saved_column_ = column_, alternate_saved_row_ = row_;
      main_cells_ = cells_;
      cells_.assign(cells_.size(), TerminalCell{});
    } else {
      cells_ = main_cells_;
      column_ = alternate_saved_column_, row_ = alternate_saved_row_;
    }
    alternate_ = set;
  } else {
    errors_.push_back("unexpected private mode " + std::to_string(mode));
  }
}

void VirtualTerminal::Print(std::string glyph) {
  // Filling a row exactly is allowed: on 80 columns the 80th character leaves the cursor at 81,
  // and a further one is reported and dropped.
  if (row_ < 1 || row_ > rows_ || column_ < 1 || column_ > columns_) {
    errors_.push_back("text outside the screen at " + std::to_string(column_) + "," +
                      std::to_string(row_));
    return;
  }
  TerminalCell& cell =
      cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))];
  // Either switch selects line drawing, which affects single-byte glyphs; longer UTF-8 sequences
  // are stored as they are.
  const bool drawing = shift_out_ || g0_drawing_;
  cell = {drawing && glyph.size() == 1 ? LineDrawingGlyph(glyph[0]) : std::move(glyph),
          foreground_, background_, bold_};
  ++column_;  // past the last column the next character would wrap: an error
}

void VirtualTerminal::ControlSequence(std::string_view parameters, char final_byte) {
  const bool is_private = !parameters.empty() && parameters.front() == '?';
  if (is_private) parameters.remove_prefix(1);
  std::vector<int> numbers;
  std::string current;
  // The added ";" flushes the last number, so the list has at least one entry: "1;31" gives 1 and
  // 31, and empty parameters give 0. That is how a bare "K" or "m" counts as 0.
  for (char c : std::string(parameters) + ";") {
    if (c == ';') {
      numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current += c;
    }
  }
  if (is_private) {
    if (final_byte != 'h' && final_byte != 'l') {
      errors_.push_back(std::string("unexpected private sequence ") + final_byte);
      return;
    }
    for (int n : numbers) PrivateMode(n, final_byte == 'h');
  } else if (final_byte == 'J' && numbers.size() == 1 && numbers[0] == 2) {
    cells_.assign(cells_.size(), TerminalCell{});
  } else if (final_byte == 'K' && numbers.size() == 1 && numbers[0] == 0) {
    // Erases from the cursor to the end of the row in the current colours, so a coloured bar can
    // be drawn this way.
    for (int column = column_; column <= columns_; ++column)
      if (row_ >= 1 && row_ <= rows_)
        cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column - 1))] =
            TerminalCell{" ", foreground_, background_, false};
  } else if (final_byte == 'H') {
    // Row comes first, and a missing or zero value means 1: ";5" is row 1, column 5. The position
    // is not clamped; Print reports it if text follows outside the screen.
    row_ = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
    column_ = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
    ++positionings_;
  } else if (final_byte == 'm') {
    // Codes apply from left to right, so "0;1;31" resets, then sets bold, then the foreground. An
    // unknown code is reported and the rest still take effect.
    for (int n : numbers) {
      if (n == 0) {
        foreground_ = 39;
        background_ = 49;
        bold_ = false;
      } else if (n == 1 || n == 22) {
        bold_ = n == 1;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
        foreground_ = n;
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) {
        background_ = n;
      } else {
        errors_.push_back("unexpected SGR " + std::to_string(n));
      }
    }
  } else {
    errors_.push_back(std::string("unexpected control sequence ") + final_byte);
  }
}

void VirtualTerminal::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      if (i + 1 >= bytes.size()) {
        errors_.push_back("ESC at the end");
        return;
      }
      const char next = bytes[i + 1];
      if (next == '7') {
        // Position and colours are saved; bold and the character sets are not, so ESC 8 leaves
        // those as they are.
        saved_column_ = column_, saved_row_ = row_;
        saved_foreground_ = foreground_, saved_background_ = background_;
        i += 2;
      } else if (next == '8') {
        column_ = saved_column_, row_ = saved_row_;
        foreground_ = saved_foreground_, background_ = saved_background_;
        i += 2;
      } else if ((next == '(' || next == ')') && i + 2 < bytes.size() &&
                 (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
        // G0 or G1: the line-drawing set or ASCII. Only G0 is remembered;
        // SO always shifts to the line-drawing set.
        if (next == '(') g0_drawing_ = bytes[i + 2] == '0';
        i += 3;
      } else if (next == '[') {
        // Skips an optional "?", then digits and semicolons; the first other byte is the final
        // one. In ESC [1;31m the parameters are "1;31" and the final byte is "m".
        std::size_t end = i + 2;
        if (end < bytes.size() && bytes[end] == '?') ++end;
        while (end < bytes.size() &&
               (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9')))
          ++end;
        if (end >= bytes.size()) {
          errors_.push_back("unfinished control sequence");
          return;
        }
        ControlSequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else {
        errors_.push_back("unexpected escape " + std::string(1, next));
        i += 2;
      }
    } else if (c == '\n') {
      LineFeed();
      ++i;
    } else if (c == '\r') {
      column_ = 1;
      ++i;
    } else if (c == 0x0E || c == 0x0F) {
      shift_out_ = c == 0x0E;
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      errors_.push_back("raw control byte " + std::to_string(c));
      ++i;
    } else {
      // The lead byte gives the UTF-8 length: 0xE2, which starts "─", means 3 bytes. Whatever its
      // length, the character takes one cell.
      const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      Print(std::string(bytes.substr(i, length)));
      i += length;
    }
  }
}

}  // namespace platform::testing
