// What tests need from the host beyond the program's own platform layer:
// private temporary folders, environment variables, other processes (with
// their output and a way to interrupt them) and region locks held as
// another node would hold them. One header, a POSIX and a Windows file.
#ifndef WICKFOLD_PLATFORM_TESTING_HOST_TEST_H_
#define WICKFOLD_PLATFORM_TESTING_HOST_TEST_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

// True on a POSIX host, false on Windows: for the few tests whose
// expectations are the host's own (a test POSIX or Windows by nature says
// so in its name and lives in a *_posix_test.cc or *_windows_test.cc file).
bool PosixHost();

// A new folder, made for this caller alone, under the system's temporary
// folder; its name starts with prefix. Throws when none can be made.
std::string MakeTemporaryFolder(const std::string& prefix);

// Sets (value given) or removes (nullopt) an environment variable of this
// process.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// An interrupt for RunProgram: POSIX SIGINT / SIGTERM; on Windows the
// interrupt is a Ctrl-Break to the child's own process group and the
// termination the end of the process.
enum class Interrupt { kNone, kBreak, kTerminate };

using ProcessId = int64_t;  // -1 when none

// Asks ready again and again (a few milliseconds apart) until it holds or
// the timeout has passed; true when it held. Tests wait for a state this way,
// never for a fixed time: a busy machine only makes the wait longer.
inline bool WaitUntil(const std::function<bool()>& ready,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct ProgramRun {
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // POSIX: the signal that ended it, if one did
  // The interrupt asked for was sent: the child was seen in the state it
  // waited for while it still ran.
  bool interrupted = false;
  std::string out;
  std::string err;
};

// Runs a program with arguments in a folder and waits for it, with its
// standard output and error captured. Environment entries with a value are
// set, those without one removed. An interrupt other than kNone is sent once
// interrupt_when, asked again and again with the child's id, holds (given
// up, and no interrupt sent, when it does not within 20 seconds or the child
// ends first). posix_signal, when non-zero, is the signal a POSIX host sends
// instead.
ProgramRun RunHostProgram(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& folder,
                          const std::map<std::string, std::optional<std::string>>& env,
                          Interrupt interrupt,
                          const std::function<bool(ProcessId)>& interrupt_when,
                          int posix_signal);

// Whether a running process has the file open. POSIX: one of its
// descriptors (/proc/PID/fd) leads to the file. Windows: not known, false
// (no Windows test asks).
bool ProcessHoldsOpen(ProcessId process, const std::string& path);

// Whether a terminal takes no output now (stopped with Ctrl-S). POSIX: a
// byte written to the device without waiting is refused; when it is taken
// the byte is a NUL, which a terminal ignores. Windows: false.
bool TerminalTakesNoOutput(const std::string& device);

// A second process, started and left running.
ProcessId StartHostProcess(const std::string& program,
                           const std::vector<std::string>& arguments);
// Waits for it and gives its exit status (-1 when it did not exit normally).
int WaitHostProcess(ProcessId process);
// Ends it and waits for it.
void StopHostProcess(ProcessId process);

// An exclusive lock on a region of a host file, held through a handle of its
// own (as another node writing the file would hold it) until released.
// Returns an id >= 0, or -1 when the file would not open or the region is
// locked already.
int HoldRegionLock(const std::string& host_path, int64_t offset, int64_t length);
void ReleaseRegionLock(int id);

// POSIX file owners (false, or nothing done, on Windows).
bool RunningAsSuperUser();
bool ChangeOwner(const std::string& path, uint32_t user, uint32_t group);
bool OwnerOf(const std::string& path, uint32_t* user, uint32_t* group);

}  // namespace platform::testing

#endif  // WICKFOLD_PLATFORM_TESTING_HOST_TEST_H_
