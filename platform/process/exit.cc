#include "platform/process/exit.h"

#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "platform/files/dos.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_path.h"
#include "platform/run_state.h"
#include "platform/screen/console.h"
#include "platform/screen/host_output.h"
#include "platform/screen/screen.h"

namespace platform {
void Halt(int code) { throw RunHalted{code}; }

std::string FatalErrorText(int code) {
  switch (code) {
    case kDosFileNotFound:
      return "file not found";
    case kDosPathNotFound:
      return "path not found";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "file access denied";
    case kDosInvalidHandle:
      return "invalid file handle";
    case kDosDiskRead:
      return "disk read error";
    case kDosDiskWrite:
      return "disk write error";
    case kDosInvalidFunction:
      return "internal error";
    case kDosInvalidAccessCode:
      return "invalid file access code";
    case kDosInvalidDrive:
      return "invalid drive number";
    case kDosFileNotOpen:
      return "file not open";
    case kDosWriteProtected:
      return "disk is write-protected";
    case kDosUnknownUnit:
      return "unknown unit";
    case kDosDriveNotReady:
      return "drive not ready";
    case kDosUnknownCommand:
      return "unknown command";
    case kDosCrcError:
      return "CRC error in data";
    case kDosBadRequestLength:
      return "bad drive request structure length";
    case kDosSeekError:
      return "disk seek error";
    case kDosUnknownMedia:
      return "unknown media type";
    case kDosSectorNotFound:
      return "sector not found";
    case kDosOutOfPaper:
      return "printer out of paper";
    case kDosWriteFault:
      return "device write fault";
    case kDosReadFault:
      return "device read fault";
    case kDosHardwareFailure:
      return "hardware failure";
    case kDosOutOfMemory:
      return "out of memory";
    default:
      return "input/output error";
  }
}

std::string FatalErrorText(int code, const std::string& what) {
  // Error 3 for a name the host refuses for its length says so; the number,
  // and so the exit code, stays DOS's.
  if (code == kDosPathNotFound && !what.empty() && HostNameTooLong(HostPathTried(what)))
    return "name too long";
  return FatalErrorText(code);
}

void FatalError(int code, const std::string& what) {
  std::string line =
      "Fatal error " + std::to_string(code) + ": " + FatalErrorText(code, what);
  if (!what.empty()) line += " on " + what;
  ConsoleWriteLastLine(line);
  Halt(code);
}

void InstallExitStep(std::function<void()> step) {
  TheRunState().exitSteps.push_back(std::move(step));
}

void RunExitSteps() {
  // A step may itself fail; the remaining steps still run.
  std::vector<std::function<void()>>& steps = TheRunState().exitSteps;
  while (!steps.empty()) {
    std::function<void()> step = std::move(steps.back());
    steps.pop_back();
    try {
      step();
    } catch (...) {
    }
  }
}

namespace {

// Exit code of a failure nobody foresaw: the run made no list.
constexpr int kInternalError = 1;

// Process-wide: guards nest on the one call stack of the program, and the
// outermost one lets an out-of-memory report be made once more.
int g_guard_depth = 0;
bool g_out_of_memory_reported = false;

// The report of a failure that did not go through FatalError; a report that
// itself fails (a break noticed while writing it, no memory left for the
// line) keeps the code. With no memory left the line is written as it is.
void ReportQuietly(int code, const std::string& detail) {
  if (code == kDosOutOfMemory) {
    if (g_out_of_memory_reported) return;
    g_out_of_memory_reported = true;
  }
  try {
    std::string line =
        "Fatal error " + std::to_string(code) + ": " + FatalErrorText(code);
    if (!detail.empty()) line += " (" + detail + ")";
    ConsoleWriteLastLine(line);
  } catch (const std::bad_alloc&) {
    if (code == kDosOutOfMemory) {
      // Straight to standard output where the console writes there (its
      // screen may need memory to show it); another console gets it as is.
      constexpr std::string_view kLine = "Fatal error 203: out of memory\n";
      try {
        if (&TheConsole() == &StandardOutputConsole())
          WriteStandardStream(StandardStream::kOutput, kLine);
        else
          TheConsole().Write(kLine);
      } catch (...) {
      }
    }
  } catch (...) {
  }
}

// The code and report of an exception caught at the end of a run.
int CaughtFailure() {
  try {
    throw;
  } catch (const RunHalted& halted) {
    return halted.code;
  } catch (const std::bad_alloc&) {
    ReportQuietly(kDosOutOfMemory, "");
    return kDosOutOfMemory;
  } catch (const std::exception& e) {
    ReportQuietly(kInternalError, e.what());
    return kInternalError;
  } catch (...) {
    ReportQuietly(kInternalError, "");
    return kInternalError;
  }
}

class GuardDepth {
 public:
  GuardDepth() {
    if (g_guard_depth++ == 0) g_out_of_memory_reported = false;
  }
  ~GuardDepth() { --g_guard_depth; }
  bool Outermost() const { return g_guard_depth == 1; }
  GuardDepth(const GuardDepth&) = delete;
  GuardDepth& operator=(const GuardDepth&) = delete;
};

}  // namespace

int RunWithExitSteps(const std::function<void()>& body) {
  GuardDepth depth;
  int code = 0;
  try {
    body();
  } catch (...) {
    code = CaughtFailure();
  }
  RunExitSteps();
  return code;
}

int RunGuarded(const std::function<int()>& body) {
  GuardDepth depth;
  try {
    return body();
  } catch (...) {
    const int code = CaughtFailure();
    if (depth.Outermost()) {
      // Leaving asks for no new screen contents, only the bytes that give
      // the terminal back; each step on its own, as far as memory lets it.
      try {
        TheScreen().Leave();
      } catch (...) {
      }
      try {
        FlushWarnings();
      } catch (...) {
      }
    }
    return code;
  }
}

void CheckBreak() {
  if (BreakPending()) Halt(255);
}

}  // namespace platform
