/*
 * Checks the mapping from DOS paths to host paths against a real folder tree, which needs a file
 * system that tells letter case apart. The fixture builds a throwaway tree, maps drive C: to it
 * and clears the recorded warnings; its tests then compare the returned paths, DOS error codes and
 * warnings. One test runs the single look at the whole path and the walk by components side by
 * side and wants the same answers. The confinement table is handed its current folder as data and
 * needs no tree. Environment, current folder and warning list belong to the process, so what one
 * test leaves there reaches the next.
 */
#include "platform/files/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/host_dos.h"
#include "platform/screen/console.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Files holds two pairs of names that differ only in case, so a look-up there must choose between
// an exact spelling and the first match in byte order, where upper case sorts before lower case.
class DosPathPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/wickfold_path_XXXXXX";
    root_ = mkdtemp(name);
    fs::create_directories(root_ + "/BBS/Files");
    Touch("BBS/FileDir.sl2");
    Touch("BBS/Files/a.txt");
    Touch("BBS/Files/A.TXT");
    Touch("BBS/Files/b.Txt");
    Touch("BBS/Files/B.tXT");
    setenv("WICKFOLD_DRIVE_C", root_.c_str(), 1);
    // Q: serves as the drive without a folder, so a variable inherited from the caller's
    // environment must not map it.
    unsetenv("WICKFOLD_DRIVE_Q");
    // An unmapped drive is warned of once, so a warning left from an earlier test would upset the
    // counts below.
    ClearWarnings();
  }
  void TearDown() override {
    // remove_all deletes symbolic links without following them, so a folder that a link points to
    // outside the tree survives this.
    fs::remove_all(root_);
    unsetenv("WICKFOLD_DRIVE_C");
    ClearWarnings();
  }
  // The folder must exist already, as a stream that cannot open its file fails silently. The
  // temporary stream closes the file at the end of the statement.
  void Touch(const std::string& relative) {
    std::ofstream(root_ + "/" + relative) << "x";
  }

  // Absolute and without a trailing slash, so that root_ + "/BBS" is exactly what the mapping
  // should return.
  std::string root_;
};

