#include "platform/testing/virtual_terminal.h"

#include <cstdlib>

namespace platform::testing {

VirtualTerminal::VirtualTerminal(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

const TerminalCell& VirtualTerminal::At(int column, int row) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void VirtualTerminal::Print(std::string glyph) {
  if (row_ < 1 || row_ > rows_ || column_ < 1 || column_ > columns_) {
    errors_.push_back("text outside the screen at " + std::to_string(column_) + "," +
                      std::to_string(row_));
    return;
  }
  TerminalCell& cell =
      cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))];
  cell = {std::move(glyph), foreground_, background_};
  ++column_;  // past the last column the next character would wrap: an error
}

void VirtualTerminal::ControlSequence(std::string_view parameters, char final_byte) {
  std::vector<int> numbers;
  std::string current;
  for (char c : std::string(parameters) + ";") {
    if (c == ';') {
      numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current += c;
    }
  }
  if (final_byte == 'H') {
    row_ = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
    column_ = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
    ++positionings_;
  } else if (final_byte == 'm') {
    for (int n : numbers) {
      if (n == 0) {
        foreground_ = 39;
        background_ = 49;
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
        saved_column_ = column_, saved_row_ = row_;
        saved_foreground_ = foreground_, saved_background_ = background_;
        i += 2;
      } else if (next == '8') {
        column_ = saved_column_, row_ = saved_row_;
        foreground_ = saved_foreground_, background_ = saved_background_;
        i += 2;
      } else if (next == '[') {
        std::size_t end = i + 2;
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
    } else if (c < 0x20 || c == 0x7F) {
      errors_.push_back("raw control byte " + std::to_string(c));
      ++i;
    } else {
      const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      Print(std::string(bytes.substr(i, length)));
      i += length;
    }
  }
}

}  // namespace platform::testing
