/*
 * Keeps a DOS file system in maps and plays back scripted failures in place of real ones. Paths
 * are turned into one canonical form by Key, which indexes both files and folders. Open and Create
 * hand out numbers for OpenFile records that share the file's Data, so a write shows in the file
 * at once, and a deleted or renamed file stays usable through handles already open. Read, Write,
 * Seek and FileSize check the handle, then take the next scripted code, and do their work when
 * that code is 0.
 */
#include "platform/testing/sim_dos.h"

#include <algorithm>
#include <cstring>

#include "platform/files/host_dos.h"

namespace platform {

SimDos::SimDos() = default;

// Upper-cases ASCII letters, turns slashes into backslashes, folds runs of them and drops a
// trailing one: "c:/a//b/" becomes "C:\A\B" and "c:name" becomes "C:\NAME". A drive root ends up
// as "C:", while a lone "\" stays.
std::string SimDos::Key(const std::string& path) {
  std::string key;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key += c;
    // "C:NAME" is NAME in the drive's folder.
    if (key.size() == 2 && key[1] == ':') key += '\\';
  }
  while (!key.empty() && key.back() == '\\' && key.size() != 1) key.pop_back();
  return key;
}

// Expects a path already passed through Key. "C:\A\B" gives "C:\A", "C:\A" gives "C:", "\A" gives
// "\" and a bare "A" gives an empty string, the current folder.
std::string SimDos::FolderOf(const std::string& key) {
  std::string::size_type cut = key.find_last_of('\\');
  if (cut == std::string::npos) return "";
  if (cut == 0) return "\\";
  return key.substr(0, cut);
}

// The current folder, the root and any drive exist without an entry in folders_. The climb in
// AddFolder relies on this to stop.
bool SimDos::FolderKnown(const std::string& folder_key) const {
  if (folder_key.empty() || folder_key == "\\") return true;
  if (folder_key.size() == 2 && folder_key[1] == ':') return true;
  return folders_.count(folder_key) != 0;
}

int SimDos::MissingCode(const std::string& key) const {
  return FolderKnown(FolderOf(key)) ? kDosFileNotFound : kDosPathNotFound;
}

int SimDos::Pop(std::deque<int>& script) {
  if (script.empty()) return 0;
  int code = script.front();
  script.pop_front();
  return code;
}

void SimDos::AddFolder(const std::string& path) {
  std::string key = Key(path);
  std::string spelled = path;
  // Climbs from the deepest folder to the first known one, shortening key and spelling together.
  // "C:\Data\New" stores "New" under "C:\DATA\NEW", then "Data" under "C:\DATA", and stops at
  // "C:".
  while (!key.empty() && !FolderKnown(key)) {
    std::string::size_type cut = spelled.find_last_of("\\/");
    folders_[key] = cut == std::string::npos ? spelled : spelled.substr(cut + 1);
    key = FolderOf(key);
    spelled = cut == std::string::npos ? "" : spelled.substr(0, cut);
  }
}

void SimDos::AddFile(const std::string& path, const std::string& bytes,
                     uint8_t attributes) {
  std::string key = Key(path);
  std::string::size_type cut = path.find_last_of("\\/");
  AddFolder(cut == std::string::npos ? "" : path.substr(0, cut));
  // "C:a.txt" has no separator, so the colon serves as the cut and the stored name is "a.txt".
  // This comes after AddFolder, which had no folder to add.
  if (cut == std::string::npos && path.size() > 2 && path[1] == ':') cut = 1;
  auto data = std::make_shared<Data>();
  data->name = cut == std::string::npos ? path : path.substr(cut + 1);
  data->bytes = bytes;
  data->attributes = attributes;
  // Adding over an existing file installs a new Data; handles opened earlier keep the old one.
  files_[key] = data;
}

void SimDos::AppendToFile(const std::string& path, const std::string& bytes) {
  auto it = files_.find(Key(path));
  if (it != files_.end()) it->second->bytes += bytes;
}

void SimDos::RemoveFile(const std::string& path) { files_.erase(Key(path)); }

