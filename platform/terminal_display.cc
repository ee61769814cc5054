/*
 * Turns changes in a character grid into ECMA-48 byte strings for a terminal and limits how often
 * they are sent. A change reaches Changed, which calls Flush once the interval allows; Flush has
 * the renderer compare the grid with its copy of what was last sent and passes any difference to
 * the sink. Rendering also clears the grid's change marks, so its result has to reach the terminal
 * or the copy no longer matches the screen.
 */
#include "platform/terminal_display.h"

#include <algorithm>
#include <cstdio>

#include "support/cp437.h"

namespace platform {
namespace {

// PC colour numbers (blue = 1, red = 4) to ECMA-48 ones (red = 1, blue = 4).
constexpr int kColourIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Twelve bytes hold the longest 32-bit int, a sign and ten digits, plus the terminating null.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<std::size_t>(length));
}

// The low four bits select the foreground, the high four the background; 8 to 15 use the bright
// ranges. So 0x1F gives 90 + 7 and 40 + 4, "97;44".
void AppendSgr(std::string& out, uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  out += "\x1b[";
  AppendNumber(out, (foreground < 8 ? 30 : 90) + kColourIndex[foreground & 7]);
  out += ';';
  AppendNumber(out, (background < 8 ? 40 : 100) + kColourIndex[background & 7]);
  out += 'm';
}

}  // namespace

std::string_view Cp437Glyph(uint8_t c) { return support::Cp437Glyph(c); }

std::string AttributeSgr(uint8_t attribute) {
  std::string out;
  AppendSgr(out, attribute);
  return out;
}

std::string Ecma48Renderer::Render(CellGrid& grid, TerminalSize terminal) {
  const std::size_t cell_count =
      static_cast<std::size_t>(grid.Columns()) * static_cast<std::size_t>(grid.Rows());
  // A new size makes the copy useless, so every visible cell is sent again, even one equal to a
  // blank Cell.
  if (!(terminal == sent_size_) || sent_.size() != cell_count) valid_ = false;
  if (!valid_) sent_.assign(cell_count, Cell{});

  const int columns = std::min(grid.Columns(), terminal.columns);
  const int rows = std::min(grid.Rows(), terminal.rows);
  std::string out;
  int attribute = -1;  // what the terminal uses now; unknown at the start
  int next_column = 0, next_row = 0;
  for (int row = 1; row <= rows; ++row) {
    if (valid_ && !grid.RowChanged(row)) continue;
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = grid.At(column, row);
      // The index uses the grid's full width, not the clipped one: column 3 of row 2 in an
      // 80-column grid is 82.
      Cell& sent =
          sent_[static_cast<std::size_t>((row - 1) * grid.Columns() + (column - 1))];
      if (valid_ && sent == cell) continue;
      // The cursor is saved only once there is something to send. The literal is split because
      // "\x1b7" would read as one longer hex escape.
      if (out.empty())
        out =
            "\x1b"
            "7";
      // Neighbouring cells need no new position. Each row starts with one, so nothing depends on
      // the terminal wrapping at its edge.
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
  grid.ClearChanges();
  return out;
}

// The base is initialised before the members, so size is called here before it is moved from.
TerminalDisplay::TerminalDisplay(Sink sink, SizeQuery size, Clock clock)
    : CellGrid(std::max(size().columns, kLayoutColumns),
               std::max(size().rows, kLayoutRows)),
      sink_(std::move(sink)),
      size_(std::move(size)),
      clock_(std::move(clock)) {}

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

void TerminalDisplay::Flush() {
  if (!AnyChanged()) return;
  const std::string update = renderer_.Render(*this, size_());
  // The interval restarts even when the update turns out empty.
  last_update_ = clock_();
  updated_once_ = true;
  if (update.empty()) return;
  sink_(update);
  ++updates_;
}

}  // namespace platform
