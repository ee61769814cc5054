// The settings file: eight positional lines read once at the start of a run.
#ifndef WICKFOLD_APP_SETTINGS_H_
#define WICKFOLD_APP_SETTINGS_H_

#include <string>
#include <vector>

#include "app/sort_order.h"

namespace app {

// The settings file read when the command line names none.
inline constexpr const char* kDefaultSettingsFile = "WICKFOLD.CFG";

struct Settings {
  std::string AreaListFile;
  std::string ListFile;
  std::string HeaderFile;
  std::string FooterFile;
  SortOrder SortType = SortOrder::kName;
  bool ReverseSort = false;
  std::string ArchiveCommand;
  std::string ArchiveName;
  // Lines 7 and 8 as the operator wrote them (comment cut, spaces trimmed,
  // case kept), for hosts whose file names are case-sensitive.
  std::string ArchiveCommandAsWritten;
  std::string ArchiveNameAsWritten;
};

// The command line's arguments after the program name (the run's: see
// run_state.h).
void SetCommandLine(const std::vector<std::string>& arguments);
const std::vector<std::string>& CommandLine();

// Reads and checks the settings file `name`; returns only when all eight
// lines were read and checked, otherwise writes its message and stops the run.
Settings ReadSettingsFile(const std::string& name);
// The same for the run in progress: its settings file into its settings.
void ReadSettings();
const Settings& TheSettings();
Settings& MutableSettingsForTest();
// The settings file name in use ("WICKFOLD.CFG" or the first argument).
const std::string& SettingsFileName();

}  // namespace app

#endif  // WICKFOLD_APP_SETTINGS_H_
