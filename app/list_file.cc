#include "app/list_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "app/options.h"
#include "app/warnings.h"
#include "platform/files/host_dos.h"
#include "platform/files/list_device.h"
#include "platform/files/write_behind.h"
#include "platform/process/exit.h"

namespace app {

// Where the list is being written: to `temporary` (or the host's new file),
// renamed to `target` at the end (or, when its folder takes no new file,
// written straight into `target`).
struct ListFile::State {
  platform::Dos* dos = nullptr;
  platform::HostDos* host = nullptr;  // the host's file system, when the DOS has it
  platform::Handle handle = -1;
  bool open = false;
  std::string name;
  std::string target;
  std::string temporary;               // the temporary elsewhere than on the host
  platform::HostDos::NewFile on_host;  // the new file on the host
  bool nothing = false;                // --check: every byte is dropped
  // The host's new file is written on a thread of its own, which the run's
  // thread stops before the file is closed, put in place or discarded.
  std::unique_ptr<platform::WriteBehind> behind;

  // Waits for the write in flight and ends the writer: nothing reaches the
  // file after this.
  void StopWriting() {
    if (behind) behind->Stop();
    behind.reset();
  }

  // End of run before the list was put in place: drop the partial temporary.
  // A list written in place stays as far as it was written.
  void Discard() {
    StopWriting();
    if (open && handle != on_host.handle) {
      dos->Close(handle);
      open = false;
      handle = -1;
    }
    if (host != nullptr) host->DiscardNewFile(&on_host);
    if (temporary.empty()) return;
    dos->Delete(temporary);
    temporary.clear();
  }
};

namespace {

bool IsExistingFile(platform::Dos& dos, const std::string& path) {
  platform::FoundFile found;
  return dos.FindFirst(path, platform::kAttrHidden, &found) == 0;
}

// The file a run's list would replace on the host: the list itself, or what
// a link made by the operator points at. A list the operator made read-only
// stops the run, as creating it over would be refused.
std::string ReplaceableTarget(platform::HostDos& host, const std::string& list_file) {
  const int rc = host.CheckReplaceable(list_file);
  if (rc != 0) platform::FatalError(rc, list_file);
  if (std::optional<std::string> linked = host.LinkedFile(list_file)) return *linked;
  return list_file;
}

// Puts the finished temporary in place of the list. A DOS rename never
// replaces a file, so the old list is deleted first.
int ReplaceList(platform::Dos& dos, const std::string& from, const std::string& to) {
  int rc = dos.Rename(from, to);
  if (rc == 5) {
    dos.Delete(to);
    rc = dos.Rename(from, to);
  }
  return rc;
}

}  // namespace

std::string TemporaryListName(const std::string& list_file) {
  // One temporary per process: two runs writing the same list at once each
  // finish their own and the last rename wins, instead of both writing (and
  // truncating) one file.
  std::string suffix = ".";
  suffix += std::to_string(platform::ProcessId());
  suffix += ".$$$";
  // A name too long to take the suffix within the host's 255 bytes a name
  // gets a short one in the same folder instead.
  const std::size_t name_start = list_file.find_last_of("\\/:") + 1;
  if (list_file.size() - name_start + suffix.size() <= 255) return list_file + suffix;
  return list_file.substr(0, name_start) + "WICKFOLD" + suffix;
}

ListFile::ListFile(platform::Dos& dos, const std::string& list_file,
                   const std::vector<ListInput>& inputs)
    : state_(std::make_shared<State>()), buffer_(kBufferSize) {
  State& s = *state_;
  s.dos = &dos;
  s.host = dos.HostFiles();
  s.name = list_file;
  s.target = list_file;
  const auto install_discard = [this] {
    platform::InstallExitStep([state = state_] { state->Discard(); });
  };
  if (s.host != nullptr) {
    // A device or FIFO is written in place, as DOS writes to a device.
    platform::Handle device = -1;
    if (std::optional<int> rc = platform::OpenListDevice(list_file, &device)) {
      if (*rc != 0) platform::FatalError(*rc, list_file);
      s.handle = device;
      s.open = true;
      install_discard();
      return;
    }
    s.target = ReplaceableTarget(*s.host, list_file);
  }
  CheckListIsNoInput(s.target, inputs);
  platform::Handle handle = -1;
  int rc = 0;
  if (s.host != nullptr) {
    rc = s.host->CreateNewFile(s.target, &s.on_host);
    handle = s.on_host.handle;
  } else {
    s.temporary = TemporaryListName(s.target);
    rc = dos.Create(s.temporary, &handle);
    if (rc != 0) s.temporary.clear();
  }
  if (rc == 5 && IsExistingFile(dos, s.target)) {
    // The folder takes no new file but the list itself may be written: it
    // is rewritten in place, as it always was, and a run that fails from
    // here on leaves it short. Said on standard error; --strict stops before
    // the old list is touched.
    WarnRewrittenInPlace(list_file);
    StopIfStrictAndWarned(true);
    rc = dos.Create(s.target, &handle);
  }
  if (rc != 0) platform::FatalError(rc, list_file);
  s.handle = handle;
  s.open = true;
  install_discard();
  if (s.host != nullptr && handle >= 0 && handle == s.on_host.handle)
    s.behind = platform::WriteBehind::ForNativeFile(s.host->NativeFileOf(handle));
}

ListFile::ListFile(platform::Dos& dos, ToStandardOutput)
    : state_(std::make_shared<State>()), buffer_(kBufferSize) {
  State& s = *state_;
  s.dos = &dos;
  s.host = dos.HostFiles();
  s.name = s.target = kStandardOutputName;
  if (s.host == nullptr) platform::FatalError(platform::kDosInvalidHandle, s.name);
  const int rc = platform::OpenStandardOutputForList(&s.handle);
  if (rc != 0) platform::FatalError(rc, s.name);
  s.open = true;
  platform::InstallExitStep([state = state_] { state->Discard(); });
}

ListFile::ListFile(platform::Dos& dos, const std::string& list_file,
                   const std::vector<ListInput>& inputs, WritingNothing)
    : state_(std::make_shared<State>()), buffer_(kBufferSize) {
  State& s = *state_;
  s.dos = &dos;
  s.host = dos.HostFiles();
  s.name = s.target = list_file;
  s.nothing = true;
  // A device is written in place, never replaced: nothing to look at.
  if (list_file.empty() || s.host == nullptr || platform::NamesListDevice(list_file))
    return;
  s.target = ReplaceableTarget(*s.host, list_file);
  CheckListIsNoInput(s.target, inputs);
}

ListFile::~ListFile() = default;

void ListFile::Flush() {
  State& s = *state_;
  if (s.nothing) {
    used_ = 0;
    return;
  }
  if (s.behind) {
    // The buffer goes to the writer; the one it wrote comes back to be
    // filled. A write of it that failed is reported now, as its own would.
    const int rc = s.behind->Hand(&buffer_, used_);
    if (rc != 0) platform::FatalError(rc, s.name);
    if (buffer_.size() < kBufferSize) buffer_.resize(kBufferSize);
    used_ = 0;
    return;
  }
  std::size_t at = 0;
  while (at < used_) {
    uint32_t count = static_cast<uint32_t>(used_ - at);
    uint32_t done = 0;
    int rc = s.dos->Write(s.handle, buffer_.data() + at, count, &done);
    if (rc != 0) platform::FatalError(rc, s.name);
    if (done == 0) platform::FatalError(101, s.name);  // disk full
    at += done;
  }
  used_ = 0;
}

void ListFile::Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t part = std::min(text.size(), kBufferSize);
    char* at = Room(part);
    std::memcpy(at, text.data(), part);
    Commit(at + part);
    text.remove_prefix(part);
  }
}

