// The command line: options first (arguments that begin with "--", and the
// short forms "-o" and "-f"), then the optional settings file, then anything
// else (ignored, with a warning).
//
//   wickfold [options] [settings-file]
//
// An option that takes a value has it after "=" ("--new=7") or as the next
// argument, whatever that is ("--new 7", "-o FILE").
// "-h", "--help", "/?" and "--version" alone show the help or the version
// ("--help" and "--version" also among options).
// "--" ends the options, so a settings file whose name begins with "--" can
// still be given. An unknown option, or one with a missing or faulty value,
// is a usage error: a message on standard error and exit code 64.
//
// Adding an option: a field in Options and one row in the table in
// options.cc (its name, its short form, whether it takes a value, and how it
// is applied).
#ifndef WICKFOLD_APP_OPTIONS_H_
#define WICKFOLD_APP_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The list's editions: the code-page-437 list with DOS line ends, the same
// lines in UTF-8, a web page, a JSON document.
enum class EditionFormat { kText, kUtf8, kHtml, kJson };

struct Options {
  // Every warning fails the run: the new list is not put in place and the
  // run ends with kStrictExit.
  bool strict = false;
  // --new=DAYS: only files dated no more than DAYS days before the run's date.
  std::optional<int32_t> newDays;
  EditionFormat format = EditionFormat::kText;  // --format=
  // --output=FILE, a host path; empty: settings line 2; "-": standard output.
  std::string output;
  bool noArchive = false;  // --no-archive
  // --archive-timeout=SECS: the archiver (and all it started) is ended
  // when it has not finished in that time; 0, no limit.
  int32_t archiveTimeoutSeconds = 0;
  // A DOSBox configuration whose mount commands map drives ("" for none:
  // then WICKFOLD_DOSBOX_CONF names one, if set).
  std::string dosboxConf;
  // --check: read everything a run reads, write nothing, and report what was
  // found on standard output (exit 0, or kStrictExit where a --strict run
  // would fail).
  bool check = false;
};

// The --output value that sends the list to standard output.
inline constexpr const char* kStandardOutputOption = "-";
// How messages name standard output as the list.
inline constexpr const char* kStandardOutputName = "standard output";
inline bool ListToStandardOutput(const Options& options) {
  return options.output == kStandardOutputOption;
}

// Exit code of a command line that names an unknown option or gives one a
// faulty value; the run did not start.
constexpr int kUsageExit = 64;

// Exit code of a --strict run that met a warning.
constexpr int kStrictExit = 65;

// Exit code of a run whose list would have replaced a file the run reads.
constexpr int kListIsInputExit = 73;

struct CommandLineParts {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  Options options;
  std::optional<std::string> settingsFile;  // none: the default WICKFOLD.CFG
  std::vector<std::string> extra;           // arguments after the settings file
  std::string error;                        // for kUsageError: what is wrong, one line
};

// Splits the arguments after the program name.
CommandLineParts ParseOptions(const std::vector<std::string>& arguments);

// The value of a "--name=VALUE" argument, or nothing when the argument is not
// that option with a value ("--name" alone, another option). `name` is given
// with its dashes.
std::optional<std::string> OptionValue(std::string_view argument, std::string_view name);

// The options of this run, set once before the run starts.
const Options& TheOptions();
void SetOptions(const Options& options);

// The usage line (with its line break) and the whole help text.
extern const char* const kUsageLine;
const std::string& HelpText();

}  // namespace app

#endif  // WICKFOLD_APP_OPTIONS_H_
