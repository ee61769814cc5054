#include "app/status_screen.h"

#include <cstdio>
#include <optional>

#include "app/list_layout.h"
#include "app/run_state.h"
#include "app/version.h"
#include "platform/files/dos_path.h"
#include "platform/screen/console.h"
#include "platform/screen/host_output.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal_display.h"
#include "share/shared_file.h"
#include "support/text.h"

namespace app {
namespace {

constexpr uint8_t kCleared = 15;       // white on black
constexpr uint8_t kBackground = 31;    // white on blue: background, panels, labels
constexpr uint8_t kTitle = 62;         // yellow on cyan
constexpr uint8_t kBottomPlain = 63;   // white on cyan
constexpr uint8_t kBottomMarked = 48;  // black on cyan
constexpr uint8_t kHeading = 30;       // yellow on blue
constexpr uint8_t kValue = 27;         // light cyan on blue
constexpr uint8_t kSeparator = 29;     // light magenta on blue
constexpr uint8_t kCredit = 26;        // light green on blue

constexpr char kLightShade = static_cast<char>(176);
constexpr int kCounterWidth = 13;
constexpr char kLine = static_cast<char>(196);

// A framed panel: the blue block from column 4 to 77 with its frame one
// column inside.
void Panel(int top, int bottom) {
  platform::Screen& screen = platform::TheScreen();
  screen.ShadedPanel(4, top, 77, bottom, kBackground);
  screen.FrameBox(5, top, 76, bottom, kBackground);
}

}  // namespace

namespace {

using Counters = StatusCounters;

// Counters held back while the display is between updates.
std::optional<Counters>& Pending() { return TheRun().screen.pending; }

enum class Unit { kFiles, kBytes };

// The figure a counter field shows: with commas, or, when that is longer than
// the field, scaled with its unit ("131.8 GB"), padded to the whole field so
// no longer figure's end stays behind (the grand fields are not padded).
std::string Figure(int64_t value, Unit unit) {
  std::string text = support::NumberWithCommas(value);
  if (static_cast<int>(text.size()) <= kCounterWidth) return text;
  // Whole units and tenths in integers: no floating point, no rounding past
  // what is shown.
  static constexpr const char* kByteUnits[] = {"bytes", "KB", "MB", "GB",
                                               "TB",    "PB", "EB"};
  static constexpr const char* kCountUnits[] = {"", "thousand", "million", "billion",
                                                "trillion"};
  const uint64_t base = unit == Unit::kBytes ? 1024 : 1000;
  const int units = unit == Unit::kBytes ? 7 : 5;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t divisor = 1;
  int index = 0;
  while (magnitude / divisor >= base && index + 1 < units) {
    divisor *= base;
    ++index;
  }
  uint64_t whole = magnitude / divisor;
  uint64_t tenths = ((magnitude % divisor) * 10 + divisor / 2) / divisor;
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  text = value < 0 ? "-" : "";
  text += std::to_string(whole);
  text += '.';
  text += static_cast<char>('0' + tenths);
  text += ' ';
  text += unit == Unit::kBytes ? kByteUnits[index] : kCountUnits[index];
  return support::PadRight(text, kCounterWidth, ' ');
}

// The four fields reach the display together.
void WriteCounters(const Counters& c) {
  platform::Screen& screen = platform::TheScreen();
  platform::ScreenGroup group(screen);
  screen.PutText(20, 6, kValue, Figure(c.grand_files, Unit::kFiles));
  screen.PutText(62, 6, kValue, Figure(c.grand_bytes, Unit::kBytes));
  screen.PutText(
      22, 16, kValue,
      support::PadRight(Figure(c.area_files, Unit::kFiles), kCounterWidth, ' '));
  screen.PutText(
      62, 16, kValue,
      support::PadRight(Figure(c.area_bytes, Unit::kBytes), kCounterWidth, ' '));
}

// The length of Figure(value), without making the text: a scaled figure
// fills the field.
std::size_t FigureLength(int64_t value) {
  std::size_t digits = 1;
  uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  const std::size_t length = digits + (digits - 1) / 3 + (value < 0 ? 1 : 0);
  return std::min<std::size_t>(length, kCounterWidth);
}

// Held-back values can replace each other only where the grid would end the
// same: the grand fields are not padded, so a shorter text leaves the end of
// the one before it, which must then reach the grid first.
bool Covers(const Counters& next, const Counters& held) {
  // The usual case, cheaply: totals only grow, and a larger figure that is
  // not negative never has the shorter text.
  if (held.grand_files >= 0 && held.grand_bytes >= 0 &&
      next.grand_files >= held.grand_files && next.grand_bytes >= held.grand_bytes)
    return true;
  return FigureLength(next.grand_files) >= FigureLength(held.grand_files) &&
         FigureLength(next.grand_bytes) >= FigureLength(held.grand_bytes);
}

void WritePendingCounters() {
  std::optional<Counters>& pending = Pending();
  if (!pending) return;
  const Counters c = *pending;
  pending.reset();
  WriteCounters(c);
}

// Row 25 left of its marker: 69 columns, blank but for a wait's notice.
constexpr int kNoticeColumns = 69;

void WriteBottomLine(platform::Screen& screen) {
  screen.PutMarkedText(1, 25, kBottomMarked, kBottomPlain,
                       support::PadLeft("~\xB3~ Wickfold ", 82, ' '));
}

// The notice of a long wait on a file another node holds, in the bottom
// line's free columns; the path keeps its end (the file's name) when cut.
std::string BusyNotice(const std::string& path) {
  const std::string lead = " Waiting: another node holds ";
  const std::size_t room = kNoticeColumns - 1 - lead.size();
  std::string shown = path;
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return support::PadRight(lead + shown, kNoticeColumns, ' ');
}

void ShowBusyFile(const std::string* path) {
  platform::Screen& screen = platform::TheScreen();
  if (!screen.Shown()) return;
  {
    platform::ScreenGroup group(screen);
    if (path)
      screen.PutText(1, 25, kBottomPlain, BusyNotice(*path));
    else
      WriteBottomLine(screen);
  }
  platform::FlushScreen();
}

// The summary that stands in for the screen on a small terminal: the area,
// the totals and a wait's notice.
std::vector<platform::CompactField> CompactFields() {
  return {{"", 46, 15, 8},
          {"Files: ", 20, 6, kCounterWidth},
          {"Bytes: ", 62, 6, kCounterWidth},
          // A wait's notice keeps "Waiting: " and the end of the path.
          {"", 2, 25, kNoticeColumns - 1, 9}};
}

}  // namespace

void ClearScreen() {
  Pending().reset();
  share::SetBusyFileObserver(nullptr);
  platform::Screen& screen = platform::TheScreen();
  screen.FillScreen(kCleared, ' ');
  screen.SetCompactFields({});
  platform::FlushScreen();
}

void DrawStatusScreen(const std::string& system_name, const Settings& settings) {
  Pending().reset();
  platform::SetBeforeFlush(WritePendingCounters);
  platform::Screen& screen = platform::TheScreen();
  screen.FillScreen(kBackground, kLightShade);
  screen.PutText(1, 1, kTitle, support::PadCentre(kCreditLine1, 80, ' '));
  WriteBottomLine(screen);

  Panel(4, 7);
  screen.PutText(6, 5, kHeading, support::PadCentre(system_name, 69, ' '));
  screen.PutText(7, 6, kBackground, "Total Files:");
  screen.PutText(49, 6, kBackground, "Total Bytes:");

  Panel(10, 17);
  screen.PutText(7, 11, kBackground, "Reverse Sort -");
  screen.PutText(32, 11, kBackground, "Sort Type -");
  screen.PutText(56, 11, kBackground, "Archive After -");
  screen.PutText(22, 11, kValue, settings.ReverseSort ? "Yes" : "No");
  screen.PutText(44, 11, kValue, SortOrderScreenName(settings.SortType));
  const bool archive = !settings.ArchiveCommand.empty() && !settings.ArchiveName.empty();
  screen.PutText(72, 11, kValue, archive ? "Yes" : "No");
  screen.PutText(30, 13, kSeparator, support::PadRight("", 21, kLine));
  screen.PutText(27, 15, kBackground, "Current Directory:");
  screen.PutText(7, 16, kBackground, "Current Files:");
  screen.PutText(47, 16, kBackground, "Current Bytes:");

  Panel(20, 23);
  screen.PutText(
      6, 21, kHeading,
      support::PadCentre(std::string("Wickfold - Version ") + kVersionNumber, 69, ' '));
  screen.PutText(12, 22, kCredit, kCreditLine2);
  screen.SetCompactFields(CompactFields());
  share::SetBusyFileObserver(ShowBusyFile);
  platform::FlushScreen();
}

void ShowAreaName(const std::string& area_name) {
  platform::Screen& screen = platform::TheScreen();
  if (!screen.Shown()) return;
  platform::ScreenGroup group(screen);
  WritePendingCounters();
  screen.PutText(46, 15, kValue, support::PadRight(area_name, 8, ' '));
}

void ShowCounters(int32_t grand_files, int64_t grand_bytes, int32_t area_files,
                  int64_t area_bytes) {
  platform::Screen& screen = platform::TheScreen();
  // Called after every record: with no display, skip the number formatting,
  // and between two display updates only remember the values.
  if (!screen.Shown()) return;
  const Counters c{grand_files, grand_bytes, area_files, area_bytes};
  std::optional<Counters>& pending = Pending();
  if (!screen.UpdateDue()) {
    if (pending && !Covers(c, *pending)) WriteCounters(*pending);
    pending = c;
    return;
  }
  pending.reset();
  WriteCounters(c);
}

// An area this large takes tens of milliseconds to read, so showing its last
// counters keeps within the display's few dozen updates a second.
constexpr int32_t kLargeArea = 50000;

void ShowAreaCollected(int32_t area_files) {
  // Whatever the display has not shown yet: held counters, or the name of an
  // area that had no live file.
  if (area_files == -1 || area_files >= kLargeArea) platform::FlushScreen();
}

namespace {

std::string Counted(int64_t count, const char* noun) {
  return support::NumberWithCommas(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string ClosingLine(const RunSummary& summary) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f",
                static_cast<double>(summary.milliseconds) / 1000.0);
  return platform::PathForMessage(summary.listName) + ": " +
         Counted(summary.files, "file") + ", " + Counted(summary.bytes, "byte") + " in " +
         Counted(summary.areas, "area") + ", " + seconds + " seconds";
}

void ShowClosingLine(const RunSummary& summary) {
  if (!platform::StandardErrorIsTerminal()) return;
  platform::WriteStandardStream(platform::StandardStream::kError,
                                platform::TerminalText(ClosingLine(summary)) + "\n");
}

}  // namespace app
