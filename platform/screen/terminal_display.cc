#include "platform/screen/terminal_display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "support/cp437.h"

namespace platform {
namespace {

// PC colour numbers (blue = 1, red = 4) to ECMA-48 ones (red = 1, blue = 4).
constexpr int kColourIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<std::size_t>(length));
}

void AppendSgr(std::string& out, uint8_t attribute) {
  if (attribute == kDefaultColours) {
    out += "\x1b[39;49m";
    return;
  }
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  out += "\x1b[";
  AppendNumber(out, (foreground < 8 ? 30 : 90) + kColourIndex[foreground & 7]);
  out += ';';
  AppendNumber(out, (background < 8 ? 40 : 100) + kColourIndex[background & 7]);
  out += 'm';
}

constexpr const char* kResetAttributes = "\x1b[0m";
// Leaving clears the screen the run drew on before switching back: on an
// alternate screen that clears only the alternate one; where there is none,
// or the terminal ignores the switch, it takes the status screen away and
// the console text starts again at the top left.
constexpr const char* kClearFromHome = "\x1b[H\x1b[2J";
constexpr const char* kCursorHome = "\x1b[H";

// The termination output, in a fixed buffer a signal handler can read: the
// length is set to 0 while the bytes change. Process-wide for the handler.
char g_termination_bytes[16384];
std::atomic<std::size_t> g_termination_length{0};
// Process-wide: the continue-after-Ctrl-Z handler asks for the redraw.
std::atomic<bool> g_redraw{false};

}  // namespace

std::string_view Cp437Glyph(uint8_t c) { return support::Cp437Glyph(c); }

std::string TerminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      shown += '\n';
    else
      shown += Cp437Glyph(static_cast<uint8_t>(c));
  }
  return shown;
}

std::string AttributeSgr(uint8_t attribute) {
  std::string out;
  AppendSgr(out, attribute);
  return out;
}

TerminalSize LayoutSize(TerminalSize display) {
  return {std::clamp(display.columns, 0, kMaxDisplayColumns),
          std::clamp(display.rows, 0, kMaxDisplayRows)};
}

std::string Ecma48Renderer::Render(CellGrid& grid, TerminalSize terminal) {
  terminal = LayoutSize(terminal);
  const auto columns = static_cast<std::size_t>(terminal.columns);
  const std::size_t cell_count = columns * static_cast<std::size_t>(terminal.rows);
  const Cell backdrop = grid.Backdrop();
  if (!(terminal == sent_size_) || sent_.size() != cell_count ||
      !(backdrop == sent_backdrop_))
    valid_ = false;
  if (!valid_) sent_.assign(cell_count, Cell{});
  rendered_all_ = !valid_;

  // Too small for the grid: only the summary line, on the top row.
  const bool compact = terminal.columns < grid.Columns() || terminal.rows < grid.Rows();
  const std::string line = compact ? grid.CompactLine() : std::string();
  const int left = compact ? 0 : (terminal.columns - grid.Columns()) / 2;
  const int top = compact ? 0 : (terminal.rows - grid.Rows()) / 2;
  const auto shown = [&](int column, int row) -> Cell {
    if (compact) {
      const auto at = static_cast<std::size_t>(column - 1);
      if (row == 1 && at < line.size())
        return Cell{static_cast<uint8_t>(line[at]), kDefaultColours};
      return Cell{' ', kDefaultColours};
    }
    if (grid.Contains(column - left, row - top)) return grid.At(column - left, row - top);
    return backdrop;
  };

  std::string out;
  int attribute = -1;  // what the terminal uses now; unknown at the start
  int next_column = 0, next_row = 0;
  for (int row = 1; row <= terminal.rows; ++row) {
    if (valid_) {
      // Rows outside the grid show the backdrop, which did not change.
      if (compact
              ? row != 1
              : row - top < 1 || row - top > grid.Rows() || !grid.RowChanged(row - top))
        continue;
    }
    for (int column = 1; column <= terminal.columns; ++column) {
      const Cell cell = shown(column, row);
      Cell& sent = sent_[static_cast<std::size_t>(row - 1) * columns +
                         static_cast<std::size_t>(column - 1)];
      if (valid_ && sent == cell) continue;
      if (out.empty())
        out =
            "\x1b"
            "7";
      if (row != next_row || column != next_column) {
        out += "\x1b[";
        AppendNumber(out, row);
        out += ';';
        AppendNumber(out, column);
        out += 'H';
      }
      if (cell.attribute != attribute) {
        AppendSgr(out, cell.attribute);
        attribute = cell.attribute;
      }
      out += Cp437Glyph(cell.character);
      sent = cell;
      next_row = row;
      next_column = column + 1;
    }
  }
  if (!out.empty())
    out +=
        "\x1b[0m\x1b"
        "8";
  valid_ = true;
  sent_size_ = terminal;
  sent_backdrop_ = backdrop;
  grid.ClearChanges();
  return out;
}

TerminalDisplay::TerminalDisplay(Sink sink, SizeQuery size, Clock clock,
                                 TerminalCaps caps, PlainSink leaving)
    : CellGrid(kLayoutColumns, kLayoutRows),
      sink_(std::move(sink)),
      size_(std::move(size)),
      clock_(std::move(clock)),
      caps_(std::move(caps)),
      leaving_(std::move(leaving)) {}

TerminalDisplay::TerminalDisplay(PlainSink sink, SizeQuery size, Clock clock,
                                 TerminalCaps caps, PlainSink leaving)
    : TerminalDisplay(Sink([sink = std::move(sink)](std::string_view bytes, Delivery) {
                        sink(bytes);
                      }),
                      std::move(size), std::move(clock), std::move(caps),
                      std::move(leaving)) {}

