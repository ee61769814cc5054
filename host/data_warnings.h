// Warnings about host data that the run reads past: a path that leads out of
// the BBS, a damaged header, a field longer than it may be. Each is added
// once to the run's warnings (standard error; --strict makes them fail) and
// names the file and what was wrong. Text from the data is shown with its
// control bytes as carets (platform::OneLine).
#ifndef WICKFOLD_HOST_DATA_WARNINGS_H_
#define WICKFOLD_HOST_DATA_WARNINGS_H_

#include <cstdint>
#include <string>

#include "platform/dos_path.h"

namespace host {

// "Warning: area GAMES: the path ..\GAMES.SL2 climbs above the current
// folder; the area is listed with no files"
std::string AreaPathWarning(const std::string& area, const std::string& path,
                            platform::DataPathRefusal why);
// "Warning: CONFIG.SL2: the path \SL\DATA\FILEDIR.SL2 starts at the root, but
// no mapped drive holds the current folder; the list has no areas"
std::string DataPathWarning(const std::string& path, platform::DataPathRefusal why);

// A damaged header or record of a host file, as "Warning: <file>: <what>".
std::string DamageWarning(const std::string& file, const std::string& what);
void WarnDamage(const std::string& file, const std::string& what);

}  // namespace host

#endif  // WICKFOLD_HOST_DATA_WARNINGS_H_
