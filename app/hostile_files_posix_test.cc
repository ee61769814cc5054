// The built program among files and folders others may have prepared: planted
// links and files where the list is written, old temporaries, paths in the
// host data that lead elsewhere, pipes where host files should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/testing/program_runner.h"
#include "host/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One area with one file, under the folder, reached through drive C:.
host::testing::FixtureBbs OneAreaBbs() {
  host::testing::FixtureBbs bbs;
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  host::testing::FixtureArea area;
  area.name = "UPLOADS";
  area.path = "C:\\SL\\FILES\\";
  area.description = "Uploads";
  area.headerDescription = "New uploads";
  host::testing::FixtureFile file;
  file.name = "A.ZIP";
  file.sizeBlocks = 8;
  area.records = {file};
  bbs.areas = {area};
  return bbs;
}

// Runs the program in the folder; with a shell line, through /bin/sh -c
// line, which ends by exec'ing the program (so "$$" in the line is the
// program's process number).
testing::ProgramResult RunWickfold(const testing::ScratchFolder& folder,
                                   const std::string& shell_line = "") {
  std::vector<std::string> arguments;
  std::string program = WICKFOLD_EXE;
  if (!shell_line.empty()) {
    arguments = {"-c", shell_line + " && exec \"$0\"", program};
    program = "/bin/sh";
  }
  return testing::RunProgram(program, arguments, folder.Path(),
                             {{"WICKFOLD_DRIVE_C", folder.Path()},
                              {"ZORIV", std::nullopt},
                              {"COMSPEC", std::nullopt}});
}

bool WholeList(const fs::path& path) {
  return ReadFile(path).find("For a total of 1 files using 1,024 bytes") !=
         std::string::npos;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Older versions wrote the list to "<list>.<process number>.$$$", a name
// another account could foresee and prepare: a link there would have had the
// list written through it. Whatever stands under that name now is left alone.
TEST(HostileFilesPosix, APlantedLinkOrFileUnderTheOldTemporaryNameIsLeftAlone) {
  struct Case {
    const char* what;
    std::string plant;  // shell commands run with the program's process number
  } cases[] = {
      {"a link to another file", "ln -s VICTIM.TXT \"ALL.TXT.$$\".'$$$'"},
      {"a file of its own", "printf planted > \"ALL.TXT.$$\".'$$$'"},
      {"a link where a long list name's temporary went",
       "ln -s VICTIM.TXT \"WICKFOLD.$$\".'$$$'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    const fs::path root(folder.Path());
    host::testing::WriteBbs(folder.Path(), OneAreaBbs());
    folder.Write("WICKFOLD.CFG", kSettings);
    folder.Write("VICTIM.TXT", "secret\n");
    fs::permissions(root / "VICTIM.TXT", fs::perms::owner_read | fs::perms::owner_write);
    folder.Write("ALL.TXT", "the previous list\r\n");

    const testing::ProgramResult result = RunWickfold(folder, c.plant);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(WholeList(root / "ALL.TXT"));
    EXPECT_FALSE(fs::is_symlink(root / "ALL.TXT"));
    EXPECT_EQ(ReadFile(root / "VICTIM.TXT"), "secret\n");
    EXPECT_EQ(fs::status(root / "VICTIM.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    int planted = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
      if (entry.path().extension() != ".$$$") continue;
      ++planted;
      if (fs::is_symlink(entry.symlink_status())) {
        EXPECT_EQ(fs::read_symlink(entry.path()), "VICTIM.TXT");
      } else {
        EXPECT_EQ(ReadFile(entry.path()), "planted");
      }
    }
    EXPECT_EQ(planted, 1) << "the planted name is still there, and no other";
  }
}

// A temporary a killed run left (older versions always named theirs) goes at
// the next run in that folder once it is a day old; nothing else does.
TEST(HostileFilesPosix, StaleTemporariesOfTheListGoAndNothingElse) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  host::testing::WriteBbs(folder.Path(), OneAreaBbs());
  folder.Write("WICKFOLD.CFG", kSettings);
  folder.Write("VICTIM.TXT", "secret\n");
  const std::set<std::string> stale = {"ALL.TXT.4242.$$$", "ALL.TXT.0A1B2C3D4E5F.$$$",
                                       "WICKFOLD.77.$$$"};
  const std::set<std::string> kept = {
      "ALL.TXT.999.$$$",     // not a day old
      "OTHER.TXT.4242.$$$",  // another list's
      "ALL.TXT.BAK.$$$",     // not a name Wickfold makes
      "ALL.TXT.4243.$$",     // nor this
      "ALL.TXT.4244.$$$",    // a link, stale itself
      "ALL.TXT.4245.$$$",    // a folder
      "ALL.TXT.4246.$$$",    // another account's (when run as root)
  };
  for (const std::string& name : stale) folder.Write(name, "left over");
  for (const std::string& name : kept) {
    if (name == "ALL.TXT.4244.$$$")
      fs::create_symlink("VICTIM.TXT", root / name);
    else if (name == "ALL.TXT.4245.$$$")
      fs::create_directory(root / name);
    else
      folder.Write(name, "keep");
  }
  const bool root_user = geteuid() == 0;
  if (root_user) {
    ASSERT_EQ(chown((root / "ALL.TXT.4246.$$$").c_str(), 65534, 65534), 0);
  }
  for (const std::set<std::string>* names : {&stale, &kept}) {
    for (const std::string& name : *names) {
      if (name == "ALL.TXT.999.$$$") continue;
      // Of a link, the link itself.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 48 * 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (root / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
          << name;
    }
  }

  const testing::ProgramResult result = RunWickfold(folder);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(WholeList(root / "ALL.TXT"));
  const std::set<std::string> left = Names(root);
  for (const std::string& name : stale) EXPECT_EQ(left.count(name), 0u) << name;
  for (const std::string& name : kept) {
    if (name == "ALL.TXT.4246.$$$" && !root_user) continue;
    EXPECT_EQ(left.count(name), 1u) << name;
  }
  EXPECT_EQ(ReadFile(root / "VICTIM.TXT"), "secret\n");
}

}  // namespace
}  // namespace app
