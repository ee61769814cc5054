// The built program among files and folders others may have prepared: planted
// links and files where the list is written, old temporaries, paths in the
// host data that lead elsewhere, pipes where host files should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "support/text.h"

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

// Whether a task (/proc/PID, or /proc/self/task/TID for a thread) sleeps
// in the given system call: the kernel holds it there until something
// outside it happens.
bool SleepsIn(const std::string& task, long call) {
  std::string stat;
  std::getline(std::ifstream(task + "/stat"), stat);
  const std::size_t name_end = stat.rfind(')');  // the state follows the name
  if (name_end == std::string::npos || name_end + 2 >= stat.size() ||
      stat[name_end + 2] != 'S')
    return false;
  long number = -1;
  std::ifstream(task + "/syscall") >> number;  // "running" reads as no number
  return number == call;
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

// "<list>.<process number>.$$$" is a name another account can foresee and
// prepare: a list written to it would go through a link planted there. The
// list's temporary is made new under a name nobody can guess, so whatever
// stands under the foreseeable name is left alone.
TEST(HostileFilesPosix, APlantedLinkOrFileUnderAForeseeableTemporaryNameIsLeftAlone) {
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
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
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

// A list that is a link is written to the file it points at (the
// operator's own arrangement), but not when another account made the link to
// a file that is not its own: a root run would otherwise replace any file.
TEST(HostileFilesPosix, AListLinkOfAnotherAccountToAFileNotItsOwnIsReplacedItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another account";
  struct Case {
    const char* what;
    uid_t file_owner;
    bool followed;
  } cases[] = {
      {"to root's file", 0, false},
      {"to a file of the link's own account", 65534, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    const fs::path root(folder.Path());
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
    folder.Write("WICKFOLD.CFG", kSettings);
    folder.Write("TARGET.TXT", "secret\n");
    ASSERT_EQ(chown((root / "TARGET.TXT").c_str(), c.file_owner, c.file_owner), 0);
    fs::permissions(root / "TARGET.TXT", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("TARGET.TXT", root / "ALL.TXT");
    ASSERT_EQ(lchown((root / "ALL.TXT").c_str(), 65534, 65534), 0);

    const testing::ProgramResult result = RunWickfold(folder);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    if (c.followed) {
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(fs::is_symlink(root / "ALL.TXT"));
      EXPECT_TRUE(WholeList(root / "TARGET.TXT"));
    } else {
      EXPECT_EQ(result.err,
                "Warning: the list ALL.TXT is a link another account made to a file that "
                "is not its own; the link itself is replaced by the list\n");
      EXPECT_FALSE(fs::is_symlink(root / "ALL.TXT"));
      EXPECT_TRUE(WholeList(root / "ALL.TXT"));
      EXPECT_EQ(ReadFile(root / "TARGET.TXT"), "secret\n");
      struct stat info;
      ASSERT_EQ(stat((root / "ALL.TXT").c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, 0u) << "the list is not given away";
    }
  }
}

// A run killed outright (SIGKILL, no handler runs) while the list is
// written leaves no temporary behind, and the old list whole.
TEST(HostileFilesPosix, ARunKilledOutrightLeavesNoTemporary) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::FixtureBbs bbs = bbs::testing::OneAreaBbs();
  bbs.config.nodeCount = 2;  // the header lock another node holds is waited for
  bbs::testing::WriteBbs(folder.Path(), bbs);
  folder.Write("WICKFOLD.CFG", kSettings);
  folder.Write("ALL.TXT", "the previous list\r\n");
  const std::string directory = folder.Path() + "/SL/FILES/UPLOADS.SL2";
  const int held = testing::HoldHeaderLock(directory);
  ASSERT_GE(held, 0);
  // The list is begun before the first area is read: once the run has the
  // directory open it waits on the lock with the new list open.
  const testing::ProgramResult result =
      testing::RunProgram(WICKFOLD_EXE, {}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}},
                          testing::HoldsOpen(directory), SIGKILL);
  close(held);
  EXPECT_TRUE(result.interrupted) << "the run was never seen waiting";
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_EQ(ReadFile(root / "ALL.TXT"), "the previous list\r\n");
  EXPECT_EQ(Names(root),
            (std::set<std::string>{"ALL.TXT", "CONFIG.SL2", "SL", "WICKFOLD.CFG"}));
}

// A named temporary a killed run left (its token letters and digits, or a
// process number) goes at the next run in that folder once it is a day old,
// older than any run that could still be writing it. Nothing else goes.
TEST(HostileFilesPosix, StaleTemporariesOfTheListGoAndNothingElse) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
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

// Paths in FILEDIR.SL2 reach only the BBS: a NUL does not cut the path short
// (that would open any file the path names up to it as a directory and
// publish its bytes), a path from the root starts at the current drive's
// folder, and ".." stops at that folder (or, with no drive holding the
// current folder, at the current folder).
TEST(HostileFilesPosix, AreaPathsFromTheCatalogueStayInsideTheBbs) {
  struct Case {
    const char* what;
    std::string area_path;
    std::string run_in;  // below the scratch folder
    bool map_drive;      // C: is the scratch folder
    bool listed;         // the area's file is in the list
    std::string err;
  } cases[] = {
      {"a NUL in the path", std::string("SECRET.TXT\0", 11), "", true, false,
       "Warning: area LEAK: the path SECRET.TXT^@LEAK.SL2 holds a control byte; the "
       "area is listed with no files\n"},
      {"from the root, on the drive holding the current folder", "\\SL\\FILES\\", "SL",
       true, true, ""},
      {"from the root, with no drive holding the current folder", "\\SL\\FILES\\", "",
       false, false,
       "Warning: area LEAK: the path \\SL\\FILES\\LEAK.SL2 starts at the root, but no "
       "mapped drive holds the current folder; the area is listed with no files\n"},
      {"up and down again inside the drive", "..\\SL\\FILES\\", "SL", true, true, ""},
      {"above the drive's folder", "..\\..\\FILES\\", "SL", true, false,
       "Warning: area LEAK: the path ..\\..\\FILES\\LEAK.SL2 climbs above the drive's "
       "folder; the area is listed with no files\n"},
      {"above the current folder", "..\\SL\\FILES\\", "SL", false, false,
       "Warning: area LEAK: the path ..\\SL\\FILES\\LEAK.SL2 climbs above the current "
       "folder; the area is listed with no files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    const fs::path root(folder.Path());
    bbs::testing::FixtureBbs bbs;
    bbs.config.dataPath = "DATA\\";
    bbs::testing::FixtureArea area;
    area.name = "LEAK";
    area.path = c.area_path;
    area.description = "From the catalogue";
    area.writeDirectory = false;
    bbs.areas = {area};
    const fs::path run_in = root / c.run_in;
    bbs::testing::WriteBbs(run_in.string(), bbs);
    bbs::testing::FixtureFile file;
    file.name = "FOUND.ZIP";
    bbs::testing::WriteDirectory(folder.Path() + "/SL/FILES/LEAK.SL2", "Found it",
                                 {file});
    // Any file could be named: its bytes at offset 29 would be the heading.
    std::string secret(300, 'x');
    secret[29] = 11;
    secret.replace(30, 11, "TOP SECRET!");
    folder.Write("SECRET.TXT", secret);
    std::ofstream(run_in / "WICKFOLD.CFG", std::ios::binary) << kSettings;

    std::map<std::string, std::optional<std::string>> env = {{"ZORIV", std::nullopt},
                                                             {"COMSPEC", std::nullopt}};
    env["WICKFOLD_DRIVE_C"] =
        c.map_drive ? std::optional<std::string>(folder.Path()) : std::nullopt;
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, {}, run_in.string(), env);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.err, c.err);
    const std::string list = ReadFile(run_in / "ALL.TXT");
    EXPECT_EQ(list.find("TOP SECRET"), std::string::npos);
    EXPECT_EQ(list.find("FOUND.ZIP") != std::string::npos, c.listed) << list;
    EXPECT_NE(list.find(c.listed ? "Found it" : "From the catalogue"), std::string::npos);
  }
}

// A link in the BBS's folders that leads out of every mapped drive (an area's
// directory, a folder on its way, the header) is not followed: what it points
// at is never read into the list. Links that stay on a mapped drive, or lead
// to another one, are followed.
TEST(HostileFilesPosix, LinksOutOfTheMappedDrivesAreNotFollowed) {
  struct Case {
    const char* what;
    // Makes the link in the BBS (root) to the outside folder (out).
    void (*link)(const fs::path& root, const fs::path& out);
    const char* header;     // settings line 3
    bool map_out;           // D: is the outside folder
    const char* linked_at;  // the link the warning names, below root; "" for none
    const char* target;     // where it leads, below out
    bool listed;            // the area's own file is listed
  } cases[] = {
      {"the area's directory",
       [](const fs::path& root, const fs::path& out) {
         fs::remove(root / "SL/FILES/UPLOADS.SL2");
         fs::create_symlink(out / "SECRET.SL2", root / "SL/FILES/UPLOADS.SL2");
       },
       "", false, "SL/FILES/UPLOADS.SL2", "SECRET.SL2", false},
      {"a folder on the directory's way",
       [](const fs::path& root, const fs::path& out) {
         fs::rename(root / "SL/FILES", root / "SL/MOVED");
         fs::copy_file(out / "SECRET.SL2", out / "UPLOADS.SL2");
         fs::create_directory_symlink(out, root / "SL/FILES");
       },
       "", false, "SL/FILES", "UPLOADS.SL2", false},
      {"the header",
       [](const fs::path& root, const fs::path& out) {
         fs::create_symlink(out / "SECRET.TXT", root / "HEAD.TXT");
       },
       "HEAD.TXT", false, "HEAD.TXT", "SECRET.TXT", true},
      {"a link that stays on the drive",
       [](const fs::path& root, const fs::path&) {
         fs::rename(root / "SL/FILES", root / "SL/MOVED");
         fs::create_directory_symlink("MOVED", root / "SL/FILES");
       },
       "", false, "", "", true},
      {"a link to another mapped drive",
       [](const fs::path& root, const fs::path& out) {
         fs::rename(root / "SL/FILES/UPLOADS.SL2", out / "UPLOADS.SL2");
         fs::create_symlink(out / "UPLOADS.SL2", root / "SL/FILES/UPLOADS.SL2");
       },
       "", true, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    testing::ScratchFolder outside;
    const fs::path root = fs::canonical(folder.Path());
    const fs::path out = fs::canonical(outside.Path());
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
    bbs::testing::FixtureFile secret_file;
    secret_file.name = "SECRET.ZIP";
    bbs::testing::WriteDirectory((out / "SECRET.SL2").string(), "TOP SECRET!",
                                 {secret_file});
    outside.Write("SECRET.TXT", "TOP SECRET!\r\n");
    folder.Write("WICKFOLD.CFG", std::string("\r\nALL.TXT\r\n") + c.header +
                                     "\r\n\r\nN\r\nN\r\n\r\n\r\n");
    c.link(root, out);
    std::map<std::string, std::optional<std::string>> env = {
        {"WICKFOLD_DRIVE_C", folder.Path()},
        {"ZORIV", std::nullopt},
        {"COMSPEC", std::nullopt}};
    if (c.map_out) env["WICKFOLD_DRIVE_D"] = outside.Path();
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, {}, folder.Path(), env);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::string list = ReadFile(root / "ALL.TXT");
    EXPECT_EQ(list.find("SECRET"), std::string::npos) << list;
    EXPECT_EQ(list.find("A.ZIP") != std::string::npos, c.listed) << list;
    if (*c.linked_at == '\0') {
      EXPECT_EQ(result.err, "");
      continue;
    }
    const bool header = std::string(c.linked_at) == "HEAD.TXT";
    const std::string shown = header ? "HEAD.TXT"
                                     : "C:\\SL\\FILES\\UPLOADS.SL2 (" + folder.Path() +
                                           "/SL/FILES/UPLOADS.SL2)";
    const std::string why = "Warning: " + shown + " is reached through the link " +
                            folder.Path() + "/" + c.linked_at + ", which leads to " +
                            (out / c.target).string() +
                            ", outside every mapped drive; it is not read\n";
    const std::string then =
        header ? "Warning: cannot open the header file HEAD.TXT; the list has no header\n"
               : "Warning: cannot open the file directory of area UPLOADS, " + shown +
                     "; the area is listed with no files\n";
    EXPECT_EQ(result.err, why + then);
  }
}

// A pipe where a host file should be is no host file: it is not opened, so
// nothing waits for a writer, and the run goes on as if the file were
// missing; with a writer holding it open, nothing is read from it either.
TEST(HostileFilesPosix, PipesWhereHostFilesShouldBeCountAsMissingAndNeverWait) {
  struct Case {
    const char* file;  // below the scratch folder
    int code;
    std::string out;
    const char* in_list;  // "" when no list is written
  } cases[] = {
      {"SL/FILES/UPLOADS.SL2", 0, "", "> 0 files using 0 bytes in this area."},
      {"SL/DATA/FILEDIR.SL2", 0, "", "For a total of 0 files using 0 bytes"},
      {"CONFIG.SL2", 1, "Error opening CONFIG.SL2\n", ""},
  };
  for (const Case& c : cases) {
    for (const bool writer : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (writer ? " with a writer" : ""));
      testing::ScratchFolder folder;
      const fs::path root(folder.Path());
      bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
      folder.Write("WICKFOLD.CFG", kSettings);
      fs::remove(root / c.file);
      ASSERT_EQ(mkfifo((root / c.file).c_str(), 0666), 0);
      const int held = writer ? open((root / c.file).c_str(), O_RDWR) : -1;
      const testing::ProgramResult result = RunWickfold(folder);
      if (held >= 0) close(held);
      EXPECT_EQ(result.exitCode, c.code);
      EXPECT_EQ(result.out, c.out);
      const std::string list = ReadFile(root / "ALL.TXT");
      if (*c.in_list) {
        EXPECT_NE(list.find(c.in_list), std::string::npos) << list;
      } else {
        EXPECT_EQ(list, "");
      }
    }
  }
}

