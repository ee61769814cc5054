// Warnings about host data that the run reads past: a path that leads out of
// the BBS, a damaged header, a field longer than it may be. Each is added
// once to the run's warnings (standard error; --strict makes them fail) and
// names the file and what was wrong. Text from the data is shown with its
// control bytes as carets (platform::OneLine).
#ifndef WICKFOLD_BBS_DATA_WARNINGS_H_
#define WICKFOLD_BBS_DATA_WARNINGS_H_

#include <cstdint>
#include <string>

#include "platform/files/dos_path.h"
#include "share/shared_file.h"

namespace bbs {

// "Warning: area GAMES: the path ..\GAMES.SL2 climbs above the current
// folder; the area is listed with no files"
std::string AreaPathWarning(const std::string& area, const std::string& path,
                            platform::DataPathRefusal why);
// "Warning: CONFIG.SL2: the path \SL\DATA\FILEDIR.SL2 starts at the root, but
// no mapped drive holds the current folder; the list has no areas"
std::string DataPathWarning(const std::string& path, platform::DataPathRefusal why);

// A damaged header or record of a host file, as "Warning: <file>: <what>"
// (the file as PathForMessage names it).
std::string DamageWarning(const std::string& file, const std::string& what);
void WarnDamage(const std::string& file, const std::string& what);

// Checks the record layout of an open host file's header. False, with a
// warning ending in "; " + no_records, when the file is read as holding no
// records: a record size of 0, a data start before the file's start or past
// its end. A record shorter than fields_end bytes (where its last field
// ends) is warned about too: what it lacks is read as zeros.
bool CheckRecordLayout(const share::SharedFile& file, int fields_end,
                       const std::string& no_records);

}  // namespace bbs

#endif  // WICKFOLD_BBS_DATA_WARNINGS_H_
