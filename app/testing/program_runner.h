// Test helpers for the run: a scratch folder that is the current folder
// while it lives, a console that records what is written, and running the
// built program as a child process.
#ifndef WICKFOLD_APP_TESTING_PROGRAM_RUNNER_H_
#define WICKFOLD_APP_TESTING_PROGRAM_RUNNER_H_

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/console.h"
#include "platform/testing/host_test.h"

namespace app::testing {

// The names of what a folder holds, in byte order.
std::vector<std::string> NamesIn(const std::string& folder);

// A fresh folder under the system's temporary folder, made the current
// folder; the previous current folder is restored and the folder removed
// when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes a file (name relative to the folder) with exactly these bytes.
  void Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
  std::string previous_;
};

// Records console output while installed.
class RecordingConsole : public platform::Console {
 public:
  RecordingConsole();
  ~RecordingConsole() override;
  void Write(std::string_view text) override { text_ += text; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

struct ProgramResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  // The interrupt was sent: the child was seen in the state asked for.
  bool interrupted = false;
  std::string out;
  std::string err;
};

// A state of the running child, asked with its process id.
using ChildState = std::function<bool(platform::testing::ProcessId)>;

// Runs a program with arguments in a folder and waits for it. Environment
// entries with a value are set, those without one removed. With
// interrupt_when given the child is sent interrupt_signal (SIGINT unless
// given) as soon as it is seen in that state (result.interrupted tells
// whether it was).
ProgramResult RunProgram(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::string& folder,
    const std::map<std::string, std::optional<std::string>>& env = {},
    const ChildState& interrupt_when = nullptr, int interrupt_signal = SIGINT);

// The state of a run waiting on a host file (a lock another node holds):
// the child has the file open.
ChildState HoldsOpen(const std::string& host_path);

// Takes the header lock another node would hold (an exclusive lock on bytes
// 0 to 11) on a host file; returns the id of what holds it (on POSIX hosts
// the descriptor; ReleaseHeaderLock lets go), or -1.
int HoldHeaderLock(const std::string& host_path);
void ReleaseHeaderLock(int held);

}  // namespace app::testing

#endif  // WICKFOLD_APP_TESTING_PROGRAM_RUNNER_H_