// Operator files that never end (a device such as /dev/zero) are read for
// their first 16 MB, with a warning each: the run ends, and --strict keeps
// the previous list.
TEST(HostileFilesPosix, OperatorFilesThatNeverEndAreReadForTheirFirst16MB) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  folder.Write("WICKFOLD.CFG",
               "/dev/zero\r\nALL.TXT\r\n/dev/zero\r\n/dev/zero\r\nN\r\nN\r\n\r\n\r\n");
  testing::ProgramResult result = RunWickfold(folder);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const std::string file : {"header", "footer"}) {
    EXPECT_NE(result.err.find("Warning: the " + file +
                              " file /DEV/ZERO (/dev/zero) goes on "
                              "past 16 MB; the list holds its first 16 MB\n"),
              std::string::npos)
        << result.err;
  }
  EXPECT_NE(
      result.err.find("Warning: the area list file /DEV/ZERO (/dev/zero) goes on past "
                      "16 MB; only the areas named in its first 16 MB are listed\n"),
      std::string::npos)
      << result.err;
  // Its one line, as long as a line is kept, is the header, and the footer.
  const std::string list = ReadFile(root / "ALL.TXT");
  EXPECT_EQ(list.substr(0, 259), "\r\n" + std::string(255, '\0') + "\r\n");
  EXPECT_NE(list.find("files using"), std::string::npos) << list;

  folder.Write("ALL.TXT", "the previous list\r\n");
  result =
      testing::RunProgram(WICKFOLD_EXE, {"--strict"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}});
  EXPECT_EQ(result.exitCode, 65);
  EXPECT_EQ(ReadFile(root / "ALL.TXT"), "the previous list\r\n");
}

