#include "app/archive.h"

#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace app {
namespace {

#ifdef _WIN32
constexpr bool kCaseSensitiveNames = false;
#else
constexpr bool kCaseSensitiveNames = true;
#endif

// On hosts whose file names are case-sensitive the upper-cased settings could
// not name the archiver ("ZIP" is not "zip"), so the lines go to the child as
// the operator wrote them.
const std::string& ForChild(const std::string& upper, const std::string& as_written) {
  if (kCaseSensitiveNames && !as_written.empty()) return as_written;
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
  std::string program;
  std::vector<std::string> arguments;
  if (interpreter && !interpreter->empty()) {
    program = *interpreter;
    arguments = {"/C", command};
  } else {
#ifdef _WIN32
    return;
#else
    program = "/bin/sh";
    arguments = {"-c", command};
#endif
  }

  // Neither a failure to start nor the archiver's exit status changes the run.
  int exit_status = 0;
  dos.RunChild(program, arguments, &exit_status);
}

}  // namespace app
