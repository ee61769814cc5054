/*
 * Keeps the signal number recorded for a child program and gives signal numbers their names.
 */
#include "platform/child_process.h"

#include <csignal>

namespace platform {
namespace {

// Holds what SetLastChildSignal stored last, 0 before the first call; nothing here resets it
// between children.
int g_last_child_signal = 0;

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

int LastChildSignal() { return g_last_child_signal; }
void SetLastChildSignal(int signal_number) { g_last_child_signal = signal_number; }

// Searches the table by the host's own numbers. One that is not listed, 0 included, gives an empty
// string.
std::string SignalName(int signal_number) {
  for (const NamedSignal& s : kSignalNames)
    if (s.number == signal_number) return s.name;
  return "";
}

}  // namespace platform
