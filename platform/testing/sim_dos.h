// An in-memory DOS for tests: files and folders with attributes, handles that
// keep the size they saw (so an append through the file set leaves them
// stale, as on DOS without a refresh), scripted answers for locks and
// transfers, and a settable version, date, time and environment.
//
// Paths are DOS paths; names ignore ASCII case. Adding a file adds its
// folders. A path whose folder is unknown gives 3, an unknown file 2.
#ifndef WICKFOLD_PLATFORM_TESTING_SIM_DOS_H_
#define WICKFOLD_PLATFORM_TESTING_SIM_DOS_H_

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/dos.h"

namespace platform {

class SimDos : public Dos {
 public:
  struct LockCall {
    uint8_t mode;
    Handle handle;
    uint32_t offset;
    uint32_t length;
  };
  struct ChildCall {
    std::string program;
    std::vector<std::string> arguments;
  };

  SimDos();

  // --- the file set ---
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& bytes,
               uint8_t attributes = kAttrArchive);
  // Another process appends: handles already open keep their old size.
  void AppendToFile(const std::string& path, const std::string& bytes);
  // Another process removes the file; open handles keep their bytes.
  void RemoveFile(const std::string& path);
  bool FileExists(const std::string& path) const;
  std::string FileBytes(const std::string& path) const;  // "" when absent

  // --- scripted answers, each used once in order; afterwards 0 ---
  std::deque<int> lock_results;            // LockRegion
  std::deque<int> read_results;            // Read: a non-zero code moves nothing
  std::deque<int> write_results;           // Write
  std::deque<int> seek_results;            // Seek
  std::deque<int> file_size_results;       // FileSize
  std::deque<int> close_results;           // Close (the handle is closed anyway)
  std::map<std::string, int> open_errors;  // by upper-cased path, for Open
  int child_result = 0;
  int child_exit_status = 0;

  // --- what happened ---
  std::vector<LockCall> lock_calls;
  std::vector<ChildCall> child_calls;
  std::vector<uint8_t> open_modes;  // the mode byte of every successful Open
  int opens = 0;                    // successful Open and Create calls
  int closes = 0;
  int writes = 0;  // Write calls that moved bytes
  int OpenHandles() const { return static_cast<int>(handles_.size()); }

  // --- the system ---
  DosVersion version{3, 30};
  DosDate date{1995, 6, 15};
  DosTime time{12, 0, 0, 0};
  // Hundredths GetTime moves the time on after each read (0: a still clock).
  int time_step = 0;
  int time_reads = 0;
  std::map<std::string, std::string> environment;
  // The current folder: the root of drive C: unless a test says otherwise.
  CurrentFolder current_folder{'C', 0};
  bool handles_see_current_size = false;

  // Dos
  int Open(const std::string& path, uint8_t mode, Handle* handle) override;
  int Create(const std::string& path, Handle* handle) override;
  int Close(Handle handle) override;
  int Seek(Handle handle, int64_t position) override;
  int Read(Handle handle, void* buffer, uint32_t count, uint32_t* done) override;
  int Write(Handle handle, const void* buffer, uint32_t count, uint32_t* done) override;
  int FileSize(Handle handle, int64_t* size) override;
  int LockRegion(uint8_t mode, Handle handle, uint32_t offset, uint32_t length) override;
  int FindFirst(const std::string& path, uint8_t attribute_mask,
                FoundFile* found) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Delete(const std::string& path) override;
  // Names that differ only in case are one file.
  std::optional<FileIdentity> Identify(const std::string& path,
                                       bool follow_link) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  CurrentFolder WhereIsCurrentFolder() override { return current_folder; }
  DosVersion Version() override { return version; }
  DosDate GetDate() override { return date; }
  void SetDate(const DosDate& d) override { date = d; }
  DosTime GetTime() override;
  bool HandlesSeeCurrentSize() const override { return handles_see_current_size; }
  int RunChild(const std::string& program, const std::vector<std::string>& arguments,
               int* exit_status) override;

 private:
  struct Data {
    std::string name;  // the last component as added
    std::string bytes;
    uint8_t attributes = kAttrArchive;
  };
  struct OpenFile {
    std::shared_ptr<Data> data;
    int64_t seen_size = 0;
    int64_t position = 0;
  };

  static std::string Key(const std::string& path);
  static std::string FolderOf(const std::string& key);
  bool FolderKnown(const std::string& folder_key) const;
  int MissingCode(const std::string& key) const;
  static int Pop(std::deque<int>& script);

  std::map<std::string, std::shared_ptr<Data>> files_;
  std::map<std::string, std::string> folders_;  // key -> name as added
  std::map<Handle, OpenFile> handles_;
  Handle next_handle_ = 5;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_TESTING_SIM_DOS_H_
