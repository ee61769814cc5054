// The text-screen kit: a grid of cells (a code-page-437 character and an
// attribute byte each), 80 columns by at least 25 rows, columns and rows
// counted from 1. Nothing here moves the cursor or scrolls.
#ifndef WICKFOLD_PLATFORM_SCREEN_SCREEN_H_
#define WICKFOLD_PLATFORM_SCREEN_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A piece of the one-line summary that stands in for the screen where the
// display is too small for it: the label, then the text of `length` cells
// from a cell on, without the spaces around it; a piece whose cells hold only
// spaces is left out.
struct CompactField {
  std::string label;
  int column, row, length;
  // Where the summary is wider than the display: -1, cut at the edge; else
  // this many characters of the piece's text stay and the rest loses its
  // start, shown as "...", so that its end (a file's name) stays in sight.
  int keepStart = -1;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual void FillScreen(uint8_t attribute, char c) = 0;
  virtual void PutText(int column, int row, uint8_t attribute,
                       const std::string& text) = 0;
  virtual void PutMarkedText(int column, int row, uint8_t marked, uint8_t plain,
                             const std::string& text) = 0;
  virtual void ShadedPanel(int left, int top, int right, int bottom,
                           uint8_t attribute) = 0;
  virtual void FrameBox(int left, int top, int right, int bottom, uint8_t attribute) = 0;
  // Sends pending changes to the display; a screen without a display has
  // nothing to send.
  virtual void Flush() {}
  // False when nothing reaches a display (standard output not a terminal),
  // so callers may skip work that only feeds the display.
  virtual bool Shown() const { return true; }
  // True when a change written now would reach the display at once. A caller
  // with a stream of changes (counters after every record) may hold its own
  // back until then, and write what it held in a before-flush step.
  virtual bool UpdateDue() { return true; }
  // Operations between BeginGroup and EndGroup reach the display together,
  // when the group ends, so fields written as one step never show half new.
  virtual void BeginGroup() {}
  virtual void EndGroup() {}
  // The pieces of the one-line summary (none: no summary).
  virtual void SetCompactFields(std::vector<CompactField> fields) { (void)fields; }
  // Console text on the display's terminal: written the way the terminal
  // shows the screen's own characters, and kept to be written again once the
  // screen is left. False when there is no terminal: the console writes the
  // bytes itself.
  virtual bool WriteConsoleText(std::string_view text) {
    (void)text;
    return false;
  }
  // Gives the terminal back as it was found (colours, cursor, what it showed
  // before) and writes again the console text kept while the screen was up.
  virtual void Leave() {}
};

// Holds a screen's operations together for the life of the object.
class ScreenGroup {
 public:
  explicit ScreenGroup(Screen& screen) : screen_(screen) { screen_.BeginGroup(); }
  ~ScreenGroup() { screen_.EndGroup(); }
  ScreenGroup(const ScreenGroup&) = delete;
  ScreenGroup& operator=(const ScreenGroup&) = delete;

 private:
  Screen& screen_;
};

// The process-wide screen: on a terminal (standard output a tty, TERM not
// "dumb") it shows the grid; otherwise it shows nothing.
Screen& TheScreen();
// Installs a screen (nullptr restores the host one, made when first used);
// gives back the one installed before.
Screen* SetScreen(Screen* screen);
// Sends any pending changes to the display now (end of run, before a wait).
// The before-flush step, when one is set, runs first.
void FlushScreen();
void SetBeforeFlush(void (*step)());
// Done with the screen (end of the list, end of the run): flushes, then
// leaves it. Later console text lands on the terminal as it was found.
void LeaveScreen();

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

// The cells themselves, with the five operations. Cells outside the grid are
// skipped, so anything drawn partly off the edge is clipped. Each operation
// marks the rows it touched as changed, for a display that sends only those.
class CellGrid : public Screen {
 public:
  static constexpr int kLayoutColumns = 80;
  static constexpr int kLayoutRows = 25;

  explicit CellGrid(int columns = kLayoutColumns, int rows = kLayoutRows);

  void FillScreen(uint8_t attribute, char c) override;
  void PutText(int column, int row, uint8_t attribute, const std::string& text) override;
  void PutMarkedText(int column, int row, uint8_t marked, uint8_t plain,
                     const std::string& text) override;
  void ShadedPanel(int left, int top, int right, int bottom, uint8_t attribute) override;
  void FrameBox(int left, int top, int right, int bottom, uint8_t attribute) override;
  void BeginGroup() override { ++group_depth_; }
  void EndGroup() override;
  void SetCompactFields(std::vector<CompactField> fields) override;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Contains(int column, int row) const {
    return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
  }
  // The cell at a position inside the grid.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // The characters / attributes of `length` cells of a row from a column on.
  std::string Text(int column, int row, int length) const;
  std::vector<uint8_t> Attributes(int column, int row, int length) const;

  // What the last FillScreen put in every cell: the backdrop a larger
  // display shows around the grid.
  const Cell& Backdrop() const { return backdrop_; }
  // The one-line summary, made from the compact fields' cells; empty when
  // there are none. Given a width it is fitted to it as the fields allow
  // (see keepStart).
  std::string CompactLine(int width = 0) const;

  bool RowChanged(int row) const { return changed_[static_cast<std::size_t>(row - 1)]; }
  bool AnyChanged() const { return any_changed_; }
  void ClearChanges();

 protected:
  // Called after every operation outside a group, and when a group ends.
  virtual void Changed() {}

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }
  void OperationDone() {
    if (group_depth_ == 0) Changed();
  }
  void Set(int column, int row, uint8_t character, uint8_t attribute);
  void SetAttribute(int column, int row, uint8_t attribute);
  void MarkRow(int row);

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<bool> changed_;
  bool any_changed_ = false;
  int group_depth_ = 0;
  Cell backdrop_;
  std::vector<CompactField> compact_fields_;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_SCREEN_H_
