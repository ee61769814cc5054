// Starting a child program (the archiver's command interpreter) and waiting
// for it, the way the operator's own shell would start it.
#ifndef WICKFOLD_PLATFORM_PROCESS_CHILD_PROCESS_H_
#define WICKFOLD_PLATFORM_PROCESS_CHILD_PROCESS_H_

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Records the dispositions of SIGINT, SIGQUIT and SIGTERM and the signal mask
// as the program found them, so that a child gets them back. The run calls it
// first thing, before any handler is installed; it also runs once before main.
void RecordStartSignals();

// Runs `program` (a path, not looked up in PATH) with `arguments` (passed as
// they are, no shell parsing) and waits for it to end. The child shares the
// terminal, the current folder and the environment, less the folders of
// PATH that are not absolute (an empty entry, ".", a relative folder), so
// that nothing it starts by a bare name comes from the current folder; on
// Windows it also gets NoDefaultCurrentDirectoryInExePath. It gets the
// recorded start-up signal dispositions, and no file this process opened.
// POSIX: it runs in a process group of its own, given the terminal's
// foreground while it runs when this process has it (Ctrl-Z stops the child
// and then this process, fg brings both back); a termination signal that
// ends this process ends that group too. Windows: it runs in a job that ends
// with this process. While it runs, SIGINT and SIGQUIT are ignored
// here, so a Ctrl-C reaches only the child. Returns 0 when the child ran (its
// exit status, or 128 + the signal that ended it, goes to *exit_status), else
// a DOS code: 2 program not found, 3 path not found, 5 access denied,
// 8 not enough memory, 11 not a program, 31 any other failure.
int RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_status);

// The time a child may run (0, the default: no limit). One that is still
// running then is ended, with everything it started: on POSIX hosts SIGTERM
// to its process group, SIGKILL two seconds later; on Windows its job is
// ended. LastChildTimedOut tells whether the last child was ended so.
void SetChildTimeLimit(int seconds);
int ChildTimeLimit();
bool LastChildTimedOut();
void SetLastChildTimedOut(bool timed_out);

// The signal that ended the last child RunChildProcess waited for, 0 when it
// exited by itself (or on hosts without signals); SignalName gives its name
// ("SIGTERM"), or "" for a number without one.
int LastChildSignal();
void SetLastChildSignal(int signal_number);
std::string SignalName(int signal_number);

// An exit status of RunChildProcess for a message, with what it means where
// that is known. POSIX: the number, and a shell's meaning of 127, 126 and
// 128 + a signal ("139 (a shell's code for signal 11, SIGSEGV)"). Windows,
// where a program that crashed ends with the system's status code and no
// signal ever ends one: such a code in hex ("0xC0000005 (a crash: access
// violation)"), any other as its number, and cmd.exe's 9009.
std::string ExitCodeText(int exit_status);

// Windows: the command line CreateProcessW gets for program and arguments.
// Each is quoted by the C runtime's rules where it needs quotes; after a "/C"
// (or "/K") the rest is the interpreter's command, joined with spaces and, for
// cmd.exe, given as /S /C "command" so that cmd.exe reads it back unchanged.
std::string QuoteArgument(const std::string& argument);
std::string ChildCommandLine(const std::string& program,
                             const std::vector<std::string>& arguments);

// A program named without a folder ("sh", "ZIP"), looked up in the absolute
// folders of `path` (the value of PATH; unset: the host's default folders),
// never in the current folder: empty, "." and relative entries are passed
// over. On Windows a name without an extension is tried with each of
// PATHEXT's in turn in every folder. A name with a folder in it is returned
// as written; nullopt when no folder has it.
std::optional<std::string> FindProgram(const std::string& name,
                                       const std::optional<std::string>& path);

// How an operator's command line is run: the interpreter COMSPEC names (an
// empty value counts as unset; a bare name is found on PATH) with "/C" and
// the command; without one, the host's own (POSIX: /bin/sh -c; Windows:
// cmd.exe /C). On Windows, where cmd.exe would look for the command's
// program in the current folder first, a bare program name at the start of
// the command is replaced by where it lies on PATH; the rest of the command
// stays as written.
struct InterpreterCall {
  std::string program;
  std::vector<std::string> arguments;
  // 0, or 2 when nothing is to be started: COMSPEC names a program on no
  // folder of PATH, or (Windows) the command's program is on no folder of
  // PATH but in the current folder. `program` then is that name.
  int error = 0;
};
InterpreterCall CommandInterpreter(const std::optional<std::string>& comspec,
                                   const std::optional<std::string>& path,
                                   const std::string& command);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_CHILD_PROCESS_H_
