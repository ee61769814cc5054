/*
 * Gives a test a temporary working folder, captures console text and runs a child program to its
 * end. The scratch folder moves the current folder of the whole process and the recorder takes
 * over the process's console, so tests running side by side in one process would disturb each
 * other. RunProgram can interrupt the child once a given state is seen. With the header lock held
 * by the test, HoldsOpen supplies such a state for a child that waits on that file.
 */
#include "app/testing/program_runner.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/testing/host_test.h"

namespace app::testing {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  path_ = platform::testing::MakeTemporaryFolder("wickfold-");
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

// Leaves the folder before deleting it, since some hosts refuse to remove a current folder. The
// error_code overloads keep a file system error from being thrown out of the destructor.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration comes in no specified order, so sorting is what lets tests compare the
  // result with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
  // Binary mode keeps line ends from being translated on hosts that do so. An absolute name would
  // replace path_ in the join.
  std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RecordingConsole::RecordingConsole() { platform::SetConsole(this); }
RecordingConsole::~RecordingConsole() { platform::SetConsole(nullptr); }

ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::string& folder,
                         const std::map<std::string, std::optional<std::string>>& env,
                         const ChildState& interrupt_when, int interrupt_signal) {
  using platform::testing::Interrupt;
  // An empty interrupt_when wins over the signal, so the default SIGINT alone interrupts nothing.
  // With a state given, SIGINT selects kBreak and another signal, such as SIGTERM, kTerminate.
  const Interrupt interrupt = !interrupt_when              ? Interrupt::kNone
                              : interrupt_signal == SIGINT ? Interrupt::kBreak
                                                           : Interrupt::kTerminate;
  const platform::testing::ProgramRun run = platform::testing::RunHostProgram(
      program, arguments, folder, env, interrupt, interrupt_when, interrupt_signal);
  ProgramResult result;
  result.exitCode = run.exitCode;
  result.signal = run.signal;
  result.interrupted = run.interrupted;
  result.out = run.out;
  result.err = run.err;
  return result;
}

ChildState HoldsOpen(const std::string& host_path) {
  // The path is captured by copy because the returned function may outlive the caller's string.
  return [host_path](platform::testing::ProcessId child) {
    return platform::testing::ProcessHoldsOpen(child, host_path);
  };
}

int HoldHeaderLock(const std::string& host_path) {
  return platform::testing::HoldRegionLock(host_path, 0, 12);
}

void ReleaseHeaderLock(int held) { platform::testing::ReleaseRegionLock(held); }

}  // namespace app::testing
