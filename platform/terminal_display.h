// Showing the cell grid on a terminal with ECMA-48 control sequences.
//
// The renderer turns a grid into the bytes that bring the terminal up to date:
// every visible cell the first time, afterwards only cells that differ from
// what was last sent. Characters go out as UTF-8 glyphs of code page 437
// (control bytes included, so no raw control byte reaches the terminal); the
// cursor is saved before and restored after every update. The display wraps
// the renderer with a sink and a clock and sends at most one update per
// interval, so per-record changes cost a grid write and a clock check.
#ifndef WICKFOLD_PLATFORM_TERMINAL_DISPLAY_H_
#define WICKFOLD_PLATFORM_TERMINAL_DISPLAY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace platform {

// The UTF-8 glyph of a code-page-437 character (0 shows as a space).
std::string_view Cp437Glyph(uint8_t c);

// The SGR sequence selecting an attribute's colours: foreground 0-7 as 30-37,
// 8-15 as 90-97; background 0-7 as 40-47, 8-15 as 100-107.
std::string AttributeSgr(uint8_t attribute);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

class Ecma48Renderer {
 public:
  // The bytes that update a terminal of the given size (cells past its edge
  // are clipped) to the grid's cells; empty when nothing visible changed.
  // Clears the grid's change marks.
  std::string Render(CellGrid& grid, TerminalSize terminal);
  // The next render sends every visible cell.
  void Invalidate() { valid_ = false; }

 private:
  std::vector<Cell> sent_;
  TerminalSize sent_size_;
  bool valid_ = false;
};

class TerminalDisplay : public CellGrid {
 public:
  using Sink = std::function<void(std::string_view)>;
  using SizeQuery = std::function<TerminalSize()>;
  using Clock = std::function<int64_t()>;  // milliseconds, never going back

  static constexpr int64_t kUpdateIntervalMs = 40;

  // The grid covers the terminal's size at creation, at least 80 x 25.
  TerminalDisplay(Sink sink, SizeQuery size, Clock clock);

  void Flush() override;
  bool UpdateDue() override;
  int Updates() const { return updates_; }

 protected:
  void Changed() override;

 private:
  Sink sink_;
  SizeQuery size_;
  Clock clock_;
  Ecma48Renderer renderer_;
  int64_t last_update_ = 0;
  bool updated_once_ = false;
  int updates_ = 0;
};

// A cheap millisecond clock (the coarse monotonic one): the display reads it
// on every change, so it must cost next to nothing.
int64_t MonotonicMilliseconds();

// The screen for this process: a terminal display on standard output when it
// is a terminal and TERM is not "dumb" (unset counts as not dumb), otherwise
// a grid that shows nothing.
std::unique_ptr<Screen> MakeHostScreen();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TERMINAL_DISPLAY_H_