// Ctrl-C ends a run that waits in a read (here of a settings file that is a
// pipe whose writer never writes) at once, with 255.
TEST(HostileFilesPosix, CtrlCEndsARunThatWaitsOnAPipeWith255AndAFedPipeIsRead) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  ASSERT_EQ(mkfifo((root / "PIPE.CFG").c_str(), 0666), 0);
  const int held = open((root / "PIPE.CFG").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  const std::string pipe = (root / "PIPE.CFG").string();
  const testing::ProgramResult result =
      testing::RunProgram(WICKFOLD_EXE, {"PIPE.CFG"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}},
                          [&pipe](platform::testing::ProcessId child) {
                            return platform::testing::ProcessHoldsOpen(child, pipe) &&
                                   SleepsIn("/proc/" + std::to_string(child), SYS_read);
                          });
  close(held);
  EXPECT_TRUE(result.interrupted) << "the run was never seen waiting in its read";
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_FALSE(fs::exists(root / "ALL.TXT"));

  // The operator's own files may be pipes: one whose writer writes is read.
  // (A writer waiting in its open already counts, so the run's read waits
  // for its bytes instead of finding the pipe empty.)
  std::atomic<long> writer_id{0};
  std::thread writer([&] {
    writer_id = static_cast<long>(syscall(SYS_gettid));
    std::ofstream(root / "PIPE.CFG", std::ios::binary) << kSettings;
  });
  EXPECT_TRUE(platform::testing::WaitUntil([&] {
    return writer_id != 0 &&
           SleepsIn("/proc/self/task/" + std::to_string(writer_id.load()), SYS_openat);
  })) << "the writer was never seen waiting in its open";
  const testing::ProgramResult fed =
      testing::RunProgram(WICKFOLD_EXE, {"PIPE.CFG"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}});
  writer.join();
  EXPECT_EQ(fed.exitCode, 0) << fed.out;
  EXPECT_TRUE(WholeList(root / "ALL.TXT"));
}

