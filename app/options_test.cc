/*
 * Checks how arguments are split, which messages a faulty command line gives, how a value is cut
 * from its option, and how the help is laid out. The functions are called directly with literal
 * arguments and SetOptions is never used, so no test depends on another.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using Action = CommandLineParts::Action;

TEST(ParseOptions, OptionsThenSettingsFileThenExtras) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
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
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    // Brackets make an empty argument visible in a failure message, as "[]".
    SCOPED_TRACE(shown);
    const CommandLineParts parts = ParseOptions(c.arguments);
    EXPECT_EQ(parts.action, c.action);
    // Help, version and error results are checked by action alone; the remaining fields matter
    // only to a run.
    if (c.action != Action::kRun) continue;
    EXPECT_EQ(parts.options.strict, c.strict);
    EXPECT_EQ(parts.settingsFile.has_value(), c.settings != nullptr);
    if (c.settings) {
      // The check above does not stop the test when it fails, so value_or supplies a harmless
      // mismatch instead of reading an empty optional.
      EXPECT_EQ(parts.settingsFile.value_or("?"), c.settings);
    }
    EXPECT_EQ(parts.extra, c.extra);
  }
}

TEST(ParseOptions, UsageErrorsSayWhatIsWrong) {
  // The message names the option without its "=1".
  EXPECT_EQ(ParseOptions({"--xyz=1", "A.CFG"}).error, "unknown option --xyz");
  EXPECT_EQ(ParseOptions({"--strict=1"}).error, "--strict takes no value");
  EXPECT_EQ(ParseOptions({"--help=1"}).error, "--help takes no value");
  EXPECT_EQ(ParseOptions({"--version=2"}).error, "--version takes no value");
}

TEST(OptionValue, OnlyTheNamedOptionWithAnEqualsSign) {
  EXPECT_EQ(OptionValue("--new=7", "--new"), "7");
  // An empty value is still a value; whether it is acceptable is for the option's `apply` to
  // decide.
  EXPECT_EQ(OptionValue("--new=", "--new"), "");
  EXPECT_EQ(OptionValue("--new=a=b", "--new"), "a=b");
  EXPECT_EQ(OptionValue("--new", "--new"), std::nullopt);
  // Neither a longer nor a shorter name may match: "--newer" begins with "--new", and "--ne" is
  // only the start of it.
  EXPECT_EQ(OptionValue("--newer=7", "--new"), std::nullopt);
  EXPECT_EQ(OptionValue("--ne=7", "--new"), std::nullopt);
}

TEST(HelpText, ListsEveryOptionInItsColumn) {
  const std::string& help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(help.rfind(kUsageLine, 0), 0u);
  // The spaces are part of the check: 2, then 8 for the name, then 17 bring the description to
  // column 27.
  EXPECT_NE(help.find("\n  --strict                 make every warning"),
            std::string::npos);
  EXPECT_NE(help.find("\n  --version                show the version"),
            std::string::npos);
}

}  // namespace
}  // namespace app
