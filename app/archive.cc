#include "app/archive.h"

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "platform/files/dos.h"
#include "platform/process/child_process.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/screen/terminal_display.h"

namespace app {
namespace {

// Lines 7 and 8 as the operator wrote them (the settings reader keeps both
// spellings).
const std::string& AsWritten(const std::string& upper, const std::string& as_written) {
  return as_written.empty() ? upper : as_written;
}

}  // namespace

void RunArchiver() {
  const Settings& settings = TheSettings();
  if (settings.ArchiveCommand.empty() || settings.ArchiveName.empty()) return;

  // On a terminal the archiver's output and the warnings after it start on
  // lines of their own; elsewhere standard output has the line as it always
  // had.
  platform::ConsoleWrite(platform::StandardOutputIsTerminal() ? "Archiving files...\n"
                                                              : "Archiving files...");

  // The whole command goes through; nothing is cut to a length. It goes as
  // the operator wrote it, on every host: an archiver's switches mean what
  // their case says ("-j" is not "-J"), and where names are case-sensitive
  // "ZIP" would not name "zip".
  const std::string command =
      AsWritten(settings.ArchiveCommand, settings.ArchiveCommandAsWritten) + " " +
      AsWritten(settings.ArchiveName, settings.ArchiveNameAsWritten);

  platform::Dos& dos = platform::TheDos();
  std::optional<std::string> interpreter = dos.GetEnv("COMSPEC");
  const platform::InterpreterCall call =
      platform::CommandInterpreter(interpreter, dos.GetEnv("PATH"), command);

  // Neither a failure to start nor the archiver's exit status changes the
  // run's exit code (only --strict fails the run on the warning).
  int exit_status = 0;
  platform::SetLastChildSignal(0);
  const int limit = TheOptions().archiveTimeoutSeconds;
  platform::SetChildTimeLimit(limit);
  platform::SetLastChildTimedOut(false);
  const int started = call.error != 0
                          ? call.error
                          : dos.RunChild(call.program, call.arguments, &exit_status);
  platform::SetChildTimeLimit(0);
  // Built by appending: GCC 12 at -O2 takes `"\"" + std::string&&` for an
  // overlapping copy and warns (-Wrestrict) where there is none.
  const std::string one_line = platform::OneLine(command);
  std::string shown;
  shown.reserve(one_line.size() + 2);
  shown += '"';
  shown += one_line;
  shown += '"';
  if (started == 0 && platform::LastChildTimedOut()) {
    platform::AddWarning("Warning: the archiver " + shown + " did not finish within " +
                         std::to_string(limit) + (limit == 1 ? " second" : " seconds") +
                         " (--archive-timeout) and was ended, with all it started");
  } else if (started != 0) {
    platform::AddWarning("Warning: the archiver " + shown +
                         " could not be started: " + platform::OneLine(call.program) +
                         " gave error " + std::to_string(started) + " (" +
                         platform::FatalErrorText(started) + "); no archive was made");
  } else if (const int signal_number = platform::LastChildSignal(); signal_number != 0) {
    const std::string name = platform::SignalName(signal_number);
    platform::AddWarning("Warning: the archiver " + shown + " was ended by signal " +
                         std::to_string(signal_number) +
                         (name.empty() ? "" : " (" + name + ")"));
  } else if (exit_status != 0) {
    platform::AddWarning("Warning: the archiver " + shown + " ended with exit code " +
                         platform::ExitCodeText(exit_status));
  }
}

}  // namespace app
