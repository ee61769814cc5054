// Warnings of a nightly run and --strict, through the built program: each
// warning is one line on standard error, naming the host path tried; with
// --strict the run fails with 65 and the previous list stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/process/child_process.h"
#include "platform/testing/host_test.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Folder = testing::ScratchFolder;

// Builds a small BBS in a scratch folder, spoils it in one way per table row, runs the built
// program on it and compares exit code, standard error and the list file with the row. WriteBbs
// lays down the sound starting state, a row's change then alters it, and the run comes last, so a
// change can overwrite or remove what WriteBbs wrote. This constant is written as ALL.TXT before
// each run; finding it unchanged afterwards is how the test tells that no new list was put in
// place.
constexpr const char* kPrevious = "the previous list\r\n";

// Reads in binary so that CR LF survives on every host. A file that won't open yields an empty
// string, which differs from kPrevious, so a deleted list is not taken for a kept one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Two areas under drive C:, a settings file with an area list, and a
// previous list.
void WriteBbs(const Folder& folder) {
  // The variable shares its name with the namespace, yet bbs::testing below still compiles: a name
  // before :: is looked up only among namespaces and types.
  bbs::testing::FixtureBbs bbs;
  // The test maps drive C: to the scratch folder, so this path is SL/DATA under it, where the rows
  // that remove files look.
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  for (const char* name : {"GAMES", "UPLOADS"}) {
    bbs::testing::FixtureArea area;
    area.name = name;
    area.path = "C:\\SL\\FILES\\";
    area.description = name;
    area.headerDescription = name;
    area.records = {{.name = "A.ZIP", .sizeBlocks = 8}};
    bbs.areas.push_back(area);
  }
  bbs::testing::WriteBbs(folder.Path(), bbs);
  folder.Write("AREAS.LST", "UPLOADS\r\nGAMES\r\n");
  // Eight lines in the same order as Settings() gives them: area list, list, header, an empty
  // line, N, N, archiver, archive name.
  folder.Write("WICKFOLD.CFG", "AREAS.LST\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  folder.Write("ALL.TXT", kPrevious);
}

// Makes a settings file that differs from the standard one in three lines. An empty argument
// leaves its line empty but present, since the lines count by position. The archive name is filled
// in only with an archiver: "exit 3" gives the last two lines "exit 3" and "ALL.ZIP".
std::string Settings(const std::string& area_list, const std::string& header,
                     const std::string& archiver) {
  return area_list + "\r\nALL.TXT\r\n" + header + "\r\n\r\nN\r\nN\r\n" + archiver +
         "\r\n" + (archiver.empty() ? "" : "ALL.ZIP") + "\r\n";
}

// Each row is run twice, without and with --strict, so the expected warnings are the same text and
// only the program's closing line, the exit code and the list may differ.
TEST(StrictProgram, EveryWarningFailsTheRunAndKeepsThePreviousList) {
  struct Case {
    const char* label;
    std::function<void(const Folder&)> change;  // after the standard BBS is written
    std::vector<std::string> arguments;         // after the options
    std::string drive;    // WICKFOLD_DRIVE_C under the folder ("" is the folder)
    std::string warning;  // standard error without --strict; <root> is the folder
    int plain_code;       // the exit code without --strict
    bool replaced;        // the list is put in place before the warning comes
  } cases[] = {
      {"area catalogue missing",
       [](const Folder& f) { fs::remove(fs::path(f.Path()) / "SL/DATA/FILEDIR.SL2"); },
       {},
       "",
       "Warning: cannot open the area catalogue C:\\SL\\DATA\\FILEDIR.SL2 "
       "(<root>/SL/DATA/FILEDIR.SL2); the list has no areas\n"
       "Warning: the area list file AREAS.LST names UPLOADS, which is no area; it is "
       "left "
       "out\n"
       "Warning: the area list file AREAS.LST names GAMES, which is no area; it is left "
       "out\n"
       "Warning: the area list file AREAS.LST names no area; listing every area\n",
       0,
       false},
      {"area file directory missing",
       [](const Folder& f) { fs::remove(fs::path(f.Path()) / "SL/FILES/GAMES.SL2"); },
       {},
       "",
       "Warning: cannot open the file directory of area GAMES, C:\\SL\\FILES\\GAMES.SL2 "
       "(<root>/SL/FILES/GAMES.SL2); the area is listed with no files\n",
       0,
       false},
      {"drive folder missing",
       [](const Folder&) {},
       {},
       "/NOPE",
       "Warning: WICKFOLD_DRIVE_C names <root>/NOPE, which is not a folder; nothing on "
       "drive C: can be found\n"
       "Warning: cannot open the area catalogue C:\\SL\\DATA\\FILEDIR.SL2 "
       "(<root>/NOPE/SL/DATA/FILEDIR.SL2); the list has no areas\n"
       "Warning: the area list file AREAS.LST names UPLOADS, which is no area; it is "
       "left "
       "out\n"
       "Warning: the area list file AREAS.LST names GAMES, which is no area; it is left "
       "out\n"
       "Warning: the area list file AREAS.LST names no area; listing every area\n",
       0,
       false},
      {"a name in the area list that is no area",
       [](const Folder& f) { f.Write("AREAS.LST", "UPLOADS\r\nGMAES\r\n\x1B[2J\r\n"); },
       {},
       "",
       "Warning: the area list file AREAS.LST names GMAES, which is no area; it is left "
       "out\n"
       "Warning: the area list file AREAS.LST names ^[[2J, which is no area; it is left "
       "out\n",
       0,
       false},
      {"arguments after the settings file",
       [](const Folder&) {},
       {"WICKFOLD.CFG", "--new=7", "more"},
       "",
       "Warning: ignoring the argument --new=7 after the settings file WICKFOLD.CFG "
       "(options go before it)\n"
       "Warning: ignoring the argument more after the settings file WICKFOLD.CFG\n",
       0,
       false},
      {"a header file that will not open",
       [](const Folder& f) { f.Write("WICKFOLD.CFG", Settings("", "HEAD.TXT", "")); },
       {},
       "",
       "Warning: cannot open the header file HEAD.TXT; the list has no header\n",
       0,
       false},
      {"settings with Unix line ends",
       [](const Folder& f) { f.Write("WICKFOLD.CFG", "\nALL.TXT\n\n\nN\nN\n\n\n"); },
       {},
       "",
       "Warning: the settings file WICKFOLD.CFG has line feeds without carriage returns; "
       "its lines must end with CR LF\n",
       1,
       false},
      {"archiver fails",
       [](const Folder& f) { f.Write("WICKFOLD.CFG", Settings("", "", "exit 3")); },
       {},
       "",
       "Warning: the archiver \"exit 3 ALL.ZIP\" ended with exit code 3\n",
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(strict ? "--strict" : "no option");
      // A new folder for each run: a list replaced by the run without --strict would otherwise be
      // the starting list of the strict one.
      Folder folder;
      WriteBbs(folder);
      c.change(folder);
      std::vector<std::string> arguments = c.arguments;
      // The option goes in front because the program ignores arguments after the settings file, as
      // one of the rows expects.
      if (strict) arguments.insert(arguments.begin(), "--strict");
      const testing::ProgramResult result =
          testing::RunProgram(WICKFOLD_EXE, arguments, folder.Path(),
                              {{"WICKFOLD_DRIVE_C", folder.Path() + c.drive},
                               {"ZORIV", std::nullopt},
                               {"COMSPEC", std::nullopt}});
      std::string warning = c.warning;
      // Host paths as the host spells them (backslashes on Windows).
      if (!platform::testing::PosixHost()) {
        // Only paths in brackets change: "(<root>/SL/DATA" becomes "(<root>\SL\DATA", up to the
        // closing bracket. The bare <root>/NOPE keeps its slash, being the variable's value as the
        // test set it. This must come before <root> is replaced, as the marker is what the search
        // finds.
        for (std::size_t at = 0; (at = warning.find("(<root>", at)) != std::string::npos;
             ++at)
          for (std::size_t i = at; i < warning.size() && warning[i] != ')'; ++i)
            if (warning[i] == '/') warning[i] = '\\';
      }
      for (std::size_t at; (at = warning.find("<root>")) != std::string::npos;)
        warning.replace(at, 6, folder.Path());
      const std::string list = ReadFile(fs::path(folder.Path()) / "ALL.TXT");
      // A row that fails even without --strict, here the one with code 1, expects the same result
      // from both runs, with no extra line from --strict.
      if (!strict || c.plain_code != 0) {
        EXPECT_EQ(result.exitCode, c.plain_code);
        EXPECT_EQ(result.err, warning);
        // Both sides must agree: code 0 requires a changed list, any other code the previous one.
        EXPECT_EQ(list == kPrevious, c.plain_code != 0);
      } else if (c.replaced) {
        EXPECT_EQ(result.exitCode, 65);
        EXPECT_EQ(
            result.err,
            warning + "wickfold: --strict: a warning came after the list was written\n");
        // The archiver runs once the list is in place, so --strict can still fail the run but the
        // new list stays.
        EXPECT_NE(list, kPrevious);
      } else {
        EXPECT_EQ(result.exitCode, 65);
        EXPECT_EQ(result.err,
                  warning + "wickfold: --strict: the new list was not put in place\n");
        EXPECT_EQ(list, kPrevious);
      }
      // Holds for every outcome, failed or not. The iterator does not descend, so only the folder
      // holding ALL.TXT is looked through.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  }
}

}  // namespace
}  // namespace app
