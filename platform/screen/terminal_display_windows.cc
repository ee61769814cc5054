// The status screen on a Windows console: cells written straight into a
// console screen buffer of its own (console_display.h), given back when the
// screen is left. Standard output that is not a console (a file, a pipe)
// shows nothing.
#include "platform/screen/terminal_display.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/process/windows_api.h"
#include "platform/screen/console_display.h"
#include "platform/screen/host_output.h"

namespace platform {
namespace {

HANDLE StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool StandardOutputIsConsole() {
  HANDLE handle = StandardOutput();
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetConsoleMode(handle, &mode);
}

// The screen buffer the status screen draws in, once made. A base of its
// own, so that it is there before the grid asks for the window's size.
struct ActiveBuffer {
  HANDLE buffer_ = INVALID_HANDLE_VALUE;

  // The buffer the console window shows: ours once it is made, standard
  // output's before. The window is the one of the buffer it shows, so a
  // resize after the switch is seen only there.
  HANDLE Shown() const {
    return buffer_ != INVALID_HANDLE_VALUE ? buffer_ : StandardOutput();
  }

  // The visible window of the shown buffer, asked anew at every update;
  // nullopt when the console cannot tell.
  std::optional<SMALL_RECT> Window() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(Shown(), &info)) return std::nullopt;
    return info.srWindow;
  }

  TerminalSize WindowSize() const {
    const std::optional<SMALL_RECT> window = Window();
    if (!window) return {CellGrid::kLayoutColumns, CellGrid::kLayoutRows};
    return {window->Right - window->Left + 1, window->Bottom - window->Top + 1};
  }
};

// The status screen lives in a console screen buffer of its own, the
// console's alternate screen: what the window showed before, and console
// text written to standard output meanwhile, are there again when it is left.
// A window smaller than the display shows its top-left part (the grid is
// never smaller than the 80 x 25 layout); a resized one gets every row again.
class ConsoleScreen : private ActiveBuffer, public ConsoleCellDisplay {
 public:
  ConsoleScreen()
      : ConsoleCellDisplay(
            [this](int row, const std::vector<ConsoleCell>& cells) {
              WriteRow(row, cells);
            },
            [this] { return WindowSize(); }, MonotonicMilliseconds) {}
  ~ConsoleScreen() override { Leave(); }

  // Console text is shown as glyphs (control bytes included, so none reaches
  // the console raw). Written to standard output, it lands in the console's
  // own buffer, there when the screen is left.
  bool WriteConsoleText(std::string_view text) override {
    WriteStandardStream(StandardStream::kOutput, TerminalText(text));
    return true;
  }

  void Leave() override {
    if (buffer_ == INVALID_HANDLE_VALUE) return;
    SetConsoleActiveScreenBuffer(StandardOutput());
    CloseHandle(buffer_);
    buffer_ = INVALID_HANDLE_VALUE;
    left_ = true;
  }

 private:
  void WriteRow(int row, const std::vector<ConsoleCell>& cells) {
    if (left_) return;
    if (buffer_ == INVALID_HANDLE_VALUE) {
      buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
      if (buffer_ == INVALID_HANDLE_VALUE) {
        left_ = true;
        return;
      }
      CONSOLE_CURSOR_INFO cursor = {1, FALSE};
      SetConsoleCursorInfo(buffer_, &cursor);
      SetConsoleActiveScreenBuffer(buffer_);
    }
    std::vector<CHAR_INFO> out(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
      out[i].Attributes = cells[i].attributes;
    }
    const COORD size = {static_cast<SHORT>(out.size()), 1};
    const COORD from = {0, 0};
    // Rows are counted from the window's top left, wherever the window lies
    // in the buffer.
    const SMALL_RECT window = Window().value_or(SMALL_RECT{0, 0, 0, 0});
    SMALL_RECT region;
    region.Left = window.Left;
    region.Top = static_cast<SHORT>(window.Top + row - 1);
    region.Right = static_cast<SHORT>(window.Left + out.size() - 1);
    region.Bottom = region.Top;
    WriteConsoleOutputW(buffer_, out.data(), size, from, &region);
  }

  bool left_ = false;
};

// The grid kept when standard output is not a console: nothing is sent.
class HiddenGrid : public CellGrid {
 public:
  bool Shown() const override { return false; }
};

}  // namespace

int64_t MonotonicMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

bool StandardErrorIsTerminal() {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetConsoleMode(handle, &mode);
}

bool StandardOutputIsTerminal() { return StandardOutputIsConsole(); }

std::unique_ptr<Screen> MakeHostScreen() {
  if (!StandardOutputIsConsole()) return std::make_unique<HiddenGrid>();
  return std::make_unique<ConsoleScreen>();
}

}  // namespace platform
