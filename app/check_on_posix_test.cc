// --check through the built program: what a run would read, reported on
// standard output, with nothing written; its exit code is what a --strict
// run would end with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Folder = testing::ScratchFolder;

constexpr const char* kPrevious = "the previous list\r\n";

// Three areas under drive C:, an area list that leaves the sysop's out, an
// archiver, and a previous list.
void WriteBbs(const Folder& folder, const std::string& header) {
  bbs::testing::FixtureBbs bbs;
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  for (const char* name : {"GAMES", "SYSOP", "UPLOADS"}) {
    bbs::testing::FixtureArea area;
    area.name = name;
    area.path = "C:\\SL\\FILES\\";
    area.description = name;
    area.headerDescription = name;
    // Sizes count blocks of 128 bytes: 8 + 2 blocks make the 1,280 bytes reported for UPLOADS, and
    // the extra block of C.ZIP brings GAMES to 1,408.
    area.records = {{.name = "A.ZIP", .sizeBlocks = 8},
                    {.name = "B.ZIP", .sizeBlocks = 2}};
    if (std::string(name) == "GAMES")
      area.records.push_back({.name = "C.ZIP", .sizeBlocks = 1});
    bbs.areas.push_back(area);
  }
  bbs::testing::WriteBbs(folder.Path(), bbs);
  // The catalogue has GAMES first, while this file names UPLOADS first and omits SYSOP, so the
  // report shows whether the order really comes from the area list.
  folder.Write("SL/AREAS.LST", "UPLOADS\nGAMES\n");
  folder.Write("SL/ALL.TXT", kPrevious);
  folder.Write("WICKFOLD.CFG", "C:\\SL\\AREAS.LST\r\nC:\\SL\\ALL.TXT\r\n" + header +
                                   "\r\n\r\nD\r\nY\r\necho packed\r\nALL\r\n");
}

// Directory iteration has no fixed order, so the names are sorted to make two calls comparable.
// The result holds paths only, not what the files contain.
std::vector<std::string> Tree(const Folder& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path()))
    names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// With no header named there is nothing to warn about and the code is 0. A header that does not
// exist gives one warning, and then the verdict and the exit code both have to say 65.
TEST(CheckProgram, ReportsWhatARunWouldReadAndWritesNothing) {
  struct Case {
    const char* label;
    std::string header;  // settings line 3
    std::vector<std::string> arguments;
    int code;
    std::string header_line;
    std::string warnings;
    std::string verdict;
  } cases[] = {
      {"clean",
       "",
       {"--check"},
       0,
       "(none)",
       "  none\n",
       "A --strict run would pass (exit code 0).\n"},
      {"a warning, with --strict too",
       "C:\\SL\\HEAD.TXT",
       {"--strict", "--check"},
       65,
       "C:\\SL\\HEAD.TXT (<root>/SL/HEAD.TXT)",
       "  Warning: cannot open the header file C:\\SL\\HEAD.TXT (<root>/SL/HEAD.TXT); "
       "the "
       "list has no header\n",
       "A --strict run would fail: each warning above fails it (exit code 65).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Folder folder;
    WriteBbs(folder, c.header);
    // Taken after the fixture is written and before the program runs, so a file the check adds or
    // removes shows up as a difference.
    const std::vector<std::string> before = Tree(folder);
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, c.arguments, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", folder.Path()},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    const std::string root = folder.Path();
    std::string expected =
        "Wickfold check: everything a run reads was read; nothing was written.\n"
        "\n"
        "Drives:\n"
        "  C: <root> (WICKFOLD_DRIVE_C)\n"
        "\n"
        "Settings (WICKFOLD.CFG, in <root>/):\n"
        "  1 area list:  C:\\SL\\AREAS.LST (<root>/SL/AREAS.LST)\n"
        "  2 list:       C:\\SL\\ALL.TXT (<root>/SL/ALL.TXT)\n"
        "  3 header:     " +
        c.header_line +
        "\n"
        "  4 footer:     (none)\n"
        "  5 sort order: D (Date)\n"
        "  6 reverse:    yes\n"
        "  7 archiver:   echo packed\n"
        "  8 archive:    ALL\n"
        "\n"
        "Areas, in list order:\n"
        "  UPLOADS: 2 files, 1,280 bytes (UPLOADS)\n"
        "  GAMES: 3 files, 1,408 bytes (GAMES)\n"
        "  2 areas, 5 files, 2,688 bytes\n"
        "\n"
        "Areas the area list leaves out:\n"
        "  SYSOP\n"
        "\n"
        "Warnings:\n" +
        c.warnings + "\n" + c.verdict;
    // The scratch folder's name differs from run to run, so it is put in for the 6 characters of
    // "<root>" until none is left.
    for (std::size_t at; (at = expected.find("<root>")) != std::string::npos;)
      expected.replace(at, 6, root);
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    // No list, no temporary, no archive: the folders are as they were.
    EXPECT_EQ(Tree(folder), before);
    // The comparison of the trees sees names only; a list rewritten in place is caught here.
    EXPECT_EQ(ReadFile(root + "/SL/ALL.TXT"), kPrevious);
  }
}

// What ends a run ends a check the same way, before any report.
TEST(CheckProgram, ARunThatWouldStopStopsTheCheckAlike) {
  Folder folder;
  WriteBbs(folder, "");
  // Without write permission the list is still there but cannot be replaced, which ends the check
  // with code 5 and no report text before the error.
  fs::permissions(folder.Path() + "/SL/ALL.TXT", fs::perms::owner_read);
  const testing::ProgramResult read_only =
      testing::RunProgram(WICKFOLD_EXE, {"--check"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}});
  EXPECT_EQ(read_only.exitCode, 5);
  EXPECT_EQ(read_only.out, "Fatal error 5: file access denied on C:\\SL\\ALL.TXT\n");
  // The list is still read-only at this point, yet the code is 1 and not 5: the missing CONFIG.SL2
  // is met before the list is tried.
  fs::remove(folder.Path() + "/CONFIG.SL2");
  const testing::ProgramResult no_config =
      testing::RunProgram(WICKFOLD_EXE, {"--check"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}});
  EXPECT_EQ(no_config.exitCode, 1);
  EXPECT_EQ(no_config.out, "Error opening CONFIG.SL2\n");
}

}  // namespace
}  // namespace app