// One damaged field of FILEDIR.SL2's header leaves the list without areas,
// which would replace the good list unseen: the run says what it read past,
// and with --strict keeps the old list.
TEST(HostileFilesPosix, ADamagedCatalogueHeaderIsWarnedAboutAndFailsUnderStrict) {
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  folder.Write("WICKFOLD.CFG", kSettings);
  const fs::path tree = root / "SL/DATA/FILEDIR.SL2";
  std::string bytes = ReadFile(tree);
  bytes[2] = bytes[3] = 0;  // record size 0
  std::ofstream(tree, std::ios::binary | std::ios::trunc) << bytes;
  const std::string warning = "Warning: C:\\SL\\DATA\\FILEDIR.SL2 (" + folder.Path() +
                              "/SL/DATA/FILEDIR.SL2): the header gives a record size of "
                              "0; the list has no areas\n";

  folder.Write("ALL.TXT", "the previous list\r\n");
  testing::ProgramResult result =
      testing::RunProgram(WICKFOLD_EXE, {"--strict"}, folder.Path(),
                          {{"WICKFOLD_DRIVE_C", folder.Path()}, {"ZORIV", std::nullopt}});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(root / "ALL.TXT"), "the previous list\r\n");

  result = RunWickfold(folder);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, warning);
  EXPECT_NE(ReadFile(root / "ALL.TXT").find("For a total of 0 files"), std::string::npos);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// Under an address-space limit an area's entries outgrow memory: every file
