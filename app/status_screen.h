// The full-screen status display of a list run.
#ifndef WICKFOLD_APP_STATUS_SCREEN_H_
#define WICKFOLD_APP_STATUS_SCREEN_H_

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.h"

namespace app {

// The four counters the display shows.
struct StatusCounters {
  int32_t grand_files;
  int64_t grand_bytes;
  int32_t area_files;
  int64_t area_bytes;
};

// What the display keeps for a run: the counters held back while it is
// between updates.
struct StatusScreenState {
  std::optional<StatusCounters> pending;
};

void ClearScreen();
void DrawStatusScreen(const std::string& system_name, const Settings& settings);
void ShowAreaName(const std::string& area_name);
void ShowCounters(int32_t grand_files, int64_t grand_bytes, int32_t area_files,
                  int64_t area_bytes);
// After an area's last record, before its entries are sorted and written:
// shows what the display still holds back (counters, the area's name) when
// the area is large enough for that to take a noticeable while, or before a
// step that may block (area_files of -1).
void ShowAreaCollected(int32_t area_files);

// What a finished run made, for its closing line.
struct RunSummary {
  std::string listName;
  int32_t files = 0;
  int64_t bytes = 0;
  int32_t areas = 0;
  int64_t milliseconds = 0;
};
// "C:\SL\ALLFILES.TXT (/srv/bbs/SL/ALLFILES.TXT): 1,234 files, 56,789,012
// bytes in 12 areas, 0.8 seconds": the list by its name and, where that is
// spelled otherwise, its host path (as warnings name a path).
std::string ClosingLine(const RunSummary& summary);
// Writes the closing line on standard error when it is a terminal; nothing
// otherwise (a nightly job stays silent when all went well).
void ShowClosingLine(const RunSummary& summary);

}  // namespace app

#endif  // WICKFOLD_APP_STATUS_SCREEN_H_
