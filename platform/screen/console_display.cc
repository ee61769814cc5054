/*
 * Keeps a console window in step with the cell grid by sending whole rows through the sink given
 * at construction. A drawing operation, or the end of a group, lands in Changed, which flushes
 * only if something changed and the interval has passed. Otherwise the rows stay marked until a
 * later operation or an explicit Flush, as no timer sends them.
 */
#include "platform/screen/console_display.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/process/wide_text.h"
#include "support/cp437.h"

namespace platform {
namespace {

const std::array<char16_t, 256>& Glyphs() {
  static const std::array<char16_t, 256> glyphs = [] {
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const std::u16string wide =
          WideFromProgramText(support::Cp437Glyph(static_cast<uint8_t>(c)));
      table[static_cast<std::size_t>(c)] = wide.empty() ? u' ' : wide[0];
    }
    table[0] = u' ';
    return table;
  }();
  return glyphs;
}

}  // namespace

ConsoleCell ToConsoleCell(const Cell& cell) {
  return ConsoleCell{Glyphs()[cell.character], cell.attribute};
}

// The base class is built first, so size is called before it is moved into size_.
ConsoleCellDisplay::ConsoleCellDisplay(RowSink sink, SizeQuery size, Clock clock)
    : CellGrid(std::clamp(size().columns, kLayoutColumns, kMaxDisplayColumns),
               std::clamp(size().rows, kLayoutRows, kMaxDisplayRows)),
      sink_(std::move(sink)),
      size_(std::move(size)),
      clock_(std::move(clock)) {}

void ConsoleCellDisplay::Changed() {
  if (!AnyChanged()) return;
  if (!UpdateDue()) return;
  Flush();
}

bool ConsoleCellDisplay::UpdateDue() {
  return !sent_once_ || clock_() - last_update_ >= kUpdateIntervalMs;
}

void ConsoleCellDisplay::Flush() {
  if (!AnyChanged()) return;
  const TerminalSize size = size_();
  // A console window that changed size gets every row again.
  const bool all = !sent_once_ || !(size == sent_size_);
  const int columns = std::min(Columns(), size.columns);
  const int rows = std::min(Rows(), size.rows);
  bool sent = false;
  std::vector<ConsoleCell> cells;
  for (int row = 1; row <= rows; ++row) {
    if (!all && !RowChanged(row)) continue;
    cells.clear();
    for (int column = 1; column <= columns; ++column)
      cells.push_back(ToConsoleCell(At(column, row)));
    if (!cells.empty()) {
      sink_(row, cells);
      sent = true;
    }
  }
  // Rows below the window lose their marks too; when the window grows, the size comparison sends
  // every row again.
  ClearChanges();
  sent_size_ = size;
  sent_once_ = true;
  last_update_ = clock_();
  if (sent) ++updates_;
}

}  // namespace platform
