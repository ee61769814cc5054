/*
 * Turns the command line into a CommandLineParts and builds the help text, both from one table of
 * options. ParseOptions walks the arguments from left to right, finds each option's row and lets
 * the row's apply function check and store the value; the first problem ends the parse as a usage
 * error. What follows the options becomes the settings file and the extras. Parsing touches no
 * shared state: SetOptions puts the options into the run object, where TheOptions finds them.
 */
#include "app/options.h"

#include <cstddef>
#include <string>

#include "app/run_state.h"

namespace app {
namespace {

// A hundred years of days is as far back as --new reaches.
constexpr int kMostNewDays = 36525;
// A day is the longest an archiver may be given.
constexpr int kMostArchiveSeconds = 86400;

// One option. `short_name` is its one-letter form ("-o") or nullptr; `value`
// is the value's placeholder in the help ("DAYS") for an option that takes
// one, or nullptr for a plain switch. `apply` sets the option from its value
// ("" for a switch) and returns "" or what is wrong with the value.
struct OptionRow {
  const char* name;
  const char* short_name;
  const char* value;
  const char* help;  // "\n" starts another line of help under the first
  std::string (*apply)(Options& options, const std::string& value);
};

// The help lists the rows in this order. The lambdas capture nothing, so they convert to plain
// function pointers and the table can be constexpr.
constexpr OptionRow kOptionTable[] = {
    {"--strict", nullptr, nullptr,
     "make every warning a failure: the new list is not\n"
     "put in place, the old one stays, exit code 65",
     [](Options& o, const std::string&) {
       o.strict = true;
       return std::string();
     }},
    {"--new", nullptr, "DAYS",
     "list only the files dated no more than DAYS days\n"
     "before today (0: today's), and only the areas that\n"
     "have one: a list of new files (--new=7)",
     [](Options& o, const std::string& value) {
       // The length and digit tests must come before std::stoi, which throws on text without a
       // number or on one too large. Signs and blanks, which stoi would accept, fail the digit
       // test. Leading zeros count towards the length: 07 is 7, but 036525 has six characters and
       // is refused.
       if (value.empty() || value.size() > 5 ||
           value.find_first_not_of("0123456789") != std::string::npos ||
           std::stoi(value) > kMostNewDays)
         return std::string("DAYS is a number of days from 0 to 36525");
       o.newDays = std::stoi(value);
       return std::string();
     }},
    {"--format", "-f", "FORMAT",
     "the list's edition: text (the list, code page 437\n"
     "with DOS line ends; the default), utf8 (the same\n"
     "lines in UTF-8 with LF), html (one web page), json",
     [](Options& o, const std::string& value) {
       // The match is exact, so "HTML" is refused.
       if (value == "text")
         o.format = EditionFormat::kText;
       else if (value == "utf8")
         o.format = EditionFormat::kUtf8;
       else if (value == "html")
         o.format = EditionFormat::kHtml;
       else if (value == "json")
         o.format = EditionFormat::kJson;
       else
         return std::string("FORMAT is text, utf8, html or json");
       return std::string();
     }},
    {"--output", "-o", "FILE",
     "write the list to FILE (a host path) instead of\n"
     "the settings' list file, replaced the same way;\n"
     "- for standard output (messages on standard error)",
     [](Options& o, const std::string& value) {
       // An empty output stands for the settings' list file, so an empty value must not pass as if
       // the option had not been given.
       if (value.empty()) return std::string("FILE is empty");
       o.output = value;
       return std::string();
     }},
    {"--check", nullptr, nullptr,
     "read all a run reads, write nothing (no list, no\n"
     "archive), and report the drives, settings, areas\n"
     "and warnings; exit code 65 where --strict fails",
     [](Options& o, const std::string&) {
       o.check = true;
       return std::string();
     }},
    {"--no-archive", nullptr, nullptr,
     "do not run the archiver of settings lines 7 and 8",
     [](Options& o, const std::string&) {
       o.noArchive = true;
       return std::string();
     }},
    {"--archive-timeout", nullptr, "SECS",
     "end the archiver (and all it started) when it has\n"
     "not finished in SECS seconds (1 to 86400)",
     [](Options& o, const std::string& value) {
       // The same guard before std::stoi as for --new. Zero is refused because 0 in
       // archiveTimeoutSeconds already means no limit.
       if (value.empty() || value.size() > 5 ||
           value.find_first_not_of("0123456789") != std::string::npos ||
           std::stoi(value) < 1 || std::stoi(value) > kMostArchiveSeconds)
         return std::string("SECS is a number of seconds from 1 to 86400");
       o.archiveTimeoutSeconds = std::stoi(value);
       return std::string();
     }},
    {"--dosbox-conf", nullptr, "FILE",
     "map the drives that the mount commands of this\n"
     "DOSBox configuration's [autoexec] section mount",
     [](Options& o, const std::string& value) {
       if (value.empty()) return std::string("the file name is empty");
       o.dosboxConf = value;
       return std::string();
     }},
};

// Counts from the start of the line, the two leading blanks included. The longest left part,
// "--archive-timeout=SECS", ends at 24 and so still leaves three blanks.
constexpr std::size_t kHelpColumn = 27;

// Takes the name with its dashes but without "=VALUE". The result points into the static table, so
// it stays valid; nullptr means no such option.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptionTable)
    if (name == row.name) return &row;
  return nullptr;
}

// Only the very argument "-o" or "-f" is a short option (its value the next
// argument): any other argument that starts with one dash is a file name.
const OptionRow* FindShortOption(std::string_view argument) {
  // The nullptr test must come first: comparing a string_view with a null char pointer would read
  // through it.
  for (const OptionRow& row : kOptionTable)
    if (row.short_name != nullptr && argument == row.short_name) return &row;
  return nullptr;
}

std::string HelpEntry(const std::string& left, std::string_view help) {
  std::string text = "  " + left;
  // The sizes are unsigned, so the comparison keeps the subtraction from wrapping when the left
  // part reaches the column; one blank then separates the two. For "-o, --output=FILE" the text is
  // 19 long and gets 8 blanks.
  text.append(text.size() < kHelpColumn ? kHelpColumn - text.size() : 1, ' ');
  for (char c : help) {
    text += c;
    if (c == '\n') text.append(kHelpColumn, ' ');
  }
  return text + "\n";
}

std::string BuildHelp() {
  std::string text =
      std::string(kUsageLine) +
      "Writes the file list of a Searchlight BBS from its configuration, area\n"
      "catalogue and file directories.\n"
      "\n";
  text += HelpEntry("settings-file",
                    "the settings file to read (default WICKFOLD.CFG\n"
                    "in the current folder)");
  for (const OptionRow& row : kOptionTable) {
    // Gives "-o, --output=FILE" for a row with both forms and a value, and the bare "--strict" for
    // a switch.
    std::string left = row.short_name ? std::string(row.short_name) + ", " : "";
    left += row.name;
    if (row.value) left += std::string("=") + row.value;
    text += HelpEntry(left, row.help);
  }
  text += HelpEntry("-h, --help, /?", "show this help (as the only argument)");
  text += HelpEntry("--version", "show the version (as the only argument)");
  text +=
      "\n"
      "Options come before the settings file (\"--\" ends them); an option's value\n"
      "may also be the next argument (--new 7, -o FILE). The settings file has\n"
      "eight lines: area list file, list file, header file, footer file, sort\n"
      "order (N, D or T), reverse (Y), archiver command, archive name. Warnings go\n"
      "to standard error, one line each.\n"
      "Exit code 0: the list was written; 1: no list was made (configuration or\n"
      "settings); 64: a faulty command line; 65: --strict or --check and a warning.\n"
      "\n"
      "A nightly pair of runs: the whole list (packed by the archiver), then the\n"
      "week's new files as a web page for the BBS's site:\n"
      "  wickfold\n"
      "  wickfold --new=7 --format=html --output=/var/www/bbs/new.html --no-archive\n"
      "\n"
      "Environment:\n"
      "  ZORIV                    the BBS's home directory, searched for CONFIG.SL2\n"
      "                           when the current folder has none\n"
      "  COMSPEC                  the command interpreter that runs the archiver\n"
      "  WICKFOLD_DRIVE_<letter>  the folder that stands for DOS drive <letter>:\n"
      "  WICKFOLD_DOSBOX_CONF     a DOSBox configuration, as --dosbox-conf names one\n"
      "\n"
      "See wickfold(1) (man wickfold) for the settings file, messages and exit codes.\n";
  return text;
}

}  // namespace

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be local to this file.
const char* const kUsageLine = "Usage: wickfold [options] [settings-file]\n";

