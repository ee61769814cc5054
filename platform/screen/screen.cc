/*
 * Draws text, panels and frames into a grid of cells and keeps track of which rows differ from
 * what was last sent. The drawing operations go through Set, which clips, compares and marks, and
 * then report to Changed unless a group is open; a derived display overrides Changed to send the
 * marked rows and calls ClearChanges afterwards. The free functions choose between an installed
 * screen and the host's, and run the before-flush step ahead of each flush they make.
 */
#include "platform/screen/screen.h"

#include <algorithm>
#include <memory>

#include "platform/run_state.h"
#include "platform/screen/terminal_display.h"

namespace platform {
namespace {

// Process-wide: the process has one terminal (platform.h); nullptr: the host.
Screen* g_screen = nullptr;

Screen& HostScreen() {
  // Made on the first call, so a process that installs its own screen beforehand does not make
  // this one here.
  static std::unique_ptr<Screen> host = MakeHostScreen();
  return *host;
}

// Frame characters (code page 437).
constexpr uint8_t kTopLeft = 218;
constexpr uint8_t kTopRight = 191;
constexpr uint8_t kBottomLeft = 192;
constexpr uint8_t kBottomRight = 217;
constexpr uint8_t kHorizontal = 196;
constexpr uint8_t kVertical = 179;
constexpr uint8_t kShadowAttribute = 7;

}  // namespace

Screen& TheScreen() { return g_screen ? *g_screen : HostScreen(); }

// The pointer is not owned: the installed screen must outlive its use here. A nullptr result means
// the host screen was in force.
Screen* SetScreen(Screen* screen) {
  Screen* previous = g_screen;
  g_screen = screen;
  return previous;
}

void FlushScreen() {
  // The step runs first so that whatever it draws goes out with this same flush.
  if (void (*step)() = TheRunState().beforeFlush) step();
  TheScreen().Flush();
}

void SetBeforeFlush(void (*step)()) { TheRunState().beforeFlush = step; }

void LeaveScreen() {
  FlushScreen();
  TheScreen().Leave();
}

// columns_ and rows_ are declared before the vectors and so are set first; the vectors are sized
// from the raised values, and a size of zero or less still gives one cell.
CellGrid::CellGrid(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      changed_(static_cast<std::size_t>(rows_), false) {}

void CellGrid::MarkRow(int row) {
  changed_[static_cast<std::size_t>(row - 1)] = true;
  any_changed_ = true;
}

void CellGrid::EndGroup() {
  if (group_depth_ == 0) return;
  // With nested groups only the outermost end reports; an EndGroup without a matching begin has
  // already returned above.
  if (--group_depth_ == 0) Changed();
}

void CellGrid::ClearChanges() {
  if (!any_changed_) return;
  std::fill(changed_.begin(), changed_.end(), false);
  any_changed_ = false;
}

// An attribute of 0 leaves the cell's attribute as it is.
void CellGrid::Set(int column, int row, uint8_t character, uint8_t attribute) {
  if (!Contains(column, row)) return;
  Cell& cell = cells_[Index(column, row)];
  Cell next{character, attribute == 0 ? cell.attribute : attribute};
  // An equal cell leaves its row unmarked, so redrawing the same text costs the display nothing.
  if (next == cell) return;
  cell = next;
  MarkRow(row);
}

void CellGrid::SetAttribute(int column, int row, uint8_t attribute) {
  // At does not check its position, so the test must come before it, although Set tests again.
  if (!Contains(column, row)) return;
  Set(column, row, At(column, row).character, attribute);
}

void CellGrid::FillScreen(uint8_t attribute, char c) {
  backdrop_ = Cell{static_cast<uint8_t>(c), attribute};
  for (int row = 1; row <= rows_; ++row)
    for (int column = 1; column <= columns_; ++column)
      Set(column, row, static_cast<uint8_t>(c), attribute);
  OperationDone();
}

void CellGrid::PutText(int column, int row, uint8_t attribute, const std::string& text) {
  if (row >= 1 && row <= rows_) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int at = column + static_cast<int>(i);
      // Later characters lie further right still, so the loop can stop; those left of column 1 are
      // skipped one by one in Set.
      if (at > columns_) break;
      Set(at, row, static_cast<uint8_t>(text[i]), attribute);
    }
  }
  OperationDone();
}

