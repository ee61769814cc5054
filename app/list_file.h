// The list file: where every edition of the list is written, and how it takes
// the place of the previous list.
#ifndef WICKFOLD_APP_LIST_FILE_H_
#define WICKFOLD_APP_LIST_FILE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_inputs.h"
#include "platform/files/dos.h"

namespace app {

// The open list. It is written to a new file in the same folder which
// replaces the list only when Finish closes it; if the run ends any other way
// the new file is removed and a previous list stays whole. Where the DOS has
// the host's own file system behind it (Dos::HostFiles), the new file is made
// so that no link or planted file can stand in for it
// (HostDos::CreateNewFile), a device or FIFO is written in place, a list the
// operator made read-only stays as it is and one made through a link
// replaces what the link points at. Errors are fatal with the DOS code (3,
// 5, 101, ...). Messages name the list as the settings do. The host's new
// file is written by a thread of its own while the next buffer fills
// (platform/files/write_behind.h): a write of it that fails ends the run at
// the next full buffer or at Finish, with the code and message it always
// had. Every other kind of list is written by the run itself.
class ListFile {
 public:
  // Creates the list. One that would replace one of `inputs` stops the run
  // first (CheckListIsNoInput).
  ListFile(platform::Dos& dos, const std::string& list_file,
           const std::vector<ListInput>& inputs = {});
  // Writes the list into this process's standard output as it is open
  // (--output=-): no temporary, nothing put in place; messages name it
  // kStandardOutputName. Only where the DOS has the host's file system.
  struct ToStandardOutput {};
  ListFile(platform::Dos& dos, ToStandardOutput);
  // Makes nothing (--check): the list path is looked at as a run would (a
  // read-only list, one of `inputs`) without opening it, every byte written
  // is dropped, and Finish puts nothing in place.
  struct WritingNothing {};
  ListFile(platform::Dos& dos, const std::string& list_file,
           const std::vector<ListInput>& inputs, WritingNothing);
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;
  // The run's end removes an unfinished new file, even after this is gone.
  ~ListFile();

  // Writes bytes as they are.
  void Write(std::string_view bytes);
  // Where `bytes` more bytes (at most kBufferSize) may be written; Commit
  // then takes them up to the end given. Inline: every entry line of the
  // text edition goes through them.
  char* Room(std::size_t bytes) {
    if (kBufferSize - used_ < bytes) Flush();
    return buffer_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  // Closes the list and puts it in place.
  void Finish();

  static constexpr std::size_t kBufferSize = 256 * 1024;

 private:
  struct State;
  void Flush();

  std::shared_ptr<State> state_;  // shared with the end-of-run step
  std::vector<char> buffer_;      // kBufferSize bytes, of which `used_` hold text
  std::size_t used_ = 0;
};

// The temporary name used while the list is written, off the host.
std::string TemporaryListName(const std::string& list_file);

}  // namespace app

#endif  // WICKFOLD_APP_LIST_FILE_H_
