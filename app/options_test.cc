/*
 * Checks ParseOptions, OptionValue and HelpText by what they return, without starting the program.
 * The larger parse tests are tables: each row pairs an argument list with its expected outcome,
 * and a loop parses it under a trace that shows the arguments. One table looks at the action, the
 * settings file and the extras; the other lets Made turn the result into one line of text and
 * compares that. The expected messages are exact, so rewording an error or a placeholder in the
 * option table means changing the rows here too.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using Action = CommandLineParts::Action;

// Covers where the options end: at the first argument that is no option, or after "--". Whatever
// follows the settings file is passed through as an extra, even if it is spelled like an option.
TEST(ParseOptions, OptionsThenSettingsFileThenExtras) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    // This field and the two below count only where action is kRun; rows for help, version and
    // usage errors hold placeholders.
    bool strict;
    const char* settings;  // nullptr: none given
    std::vector<std::string> extra;
  } cases[] = {
      {{}, Action::kRun, false, nullptr, {}},
      {{"MY.CFG"}, Action::kRun, false, "MY.CFG", {}},
      {{""}, Action::kRun, false, "", {}},
      {{"--strict"}, Action::kRun, true, nullptr, {}},
      {{"--strict", "MY.CFG", "x", "--strict"},
       Action::kRun,
       true,
       "MY.CFG",
       {"x", "--strict"}},
      // "-h" and "/?" are help only alone; otherwise they are file names.
      {{"-h", "x"}, Action::kRun, false, "-h", {"x"}},
      {{"MY.CFG", "--help"}, Action::kRun, false, "MY.CFG", {"--help"}},
      {{"--", "--odd.cfg"}, Action::kRun, false, "--odd.cfg", {}},
      {{"-"}, Action::kRun, false, "-", {}},
      {{"-h"}, Action::kHelp, false, nullptr, {}},
      {{"/?"}, Action::kHelp, false, nullptr, {}},
      {{"--help"}, Action::kHelp, false, nullptr, {}},
      {{"--strict", "--help"}, Action::kHelp, false, nullptr, {}},
      {{"--version"}, Action::kVersion, false, nullptr, {}},
      {{"--xyz"}, Action::kUsageError, false, nullptr, {}},
      {{"--strict=yes"}, Action::kUsageError, false, nullptr, {}},
      {{"--STRICT", "MY.CFG"}, Action::kUsageError, false, nullptr, {}},
      // A value as the next argument is no settings file; a switch takes none.
      {{"--new", "7", "MY.CFG"}, Action::kRun, false, "MY.CFG", {}},
      {{"-o", "L.TXT", "--strict", "MY.CFG"}, Action::kRun, true, "MY.CFG", {}},
      {{"--strict", "7"}, Action::kRun, true, "7", {}},
      {{"--no-archive", "-f", "html", "-o"}, Action::kUsageError, false, nullptr, {}},
      // Only "-o" and "-f" themselves are options; "-old.cfg" is a file.
      {{"-old.cfg"}, Action::kRun, false, "-old.cfg", {}},
      {{"-fjson"}, Action::kRun, false, "-fjson", {}},
      {{"MY.CFG", "-o", "x"}, Action::kRun, false, "MY.CFG", {"-o", "x"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets show where each argument begins and ends, so an empty one appears as "[]" and
    // one with a blank is not taken for two.
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLineParts parts = ParseOptions(c.arguments);
    EXPECT_EQ(parts.action, c.action);
    // Options applied before the parse stopped stay set: "--strict --help" leaves strict true
    // although its row says false. Comparing further would fail such rows.
    if (c.action != Action::kRun) continue;
    EXPECT_EQ(parts.options.strict, c.strict);
    // Whether a name was given is checked apart from its text, because the row with "" expects a
    // settings file whose name is empty, not a missing one.
    EXPECT_EQ(parts.settingsFile.has_value(), c.settings != nullptr);
    if (c.settings) {
      // value_or keeps a missing name from being dereferenced when the check above has failed; no
      // row expects "?", so the comparison then fails as well.
      EXPECT_EQ(parts.settingsFile.value_or("?"), c.settings);
    }
    EXPECT_EQ(parts.extra, c.extra);
  }
}

// The message names the option without its value, so "--xyz=1" is reported as --xyz. The "takes no
// value" cases pass through two different places in the parser: one for --help and --version, one
// for switches in the table.
TEST(ParseOptions, UsageErrorsSayWhatIsWrong) {
  EXPECT_EQ(ParseOptions({"--xyz=1", "A.CFG"}).error, "unknown option --xyz");
  EXPECT_EQ(ParseOptions({"--strict=1"}).error, "--strict takes no value");
  EXPECT_EQ(ParseOptions({"--help=1"}).error, "--help takes no value");
  EXPECT_EQ(ParseOptions({"--version=2"}).error, "--version takes no value");
}

// What a parse made of the options beside --strict, in one line: the
// usage error, or each option set and the edition.
std::string Made(const CommandLineParts& parts) {
  // Errors and runs that do not start return first, since their options may be only partly filled
  // in.
  if (parts.action == Action::kUsageError) return "error " + parts.error;
  if (parts.action != Action::kRun) return "no run";
  const Options& o = parts.options;
  std::string made;
  // newDays is tested for being set, not for being nonzero, so --new=0 shows as "new=0" and
  // differs from no --new.
  if (o.newDays) made += "new=" + std::to_string(*o.newDays) + " ";
  // Indexed by the enumerator's number, so the names must keep the order of EditionFormat; a new
  // edition needs its name here. The edition is shown even when not given, because the default
  // cannot be told from an explicit "text".
  const char* const formats[] = {"text", "utf8", "html", "json"};
  made += std::string("format=") + formats[static_cast<int>(o.format)];
  if (!o.output.empty()) made += " output=" + o.output;
  if (o.noArchive) made += " no-archive";
  if (o.archiveTimeoutSeconds != 0)
    made += " archive-timeout=" + std::to_string(o.archiveTimeoutSeconds);
  if (!o.dosboxConf.empty()) made += " dosbox-conf=" + o.dosboxConf;
  // Rows of this table expect none of these, so the added words make a row fail. If "--format
  // json" used its value without stepping past it, "json" would also become the settings file and
  // the line would read "format=json and more".
  if (o.strict || parts.settingsFile || !parts.extra.empty() || !parts.error.empty())
    made += " and more";
  return made;
}

// The options that take a value, and the switch --no-archive, with good and
// faulty values: a faulty one is a usage error that says what is wrong, in
// the words the program shows after "wickfold: ".
TEST(ParseOptions, ValuesOfTheOptionsAndWhatIsWrongWithThem) {
  // These three texts carry the long option name. An error from a short form starts with what was
  // typed, as in "error -f: ...", so those rows spell theirs out.
  const std::string days = "error --new: DAYS is a number of days from 0 to 36525";
  const std::string format = "error --format: FORMAT is text, utf8, html or json";
  const std::string seconds =
      "error --archive-timeout: SECS is a number of seconds from 1 to 86400";
  const struct {
    // The arguments as ParseOptions gets them, without the program name.
    std::vector<std::string> arguments;
    std::string made;
  } cases[] = {
      {{}, "format=text"},
      {{"--new=0"}, "new=0 format=text"},
      {{"--new=7"}, "new=7 format=text"},
      {{"--new=36525"}, "new=36525 format=text"},
      {{"--new=07"}, "new=7 format=text"},
      {{"--new=036525"}, days},  // six digits
      {{"--new=36526"}, days},
      {{"--new="}, days},
      {{"--new=-1"}, days},
      {{"--new=+7"}, days},
      {{"--new=7d"}, days},
      {{"--new= 7"}, days},
      {{"--new"}, "error --new needs a value: --new=DAYS"},
      {{"--format=text"}, "format=text"},
      {{"--format=utf8"}, "format=utf8"},
      {{"--format=html"}, "format=html"},
      {{"--format=json"}, "format=json"},
      {{"--format=pdf"}, format},
      {{"--format=HTML"}, format},
      {{"--format="}, format},
      {{"--format"}, "error --format needs a value: --format=FORMAT"},
      {{"--output=new.txt"}, "format=text output=new.txt"},
      {{"--output=a=b"}, "format=text output=a=b"},
      {{"--output="}, "error --output: FILE is empty"},
      {{"--output"}, "error --output needs a value: --output=FILE"},
      {{"--no-archive"}, "format=text no-archive"},
      {{"--no-archive=yes"}, "error --no-archive takes no value"},
      {{"--no-archive="}, "error --no-archive takes no value"},
      {{"--archive-timeout=1"}, "format=text archive-timeout=1"},
      {{"--archive-timeout=86400"}, "format=text archive-timeout=86400"},
      {{"--archive-timeout=0"}, seconds},
      {{"--archive-timeout=86401"}, seconds},
      {{"--archive-timeout=-5"}, seconds},
      {{"--archive-timeout=1.5"}, seconds},
      {{"--archive-timeout="}, seconds},
      {{"--archive-timeout"},
       "error --archive-timeout needs a value: --archive-timeout=SECS"},
      {{"--dosbox-conf=dosbox.conf"}, "format=text dosbox-conf=dosbox.conf"},
      {{"--dosbox-conf="}, "error --dosbox-conf: the file name is empty"},
      {{"--dosbox-conf"}, "error --dosbox-conf needs a value: --dosbox-conf=FILE"},
      // The value as the next argument, whatever it is, as with "=".
      {{"--format", "json"}, "format=json"},
      {{"--new", "7"}, "new=7 format=text"},
      {{"--new", "x"}, days},
      {{"--new", ""}, days},
      {{"--format", "pdf"}, format},
      {{"--output", "-"}, "format=text output=-"},
      {{"--output", "--no-archive"}, "format=text output=--no-archive"},
      {{"--output", ""}, "error --output: FILE is empty"},
      {{"--dosbox-conf", "d.conf"}, "format=text dosbox-conf=d.conf"},
      {{"--no-archive", "--new"}, "error --new needs a value: --new=DAYS"},
      {{"--format=", "json"}, format},  // "=" gives the value, empty here
      {{"-o", "new.txt"}, "format=text output=new.txt"},
      {{"-f", "utf8"}, "format=utf8"},
      {{"-f", "HTML"}, "error -f: FORMAT is text, utf8, html or json"},
      {{"-o", ""}, "error -o: FILE is empty"},
      {{"-o"}, "error -o needs a value: -o FILE"},
      {{"-f"}, "error -f needs a value: -f FORMAT"},
      {{"-o", "a", "-f", "json", "--output", "b"}, "format=json output=b"},
      // All together, each as good as alone; of one given twice the last counts.
      {{"--new=36525", "--format=text", "--no-archive", "--format=json", "--output=o",
        "--dosbox-conf=d.conf"},
       "new=36525 format=json output=o no-archive dosbox-conf=d.conf"},
      // The first faulty one is the error, whatever comes after it.
      {{"--no-archive", "--new=x", "--format=pdf"}, days},
      {{"--no-archive", "--format=pdf", "--new=x"}, format},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    // One comparison covers the action, the error and the options, because Made folds them into a
    // single string.
    EXPECT_EQ(Made(ParseOptions(c.arguments)), c.made);
  }
}

TEST(OptionValue, OnlyTheNamedOptionWithAnEqualsSign) {
  EXPECT_EQ(OptionValue("--new=7", "--new"), "7");
  // An empty value is still a value; ParseOptions relies on this to refuse "--format=" rather than
  // take the next argument.
  EXPECT_EQ(OptionValue("--new=", "--new"), "");
  EXPECT_EQ(OptionValue("--new=a=b", "--new"), "a=b");
  // As long as the name itself, so the size test refuses it before the character after the name is
  // read.
  EXPECT_EQ(OptionValue("--new", "--new"), std::nullopt);
  // Begins with the name, but "e" follows where "=" must stand.
  EXPECT_EQ(OptionValue("--newer=7", "--new"), std::nullopt);
  // Long enough to pass the size test, but its first five characters are "--ne=", not "--new".
  EXPECT_EQ(OptionValue("--ne=7", "--new"), std::nullopt);
}

TEST(HelpText, ListsEveryOptionInItsColumn) {
  const std::string& help = HelpText();
  // rfind with position 0 can match only at the very start, so this asks whether the help begins
  // with the usage line.
  EXPECT_EQ(help.rfind(kUsageLine, 0), 0u);
  // The leading line break ties the entry to the start of a line, and the blanks fix its column: 2
  // before the name, 8 characters of "--strict" and 17 blanks make 27.
  EXPECT_NE(help.find("\n  --strict                 make every warning"),
            std::string::npos);
  EXPECT_NE(help.find("\n  --version                show the version"),
            std::string::npos);
  // The short form takes part in the padding: 2 blanks, 17 characters of "-o, --output=FILE" and 8
  // blanks again make 27.
  EXPECT_NE(help.find("\n  -o, --output=FILE        write the list"), std::string::npos);
  EXPECT_NE(help.find("\n  -f, --format=FORMAT      the list's edition"),
            std::string::npos);
}

}  // namespace
}  // namespace app
