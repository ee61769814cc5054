#include "app/archive.h"

#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace app {
namespace {

// On hosts whose file names are case-sensitive the upper-cased settings could
// not name the archiver ("ZIP" is not "zip"), so the lines go to the child as
// the operator wrote them.
const std::string& ForChild(const std::string& upper, const std::string& as_written) {
  if (platform::CaseSensitiveFileNames() && !as_written.empty()) return as_written;
  return upper;
}

}  // namespace

void RunArchiver() {
  const Settings& settings = TheSettings();
  if (settings.ArchiveCommand.empty() || settings.ArchiveName.empty()) return;

  platform::ConsoleWrite("Archiving files...");

  // The whole command goes through; nothing is cut to a length.
  std::string command =
      ForChild(settings.ArchiveCommand, settings.ArchiveCommandAsWritten) + " " +
      ForChild(settings.ArchiveName, settings.ArchiveNameAsWritten);

  platform::Dos& dos = platform::TheDos();
  std::optional<std::string> interpreter = dos.GetEnv("COMSPEC");
  const platform::InterpreterCall call =
      platform::CommandInterpreter(interpreter, command);

  // Neither a failure to start nor the archiver's exit status changes the run.
  int exit_status = 0;
  dos.RunChild(call.program, call.arguments, &exit_status);
}

}  // namespace app
