// Showing the cell grid through a console's own cell calls (the Windows
// console's WriteConsoleOutputW): the same model as the grid, a character
// and an attribute byte per cell, so nothing is translated but the
// character's code page.
//
// The display sends whole changed rows, clipped to the console's visible
// window, at most one update per interval, like the terminal display.
#ifndef WICKFOLD_PLATFORM_SCREEN_CONSOLE_DISPLAY_H_
#define WICKFOLD_PLATFORM_SCREEN_CONSOLE_DISPLAY_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/screen/terminal_display.h"

namespace platform {

struct ConsoleCell {
  char16_t character = u' ';
  uint16_t attributes = 7;
  bool operator==(const ConsoleCell&) const = default;
};

// The console cell for a grid cell: the code-page-437 character as its
// Unicode glyph (0 as a space), the attribute byte as it is (the console's
// colour bits are the PC's: blue 1, green 2, red 4, bright 8, background
// the same four bits higher).
ConsoleCell ToConsoleCell(const Cell& cell);

class ConsoleCellDisplay : public CellGrid {
 public:
  // Writes cells to the console's visible window, from column 1 of row (both
  // counted from 1).
  using RowSink = std::function<void(int row, const std::vector<ConsoleCell>& cells)>;
  using SizeQuery = std::function<TerminalSize()>;
  using Clock = std::function<int64_t()>;  // milliseconds, never going back

  static constexpr int64_t kUpdateIntervalMs = 40;

  // The grid covers the console window's size at creation, at least 80 x 25
  // and at most the largest display laid out (terminal_display.h).
  ConsoleCellDisplay(RowSink sink, SizeQuery size, Clock clock);

  void Flush() override;
  bool UpdateDue() override;
  int Updates() const { return updates_; }

 protected:
  void Changed() override;

 private:
  RowSink sink_;
  SizeQuery size_;
  Clock clock_;
  TerminalSize sent_size_;
  bool sent_once_ = false;
  int64_t last_update_ = 0;
  int updates_ = 0;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_CONSOLE_DISPLAY_H_
