// The full-screen status display of a list run.
#ifndef WICKFOLD_APP_STATUS_SCREEN_H_
#define WICKFOLD_APP_STATUS_SCREEN_H_

#include <cstdint>
#include <string>

#include "app/settings.h"

namespace app {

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

}  // namespace app

#endif  // WICKFOLD_APP_STATUS_SCREEN_H_