// Each "~" takes no cell and switches between the plain attribute (in force
// at the start) and the marked one.
void CellGrid::PutMarkedText(int column, int row, uint8_t marked, uint8_t plain,
                             const std::string& text) {
  uint8_t current = plain;
  int at = column;
  for (char c : text) {
    if (c == '~') {
      current = current == plain ? marked : plain;
      continue;
    }
    if (row >= 1 && row <= rows_) Set(at, row, static_cast<uint8_t>(c), current);
    ++at;
  }
  OperationDone();
}

// The shadow lies one row down and two columns right, and changes attributes only, so the
// characters under it stay. A panel from column 4, row 4 to column 10, row 7 shades columns 11 and
// 12 of rows 5 to 7, and columns 6 to 12 of row 8.
void CellGrid::ShadedPanel(int left, int top, int right, int bottom, uint8_t attribute) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) Set(column, row, ' ', attribute);
  for (int row = top + 1; row <= bottom; ++row) {
    SetAttribute(right + 1, row, kShadowAttribute);
    SetAttribute(right + 2, row, kShadowAttribute);
  }
  for (int column = left + 2; column <= right + 2; ++column)
    SetAttribute(column, bottom + 1, kShadowAttribute);
  OperationDone();
}

void CellGrid::FrameBox(int left, int top, int right, int bottom, uint8_t attribute) {
  for (int column = left + 1; column < right; ++column) {
    Set(column, top, kHorizontal, attribute);
    Set(column, bottom, kHorizontal, attribute);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Set(left, row, kVertical, attribute);
    Set(right, row, kVertical, attribute);
  }
  Set(left, top, kTopLeft, attribute);
  Set(right, top, kTopRight, attribute);
  Set(left, bottom, kBottomLeft, attribute);
  Set(right, bottom, kBottomRight, attribute);
  OperationDone();
}

void CellGrid::SetCompactFields(std::vector<CompactField> fields) {
  compact_fields_ = std::move(fields);
  // New fields change no cell, so a row is marked by hand; otherwise AnyChanged could stay false
  // and the new summary would not be noticed.
  MarkRow(1);
  OperationDone();
}

std::string CellGrid::CompactLine(int width) const {
  std::string line;
  // Where the last piece that may lose its start begins, and how much of it
  // stays.
  std::size_t cut_at = std::string::npos;
  for (const CompactField& field : compact_fields_) {
    const std::string text = Text(field.column, field.row, field.length);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = text.find_last_not_of(' ');
    if (!line.empty()) line += "  ";
    line += field.label;
    if (field.keepStart >= 0)
      cut_at = line.size() + static_cast<std::size_t>(field.keepStart);
    line += text.substr(first, last - first + 1);
  }
  const std::string dots = "...";
  const auto room = static_cast<std::size_t>(width > 0 ? width : 0);
  if (room == 0 || line.size() <= room || cut_at == std::string::npos ||
      cut_at + dots.size() >= room || cut_at >= line.size())
    return line;
  // The dots take room too, so their length is cut as well. "File: C:\SL\ALL.TXT" is 19
  // characters; with keepStart 3 and width 16, cut_at is 9 and cut is 6, which gives "File:
  // C:\....TXT", exactly 16.
  const std::size_t cut = line.size() - room + dots.size();
  if (cut_at + cut > line.size()) return line;
  return line.substr(0, cut_at) + dots + line.substr(cut_at + cut);
}

std::string CellGrid::Text(int column, int row, int length) const {
  std::string text;
  for (int at = column; at < column + length; ++at)
    if (Contains(at, row)) text += static_cast<char>(At(at, row).character);
  return text;
}

std::vector<uint8_t> CellGrid::Attributes(int column, int row, int length) const {
  std::vector<uint8_t> attributes;
  for (int at = column; at < column + length; ++at)
    if (Contains(at, row)) attributes.push_back(At(at, row).attribute);
  return attributes;
}

}  // namespace platform
