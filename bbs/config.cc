#include "bbs/config.h"

#include <array>

#include "bbs/data_warnings.h"
#include "bbs/record_fields.h"
#include "platform/files/dos.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "share/shared_file.h"
#include "share/wait.h"

namespace bbs {
namespace {

// The fields of the configuration record the run reads.
namespace config_record {
constexpr TextField kSystemName{0, 56};
constexpr std::size_t kNodeCount = 59;  // signed 16-bit
constexpr std::size_t kVersion = 61;    // signed 16-bit
constexpr TextField kDataPath{155, 45};
constexpr std::size_t kWaitMode = 816;  // one byte
}  // namespace config_record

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
  platform::ConsoleWriteLastLine("Version mismatch -- Please run CONFIG program");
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
    if (code == 0 && done != kConfigSize) code = platform::kDosDiskRead;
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
      namespace cr = config_record;
      const RecordFields fields(s.record.data(), s.record.size());
      s.version = fields.I16(cr::kVersion);
      share::SetMultinode(fields.I16(cr::kNodeCount) > 1);
      share::SetWaitMode(fields.U8(cr::kWaitMode));
      s.systemName = fields.Text(cr::kSystemName);
      s.dataPath = fields.Text(cr::kDataPath);
      if (fields.Cut(cr::kSystemName) || fields.Cut(cr::kDataPath))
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

}  // namespace bbs
