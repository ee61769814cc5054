#include "platform/files/host_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/files/dos_errors.h"
#include "platform/process/host_bios.h"
#include "platform/screen/console.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostDosPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/wickfold_host_XXXXXX";
    root_ = mkdtemp(name);
    fs::create_directories(root_ + "/Bbs/Config.SL2.d");
    fs::create_directories(root_ + "/Bbs/CONFIG.DIR");
    Write("Bbs/Config.Sl2", "0123456789");
    Write("Bbs/.hidden.sl2", "h");
    setenv("WICKFOLD_DRIVE_D", root_.c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(root_);
    unsetenv("WICKFOLD_DRIVE_D");
    ClearWarnings();
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string root_;
  HostDos dos_;
};

TEST_F(HostDosPosixTest, OpensReadOnlyWhateverTheModeAndReportsShortReads) {
  Handle h = -1;
  ASSERT_EQ(dos_.Open("D:\\BBS\\CONFIG.SL2", kOpenReadWrite | kDenyNone, &h), 0);
  EXPECT_EQ(fcntl(h, F_GETFL) & O_ACCMODE, O_RDONLY);
  int64_t size = 0;
  EXPECT_EQ(dos_.FileSize(h, &size), 0);
  EXPECT_EQ(size, 10);
  char buffer[8] = {};
  uint32_t done = 0;
  EXPECT_EQ(dos_.Seek(h, 6), 0);
  EXPECT_EQ(dos_.Read(h, buffer, 8, &done), 0);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(dos_.Write(h, "x", 1, &done), 6);  // never writes host data
  EXPECT_EQ(Read("Bbs/Config.Sl2"), "0123456789");
  EXPECT_EQ(dos_.Close(h), 0);

  EXPECT_EQ(dos_.Open("D:\\BBS", kOpenRead, &h), 5);  // a folder
  EXPECT_EQ(dos_.Open("D:\\BBS\\NONE.SL2", kOpenRead, &h), 2);
  EXPECT_EQ(dos_.Open("D:\\NONE\\CONFIG.SL2", kOpenRead, &h), 3);
}

