// The host BBS's configuration, CONFIG.SL2: found, checked, opened for the
// whole run, and its few published values.
#ifndef WICKFOLD_BBS_CONFIG_H_
#define WICKFOLD_BBS_CONFIG_H_

#include <cstdint>
#include <string>

namespace bbs {

inline constexpr int kConfigSize = 6858;

// Start-up: clears the open flag, sets the record open mode to 42h, empties
// the home directory and the configuration record.
void StartHostConfig();

// True when CONFIG.SL2 was found, opened and read. Wrong size or version:
// "Version mismatch -- Please run CONFIG program" and the run stops (1).
bool OpenHostFiles();
void CloseHostFiles();

// Appends a backslash unless the path is empty or ends in ':' or '\'.
void AddBackslash(std::string& path);

const std::string& HomeDirectory();
void SetHomeDirectory(const std::string& path);  // for tests
const std::string& SystemName();
const std::string& DataPath();
int16_t ConfigVersion();

}  // namespace bbs

#endif  // WICKFOLD_BBS_CONFIG_H_