void ListFile::Finish() {
  Flush();
  State& s = *state_;
  if (s.nothing) return;
  if (s.on_host.handle >= 0) {
    if (s.behind) {
      const int rc = s.behind->Finish();
      s.behind.reset();
      if (rc != 0) platform::FatalError(rc, s.name);
    }
    // On the host a rename over the old list is atomic, so a reader sees the
    // old list or the new one, never neither.
    s.open = false;
    s.handle = -1;
    // --strict: a run with a warning leaves the old list; the end-of-run step
    // removes the new file.
    StopIfStrictAndWarned(true);
    const int rc = s.host->PutNewFileInPlace(&s.on_host);
    if (rc != 0) platform::FatalError(rc, s.name);
    return;
  }
  int rc = s.dos->Close(s.handle);
  s.open = false;
  s.handle = -1;
  if (rc != 0) platform::FatalError(rc, s.name);
  if (s.temporary.empty()) {
    // Written in place (a device): too late to hold it back.
    StopIfStrictAndWarned(false);
    return;
  }
  // --strict: a run with a warning leaves the old list; the end-of-run step
  // removes the temporary.
  StopIfStrictAndWarned(true);
  rc = ReplaceList(*s.dos, s.temporary, s.target);
  if (rc != 0) platform::FatalError(rc, s.name);
  s.temporary.clear();
}

}  // namespace app
