#include "host/config.h"

#include <algorithm>
#include <array>

#include "host/data_warnings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/exit.h"
#include "share/shared_file.h"
#include "share/wait.h"

namespace host {
namespace {

constexpr int kNodeCountAt = 59;
constexpr int kVersionAt = 61;
constexpr int kDataPathAt = 155;
constexpr int kWaitModeAt = 816;
constexpr std::size_t kHomeCapacity = 60;
// Attribute mask 33: read-only plus archive. Plain files match; hidden,
// system and directory entries do not.
constexpr uint8_t kConfigSearchMask = platform::kAttrReadOnly | platform::kAttrArchive;
constexpr uint8_t kRecordOpenMode = platform::kOpenReadWrite | platform::kDenyNone;

struct HostState {
  std::string home;
  std::array<uint8_t, kConfigSize> record{};
  int16_t version = 0;
  std::string systemName;
  std::string dataPath;
  platform::Handle handle = -1;
  bool open = false;
};

HostState& State() {
  static HostState state;
  return state;
}

int16_t I16At(int at) {
  const auto& r = State().record;
  return static_cast<int16_t>(static_cast<uint16_t>(r[at] | (r[at + 1] << 8)));
}

// A length-prefixed string; a length byte beyond the capacity is cut to it.
std::string StringAt(int at, std::size_t capacity) {
  const auto& r = State().record;
  const std::size_t length = std::min<std::size_t>(r[at], capacity);
  return std::string(reinterpret_cast<const char*>(r.data()) + at + 1, length);
}

// Searches for home + "CONFIG.SL2"; a directory (or a hidden or system
// entry) of that name is not the configuration, whatever the search layer
// let through.
bool FindConfig(const std::string& home, platform::FoundFile* found) {
  if (platform::TheDos().FindFirst(home + "CONFIG.SL2", kConfigSearchMask, found) != 0) {
    return false;
  }
  return (found->attributes & (platform::kAttrDirectory | platform::kAttrHidden |
                               platform::kAttrSystem)) == 0;
}

[[noreturn]] void VersionMismatch() {
  platform::ConsoleWriteLine("Version mismatch -- Please run CONFIG program");
  CloseHostFiles();
  platform::Halt(1);
}

// Reads the single record; a failure is the fatal input/output error.
void ReadConfigRecord(const std::string& path) {
  HostState& s = State();
  s.record.fill(0);
  platform::Dos& dos = platform::TheDos();
  int code = dos.Seek(s.handle, 0);
  if (code == 0) {
    uint32_t done = 0;
    code = dos.Read(s.handle, s.record.data(), kConfigSize, &done);
    if (code == 0 && done != kConfigSize) code = 100;
  }
  if (code != 0) platform::FatalError(code, path);
}

}  // namespace

void StartHostConfig() {
  HostState& s = State();
  s.open = false;
  s.handle = -1;
  share::SetRecordOpenMode(kRecordOpenMode);
  s.home.clear();
  s.record.fill(0);
  s.version = 0;
  s.systemName.clear();
  s.dataPath.clear();
}

bool OpenHostFiles() {
  HostState& s = State();
  bool ok = true;
  AddBackslash(s.home);
  platform::FoundFile found_file;
  bool found = FindConfig(s.home, &found_file);
  if (!found && s.home.empty()) {
    s.home = platform::TheDos().GetEnv("ZORIV").value_or("").substr(0, kHomeCapacity);
    // A 60-character value that needs its backslash keeps all 61 characters:
    // cutting it would name another folder.
    AddBackslash(s.home);
    found = FindConfig(s.home, &found_file);
  }
  const std::string path = s.home + "CONFIG.SL2";
  if (!found) {
    ok = false;
  } else {
    if (found_file.size != kConfigSize) VersionMismatch();
    if (platform::TheDos().Open(path, share::RecordOpenMode(), &s.handle) != 0) {
      s.handle = -1;
      ok = false;
    } else {
      s.open = true;
      ReadConfigRecord(path);
      s.version = I16At(kVersionAt);
      share::SetMultinode(I16At(kNodeCountAt) > 1);
      share::SetWaitMode(s.record[kWaitModeAt]);
      s.systemName = StringAt(0, 56);
      s.dataPath = StringAt(kDataPathAt, 45);
      if (s.record[0] > 56 || s.record[kDataPathAt] > 45)
        WarnDamage(path,
                   "the system name or the data path is longer than its field; it is cut "
                   "to the field");
      if (s.version < 200) VersionMismatch();
    }
  }
  if (!ok) CloseHostFiles();
  return ok;
}

void CloseHostFiles() {
  HostState& s = State();
  if (!s.open || s.handle < 0) return;
  platform::TheDos().Close(s.handle);  // errors are of no use at this point
  s.handle = -1;
}

void AddBackslash(std::string& path) {
  if (path.empty() || path.back() == ':' || path.back() == '\\') return;
  path += '\\';
}

const std::string& HomeDirectory() { return State().home; }
void SetHomeDirectory(const std::string& path) { State().home = path; }
const std::string& SystemName() { return State().systemName; }
const std::string& DataPath() { return State().dataPath; }
int16_t ConfigVersion() { return State().version; }

}  // namespace host
