// How the run ends: the end-of-run steps and stopping with an exit code.
//
// Anywhere in the program, Halt(code) stops the run. It throws RunHalted,
// which only main (or a test) catches; RunWithExitSteps runs the installed
// end-of-run steps, last installed first, on every way the run ends.
#ifndef WICKFOLD_PLATFORM_PROCESS_EXIT_H_
#define WICKFOLD_PLATFORM_PROCESS_EXIT_H_

#include <functional>
#include <string>

namespace platform {

struct RunHalted {
  int code;
};

// Stops the run with an exit code.
[[noreturn]] void Halt(int code);

// Writes the one-line fatal-error report naming the error number and what
// failed ("Fatal error 101: disk write error on C:\BBS\ALLFILES.TXT") and
// stops with the number as exit code.
[[noreturn]] void FatalError(int code, const std::string& what);

// Short description of a fatal error number ("disk write error"). With the
// path that failed, error 3 on a name longer than the host takes is "name too
// long".
std::string FatalErrorText(int code);
std::string FatalErrorText(int code, const std::string& what);

// Installs a step that runs when the run ends, however it ends.
void InstallExitStep(std::function<void()> step);

// Runs every installed step, last installed first, and forgets them.
void RunExitSteps();

// Runs body; whatever way it ends (return, Halt, a break, an unexpected
// exception), runs the exit steps and returns the exit code (0 when body
// returns normally).
int RunWithExitSteps(const std::function<void()>& body);

// Runs body and returns the exit code it returns, or the one it stops with
// (Halt), so that no exception leaves it: an allocation that fails is
// reported as "Fatal error 203: out of memory" and ends with 203, anything
// else unforeseen as "Fatal error 1: internal error" with 1. Within one
// outermost call (the whole program) the out-of-memory report is made once.
// The outermost call, when it catches one, then leaves the screen and writes
// the warnings, as far as it still can.
int RunGuarded(const std::function<int()>& body);

// Ctrl-C / Ctrl-Break. InstallBreakHandler arms SIGINT; BreakPending tells
// whether one arrived; CheckBreak stops the run with 255 when one did.
void InstallBreakHandler();

// SIGTERM, SIGHUP and SIGQUIT (a service stop, the terminal gone, Ctrl-\)
// end the program at once, as they would have, but first remove the file
// named by RemoveOnTermination. Signals ignored at start stay ignored.
void InstallTerminationHandler();
// The file to remove: on POSIX hosts `name` in the open folder `folder` (so a
// folder swapped since cannot point the removal elsewhere), on Windows a host
// path (the folder is held open there, so its path keeps naming it). An empty
// name removes nothing. Each host defines its own form.
void RemoveOnTermination(int folder, const std::string& name);
void RemoveOnTermination(const std::string& host_path);

// The process group of a running child (0: none), which a termination signal
// that ends this process sends the same signal to first. POSIX only.
void EndChildGroupOnTermination(int group);

// A write past a file-size limit (ulimit -f) fails with an error, reported
// like a full disk, instead of killing the process before its exit steps.
void IgnoreFileSizeSignal();
// A write to a FIFO or pipe whose reader has gone fails with an error,
// reported like any other write error, instead of ending the process (a
// child gets the signal's start-up disposition back).
void IgnoreBrokenPipeSignal();
bool BreakPending();
void RaiseBreakForTest();
void ClearBreak();
void CheckBreak();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_EXIT_H_
