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

}  // namespace app

#endif  // WICKFOLD_APP_STATUS_SCREEN_H_
