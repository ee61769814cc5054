// Showing the cell grid on a terminal with ECMA-48 control sequences.
//
// The renderer turns a grid into the bytes that bring the terminal up to date:
// every visible cell the first time, afterwards only cells that differ from
// what was last sent. Characters go out as UTF-8 glyphs of code page 437
// (control bytes included, so no raw control byte reaches the terminal); the
// cursor is saved before and restored after every update. A terminal larger
// than the grid shows it in the middle, with the backdrop (what the last
// FillScreen put everywhere) around it; on one smaller than the grid the grid
// is not drawn and its one-line summary stands on the top row instead.
//
// The display wraps the renderer with a sink and a clock and sends at most
// one update per interval, so per-record changes cost a grid write and a
// clock check. Its first update switches to the terminal's alternate screen
// where the terminal has one; leaving gives the terminal back as it was and
// writes again the console text written while the screen was up.
#ifndef WICKFOLD_PLATFORM_SCREEN_TERMINAL_DISPLAY_H_
#define WICKFOLD_PLATFORM_SCREEN_TERMINAL_DISPLAY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/screen/terminal_caps.h"

namespace platform {

// The UTF-8 glyph of a code-page-437 character (0 shows as a space).
std::string_view Cp437Glyph(uint8_t c);

// The plain-ASCII stand-in for a code-page-437 character: lines as - | +,
// shades and blocks as space : #, anything else outside ASCII as "?".
char AsciiGlyph(uint8_t c);
// The VT100 line-drawing character ("q" a horizontal line) for a code-page-437
// one, or 0 when there is none.
char Vt100LineDrawing(uint8_t c);

// Text as a terminal shows it: each byte as its code-page-437 glyph (as its
// ASCII stand-in where the locale is not UTF-8), except the line break, which
// stays a line break.
std::string TerminalText(std::string_view text);
// Whether terminals of this process take UTF-8 (true until the host screen
// is made, which sets it from the locale).
void SetTerminalTextUtf8(bool utf8);

// The cleared screen's attribute (white on black) stands for the terminal's
// own default colours.
constexpr uint8_t kDefaultColours = 15;

// The SGR sequence selecting an attribute's colours: foreground 0-7 as 30-37,
// 8-15 as 90-97; background 0-7 as 40-47, 8-15 as 100-107; kDefaultColours
// as the terminal's defaults (39, 49).
std::string AttributeSgr(uint8_t attribute);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The largest display the screen is laid out on. A larger one (or a size
// reported wrong) shows the screen in its top-left 1000 x 1000 cells, so
// that no display costs more memory and time than that.
constexpr int kMaxDisplayColumns = 1000;
constexpr int kMaxDisplayRows = 1000;

// A display's size as the screen is laid out on it: capped as above, and
// never below 0.
TerminalSize LayoutSize(TerminalSize display);

class Ecma48Renderer {
 public:
  // Colours and glyphs as the capabilities say.
  explicit Ecma48Renderer(const TerminalCaps& caps = {});
  // The bytes that update a terminal of the given size (its LayoutSize) to
  // the grid's cells; empty when nothing visible changed. Clears the grid's
  // change marks.
  std::string Render(CellGrid& grid, TerminalSize terminal);
  // The next render sends every cell.
  void Invalidate() { valid_ = false; }
  // The terminal size (its LayoutSize) of the last render.
  TerminalSize RenderedSize() const { return sent_size_; }
  // The last render sent every cell of the terminal.
  bool RenderedAll() const { return rendered_all_; }

 private:
  void AppendGlyph(std::string& out, uint8_t c, bool* line_drawing) const;

  int colours_;
  GlyphSet glyphs_;
  std::string enter_line_drawing_, leave_line_drawing_;
  char line_drawing_[128] = {};  // the terminal's character per VT100 one
  std::vector<Cell> sent_;       // what the terminal shows, one per terminal cell
  TerminalSize sent_size_;
  Cell sent_backdrop_;
  bool valid_ = false;
  bool rendered_all_ = false;
};

// How the display's sink may deliver bytes to a terminal that takes no
// output for a while (stopped with Ctrl-S): never by waiting for it while the
// screen is up.
enum class Delivery {
  // A screen update (console text over the screen too): may be held back,
  // or dropped, the sink then asking for the screen to be drawn whole again
  // (RequestRedraw).
  kUpdate,
  // The update that switches to the screen: held back, never dropped.
  kFirstUpdate,
  // Bytes that must arrive (console text while the screen is not up, the
  // bytes that leave it): after all that was held back, however long that
  // takes.
  kText,
};

class TerminalDisplay : public CellGrid {
 public:
  using Sink = std::function<void(std::string_view bytes, Delivery delivery)>;
  // A sink that delivers every byte as it is given.
  using PlainSink = std::function<void(std::string_view bytes)>;
  using SizeQuery = std::function<TerminalSize()>;
  using Clock = std::function<int64_t()>;  // milliseconds, never going back

  static constexpr int64_t kUpdateIntervalMs = 40;

  // `leaving`, when given, is told every time the bytes that would give the
  // terminal back change (for a signal handler to write).
  TerminalDisplay(Sink sink, SizeQuery size, Clock clock, TerminalCaps caps = {},
                  PlainSink leaving = nullptr);
  TerminalDisplay(PlainSink sink, SizeQuery size, Clock clock, TerminalCaps caps = {},
                  PlainSink leaving = nullptr);

  void Flush() override;
  bool UpdateDue() override;
  bool WriteConsoleText(std::string_view text) override;
  void Leave() override;
  int Updates() const { return updates_; }
  // Between the first update and Leave.
  bool Up() const { return up_; }
  // The terminal size (its LayoutSize) the screen was last drawn for.
  TerminalSize ShownSize() const { return renderer_.RenderedSize(); }
  // What switches to the screen on a terminal of `rows` rows (before its
  // first update) and back (without the kept text), for a program stopped and
  // continued (Ctrl-Z, fg) while it is up.
  std::string EnterBytes(int rows) const;
  std::string SuspendBytes() const;

 protected:
  void Changed() override;

 private:
  std::string LeavingBytes() const;
  void Published();
  void Send(std::string update);

  Sink sink_;
  SizeQuery size_;
  Clock clock_;
  TerminalCaps caps_;
  PlainSink leaving_;
  Ecma48Renderer renderer_;
  int64_t last_update_ = 0;
  bool updated_once_ = false;
  int updates_ = 0;
  bool up_ = false;
  Cell shown_backdrop_;    // the backdrop the leaving bytes were made for
  std::string kept_text_;  // console text written while up
  // Where console text written while up has left the cursor (row 0: not
  // placed since the screen was last drawn whole).
  int console_row_ = 0;
  int console_column_ = 0;
  bool redraw_ = false;  // console text went over the screen: draw all again
};

// Asks every display that is up to draw all again at its next flush (the
// terminal was used by others meanwhile). Async-signal-safe.
void RequestRedraw();

// What a termination signal's handler writes before the process ends: the
// bytes that give the terminal back. Set outside the handler only; reading
// it is async-signal-safe.
void SetTerminationOutput(std::string_view bytes);
std::string_view TerminationOutput();
// Writes the termination output to standard output from a signal handler:
// output stopped with Ctrl-S is started again (the terminal modes left as
// they were), and a terminal that still
// takes nothing is given up on after about a second. POSIX hosts only.
// Async-signal-safe.
void WriteTerminationOutput();

// Host services (one file per host).

// A cheap millisecond clock (the coarse monotonic one): the display reads it
// on every change, so it must cost next to nothing.
int64_t MonotonicMilliseconds();

// The screen for this process: a terminal display on standard output when it
// is a terminal and TERM is not "dumb" (unset counts as not dumb), otherwise
// a grid that shows nothing (console text on a terminal is still shown as
// glyphs).
std::unique_ptr<Screen> MakeHostScreen();

// Standard error is a terminal (its text is then shown as glyphs).
bool StandardErrorIsTerminal();
// Standard output is a terminal (a console on Windows).
bool StandardOutputIsTerminal();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_TERMINAL_DISPLAY_H_
