// Console output: the program's single-line messages on standard output.
// Tests install a capturing console with SetConsole.
#ifndef WICKFOLD_PLATFORM_SCREEN_CONSOLE_H_
#define WICKFOLD_PLATFORM_SCREEN_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;  // written as it is, then flushed
};

Console& TheConsole();
// Installs a console (nullptr restores standard output); gives back the one
// installed before.
Console* SetConsole(Console* console);
// The console on standard output (shown by the screen while it is up).
Console& StandardOutputConsole();

// Writes text (no line break) / text and a line break. A pending break
// (Ctrl-C) noticed here writes "^C" and a line break and stops the run (255).
// A line is one line: its bytes are shown as OneLine shows them.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
// A line that ends the run ("Fatal error ...", "Couldn't find ..."), as
// ConsoleWriteLine writes it, after the run's pending warnings, which came
// before it and often say why: standard output and standard error then read
// in order where they meet (a cron mail, 2>&1). Where a display is up the
// warnings still wait until it is left.
void ConsoleWriteLastLine(std::string_view text);

// Warnings go to standard error, but only after the run's last screen step:
// they are collected in the run's RunWarnings and written by FlushWarnings.
// Each is kept as OneLine shows it.
struct RunWarnings {
  std::vector<std::string> pending;
  // The pending warnings by the hash of their text, so that AddWarningOnce
  // does not compare with every one (one for each of a million areas).
  std::unordered_multimap<std::size_t, std::size_t> index;
  std::size_t count = 0;  // added since the run began, written or not
};
// (The run's are in its platform::RunState, run_state.h.)

void AddWarning(const std::string& text);
void AddWarningOnce(const std::string& text);  // ignored when already added
const std::vector<std::string>& Warnings();
void FlushWarnings();  // writes each on standard error, one line each, then clears
void ClearWarnings();  // also sets WarningCount back to 0
// How many warnings the run has added, already written ones included.
std::size_t WarningCount();

// Outside bytes (a name from a file, a variable, an argument) as a one-line
// message shows them, in plain ASCII: each control character (bytes 0 to 31
// and 127) as a caret and a letter ("^J" for a line feed), each byte above
// 127 as a backslash, "x" and two upper-case hex digits ("\xFF"). Printable
// ASCII stays as it is, so the text may go through it again unchanged.
std::string OneLine(std::string_view text);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_CONSOLE_H_
