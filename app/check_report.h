// The report of --check: what a run would read, found without writing
// anything, on standard output.
#ifndef WICKFOLD_APP_CHECK_REPORT_H_
#define WICKFOLD_APP_CHECK_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"

namespace app {

struct CheckedArea {
  std::string name;
  std::string description;
  int32_t files = 0;  // the records listed
  int64_t bytes = 0;
};

struct CheckReport {
  std::string settingsFile;
  Settings settings;
  std::string listFile;  // where the list would go (settings line 2 or --output)
  std::vector<CheckedArea> areas;    // in list order, as a run lists them
  std::vector<std::string> leftOut;  // catalogue areas the area list leaves out
  std::vector<std::string> warnings;
};

// The report's text: the drives mapped (read from the run's mappings), the
// settings, the areas and their totals, the areas left out, the warnings, and
// whether a --strict run would pass. Every name as a one-line message shows it.
std::string CheckReportText(const CheckReport& report);

}  // namespace app

#endif  // WICKFOLD_APP_CHECK_REPORT_H_