// A change is sent at once when the last update is older than the interval;
// otherwise it waits for a later change or for Flush.
void TerminalDisplay::Changed() {
  if (!AnyChanged()) return;
  if (!UpdateDue()) return;
  Flush();
}

bool TerminalDisplay::UpdateDue() {
  return !updated_once_ || clock_() - last_update_ >= kUpdateIntervalMs;
}

// A terminal resized since the last update is drawn again even when nothing
// changed (a long wait flushes now and then).
void TerminalDisplay::Flush() {
  const bool redraw = (g_redraw.exchange(false) || std::exchange(redraw_, false)) && up_;
  if (redraw) renderer_.Invalidate();
  if (!AnyChanged() && !redraw &&
      !(up_ && !(LayoutSize(size_()) == renderer_.RenderedSize())))
    return;
  Send(renderer_.Render(*this, size_()));
}

void TerminalDisplay::Send(std::string update) {
  last_update_ = clock_();
  updated_once_ = true;
  if (update.empty()) return;
  const Delivery delivery = up_ ? Delivery::kUpdate : Delivery::kFirstUpdate;
  if (!up_) {
    update.insert(0, EnterBytes(renderer_.RenderedSize().rows));
    up_ = true;
    kept_text_.clear();
  }
  // Console text drawn over starts at the top again.
  if (renderer_.RenderedAll()) console_row_ = 0;
  sink_(update, delivery);
  ++updates_;
  if (!(Backdrop() == shown_backdrop_) || updates_ == 1) Published();
}

// The terminal's contents go up into its scrollback, a line feed per row
// from wherever the cursor is, before the screen is drawn: nothing the shell
// left is erased, even where there is no alternate screen or the terminal
// ignores the switch (GNU screen by default). On an alternate screen only
// that screen scrolls. Console text then starts at the top, where it cannot
// scroll the screen away.
std::string TerminalDisplay::EnterBytes(int rows) const {
  std::string bytes = caps_.enterAlternateScreen;
  bytes += caps_.hideCursor;
  bytes.append(static_cast<std::size_t>(std::clamp(rows, 0, kMaxDisplayRows)), '\n');
  bytes += kCursorHome;
  return bytes;
}

std::string TerminalDisplay::SuspendBytes() const {
  std::string bytes = caps_.resetAttributes.empty() ? std::string(kResetAttributes)
                                                    : caps_.resetAttributes;
  if (!caps_.hideCursor.empty()) bytes += caps_.showCursor;
  bytes += kClearFromHome;
  if (caps_.HasAlternateScreen()) bytes += caps_.leaveAlternateScreen;
  return bytes;
}

std::string TerminalDisplay::LeavingBytes() const { return SuspendBytes() + kept_text_; }

void TerminalDisplay::Published() {
  shown_backdrop_ = Backdrop();
  if (leaving_) leaving_(up_ ? LeavingBytes() : std::string());
}

// While the screen is up console lines run down from the top, below the
// summary line of a small terminal, wherever the cursor was before: they
// never scroll the screen under the cells the renderer keeps up to date.
// Text that would go past the bottom row starts at the top again, on the
// screen drawn whole once more (all of it is kept for after the screen).
bool TerminalDisplay::WriteConsoleText(std::string_view text) {
  const std::string shown = TerminalText(text);
  if (!up_) {
    sink_(shown, Delivery::kText);
    return true;
  }
  TerminalSize size = renderer_.RenderedSize();
  const auto advance = [&](int* row, int* column) {
    for (char c : text) {
      if (c == '\n') {
        ++*row;
        *column = 0;
        continue;
      }
      if (*column >= size.columns) {  // the terminal wraps before this one
        ++*row;
        *column = 0;
      }
      ++*column;
    }
  };
  const auto top = [&] {
    const bool compact = size.columns < Columns() || size.rows < Rows();
    return std::min(compact ? 2 : 1, std::max(size.rows, 1));
  };
  int row = console_row_, column = console_column_;
  if (row != 0) advance(&row, &column);
  // The text goes out with its placing, in one piece: a sink that drops
  // updates drops both or neither.
  std::string placed;
  if (console_row_ == 0 || row > size.rows) {
    if (console_row_ != 0) {
      renderer_.Invalidate();
      Send(renderer_.Render(*this, size_()));
      size = renderer_.RenderedSize();
    }
    placed = "\x1b[";
    placed += std::to_string(top());
    placed += ";1H";
    row = top();
    column = 0;
    advance(&row, &column);
  }
  sink_(placed + shown, Delivery::kUpdate);
  console_row_ = row;
  console_column_ = column;
  if (row > size.rows) redraw_ = true;  // longer than the terminal: it scrolled
  kept_text_ += shown;
  Published();
  return true;
}

void TerminalDisplay::Leave() {
  if (!up_) return;
  const std::string bytes = LeavingBytes();
  up_ = false;
  kept_text_.clear();
  renderer_.Invalidate();
  Published();
  sink_(bytes, Delivery::kText);
}

void RequestRedraw() { g_redraw.store(true); }

void SetTerminationOutput(std::string_view bytes) {
  g_termination_length.store(0);
  const std::size_t length = std::min(bytes.size(), sizeof g_termination_bytes);
  std::memcpy(g_termination_bytes, bytes.data(), length);
  g_termination_length.store(length);
}

std::string_view TerminationOutput() {
  return std::string_view(g_termination_bytes, g_termination_length.load());
}

}  // namespace platform