std::optional<FileIdentity> SimDos::Identify(const std::string& path, bool) {
  const auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  FileIdentity id;
  // The address of the shared Data is the identity, so it survives a Rename and is the same for
  // every spelling that gives one key.
  id.file = reinterpret_cast<std::uintptr_t>(it->second.get());
  return id;
}

bool SimDos::FileExists(const std::string& path) const {
  return files_.count(Key(path)) != 0;
}

std::string SimDos::FileBytes(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second->bytes;
}

int SimDos::Open(const std::string& path, uint8_t mode, Handle* handle) {
  *handle = -1;
  std::string key = Key(path);
  // Looked up by the result of Key, so a test must use that form, such as "C:\A.TXT". The entry is
  // not used up and fails each later Open as well.
  auto error = open_errors.find(key);
  if (error != open_errors.end()) return error->second;
  auto it = files_.find(key);
  if (it == files_.end())
    return folders_.count(key) ? kDosAccessDenied : MissingCode(key);
  Handle h = next_handle_++;
  // The size at this moment is recorded as seen_size, which limits later reads unless
  // handles_see_current_size is set.
  handles_[h] = OpenFile{it->second, static_cast<int64_t>(it->second->bytes.size()), 0};
  open_modes.push_back(mode);
  ++opens;
  *handle = h;
  return 0;
}

int SimDos::Create(const std::string& path, Handle* handle) {
  *handle = -1;
  std::string key = Key(path);
  if (!FolderKnown(FolderOf(key))) return kDosPathNotFound;
  if (folders_.count(key)) return kDosAccessDenied;
  auto it = files_.find(key);
  if (it == files_.end()) {
    AddFile(path, "");
    it = files_.find(key);
  }
  // An existing file is emptied in place and keeps its attributes. Other handles share the same
  // Data and see it empty too.
  it->second->bytes.clear();
  Handle h = next_handle_++;
  handles_[h] = OpenFile{it->second, 0, 0};
  ++opens;
  *handle = h;
  return 0;
}

int SimDos::Close(Handle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kDosInvalidHandle;
  handles_.erase(it);
  ++closes;
  return Pop(close_results);
}

int SimDos::Seek(Handle handle, int64_t position) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kDosInvalidHandle;
  // A scripted 0 lets one call through, so {0, 5} fails the second Seek with 5. On a failure the
  // position does not move.
  if (int code = Pop(seek_results)) return code;
  // A position beyond the end is accepted: a Read there yields 0 bytes, and a Write fills the gap.
  if (position < 0) return kDosInvalidFunction;
  it->second.position = position;
  return 0;
}

int SimDos::Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kDosInvalidHandle;
  if (int code = Pop(read_results)) return code;
  OpenFile& file = it->second;
  int64_t end = static_cast<int64_t>(file.data->bytes.size());
  // If a file had 100 bytes at Open and 20 were appended since, end stays 100; from position 90 a
  // request for 50 yields 10. A short read still returns 0, so callers must look at done.
  if (!handles_see_current_size) end = std::min(end, file.seen_size);
  int64_t available = std::max<int64_t>(0, end - file.position);
  uint32_t n = static_cast<uint32_t>(std::min<int64_t>(available, count));
  if (n > 0) std::memcpy(buffer, file.data->bytes.data() + file.position, n);
  file.position += n;
  *done = n;
  return 0;
}

int SimDos::Write(Handle handle, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kDosInvalidHandle;
  if (int code = Pop(write_results)) return code;
  OpenFile& file = it->second;
  std::string& bytes = file.data->bytes;
  int64_t end = file.position + count;
  // Growth fills the gap with zero bytes: writing 5 bytes at position 15 of a 10-byte file makes
  // it 20 long, with bytes 10 to 14 zero.
  if (static_cast<int64_t>(bytes.size()) < end)
    bytes.resize(static_cast<std::size_t>(end));
  if (count > 0) std::memcpy(bytes.data() + file.position, buffer, count);
  file.position = end;
  // A handle sees its own growth. The maximum keeps an overwrite in the middle from shrinking the
  // seen size.
  file.seen_size = std::max(file.seen_size, end);
  *done = count;
  if (count > 0) ++writes;
  return 0;
}