// A file is opened where the mapping names it, however the path is spelt
// and whatever lies on the way; what cannot be opened gives its DOS error.
TEST_F(HostDosPosixTest, OpensTheFileTheMappingNamesHoweverItIsSpelt) {
  fs::create_directories(root_ + "/Bbs/Areas");
  Write("Bbs/Areas/b.sl2", "b");
  Write("Bbs/Areas/B.Sl2", "B.Sl2");
  Write("Bbs/Areas/only.SL2", "only");
  fs::create_directory_symlink("Areas", root_ + "/Bbs/Linked");
  fs::create_symlink("only.SL2", root_ + "/Bbs/Areas/ToOnly.sl2");
  fs::create_directories(root_ + "/Bbs/Locked");
  Write("Bbs/Locked/Inside.sl2", "locked");
  fs::permissions(root_ + "/Bbs/Locked", fs::perms::owner_write | fs::perms::owner_exec);
  const bool root = geteuid() == 0;  // reads a folder whatever its permissions
  const struct {
    const char* path;
    int code;
    const char* bytes;
  } cases[] = {
      {"D:\\Bbs\\Config.Sl2", 0, "0123456789"},
      {"D:\\BBS\\CONFIG.SL2", 0, "0123456789"},
      {"D:\\Bbs\\Areas\\b.sl2", 0, "b"},
      {"D:\\Bbs\\Areas\\B.SL2", 0, "B.Sl2"},  // the first in byte order
      {"D:\\Bbs\\Areas\\ONLY.SL2", 0, "only"},
      {"D:\\bbs\\areas\\Only.sl2", 0, "only"},
      {"D:\\Bbs\\Linked\\ONLY.SL2", 0, "only"},
      {"D:\\Bbs\\Areas\\TOONLY.SL2", 0, "only"},
      {"D:\\Bbs\\Areas\\..\\Linked\\.\\only.SL2", 0, "only"},
      {"D:\\Bbs\\Locked\\Inside.sl2", 0, "locked"},
      {"D:\\Bbs\\Locked\\INSIDE.SL2", root ? 0 : 2, "locked"},
      {"D:\\Bbs\\Areas\\NONE.SL2", 2, ""},
      {"D:\\Bbs\\None\\ONLY.SL2", 3, ""},
      {"D:\\Bbs\\Config.Sl2\\ONLY.SL2", 3, ""},
      {"D:\\Bbs\\Areas", 5, ""},
      {"D:\\Bbs\\Linked", 5, ""},
      {"D:\\..\\Bbs\\Config.Sl2", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HostDos dos;
    Handle h = -1;
    EXPECT_EQ(dos.Open(c.path, kOpenRead, &h), c.code);
    if (c.code != 0) {
      EXPECT_EQ(h, -1);
      continue;
    }
    char buffer[16] = {};
    uint32_t done = 0;
    EXPECT_EQ(dos.Read(h, buffer, sizeof buffer, &done), 0);
    EXPECT_EQ(std::string(buffer, done), c.bytes);
    EXPECT_EQ(dos.Close(h), 0);
  }
  EXPECT_TRUE(Warnings().empty());
  fs::permissions(root_ + "/Bbs/Locked", fs::perms::owner_all);
}

TEST_F(HostDosPosixTest, CreatesUnderTheSpelledNameOrTheMatchingEntry) {
  Handle h = -1;
  uint32_t done = 0;
  ASSERT_EQ(dos_.Create("d:\\bbs\\AllFiles.Txt", &h), 0);
  EXPECT_EQ(dos_.Write(h, "list", 4, &done), 0);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(dos_.Close(h), 0);
  EXPECT_EQ(Read("Bbs/AllFiles.Txt"), "list");

  ASSERT_EQ(dos_.Create("D:\\BBS\\ALLFILES.TXT", &h), 0);  // the existing entry
  EXPECT_EQ(dos_.Close(h), 0);
  EXPECT_EQ(Read("Bbs/AllFiles.Txt"), "");
  EXPECT_FALSE(fs::exists(root_ + "/Bbs/ALLFILES.TXT"));

  EXPECT_EQ(dos_.Rename("D:\\BBS\\ALLFILES.TXT", "D:\\BBS\\Old.txt"), 0);
  EXPECT_EQ(dos_.Rename("D:\\BBS\\OLD.TXT", "D:\\BBS\\CONFIG.SL2"), 5);
  EXPECT_EQ(dos_.Delete("D:\\BBS\\old.TXT"), 0);
  EXPECT_EQ(dos_.Delete("D:\\BBS\\old.TXT"), 2);
  EXPECT_FALSE(fs::exists(root_ + "/Bbs/Old.txt"));
}

// The new list file: unnamed where the file system has such files, else a
// fresh name made exclusively; either way it takes the old file's place and
// permission bits at the end, and nothing of it stays when it is discarded.
TEST_F(HostDosPosixTest, NewFilesAreUnnamedOrExclusiveAndTakeTheOldFilesPlace) {
  const fs::path bbs = fs::path(root_) / "Bbs";
  auto entries = [&] {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(bbs))
      names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> before = [&] {
    Write("Bbs/LIST.TXT", "old");
    return entries();
  }();
  for (const bool named_only : {false, true}) {
    SCOPED_TRACE(named_only ? "named" : "unnamed where possible");
    Write("Bbs/LIST.TXT", "old");
    fs::permissions(bbs / "LIST.TXT", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
    HostDos::NewFile file;
    ASSERT_EQ(dos_.CreateNewFile("D:\\BBS\\LIST.TXT", &file, named_only), 0);
    uint32_t done = 0;
    EXPECT_EQ(dos_.Write(file.handle, "new", 3, &done), 0);
    if (named_only) {
      const fs::path name(file.name);
      EXPECT_TRUE(IsTemporaryFileName(name.filename().string(), "LIST.TXT")) << name;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
      // Nobody else may open it while it is written.
      EXPECT_EQ(fs::status(name).permissions(),
                fs::perms::owner_read | fs::perms::owner_write);
      HostDos::NewFile other;
      ASSERT_EQ(dos_.CreateNewFile("D:\\BBS\\LIST.TXT", &other, true), 0);
      EXPECT_NE(other.name, file.name);
      dos_.DiscardNewFile(&other);
    } else {
      EXPECT_EQ(file.name, "");  // this file system has unnamed files
      EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(dos_.PutNewFileInPlace(&file), 0);
    EXPECT_EQ(Read("Bbs/LIST.TXT"), "new");
    EXPECT_EQ(fs::status(bbs / "LIST.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), before);

    ASSERT_EQ(dos_.CreateNewFile("D:\\BBS\\LIST.TXT", &file, named_only), 0);
    dos_.DiscardNewFile(&file);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(Read("Bbs/LIST.TXT"), "new");
  }
  // A first list gets what a file created now gets.
  HostDos::NewFile first;
  ASSERT_EQ(dos_.CreateNewFile("D:\\BBS\\NEW.TXT", &first), 0);
  EXPECT_EQ(dos_.PutNewFileInPlace(&first), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(bbs / "NEW.TXT").permissions()), 0666 & ~mask);
  EXPECT_EQ(TemporaryFileName("A.TXT", "T0K3N"), "A.TXT.T0K3N.$$$");
  EXPECT_EQ(TemporaryFileName(std::string(250, 'L'), "T0K3N"), "WICKFOLD.T0K3N.$$$");
}

// The list's folder is the one opened when the new file was made: a folder on
// the way swapped for a link to another folder before the list is put in
// place sends neither the list nor the removal of its temporary there.
TEST_F(HostDosPosixTest, AFolderSwappedWhileTheListIsWrittenRedirectsNothing) {
  fs::create_directories(root_ + "/Pub/Lists");
  fs::create_directories(root_ + "/Secret");
  Write("Pub/Lists/LIST.TXT", "old");
  Write("Secret/LIST.TXT", "secret");
  fs::permissions(root_ + "/Secret/LIST.TXT", fs::perms::owner_read);
  for (const bool named_only : {false, true}) {
    SCOPED_TRACE(named_only ? "named" : "unnamed where possible");
    HostDos::NewFile file;
    ASSERT_EQ(dos_.CreateNewFile("D:\\PUB\\LISTS\\LIST.TXT", &file, named_only), 0);
    uint32_t done = 0;
    EXPECT_EQ(dos_.Write(file.handle, "new", 3, &done), 0);
    // Another account swaps the folder for a link while the list is written.
    fs::rename(root_ + "/Pub/Lists", root_ + "/Pub/Moved");
    fs::create_directory_symlink(root_ + "/Secret", root_ + "/Pub/Lists");
    EXPECT_EQ(dos_.PutNewFileInPlace(&file), 0);
    EXPECT_EQ(Read("Secret/LIST.TXT"), "secret");
    EXPECT_EQ(fs::status(root_ + "/Secret/LIST.TXT").permissions(),
              fs::perms::owner_read);
    EXPECT_EQ(Read("Pub/Moved/LIST.TXT"), "new");

    // Back as it was; then a run that fails removes its own temporary from
    // the folder it made it in, though the path names another one by then.
    fs::remove(root_ + "/Pub/Lists");
    fs::rename(root_ + "/Pub/Moved", root_ + "/Pub/Lists");
    ASSERT_EQ(dos_.CreateNewFile("D:\\PUB\\LISTS\\LIST.TXT", &file, true), 0);
    fs::rename(root_ + "/Pub/Lists", root_ + "/Pub/Moved");
    fs::create_directory_symlink(root_ + "/Secret", root_ + "/Pub/Lists");
    dos_.DiscardNewFile(&file);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(root_ + "/Pub/Moved"))
      left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"LIST.TXT"});
    fs::remove(root_ + "/Pub/Lists");
    fs::rename(root_ + "/Pub/Moved", root_ + "/Pub/Lists");
  }
  std::set<std::string> secret;
  for (const auto& e : fs::directory_iterator(root_ + "/Secret"))
    secret.insert(e.path().filename().string());
  EXPECT_EQ(secret, std::set<std::string>{"LIST.TXT"});
}

// The old list's permission bits go to the new one; set-user-ID, set-group-ID
// and sticky bits do not.
TEST_F(HostDosPosixTest, AReplacedListKeepsOnlyThePermissionBits) {
  Write("Bbs/LIST.TXT", "old");
  ASSERT_EQ(chmod((root_ + "/Bbs/LIST.TXT").c_str(), 07754), 0);
  HostDos::NewFile file;
  ASSERT_EQ(dos_.CreateNewFile("D:\\BBS\\LIST.TXT", &file), 0);
  EXPECT_EQ(dos_.PutNewFileInPlace(&file), 0);
  struct stat info;
  ASSERT_EQ(stat((root_ + "/Bbs/LIST.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0754u);
}

TEST_F(HostDosPosixTest, FindFirstHonoursTheAttributeMask) {
  struct Case {
    const char* path;
    uint8_t mask;
    int result;
    const char* name;
  } cases[] = {
      {"D:\\BBS\\CONFIG.SL2", 33, 0, "Config.Sl2"},
      {"D:\\BBS\\CONFIG.DIR", 33, 2, ""},  // a folder needs the directory bit
      {"D:\\BBS\\CONFIG.DIR", 33 | kAttrDirectory, 0, "CONFIG.DIR"},
      {"D:\\BBS\\*.SL2", 33, 0, "Config.Sl2"},  // the dot-file is hidden
      {"D:\\BBS\\.HIDDEN.SL2", 33, 2, ""},
      {"D:\\BBS\\.HIDDEN.SL2", 33 | kAttrHidden, 0, ".hidden.sl2"},
      {"D:\\BBS\\*.*", 33, 0, "Config.Sl2"},
      {"D:\\BBS\\CONFIG.SL?", 33, 0, "Config.Sl2"},
      {"D:\\NONE\\CONFIG.SL2", 33, 3, ""},
      {"D:\\BBS\\NONE.SL2", 33, 2, ""},
  };
  for (const Case& c : cases) {
    FoundFile found;
    EXPECT_EQ(dos_.FindFirst(c.path, c.mask, &found), c.result) << c.path;
    if (c.result == 0) {
      EXPECT_EQ(found.name, c.name) << c.path;
    }
  }
  FoundFile found;
  ASSERT_EQ(dos_.FindFirst("D:\\BBS\\CONFIG.SL2", 33, &found), 0);
  EXPECT_EQ(found.size, 10);
  EXPECT_TRUE(found.attributes & kAttrArchive);
}

TEST(DosErrorsPosixTest, HostErrorsMapToDosCodes) {
  struct Case {
    int host_errno;
    int dos;
  } cases[] = {
      {ENOENT, 2},   {EACCES, 5},   {EPERM, 5},   {EBADF, 6},   {EMFILE, 4},
      {ENFILE, 4},   {ENOSPC, 101}, {EFBIG, 101}, {EROFS, 150}, {EIO, 162},
      {ENOMEM, 203}, {ENOTDIR, 3},  {EINTR, 162},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromErrno(c.host_errno), c.dos) << c.host_errno;
  EXPECT_EQ(DosLockErrorFromErrno(EAGAIN), 33);
  EXPECT_EQ(DosLockErrorFromErrno(EACCES), 33);
  EXPECT_EQ(DosLockErrorFromErrno(ENOLCK), 36);
  EXPECT_EQ(DosLockErrorFromErrno(EINVAL), 1);
  EXPECT_EQ(DosErrorFromErrno(ENOENT, "/tmp/surely-missing-folder/x"), 3);
  EXPECT_EQ(DosErrorFromErrno(ENOENT, "/tmp/surely-missing-file"), 2);
}

}  // namespace
}  // namespace platform
