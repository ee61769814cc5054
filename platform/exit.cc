/*
 * Ends a run in an orderly way. Halt throws RunHalted, which unwinds the stack up to
 * RunWithExitSteps; that runs the installed exit steps and returns the code. FatalError prints its
 * line first and then halts with the error number as the exit code. Ctrl-C only sets a flag, which
 * takes effect when the program next calls CheckBreak.
 */
#include "platform/exit.h"

#include <csignal>
#include <new>
#include <vector>

#include "platform/console.h"

namespace platform {
namespace {

std::vector<std::function<void()>> g_steps;
// volatile sig_atomic_t is a type that a signal handler may portably write while the program reads
// it.
volatile std::sig_atomic_t g_break = 0;

extern "C" void OnBreak(int) { g_break = 1; }

}  // namespace

// Throws instead of calling exit(), so destructors on the way out still run. A catch (...) between
// here and RunWithExitSteps would swallow the halt.
void Halt(int code) { throw RunHalted{code}; }

std::string FatalErrorText(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 150:
      return "disk is write-protected";
    case 152:
      return "drive not ready";
    case 160:
      return "device write fault";
    case 161:
      return "device read fault";
    case 162:
      return "hardware failure";
    case 203:
      return "out of memory";
    default:
      return "input/output error";
  }
}

void FatalError(int code, const std::string& what) {
  std::string line = "Fatal error " + std::to_string(code) + ": " + FatalErrorText(code);
  if (!what.empty()) line += " on " + what;
  ConsoleWriteLine(line);
  Halt(code);
}

void InstallExitStep(std::function<void()> step) { g_steps.push_back(std::move(step)); }

// Runs the steps last in, first out, so a later step can rely on what an earlier one set up.
void RunExitSteps() {
  // A step may itself fail; the remaining steps still run.
  while (!g_steps.empty()) {
    std::function<void()> step = std::move(g_steps.back());
    // Taken off the list before it runs: a step that throws is not tried again, and one that
    // installs another step gets that run too.
    g_steps.pop_back();
    try {
      step();
    } catch (...) {
    }
  }
}

int RunWithExitSteps(const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const RunHalted& halted) {
    code = halted.code;
  } catch (const std::bad_alloc&) {
    code = 203;
    // With memory short, building or writing the line may throw again; code 203 is already set and
    // survives that.
    try {
      ConsoleWriteLine("Fatal error 203: " + FatalErrorText(203));
    } catch (...) {
    }
  }
  RunExitSteps();
  return code;
}

void InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool BreakPending() { return g_break != 0; }
void RaiseBreakForTest() { g_break = 1; }
void ClearBreak() { g_break = 0; }

void CheckBreak() {
  if (g_break) Halt(255);
}

}  // namespace platform