TEST_F(DosPathPosixTest, MapsDrivesAndMatchesCase) {
  struct Case {
    const char* dos;
    const char* host;  // relative to the drive's folder
  } cases[] = {
      {"C:", ""},
      {"c:\\", ""},
      {"C:BBS", "/BBS"},
      {"C:\\BBS\\FILEDIR.SL2", "/BBS/FileDir.sl2"},
      {"c:/bbs//filedir.sl2", "/BBS/FileDir.sl2"},
      {"C:\\BBS\\FILES\\a.txt", "/BBS/Files/a.txt"},  // exact spelling wins
      {"C:\\BBS\\Files\\b.Txt", "/BBS/Files/b.Txt"},
      {"C:\\BBS\\FILES\\a.TXT", "/BBS/Files/A.TXT"},  // else first in byte order
      {"C:\\BBS\\FILES\\B.TXT", "/BBS/Files/B.tXT"},
      {"C:\\BBS\\FILES\\NewList.txt", "/BBS/Files/NewList.txt"},  // kept as spelled
      {"C:\\BBS\\", "/BBS"},
      {"C:\\BBS\\.\\FILES\\..\\FILEDIR.SL2", "/BBS/FileDir.sl2"},
      {"C:\\BBS\\..", ""},
  };
  for (const Case& c : cases) {
    // Starts at a value that is no DOS code, so the 0 expected below proves that success writes
    // it.
    int error = -1;
    std::optional<std::string> host = HostPath(c.dos, &error);
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(*host, root_ + c.host) << c.dos;
    EXPECT_EQ(error, 0) << c.dos;
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(DosPathPosixTest, MissingFolderAndUnmappedDriveGiveError3) {
  int error = 0;
  EXPECT_FALSE(HostPath("C:\\NOWHERE\\FILEDIR.SL2", &error));
  EXPECT_EQ(error, 3);
  // A file is no folder, however it is spelt.
  for (const char* through : {"C:\\BBS\\FILEDIR.SL2\\X", "C:\\BBS\\FileDir.sl2\\X"}) {
    error = 0;
    // The two spellings fail at different steps of the walk: FILEDIR.SL2 is first matched to
    // FileDir.sl2 and then fails the folder test, while the exact spelling is found by the first
    // stat and turned down there.
    EXPECT_FALSE(HostPath(through, &error)) << through;
    EXPECT_EQ(error, 3) << through;
  }
  // Nothing lies above a drive's root.
  for (const char* above :
       {"C:\\..\\ESC.TXT", "C:..\\ESC.TXT", "C:\\BBS\\..\\..\\ESC.TXT"}) {
    error = 0;
    EXPECT_FALSE(HostPath(above, &error)) << above;
    EXPECT_EQ(error, 3) << above;
  }
  // A missing folder inside a mapped drive is an ordinary error and leaves no warning.
  EXPECT_TRUE(Warnings().empty());

  EXPECT_FALSE(HostPath("Q:\\BBS\\FILEDIR.SL2", &error));
  EXPECT_EQ(error, 3);
  EXPECT_FALSE(HostPath("q:CONFIG.SL2", &error));
  // Two paths on the same drive, one with a small letter, share one warning.
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "Warning: drive Q: is not mapped to a folder; set WICKFOLD_DRIVE_Q to the "
            "folder that stands for it");

  HostDos dos;
  Handle handle = -1;
  EXPECT_EQ(dos.Open("Q:\\X", kOpenRead, &handle), 3);
  EXPECT_EQ(dos.Open("C:\\NOWHERE\\X", kOpenRead, &handle), 3);
  // The folder exists and the unmatched last name is kept as spelt, so the mapping succeeds and
  // the open itself reports 2, file not found.
  EXPECT_EQ(dos.Open("C:\\BBS\\MISSING.SL2", kOpenRead, &handle), 2);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(DosPathPosixTest, PathsWithoutDriveAreHostPaths) {
  int error = -1;
  std::string absolute = root_ + "/bbs/filedir.SL2";
  EXPECT_EQ(HostPath(absolute, &error), root_ + "/BBS/FileDir.sl2");
  std::string cwd = fs::current_path();
  // A relative path is looked up from the current folder and comes back relative, without root_ in
  // front.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  EXPECT_EQ(HostPath("bbs\\files\\b.txt", &error), "BBS/Files/B.tXT");
  EXPECT_EQ(HostPath("FILE.NEW", &error), "FILE.NEW");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// Finding the whole path in one look gives what looking at one component at
// a time gives: the same host path, error and warnings, over spellings and
// every kind of thing a component can be.
TEST_F(DosPathPosixTest, TheWholePathAtOnceGivesTheAnswersOfTheWalk) {
  const std::string outside = root_ + "_outside";
  fs::create_directories(outside + "/Deep");
  std::ofstream(outside + "/Deep/out.txt") << "x";
  // A folder spelt exactly wins even when the file is not in it: files\a.txt stays in files, where
  // it would be a new file, though Files has an a.txt. FILES has no exact match and goes to Files,
  // as F sorts before f.
  fs::create_directories(root_ + "/BBS/files");  // a second spelling of Files
  Touch("BBS/files/only.txt");
  fs::create_directory_symlink("Files", root_ + "/BBS/InLink");
  fs::create_directory_symlink(outside, root_ + "/BBS/OutLink");
  fs::create_symlink("FileDir.sl2", root_ + "/BBS/FileLink");
  // lstat finds this link but stat does not, so it is accepted as a last component and gives error
  // 3 as a folder on the way.
  fs::create_symlink("Nowhere", root_ + "/BBS/Dangling");
  // The NUL is added as a character because a literal would end there. Handed to the host in one
  // piece, this path would be cut to FileDir.sl2 and found, whereas the walk meets a file where a
  // folder is needed and gives error 3.
  const std::string nul_in_folder =
      std::string("C:\\BBS\\FileDir.sl2") + '\0' + "X\\a.txt";
  const std::string nul_in_name = std::string("C:\\BBS\\Files\\a.txt") + '\0' + "X";
  const std::string paths[] = {
      "C:",
      "C:\\",
      "C:BBS",
      "C:\\BBS\\FileDir.sl2",
      "C:\\bbs\\filedir.sl2",
      "C:\\BBS\\Files\\a.txt",
      "C:\\BBS\\files\\a.txt",
      "C:\\BBS\\FILES\\a.txt",
      "C:\\BBS\\files\\only.txt",
      "C:\\BBS\\Files\\only.txt",
      "C:\\BBS\\Files\\NEW.TXT",
      "C:\\BBS\\NOWHERE\\a.txt",
      "C:\\BBS\\FileDir.sl2\\a.txt",
      "C:\\BBS\\.\\Files\\..\\FileDir.sl2",
      "C:\\BBS\\..\\..\\x",
      "C:\\BBS\\InLink\\a.txt",
      "C:\\BBS\\inlink\\b.txt",
      "C:\\BBS\\InLink\\..\\FileDir.sl2",
      "C:\\BBS\\OutLink\\Deep\\out.txt",
      "C:\\BBS\\OutLink\\deep\\OUT.TXT",
      "C:\\BBS\\FileLink",
      "C:\\BBS\\FileLink\\x",
      "C:\\BBS\\Dangling",
      "C:\\BBS\\Dangling\\x",
      "C:\\BBS\\",
      nul_in_folder,
      nul_in_name,
      root_ + "/BBS/Files/a.txt",
      root_ + "/bbs/FILES/A.txt",
      root_ + "/BBS/./Files/../FileDir.sl2",
      root_ + "/BBS/InLink/../FileDir.sl2",
      root_ + "/BBS/OutLink/../x",
      root_ + "/BBS/Files/.",
      root_ + "/BBS/Files/..",
      root_ + "/BBS/FileDir.sl2/..",
      "/",
      "BBS/Files/a.txt",
      "bbs\\files\\b.txt",
      "BBS/Files/../Files/./A.TXT",
      "NEW.TXT",
      "Q:\\BBS\\X",
  };
  const std::string cwd = fs::current_path();
  ASSERT_EQ(chdir(root_.c_str()), 0);
  // HostPath's answer, its error and its warnings, which must be the walk's.
  const auto same_as_walk = [](const std::string& path, LastComponent* found) {
    ClearWarnings();
    int walk_error = -1;
    const std::optional<std::string> walked = HostPathByComponents(path, &walk_error);
    const std::vector<std::string> walk_warnings = Warnings();
    // Without this second clearing, a warning already recorded by the walk would not be recorded
    // again, and HostPath's own could not be seen.
    ClearWarnings();
    int error = -1;
    // HostPath runs last, so the warnings still recorded when the lambda returns are its own; the
    // missing-drive loop below counts them.
    const std::optional<std::string> host = HostPath(path, &error, found);
    EXPECT_EQ(host, walked);
    EXPECT_EQ(error, walk_error);
    EXPECT_EQ(Warnings(), walk_warnings);
    return host;
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    LastComponent found;
    const std::optional<std::string> host = same_as_walk(path, &found);
    struct stat info;
    // Stays false when the answer came from the walk, for example after a case match or for a new
    // file.
    if (found.seen) {
      // What it saw is the file itself, not followed.
      ASSERT_TRUE(host.has_value());
      ASSERT_EQ(lstat(host->c_str(), &info), 0);
      EXPECT_EQ(found.link, S_ISLNK(info.st_mode));
      EXPECT_EQ(found.volume, static_cast<uint64_t>(info.st_dev));
      EXPECT_EQ(found.file, static_cast<uint64_t>(info.st_ino));
    }
  }
  // A drive whose folder is missing warns the same both ways.
  setenv("WICKFOLD_DRIVE_C", (root_ + "/NOPE").c_str(), 1);
  for (const char* path : {"C:\\BBS\\FileDir.sl2", "C:", "C:\\..\\X"}) {
    SCOPED_TRACE(path);
    same_as_walk(path, nullptr);
    EXPECT_EQ(Warnings().size(), 1u);  // the same as the walk's
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  fs::remove_all(outside);
}

// Messages name the host path tried, also when it does not exist, and record
// no warning of their own.
TEST_F(DosPathPosixTest, PathForMessageNamesTheHostPathTried) {
  const struct {
    std::string dos;
    std::string shown;
  } cases[] = {
      {"C:\\BBS\\FILEDIR.SL2", "C:\\BBS\\FILEDIR.SL2 (" + root_ + "/BBS/FileDir.sl2)"},
      {"C:\\NOPE\\\\X.SL2", "C:\\NOPE\\\\X.SL2 (" + root_ + "/NOPE/X.SL2)"},
      {"Q:\\BBS\\X.SL2", "Q:\\BBS\\X.SL2"},
      {"LIST\x1B.TXT", "LIST^[.TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathForMessage(c.dos), c.shown);
  }
  // Q: is unmapped, yet naming it in a message must not use up its one warning.
  EXPECT_TRUE(Warnings().empty());
}

// Paths from host data stay inside the drive's folder (or, with no drive
// holding the current folder, inside the current folder) or are refused.
TEST(ConfineDataPath, KeepsHostDataInsideItsRootOrRefusesIt) {
  using R = DataPathRefusal;
  const CurrentFolder none{};
  const CurrentFolder c_root{'C', 0};
  const CurrentFolder c_deep{'C', 2};  // two folders below C:'s folder
  struct Case {
    // A std::string and not a char pointer, so a path can hold a NUL: the length 20 given below
    // counts 10 bytes, the NUL and 9 more.
    std::string path;
    // The depth is the number of ".." a relative path may keep. At depth 2, "..\X\..\..\GAMES.SL2"
    // goes up one, cancels X, then goes up a second time and passes; a third step up is refused.
    CurrentFolder current;
    std::optional<std::string> confined;
    R why;
  } cases[] = {
      {"C:\\SL\\FILES\\GAMES.SL2", none, "C:\\SL\\FILES\\GAMES.SL2", R::kNone},
      {"c:/sl//files/./GAMES.SL2", none, "c:\\sl\\files\\GAMES.SL2", R::kNone},
      {"C:GAMES.SL2", none, "C:\\GAMES.SL2", R::kNone},
      {"C:\\SL\\..\\GAMES.SL2", none, "C:\\GAMES.SL2", R::kNone},
      {"C:\\..\\GAMES.SL2", c_deep, std::nullopt, R::kAboveDrive},
      {"C:..\\GAMES.SL2", none, std::nullopt, R::kAboveDrive},
      {"\\SL\\FILES\\GAMES.SL2", c_deep, "C:\\SL\\FILES\\GAMES.SL2", R::kNone},
      {"/SL/GAMES.SL2", c_root, "C:\\SL\\GAMES.SL2", R::kNone},
      {"\\SL\\FILES\\GAMES.SL2", none, std::nullopt, R::kRootWithoutDrive},
      {"\\..\\GAMES.SL2", c_root, std::nullopt, R::kAboveDrive},
      {"FILES\\GAMES.SL2", none, "FILES\\GAMES.SL2", R::kNone},
      {"FILES\\..\\GAMES.SL2", none, "GAMES.SL2", R::kNone},
      {"..\\GAMES.SL2", none, std::nullopt, R::kAboveCurrentFolder},
      {"FILES\\..\\..\\GAMES.SL2", none, std::nullopt, R::kAboveCurrentFolder},
      {"..\\GAMES.SL2", c_root, std::nullopt, R::kAboveDrive},
      {"..\\..\\FILES\\GAMES.SL2", c_deep, "..\\..\\FILES\\GAMES.SL2", R::kNone},
      {"..\\X\\..\\..\\GAMES.SL2", c_deep, "..\\..\\GAMES.SL2", R::kNone},
      {"..\\..\\..\\GAMES.SL2", c_deep, std::nullopt, R::kAboveDrive},
      {"FILEDIR.SL2", none, "FILEDIR.SL2", R::kNone},
      {std::string("SECRET.TXT\0GAMES.SL2", 20), c_root, std::nullopt, R::kControlByte},
      {"C:\\SL\\\x1B]0;owned\x07GAMES.SL2", c_root, std::nullopt, R::kControlByte},
      {"FILES\\GAMES\x7F.SL2", none, std::nullopt, R::kControlByte},
      {"FILES\\\x81\xE1.SL2", none, "FILES\\\x81\xE1.SL2", R::kNone},  // code page 437
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(OneLine(c.path));
    R why = R::kNone;
    EXPECT_EQ(ConfineDataPath(c.path, c.current, &why), c.confined);
    EXPECT_EQ(why, c.why);
  }
}

TEST_F(DosPathPosixTest, TheCurrentDriveIsTheDeepestMappedFolderHoldingTheCurrentFolder) {
  const std::string cwd = fs::current_path();
  // A D: inherited from the environment could lie deeper than C: and win the first check.
  unsetenv("WICKFOLD_DRIVE_D");
  ASSERT_EQ(chdir((root_ + "/BBS/Files").c_str()), 0);
  const CurrentFolder under_c = HostCurrentFolder();
  EXPECT_EQ(under_c.drive, 'C');
  EXPECT_EQ(under_c.depth, 2);
  // Through a link to the drive's folder, and a deeper drive that wins.
  fs::create_directory_symlink(root_ + "/BBS", root_ + "/LINKED");
  setenv("WICKFOLD_DRIVE_D", (root_ + "/LINKED/").c_str(), 1);
  const CurrentFolder under_d = HostCurrentFolder();
  // Links are resolved first, so D: stands for BBS itself. Its path is longer than that of C:, and
  // only Files remains below it, hence depth 1.
  EXPECT_EQ(under_d.drive, 'D');
  EXPECT_EQ(under_d.depth, 1);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  // The current folder is now above D:'s folder and equal to C:'s, so C: holds it with no folders
  // in between.
  EXPECT_EQ(HostCurrentFolder().drive, 'C');
  EXPECT_EQ(HostCurrentFolder().depth, 0);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(HostCurrentFolder().drive, 0);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  // TearDown unsets only C:, so D: has to be removed here.
  unsetenv("WICKFOLD_DRIVE_D");
}

}  // namespace
}  // namespace platform
