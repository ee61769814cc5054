/*
 * Runs ReadSettings on small files written to a scratch folder and checks the console text, the
 * exit code and the settings that result. The first two tests cover reads that stop the run, the
 * rest reads that complete. The settings live in the run's shared state, so ReadFrom resets them
 * before a read, and the tests look at TheSettings() only after an exit code of 0. Files are built
 * from Lines, from kValid with parts replaced, or byte by byte where the line ends themselves
 * matter.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/testing/program_runner.h"
#include "platform/process/exit.h"

namespace app {
namespace {

using testing::RecordingConsole;
using testing::ScratchFolder;

// Eight CR LF lines.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Other tests cut this text by position: its last ten bytes must stay "allfiles" with CR LF, and
// each of the eight lines must end in CR LF for ProcessesEachLine to find it.
const std::string kValid =
    Lines({"AREAS.LST   ; the areas to list", "c:\\bbs\\allfiles.txt", "", "footer.txt",
           "Date", "yes", "pack -a", "allfiles"});

// The code is 0 when all eight lines were read and 1 when a settings error stopped the run.
struct Outcome {
  int code;
  std::string console;
};

// Reads the settings from a file holding `content` (none when null), with
// the given command line, in a scratch folder.
Outcome ReadFrom(const char* file_name, const std::string* content,
                 const std::vector<std::string>& arguments = {}) {
  ScratchFolder folder;
  if (content) folder.Write(file_name, *content);
  RecordingConsole console;
  // A read that stops never assigns the run's settings, so without this reset the values of an
  // earlier case would still stand there.
  MutableSettingsForTest() = Settings{};
  // Needed with no arguments too: it puts the default file name back after a case that named
  // another file.
  SetCommandLine(arguments);
  // Halt does not return to ReadSettings; its exit code comes back here as a value, so one test
  // can go through many stopping cases.
  const int code = platform::RunWithExitSteps([] { ReadSettings(); });
  return {code, console.Text()};
}

TEST(ReadSettings, StopsWithItsMessageAndExitCodeOne) {
  const std::string not_complete = "WICKFOLD.CFG is not complete.\n";
  const std::string line2 = "Line 2 of WICKFOLD.CFG has an error.\n";
  const std::string line5 = "Line 5 of WICKFOLD.CFG has an error.\n";
  struct Case {
    const char* label;
    std::string content;
    std::string message;
  } cases[] = {
      {"seven lines and nothing after", Lines({"a", "b", "c", "d", "N", "y", "g"}),
       not_complete},
      {"empty file", "", not_complete},
      {"line 1 only", "AREAS\r\n", not_complete},
      {"line 2 empty then nothing", "AREAS\r\n\r\n", line2},
      {"line 2 only a comment", Lines({"", "; the list", "", "", "N", "", "", ""}),
       line2},
      {"line 2 only spaces", Lines({"", "    ", "", "", "N", "", "", ""}), line2},
      {"line 5 X", Lines({"", "L", "", "", "X", "", "", ""}), line5},
      {"line 5 empty then nothing", Lines({"", "L", "", "", ""}), line5},
      {"line 5 comment", Lines({"", "L", "", "", ";N", "", "", ""}), line5},
      {"line 5 tab-led", Lines({"", "L", "", "", "\tN", "", "", ""}), line5},
      {"Ctrl-Z after line 5",
       Lines({"", "L", "", "", "N"}) + "\x1A" + Lines({"", "", ""}), not_complete},
      {"lone line feeds are no line ends where a CR ends a line",
       "A\nL\n\nN\nY\nP\nQ\nR\r\n", not_complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = ReadFrom("WICKFOLD.CFG", &c.content);
    EXPECT_EQ(outcome.console, c.message);
    EXPECT_EQ(outcome.code, 1);
  }
}

TEST(ReadSettings, MissingFileNamedAsTyped) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "Couldn't find WICKFOLD.CFG\n"},
      {{"c:\\bbs\\list.cfg"}, "Couldn't find c:\\bbs\\list.cfg\n"},
      {{"Other.Cfg", "ignored"}, "Couldn't find Other.Cfg\n"},
      // A name typed in UTF-8 is shown in its characters, a stray byte in hex.
      {{"Gr\xC3\xBC\xC3\x9F"
        "e.cfg"},
       "Couldn't find Gr\xC3\xBC\xC3\x9F"
       "e.cfg\n"},
      {{"Gr\xFC"
        "e.cfg"},
       "Couldn't find Gr\\xFC"
       "e.cfg\n"},
      // The name holds 255 characters, like every text.
      {{std::string(300, 'q')}, "Couldn't find " + std::string(255, 'q') + "\n"},
  };
  for (const Case& c : cases) {
    // With null content the folder holds no settings file, so the first argument, or the default
    // name without one, decides the message; a second argument plays no part.
    const Outcome outcome = ReadFrom("WICKFOLD.CFG", nullptr, c.arguments);
    EXPECT_EQ(outcome.console, c.message);
    EXPECT_EQ(outcome.code, 1);
  }
  // A file that is there but named differently by the argument is not found,
  // and the messages name the argument.
  const std::string short_file = "x\r\n";
  EXPECT_EQ(ReadFrom("My.Cfg", &short_file, {"My.Cfg"}).console,
            "My.Cfg is not complete.\n");
}

TEST(ReadSettings, ReadsTheSampleFile) {
  const Outcome outcome = ReadFrom("WICKFOLD.CFG", &kValid);
  ASSERT_EQ(outcome.code, 0) << outcome.console;
  EXPECT_EQ(outcome.console, "");
  const Settings& s = TheSettings();
  EXPECT_EQ(s.AreaListFile, "AREAS.LST");
  EXPECT_EQ(s.ListFile, "C:\\BBS\\ALLFILES.TXT");
  EXPECT_EQ(s.HeaderFile, "");
  EXPECT_EQ(s.FooterFile, "FOOTER.TXT");
  EXPECT_EQ(s.SortType, SortOrder::kDate);
  EXPECT_TRUE(s.ReverseSort);
  EXPECT_EQ(s.ArchiveCommand, "PACK -A");
  EXPECT_EQ(s.ArchiveName, "ALLFILES");
  EXPECT_EQ(s.ArchiveCommandAsWritten, "pack -a");
  EXPECT_EQ(s.ArchiveNameAsWritten, "allfiles");
}

// One line of an otherwise valid file replaced; the check looks at the result.
TEST(ReadSettings, ProcessesEachLine) {
  // Two different letters show which end is lost: the 255 b's stay and the 45 c's go.
  const std::string long_line = std::string(255, 'b') + std::string(45, 'c');
  // 300 characters: the cut to 255 leaves 250 a's, " ; " and two z's; dropping the comment leaves
  // one trailing space, and trimming that gives 250.
  const std::string cut_then_trimmed =
      std::string(250, 'a') + " ; " + std::string(47, 'z');
  struct Case {
    const char* label;
    int line;  // 1..8
    std::string text;
    std::function<bool(const Settings&)> check;
  } cases[] = {
      {"sort name", 5, "name",
       [](const Settings& s) { return s.SortType == SortOrder::kName; }},
      {"sort n", 5, "n",
       [](const Settings& s) { return s.SortType == SortOrder::kName; }},
      {"sort Names", 5, "Names",
       [](const Settings& s) { return s.SortType == SortOrder::kName; }},
      {"sort D", 5, "D",
       [](const Settings& s) { return s.SortType == SortOrder::kDate; }},
      {"sort t spaced", 5, "  t  ; times",
       [](const Settings& s) { return s.SortType == SortOrder::kDownloads; }},
      {"reverse Y", 6, "Y", [](const Settings& s) { return s.ReverseSort; }},
      {"reverse y", 6, "y", [](const Settings& s) { return s.ReverseSort; }},
      {"reverse Yes", 6, "  Yes", [](const Settings& s) { return s.ReverseSort; }},
      {"reverse no", 6, "no", [](const Settings& s) { return !s.ReverseSort; }},
      {"reverse N", 6, "N", [](const Settings& s) { return !s.ReverseSort; }},
      {"reverse empty", 6, "", [](const Settings& s) { return !s.ReverseSort; }},
      {"reverse tab Y", 6, "\tY", [](const Settings& s) { return !s.ReverseSort; }},
      {"comment-only line", 1, "; nothing",
       [](const Settings& s) { return s.AreaListFile.empty(); }},
      {"tabs stay, a-z only upper-cased", 1, "\tarea\x84s.lst\t ",
       [](const Settings& s) { return s.AreaListFile == "\tAREA\x84S.LST\t"; }},
      {"300 characters keep 255", 1, long_line,
       [](const Settings& s) { return s.AreaListFile == std::string(255, 'B'); }},
      {"cut to 255, then comment and spaces", 3, cut_then_trimmed,
       [](const Settings& s) { return s.HeaderFile == std::string(250, 'A'); }},
      {"empty eighth line", 8, "",
       [](const Settings& s) {
         return s.ArchiveName.empty() && s.ArchiveCommand == "PACK -A";
       }},
      {"case kept as written", 7, " Pack -a ; note",
       [](const Settings& s) {
         return s.ArchiveCommand == "PACK -A" && s.ArchiveCommandAsWritten == "Pack -a";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string content;
    std::size_t start = 0;
    for (int n = 1; n <= 8; ++n) {
      const std::size_t end = kValid.find("\r\n", start);
      content += (n == c.line ? c.text : kValid.substr(start, end - start)) + "\r\n";
      start = end + 2;
    }
    const Outcome outcome = ReadFrom("WICKFOLD.CFG", &content);
    ASSERT_EQ(outcome.code, 0) << outcome.console;
    EXPECT_TRUE(c.check(TheSettings()));
  }
}

TEST(ReadSettings, LineEndsAndTheEndOfTheFile) {
  struct Case {
    const char* label;
    std::string content;
    std::string archive_name;
  } cases[] = {
      {"last line without a line break", kValid.substr(0, kValid.size() - 2), "ALLFILES"},
      {"carriage returns alone", "A\rL\r\r\rN\rY\rP\rname\r", "NAME"},
      {"Ctrl-Z inside the eighth line",
       kValid.substr(0, kValid.size() - 6) + "\x1A"
                                             "es\r\n",
       "ALLF"},
      {"lines after the eighth are not read", kValid + "Ninth\r\n\x1A garbage",
       "ALLFILES"},
      {"a lone line feed is a character",
       kValid.substr(0, kValid.size() - 10) + "all\nfiles", "ALL\nFILES"},
      {"Unix line ends", "A\nL\n\n\nN\nY\nP\nname\n", "NAME"},
      {"Unix line ends, no break after the eighth line", "A\nL\n\n\nN\nY\nP\nname",
       "NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = ReadFrom("WICKFOLD.CFG", &c.content);
    ASSERT_EQ(outcome.code, 0) << outcome.console;
    EXPECT_EQ(TheSettings().ArchiveName, c.archive_name);
  }
}

}  // namespace
}  // namespace app
