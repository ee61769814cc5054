#include "app/settings.h"

#include <optional>

#include "app/run_state.h"
#include "platform/files/dos_path.h"
#include "platform/files/text_file.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/screen/host_output.h"
#include "support/text.h"

namespace app {
namespace {

// A run that stops on a settings problem made no list, so it must not end
// with the code of a completed run.
constexpr int kSettingsErrorExit = 1;

// One settings line, processed: the comment cut off and the spaces at both
// ends trimmed, in the case the operator wrote it.
std::string CutAndTrim(std::string line) {
  const std::size_t comment = line.find(';');
  if (comment != std::string::npos) line.erase(comment);
  return support::StripChar(line, 'B', ' ');
}

[[noreturn]] void LineError(const std::string& name, int n) {
  platform::ConsoleWriteLastLine("Line " + std::to_string(n) + " of " + name +
                                 " has an error.");
  platform::Halt(kSettingsErrorExit);
}

class SettingsReader {
 public:
  SettingsReader(platform::TextReader& file, const std::string& name)
      : file_(file), name_(name) {}

  // Reads the next line; `as_written` (when given) receives it before the
  // case change. Stops the run when the file has no line left.
  std::string Next(std::string* as_written = nullptr) {
    if (file_.AtEnd()) {
      // In a file that has carriage returns a line ends only at one: line
      // feeds without them (line ends of two kinds) join lines.
      if (line_feeds_)
        platform::AddWarningOnce("Warning: the settings file " +
                                 platform::PathForMessage(name_) +
                                 " has line feeds without carriage returns; its lines "
                                 "must end with CR LF");
      platform::ConsoleWriteLastLine(name_ + " is not complete.");
      platform::Halt(kSettingsErrorExit);
    }
    const std::string line = file_.ReadLine();
    if (line.find('\n') != std::string::npos) line_feeds_ = true;
    const std::string trimmed = CutAndTrim(line);
    if (as_written) *as_written = trimmed;
    return support::UpperCase(trimmed);
  }

 private:
  platform::TextReader& file_;
  const std::string& name_;
  bool line_feeds_ = false;
};

}  // namespace

void SetCommandLine(const std::vector<std::string>& arguments) {
  RunState& run = TheRun();
  run.commandLine = arguments;
  // The name is a text like any other: at most 255 characters.
  run.settingsFile =
      arguments.empty() ? kDefaultSettingsFile : support::Cap(arguments.front());
}

const std::vector<std::string>& CommandLine() { return TheRun().commandLine; }

const std::string& SettingsFileName() { return TheRun().settingsFile; }

const Settings& TheSettings() { return TheRun().settings; }

Settings& MutableSettingsForTest() { return TheRun().settings; }

void ReadSettings() { TheRun().settings = ReadSettingsFile(SettingsFileName()); }

Settings ReadSettingsFile(const std::string& name) {
  platform::TextReader file;
  if (file.Open(name, platform::kOpenNamedByOperator) != 0) {
    // Where it was looked for, which the line itself (kept as it always was)
    // does not say: under cron the current folder is easily not the BBS's.
    // Asked first: a warning the mapping records is then one of those
    // written before the line.
    const std::string folder = platform::HostFolderLookedIn(name);
    platform::ConsoleWriteLastLine("Couldn't find " + name);
    // (A drive without a folder has its warning, written above.)
    if (!folder.empty())
      platform::WriteStandardStream(platform::StandardStream::kError,
                                    "wickfold: the settings file was looked for in " +
                                        platform::OneLine(folder) + "\n");
    platform::Halt(kSettingsErrorExit);
  }
  SettingsReader reader(file, name);
  Settings s;

  s.AreaListFile = reader.Next();
  s.ListFile = reader.Next();
  if (s.ListFile.empty()) LineError(name, 2);
  s.HeaderFile = reader.Next();
  s.FooterFile = reader.Next();
  const std::string sort = reader.Next();
  const std::optional<SortOrder> order = SortOrderFromLine(sort);
  if (!order) LineError(name, 5);
  s.SortType = *order;
  const std::string reverse = reader.Next();
  s.ReverseSort = !reverse.empty() && reverse[0] == 'Y';
  s.ArchiveCommand = reader.Next(&s.ArchiveCommandAsWritten);
  s.ArchiveName = reader.Next(&s.ArchiveNameAsWritten);
  file.Close();
  return s;
}

}  // namespace app