const std::string& HelpText() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::string text = BuildHelp();
  return text;
}

std::optional<std::string> OptionValue(std::string_view argument, std::string_view name) {
  // The size test comes first so that the index of the character after the name is in range. That
  // character must be "=", which keeps "--newer=7" from passing as --new.
  if (argument.size() <= name.size() || argument.substr(0, name.size()) != name ||
      argument[name.size()] != '=')
    return std::nullopt;
  // Only the "=" right after the name separates: "--new=a=b" gives "a=b". "--new=" gives an empty
  // string, which is a value and differs from nullopt.
  return std::string(argument.substr(name.size() + 1));
}

CommandLineParts ParseOptions(const std::vector<std::string>& arguments) {
  CommandLineParts parts;
  // "-h" and "/?" count only when alone. Among other arguments neither begins with two dashes, so
  // the loop below takes them as file names.
  if (arguments.size() == 1) {
    const std::string& only = arguments.front();
    if (only == "-h" || only == "--help" || only == "/?") {
      parts.action = CommandLineParts::Action::kHelp;
      return parts;
    }
    if (only == "--version") {
      parts.action = CommandLineParts::Action::kVersion;
      return parts;
    }
  }
  // Returns a copy of parts in which options applied before the fault stay set, so a caller must
  // look at action before using them.
  auto usage_error = [&parts](std::string error) {
    parts.action = CommandLineParts::Action::kUsageError;
    parts.error = std::move(error);
    return parts;
  };
  // Index of the argument being read. An option that takes the following argument as its value
  // moves it once more; after the loop it marks the settings file, if there is one.
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (const OptionRow* row = FindShortOption(argument)) {
      // Testing for a following argument here keeps the ++next below in range. The message relies
      // on each row with a short form also having a value placeholder, since appending a null
      // pointer to a string is undefined.
      if (next + 1 == arguments.size())
        return usage_error(argument + " needs a value: " + argument + " " + row->value);
      std::string problem = row->apply(parts.options, arguments[++next]);
      if (!problem.empty()) return usage_error(argument + ": " + problem);
      continue;
    }
    // The first argument without two leading dashes, "-" and "" included, ends the options and is
    // left for the settings file.
    if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) break;
    if (argument == "--") {
      // The break skips the loop's own increment, so this step is what keeps "--" itself from
      // becoming the settings file.
      ++next;
      break;
    }
    // Ends the parse at once without looking at later arguments. A fault before it has already
    // returned: "--strict --help" shows the help, "--xyz --help" is a usage error.
    if (argument == "--help" || argument == "--version") {
      parts.action = argument == "--help" ? CommandLineParts::Action::kHelp
                                          : CommandLineParts::Action::kVersion;
      return parts;
    }
    const std::size_t equals = argument.find('=');
    // Without "=", equals is npos and substr takes the whole argument.
    const std::string name = argument.substr(0, equals);
    // These two have no row in the table, so without this test "--help=1" would be called an
    // unknown option.
    if (name == "--help" || name == "--version")
      return usage_error(name + " takes no value");
    const OptionRow* row = FindOption(name);
    if (row == nullptr) return usage_error("unknown option " + name);
    std::string value;
    if (row->value) {
      // The value follows "=", or is the next argument whatever it is.
      std::optional<std::string> given = OptionValue(argument, name);
      // In "--new 7" this moves next onto "7", and the loop then steps past it. In "--format=
      // json" the empty text after "=" already counts as given, so "json" is not taken.
      if (!given && equals == std::string::npos && next + 1 < arguments.size())
        given = arguments[++next];
      if (!given) return usage_error(name + " needs a value: " + name + "=" + row->value);
      value = *given;
    } else if (equals != std::string::npos) {
      return usage_error(name + " takes no value");
    }
    std::string problem = row->apply(parts.options, value);
    if (!problem.empty()) return usage_error(name + ": " + problem);
  }
  // The increment leaves next at the first extra argument. With nothing left, settingsFile stays
  // unset, which differs from an empty name that was given, and extra becomes an empty range.
  if (next < arguments.size()) parts.settingsFile = arguments[next++];
  parts.extra.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                     arguments.end());
  return parts;
}

// Both work on the options held by TheRun(). ParseOptions does not call SetOptions, so its result
// takes effect only once a caller passes it on.
const Options& TheOptions() { return TheRun().options; }
void SetOptions(const Options& options) { TheRun().options = options; }

}  // namespace app