// is still counted, the files that got no line are told on standard error.
TEST(HostileFilesPosix, FilesThatGetNoLineForLackOfMemoryAreCountedAndTold) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves the address space";
  testing::ScratchFolder folder;
  const fs::path root(folder.Path());
  bbs::testing::FixtureBbs bbs = bbs::testing::OneAreaBbs();
  bbs.areas[0].writeDirectory = false;
  bbs::testing::WriteBbs(folder.Path(), bbs);
  // A million one-byte records: each a live file with no name and no size,
  // and each an entry of some 60 bytes.
  constexpr int32_t kFiles = 1'000'000;
  bbs::testing::Bytes directory = bbs::testing::DirectoryBytes("Many", {}, 1);
  directory.resize(directory.size() + kFiles, 0);
  bbs::testing::WriteBytes(folder.Path() + "/SL/FILES/UPLOADS.SL2", directory);
  folder.Write("WICKFOLD.CFG", kSettings);

  const testing::ProgramResult result = RunWickfold(folder, "ulimit -v 49152");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const std::string list = ReadFile(root / "ALL.TXT");
  EXPECT_NE(list.find("> 1000000 files using 0 bytes in this area."), std::string::npos);
  const std::size_t lines = CountOf(list, "\r\n" + std::string(15, ' ') + "       0 ");
  ASSERT_GT(lines, 0u);
  ASSERT_LT(lines, static_cast<std::size_t>(kFiles)) << "memory did not run short";
  // (The one-byte records are warned about too.)
  EXPECT_NE(
      result.err.find("Warning: area UPLOADS: no memory for the lines of " +
                      support::NumberWithCommas(kFiles - static_cast<int32_t>(lines)) +
                      " of 1,000,000 files; they are counted in the totals but not "
                      "listed\n"),
      std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace app
