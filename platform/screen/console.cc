#include "platform/screen/console.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/process/exit.h"
#include "platform/run_state.h"
#include "platform/screen/host_output.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal_display.h"
#include "support/text.h"

namespace platform {
namespace {

class StdoutConsole : public Console {
 public:
  void Write(std::string_view text) override {
    // On a terminal the screen shows it (as glyphs, kept while it is up).
    if (TheScreen().WriteConsoleText(text)) return;
    WriteStandardStream(StandardStream::kOutput, text);
  }
};

// Process-wide: the process has one console (platform.h); nullptr: standard output.
Console* g_console = nullptr;
RunWarnings& Collected() { return TheRunState().warnings; }

std::size_t WarningHash(const std::string& text) {
  return std::hash<std::string>{}(text);
}

}  // namespace

Console& StandardOutputConsole() {
  static StdoutConsole standard;
  return standard;
}

Console& TheConsole() { return g_console ? *g_console : StandardOutputConsole(); }

Console* SetConsole(Console* console) {
  Console* previous = g_console;
  g_console = console;
  return previous;
}

static void NoticeBreak() {
  if (BreakPending()) {
    TheConsole().Write("^C\n");
    Halt(255);
  }
}

// A break is noticed before a console write and also after it, so one that
// came while the write was held up (a full pipe, a stopped terminal) counts.
void ConsoleWrite(std::string_view text) {
  NoticeBreak();
  TheConsole().Write(text);
  NoticeBreak();
}

void ConsoleWriteLine(std::string_view text) {
  NoticeBreak();
  std::string line = OneLine(text);
  line += '\n';
  TheConsole().Write(line);
  NoticeBreak();
}

void ConsoleWriteLastLine(std::string_view text) {
  if (!TheScreen().Shown()) FlushWarnings();
  ConsoleWriteLine(text);
}

namespace {

// A warning already made one line, with its hash.
void AddShownWarning(std::string shown, std::size_t hash) {
  RunWarnings& w = Collected();
  w.pending.push_back(std::move(shown));
  w.index.emplace(hash, w.pending.size() - 1);
  ++w.count;
}

}  // namespace

void AddWarning(const std::string& text) {
  std::string shown = OneLine(text);
  const std::size_t hash = WarningHash(shown);
  AddShownWarning(std::move(shown), hash);
}

void AddWarningOnce(const std::string& text) {
  const RunWarnings& w = Collected();
  std::string shown = OneLine(text);
  const std::size_t hash = WarningHash(shown);
  const auto [first, last] = w.index.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (w.pending[it->second] == shown) return;
  AddShownWarning(std::move(shown), hash);
}

std::size_t WarningCount() { return Collected().count; }

const std::vector<std::string>& Warnings() { return Collected().pending; }

void FlushWarnings() {
  RunWarnings& w = Collected();
  const bool terminal = StandardErrorIsTerminal();
  for (const std::string& text : w.pending)
    WriteStandardStream(StandardStream::kError,
                        (terminal ? TerminalText(text) : text) + "\n");
  w.pending.clear();
  w.index.clear();
}

void ClearWarnings() {
  RunWarnings& w = Collected();
  w.pending.clear();
  w.index.clear();
  w.count = 0;
}

std::string OneLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Most texts are shown as they are (a text made one line already is).
  if (std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 32 && byte < 127;
      }))
    return std::string(text);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else if (byte > 127) {
      // A name of the host's (a settings file named in UTF-8) keeps its
      // characters; any other byte above 127 is shown in hex.
      if (const std::size_t length = support::ShownUtf8Length(text, i)) {
        shown.append(text.substr(i, length));
        i += length - 1;
        continue;
      }
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace platform
