#include "platform/process/child_process.h"

#include <csignal>

#include "platform/run_state.h"

namespace platform {
namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    char d = b[i];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 32);
    if (c != d) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::string FileNameOf(const std::string& path) {
  const std::string::size_type cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct NamedSignal {
  int number;
  const char* name;
};

// The signals a host defines, by their usual names.
constexpr NamedSignal kSignalNames[] = {
#ifdef SIGHUP
    {SIGHUP, "SIGHUP"},
#endif
    {SIGINT, "SIGINT"},
#ifdef SIGQUIT
    {SIGQUIT, "SIGQUIT"},
#endif
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
#ifdef SIGBUS
    {SIGBUS, "SIGBUS"},
#endif
    {SIGFPE, "SIGFPE"},
#ifdef SIGKILL
    {SIGKILL, "SIGKILL"},
#endif
    {SIGSEGV, "SIGSEGV"},
#ifdef SIGPIPE
    {SIGPIPE, "SIGPIPE"},
#endif
#ifdef SIGALRM
    {SIGALRM, "SIGALRM"},
#endif
    {SIGTERM, "SIGTERM"},
#ifdef SIGXCPU
    {SIGXCPU, "SIGXCPU"},
#endif
#ifdef SIGXFSZ
    {SIGXFSZ, "SIGXFSZ"},
#endif
};

}  // namespace

int LastChildSignal() { return TheRunState().lastChildSignal; }
void SetLastChildSignal(int signal_number) {
  TheRunState().lastChildSignal = signal_number;
}

void SetChildTimeLimit(int seconds) {
  TheRunState().childTimeLimitSeconds = seconds > 0 ? seconds : 0;
}
int ChildTimeLimit() { return TheRunState().childTimeLimitSeconds; }
bool LastChildTimedOut() { return TheRunState().lastChildTimedOut; }
void SetLastChildTimedOut(bool timed_out) { TheRunState().lastChildTimedOut = timed_out; }

std::string SignalName(int signal_number) {
  for (const NamedSignal& s : kSignalNames)
    if (s.number == signal_number) return s.name;
  return "";
}

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  // The C runtime's rules: backslashes are literal except before a quote,
  // where each pair stands for one backslash and an odd one quotes the quote.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      quoted.append(backslashes * 2 + 1, '\\');
    else
      quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string ChildCommandLine(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::string line = QuoteArgument(program);
  const bool cmd = EqualsIgnoringCase(FileNameOf(program), "CMD.EXE") ||
                   EqualsIgnoringCase(FileNameOf(program), "CMD");
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (EqualsIgnoringCase(argument, "/C") || EqualsIgnoringCase(argument, "/K")) {
      // The interpreter takes the rest of its command line as the command.
      // cmd.exe with /S drops exactly the first and the last quote of it, so
      // a command with quotes of its own comes through unchanged.
      std::string command;
      for (std::size_t j = i + 1; j < arguments.size(); ++j) {
        if (j > i + 1) command += ' ';
        command += arguments[j];
      }
      if (cmd)
        line += " /S " + argument + " \"" + command + "\"";
      else
        line += " " + argument + " " + command;
      return line;
    }
    line += ' ';
    line += QuoteArgument(argument);
  }
  return line;
}

}  // namespace platform
