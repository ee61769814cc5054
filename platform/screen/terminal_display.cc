#include "platform/screen/terminal_display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "support/cp437.h"
#include "support/text.h"

namespace platform {
namespace {

// PC colour numbers (blue = 1, red = 4) to ECMA-48 ones (red = 1, blue = 4).
constexpr int kColourIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<std::size_t>(length));
}

// The SGR sequence of an attribute for a terminal of `colours` colours
// (nothing for one without colours).
void AppendSgr(std::string& out, uint8_t attribute, int colours = 16) {
  if (colours < 8) return;
  if (colours < 16) {
    // Eight colours: a bright foreground is the bold one; bold is set again
    // (or not) with every change.
    if (attribute == kDefaultColours) {
      out += "\x1b[0m";
      return;
    }
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x0F;
    out += foreground >= 8 ? "\x1b[0;1;" : "\x1b[0;";
    AppendNumber(out, 30 + kColourIndex[foreground & 7]);
    out += ';';
    AppendNumber(out, 40 + kColourIndex[background & 7]);
    out += 'm';
    return;
  }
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

// Process-wide: how this process's terminals take text, set with the host
// screen.
std::atomic<bool> g_utf8_text{true};

}  // namespace

std::string_view Cp437Glyph(uint8_t c) { return support::Cp437Glyph(c); }

char AsciiGlyph(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  switch (c) {
    case 0:
    case 176:  // light shade
    case 255:  // no-break space
      return ' ';
    case 196:
    case 205:
      return '-';
    case 179:
    case 186:
      return '|';
    case 177:
      return ':';
    case 178:
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '#';
    default:
      return c >= 180 && c <= 218 ? '+' : '?';
  }
}

char Vt100LineDrawing(uint8_t c) {
  switch (c) {
    case 196:
    case 205:
      return 'q';
    case 179:
    case 186:
      return 'x';
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';
    case 191:
    case 187:
    case 183:
    case 184:
      return 'k';
    case 192:
    case 200:
    case 211:
    case 212:
      return 'm';
    case 217:
    case 188:
    case 189:
    case 190:
      return 'j';
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';
    case 176:
    case 177:
    case 178:
      return 'a';
    case 219:
      return '0';
    case 248:
      return 'f';
    case 241:
      return 'g';
    default:
      return 0;
  }
}

GlyphSet ChooseGlyphs(const TerminalCaps& caps, bool utf8_locale) {
  if (utf8_locale) return GlyphSet::kUtf8;
  return caps.HasLineDrawing() ? GlyphSet::kLineDrawing : GlyphSet::kAscii;
}

void SetTerminalTextUtf8(bool utf8) { g_utf8_text.store(utf8); }

std::string TerminalText(std::string_view text) {
  const bool utf8 = g_utf8_text.load();
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A character a message kept in UTF-8 (a host name's) goes out as it is
    // where the terminal takes UTF-8, and as one "?" where it does not.
    if (const std::size_t length = support::ShownUtf8Length(text, i)) {
      if (utf8)
        shown.append(text.substr(i, length));
      else
        shown += '?';
      i += length - 1;
    } else if (c == '\n') {
      shown += '\n';
    } else if (utf8) {
      shown += Cp437Glyph(static_cast<uint8_t>(c));
    } else {
      shown += AsciiGlyph(static_cast<uint8_t>(c));
    }
  }
  return shown;
}

Ecma48Renderer::Ecma48Renderer(const TerminalCaps& caps)
    : colours_(caps.colours),
      glyphs_(caps.glyphs == GlyphSet::kLineDrawing && !caps.HasLineDrawing()
                  ? GlyphSet::kAscii
                  : caps.glyphs),
      enter_line_drawing_(caps.enterLineDrawing),
      leave_line_drawing_(caps.leaveLineDrawing) {
  // acsc: pairs of a VT100 character and the terminal's own for it.
  const std::string& pairs = caps.lineDrawingChars;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(pairs[i]);
    const auto own = static_cast<unsigned char>(pairs[i + 1]);
    // Only a printable character is ever sent for one.
    if (vt100 < 128 && own > 0x20 && own < 0x7F)
      line_drawing_[vt100] = static_cast<char>(own);
  }
}

void Ecma48Renderer::AppendGlyph(std::string& out, uint8_t c, bool* line_drawing) const {
  if (glyphs_ == GlyphSet::kUtf8) {
    out += Cp437Glyph(c);
    return;
  }
  char drawn = 0;
  if (glyphs_ == GlyphSet::kLineDrawing) {
    const char vt100 = Vt100LineDrawing(c);
    if (vt100 != 0) drawn = line_drawing_[static_cast<unsigned char>(vt100)];
  }
  if ((drawn != 0) != *line_drawing) {
    out += drawn != 0 ? enter_line_drawing_ : leave_line_drawing_;
    *line_drawing = drawn != 0;
  }
  out += drawn != 0 ? drawn : AsciiGlyph(c);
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
  const std::string line = compact ? grid.CompactLine(terminal.columns) : std::string();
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
  bool line_drawing = false;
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
        AppendSgr(out, cell.attribute, colours_);
        attribute = cell.attribute;
      }
      AppendGlyph(out, cell.character, &line_drawing);
      sent = cell;
      next_row = row;
      next_column = column + 1;
    }
  }
  if (line_drawing) out += leave_line_drawing_;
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
      leaving_(std::move(leaving)),
      renderer_(caps_) {}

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
  if (caps_.glyphs == GlyphSet::kLineDrawing) bytes += caps_.enableLineDrawing;
  bytes.append(static_cast<std::size_t>(std::clamp(rows, 0, kMaxDisplayRows)), '\n');
  bytes += kCursorHome;
  return bytes;
}

std::string TerminalDisplay::SuspendBytes() const {
  std::string bytes = caps_.resetAttributes.empty() ? std::string(kResetAttributes)
                                                    : caps_.resetAttributes;
  // A signal may come between the switch to the line-drawing set and back.
  if (caps_.glyphs == GlyphSet::kLineDrawing) bytes += caps_.leaveLineDrawing;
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
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++*row;
        *column = 0;
        continue;
      }
      // A character kept in UTF-8 takes one column, as its "?" does.
      if (const std::size_t length = support::ShownUtf8Length(text, i)) i += length - 1;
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