int SimDos::FileSize(Handle handle, int64_t* size) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kDosInvalidHandle;
  if (int code = Pop(file_size_results)) return code;
  *size = handles_see_current_size ? static_cast<int64_t>(it->second.data->bytes.size())
                                   : it->second.seen_size;
  return 0;
}

int SimDos::LockRegion(uint8_t mode, Handle handle, uint32_t offset, uint32_t length) {
  // Logged before the handle is checked, so refused calls appear too. Regions are not tracked; a
  // conflict has to be scripted in lock_results.
  lock_calls.push_back(LockCall{mode, handle, offset, length});
  if (handles_.count(handle) == 0) return kDosInvalidHandle;
  return Pop(lock_results);
}

int SimDos::FindFirst(const std::string& path, uint8_t attribute_mask, FoundFile* found) {
  std::string key = Key(path);
  std::string folder = FolderOf(key);
  if (!FolderKnown(folder)) return kDosPathNotFound;
  // The root "\" already ends in the separator, so nothing more is skipped there; after "C:\A" one
  // extra character is.
  std::string pattern =
      folder.empty() ? key : key.substr(folder.size() + (folder == "\\" ? 0 : 1));
  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (const auto& [file_key, data] : files_) {
    if (FolderOf(file_key) != folder) continue;
    if (!MatchesDosPattern(data->name, pattern)) continue;
    // A hidden, system or directory bit excludes the file unless the mask has the same bit; other
    // attributes do not matter.
    if ((data->attributes & special & ~attribute_mask) != 0) continue;
    *found =
        FoundFile{data->name, static_cast<int64_t>(data->bytes.size()), data->attributes};
    return 0;
  }
  if (attribute_mask & kAttrDirectory) {
    for (const auto& [folder_key, name] : folders_) {
      if (FolderOf(folder_key) != folder || !MatchesDosPattern(name, pattern)) continue;
      *found = FoundFile{name, 0, kAttrDirectory};
      return 0;
    }
  }
  return kDosFileNotFound;
}

int SimDos::Rename(const std::string& from, const std::string& to) {
  std::string source = Key(from);
  std::string target = Key(to);
  auto it = files_.find(source);
  if (it == files_.end()) return MissingCode(source);
  if (!FolderKnown(FolderOf(target))) return kDosPathNotFound;
  // A change of case alone is refused as well, because source and target then have the same key.
  if (files_.count(target) || folders_.count(target)) return kDosAccessDenied;
  std::shared_ptr<Data> data = it->second;
  files_.erase(it);
  std::string::size_type cut = to.find_last_of("\\/:");
  data->name = cut == std::string::npos ? to : to.substr(cut + 1);
  files_[target] = data;
  return 0;
}

int SimDos::Delete(const std::string& path) {
  std::string key = Key(path);
  if (files_.erase(key) == 0)
    return folders_.count(key) ? kDosAccessDenied : MissingCode(key);
  return 0;
}

std::optional<std::string> SimDos::GetEnv(const std::string& name) {
  // Unlike paths, names are matched exactly, case included.
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

DosTime SimDos::GetTime() {
  DosTime now = time;
  ++time_reads;
  int total = ((time.hour * 60 + time.minute) * 60 + time.second) * 100 +
              time.hundredths + time_step;
  // Counted in hundredths and wrapped at midnight without touching date: 23:59:59.99 with a step
  // of 5 becomes 0:00:00.04. The caller gets the time from before the step.
  total %= 24 * 60 * 60 * 100;
  time.hundredths = total % 100;
  time.second = total / 100 % 60;
  time.minute = total / 6000 % 60;
  time.hour = total / 360000;
  return now;
}

// Starts nothing: the call is logged, and the exit status is set even when child_result reports a
// failure.
int SimDos::RunChild(const std::string& program,
                     const std::vector<std::string>& arguments, int* exit_status) {
  child_calls.push_back(ChildCall{program, arguments});
  *exit_status = child_exit_status;
  return child_result;
}

}  // namespace platform
