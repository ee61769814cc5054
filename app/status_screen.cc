#include "app/status_screen.h"

#include <optional>

#include "app/list_layout.h"
#include "platform/screen.h"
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
constexpr char kLine = static_cast<char>(196);

// A framed panel: the blue block from column 4 to 77 with its frame one
// column inside.
void Panel(int top, int bottom) {
  platform::Screen& screen = platform::TheScreen();
  screen.ShadedPanel(4, top, 77, bottom, kBackground);
  screen.FrameBox(5, top, 76, bottom, kBackground);
}

const char* SortTypeName(char sort_type) {
  switch (sort_type) {
    case 'N':
      return "Name";
    case 'D':
      return "Date";
    case 'T':
      return "D/Ls";
    default:
      return "";
  }
}

}  // namespace

namespace {

struct Counters {
  int32_t grand_files;
  int64_t grand_bytes;
  int32_t area_files;
  int64_t area_bytes;
};

// Counters held back while the display is between updates.
std::optional<Counters> g_pending;

// The four fields reach the display together.
void WriteCounters(const Counters& c) {
  platform::Screen& screen = platform::TheScreen();
  platform::ScreenGroup group(screen);
  screen.PutText(20, 6, kValue, support::NumberWithCommas(c.grand_files));
  // Byte totals are 64-bit: a total of 100 GB or more runs over the frame
  // rather than show a shortened, wrong number.
  screen.PutText(62, 6, kValue, support::NumberWithCommas(c.grand_bytes));
  screen.PutText(22, 16, kValue,
                 support::PadRight(support::NumberWithCommas(c.area_files), 13, ' '));
  screen.PutText(62, 16, kValue,
                 support::PadRight(support::NumberWithCommas(c.area_bytes), 13, ' '));
}

// The length of NumberWithCommas(value), without making the text.
std::size_t CommaTextLength(int64_t value) {
  std::size_t digits = 1;
  uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits + (digits - 1) / 3 + (value < 0 ? 1 : 0);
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
  return CommaTextLength(next.grand_files) >= CommaTextLength(held.grand_files) &&
         CommaTextLength(next.grand_bytes) >= CommaTextLength(held.grand_bytes);
}

void WritePendingCounters() {
  if (!g_pending) return;
  const Counters c = *g_pending;
  g_pending.reset();
  WriteCounters(c);
}

}  // namespace

void ClearScreen() {
  g_pending.reset();
  platform::TheScreen().FillScreen(kCleared, ' ');
  platform::FlushScreen();
}

void DrawStatusScreen(const std::string& system_name, const Settings& settings) {
  g_pending.reset();
  platform::SetBeforeFlush(WritePendingCounters);
  platform::Screen& screen = platform::TheScreen();
  screen.FillScreen(kBackground, kLightShade);
  screen.PutText(1, 1, kTitle, support::PadCentre(kCreditLine1, 80, ' '));
  screen.PutMarkedText(1, 25, kBottomMarked, kBottomPlain,
                       support::PadLeft("~\xB3~ Wickfold ", 82, ' '));

  Panel(4, 7);
  screen.PutText(6, 5, kHeading, support::PadCentre(system_name, 69, ' '));
  screen.PutText(7, 6, kBackground, "Total Files:");
  screen.PutText(49, 6, kBackground, "Total Bytes:");

  Panel(10, 17);
  screen.PutText(7, 11, kBackground, "Reverse Sort -");
  screen.PutText(32, 11, kBackground, "Sort Type -");
  screen.PutText(56, 11, kBackground, "Archive After -");
  screen.PutText(22, 11, kValue, settings.ReverseSort ? "Yes" : "No");
  screen.PutText(44, 11, kValue, SortTypeName(settings.SortType));
  const bool archive = !settings.ArchiveCommand.empty() && !settings.ArchiveName.empty();
  screen.PutText(72, 11, kValue, archive ? "Yes" : "No");
  screen.PutText(30, 13, kSeparator, support::PadRight("", 21, kLine));
  screen.PutText(27, 15, kBackground, "Current Directory:");
  screen.PutText(7, 16, kBackground, "Current Files:");
  screen.PutText(47, 16, kBackground, "Current Bytes:");

  Panel(20, 23);
  screen.PutText(6, 21, kHeading, support::PadCentre("Wickfold - Version 1.00", 69, ' '));
  screen.PutText(12, 22, kCredit, kCreditLine2);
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
  if (!screen.UpdateDue()) {
    if (g_pending && !Covers(c, *g_pending)) WriteCounters(*g_pending);
    g_pending = c;
    return;
  }
  g_pending.reset();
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

}  // namespace app
