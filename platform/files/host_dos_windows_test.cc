// The DOS services on Windows (run under Wine in CI): sharing, binary
// transfers, locks against another process, directory search, the new list
// put in place while a reader holds the old one, and DOS paths as they stand.
#include "platform/files/host_dos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/dos_path.h"
#include "platform/files/list_device.h"
#include "platform/process/exit.h"
#include "platform/process/windows_api.h"
#include "platform/screen/console.h"
#include "platform/testing/host_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostDosWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::MakeTemporaryFolder("wickfold_host_");
    fs::create_directories(root_ + "\\Bbs\\Sub");
    Write("Bbs\\Config.Sl2", "0123456789");
    testing::SetEnvironment("WICKFOLD_DRIVE_D", root_);
  }
  void TearDown() override {
    testing::SetEnvironment("WICKFOLD_DRIVE_D", std::nullopt);
    ClearWarnings();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ + "\\" + relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ + "\\" + relative, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string root_;
  HostDos dos_;
};

TEST_F(HostDosWindowsTest, OpensSharedReadsAtPositionsAndWritesBinary) {
  Handle h = -1;
  ASSERT_EQ(dos_.Open("D:\\BBS\\CONFIG.SL2", kOpenReadWrite | kDenyNone, &h), 0);
  // A node may still open the file to write it while we hold it open.
  HANDLE node =
      CreateFileW(Wide(root_ + "\\Bbs\\Config.Sl2").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(node, INVALID_HANDLE_VALUE);
  if (node != INVALID_HANDLE_VALUE) CloseHandle(node);
  char buffer[8] = {};
  uint32_t done = 0;
  ASSERT_EQ(dos_.Seek(h, 6), 0);
  ASSERT_EQ(dos_.Read(h, buffer, 8, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "6789");
  ASSERT_EQ(dos_.Seek(h, 2), 0);
  ASSERT_EQ(dos_.Read(h, buffer, 3, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "234");
  int64_t size = 0;
  EXPECT_EQ(dos_.FileSize(h, &size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(dos_.Write(h, "x", 1, &done), 5) << "host data is never written";
  EXPECT_EQ(dos_.Close(h), 0);
  EXPECT_EQ(dos_.Close(h), 6);

  // Line ends go out as they are, never as CR LF.
  ASSERT_EQ(dos_.Create("D:\\BBS\\OUT.TXT", &h), 0);
  ASSERT_EQ(dos_.Write(h, "a\nb\r\n", 5, &done), 0);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(dos_.Close(h), 0);
  EXPECT_EQ(Read("Bbs\\OUT.TXT"), "a\nb\r\n");

  EXPECT_EQ(dos_.Open("D:\\BBS\\NONE.SL2", kOpenRead, &h), 2);
  EXPECT_EQ(dos_.Open("D:\\NOWHERE\\NONE.SL2", kOpenRead, &h), 3);
  EXPECT_EQ(dos_.Open("D:\\BBS\\SUB", kOpenRead, &h), 5);
}

TEST_F(HostDosWindowsTest, ARegionAnotherProcessLocksAnswers33UntilLetGo) {
  Handle h = -1;
  ASSERT_EQ(dos_.Open("D:\\BBS\\CONFIG.SL2", kOpenReadWrite | kDenyNone, &h), 0);
  const int held = testing::HoldRegionLock(root_ + "\\Bbs\\Config.Sl2", 0, 12);
  ASSERT_GE(held, 0);
  EXPECT_EQ(dos_.LockRegion(kLockRegion, h, 0, 12), 33);
  testing::ReleaseRegionLock(held);
  EXPECT_EQ(dos_.LockRegion(kLockRegion, h, 0, 12), 0);
  // Ours is shared: another reader may lock too, a writer may not.
  EXPECT_LT(testing::HoldRegionLock(root_ + "\\Bbs\\Config.Sl2", 0, 12), 0);
  EXPECT_EQ(dos_.LockRegion(kUnlockRegion, h, 0, 12), 0);
  EXPECT_EQ(dos_.LockRegion(kUnlockRegion, h, 0, 12), 33) << "nothing left to unlock";
  EXPECT_EQ(dos_.Close(h), 0);
}

TEST_F(HostDosWindowsTest, FindFirstTakesTheFirstMatchAndHonoursTheMask) {
  Write("Bbs\\B.SL2", "bb");
  // A name the system holds in UTF-16.
  std::ofstream(fs::path(root_) / "Bbs" / fs::path(L"\u00FCBER.SL2"), std::ios::binary)
      << "u";
  SetFileAttributesW(Wide(root_ + "\\Bbs\\B.SL2").c_str(), FILE_ATTRIBUTE_HIDDEN);
  FoundFile found;
  ASSERT_EQ(dos_.FindFirst("D:\\BBS\\*.SL2", 0, &found), 0);
  EXPECT_EQ(found.name, "Config.Sl2");
  EXPECT_EQ(found.size, 10);
  ASSERT_EQ(dos_.FindFirst("D:\\BBS\\B.SL2", kAttrHidden, &found), 0);
  EXPECT_EQ(found.attributes & kAttrHidden, kAttrHidden);
  EXPECT_EQ(dos_.FindFirst("D:\\BBS\\B.SL2", 0, &found), 2);
  EXPECT_EQ(dos_.FindFirst("D:\\BBS\\SUB", 0, &found), 2);
  ASSERT_EQ(dos_.FindFirst("D:\\BBS\\SUB", kAttrDirectory, &found), 0);
  // A DOS name's byte 0x81 is the code-page-437 letter.
  ASSERT_EQ(dos_.FindFirst("D:\\BBS\\\x81"
                           "BER.SL2",
                           0, &found),
            0);
  EXPECT_EQ(found.name,
            "\xC3\xBC"
            "BER.SL2");
}

TEST_F(HostDosWindowsTest, TheNewListWaitsForAReaderOfTheOldOneThenTakesItsPlace) {
  Write("ALL.TXT", "the old list");
  HostDos::NewFile file;
  ASSERT_EQ(dos_.CreateNewFile("D:\\ALL.TXT", &file), 0);
  uint32_t done = 0;
  ASSERT_EQ(dos_.Write(file.handle, "the new list", 12, &done), 0);
  // A node sends the old list to a caller, without delete sharing, for a while.
  HANDLE reader =
      CreateFileW(Wide(root_ + "\\ALL.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The reader lets go once the new file is seen closed but not yet in
  // place (it can be opened for writing by another, and it is still there):
  // then the list is being put in place while the reader holds the old one.
  const std::wstring temporary = Wide(file.name);
  std::atomic<bool> returned{false};
  bool seen_waiting = false;
  std::thread let_go([&] {
    const bool closed = testing::WaitUntil([&] {
      HANDLE probe = CreateFileW(temporary.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
      CloseHandle(probe);
      return true;
    });
    seen_waiting = closed && !returned &&
                   GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES;
    CloseHandle(reader);
  });
  EXPECT_EQ(dos_.PutNewFileInPlace(&file), 0);
  returned = true;
  let_go.join();
  EXPECT_TRUE(seen_waiting) << "the new list was never seen waiting for the reader";
  EXPECT_EQ(Read("ALL.TXT"), "the new list");
  std::size_t entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u) << "Bbs and ALL.TXT, no temporary";

  // A read-only list stays as it is and the new file goes.
  SetFileAttributesW(Wide(root_ + "\\ALL.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(dos_.CreateNewFile("D:\\ALL.TXT", &file), 0);
  EXPECT_EQ(dos_.PutNewFileInPlace(&file), 5);
  SetFileAttributesW(Wide(root_ + "\\ALL.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Read("ALL.TXT"), "the new list");
  entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
}

// Closing the console (or a log-off, a shut-down) while the new list is
// written leaves no temporary: the handler marks the open file for deletion,
// and it goes when the process's handles close. Once the list is in place
// the handler removes nothing.
TEST_F(HostDosWindowsTest, ClosingTheConsoleRemovesTheNewListBeingWritten) {
  InstallTerminationHandler();
  auto entries = [this] {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  };
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    HostDos::NewFile file;
    ASSERT_EQ(dos_.CreateNewFile("D:\\ALL.TXT", &file), 0);
    uint32_t done = 0;
    ASSERT_EQ(dos_.Write(file.handle, "half a list", 11, &done), 0);
    EXPECT_FALSE(OnConsoleControl(event));  // the system's end follows
    // The process's end closes its handles.
    ASSERT_EQ(dos_.Close(file.handle), 0);
    file.handle = -1;
    EXPECT_EQ(GetFileAttributesW(Wide(file.name).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(entries(), std::vector<std::string>{"Bbs"});
    dos_.DiscardNewFile(&file);
  }

  HostDos::NewFile file;
  ASSERT_EQ(dos_.CreateNewFile("D:\\ALL.TXT", &file), 0);
  uint32_t done = 0;
  ASSERT_EQ(dos_.Write(file.handle, "the list", 8, &done), 0);
  ASSERT_EQ(dos_.PutNewFileInPlace(&file), 0);
  EXPECT_FALSE(OnConsoleControl(CTRL_CLOSE_EVENT));
  EXPECT_EQ(Read("ALL.TXT"), "the list");
  RemoveOnTermination("");
}

// A header read from a pipe whose writer says nothing and keeps it open:
// Ctrl-C ends the wait as a break (exit code 255), not the read's failure.
TEST_F(HostDosWindowsTest, CtrlCEndsAReadWaitingOnAQuietPipe) {
  InstallBreakHandler();
  ClearBreak();
  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const Handle handle = AdoptSystemHandle(read_end);
  std::atomic<bool> returned{false};
  std::thread control([&] {
    Sleep(200);
    EXPECT_TRUE(OnConsoleControl(CTRL_C_EVENT));
    // A read the break did not end is let go, so the test ends either way.
    testing::WaitUntil([&] { return returned.load(); });
    if (!returned) CloseHandle(write_end);
  });
  char bytes[16];
  uint32_t done = 0;
  int halted = 0;
  try {
    dos_.Read(handle, bytes, sizeof bytes, &done);
  } catch (const RunHalted& halt) {
    halted = halt.code;
  }
  returned = true;
  control.join();
  EXPECT_EQ(halted, 255);
  EXPECT_EQ(done, 0u);
  ClearBreak();
  dos_.Close(handle);
  CloseHandle(write_end);
}

// A BBS kept deep in folders, past the 260 characters of a plain path: its
// files are opened, found and read, and the list is written and put in
// place, through the long form of the path.
TEST_F(HostDosWindowsTest, PathsPastTheOldLimitAreOpenedFoundAndWritten) {
  std::string dos = "D:";
  std::wstring host = L"\\\\?\\" + Wide(root_);
  for (int i = 0; i < 3; ++i) {
    const std::string part = "Folder" + std::to_string(i) + std::string(90, 'x');
    dos += "\\" + part;
    host += L"\\" + Wide(part);
    ASSERT_TRUE(CreateDirectoryW(host.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(root_.size() + dos.size(), 300u);
  const std::wstring record = host + L"\\AREA.SL2";
  HANDLE made = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  WriteFile(made, "record", 6, &put, nullptr);
  CloseHandle(made);

  Handle handle = -1;
  ASSERT_EQ(dos_.Open(dos + "\\AREA.SL2", kOpenRead | kDenyNone, &handle), 0);
  char bytes[16] = {};
  uint32_t done = 0;
  EXPECT_EQ(dos_.Read(handle, bytes, sizeof bytes, &done), 0);
  EXPECT_EQ(std::string(bytes, done), "record");
  EXPECT_EQ(dos_.Close(handle), 0);
  FoundFile found;
  EXPECT_EQ(dos_.FindFirst(dos + "\\*.SL2", 0, &found), 0);
  EXPECT_EQ(found.name, "AREA.SL2");
  EXPECT_TRUE(dos_.Identify(dos + "\\AREA.SL2", true).has_value());

  for (int run = 0; run < 2; ++run) {  // a new list, then one that replaces it
    SCOPED_TRACE(run);
    HostDos::NewFile file;
    ASSERT_EQ(dos_.CreateNewFile(dos + "\\ALL.TXT", &file), 0);
    const std::string text = "list " + std::to_string(run);
    ASSERT_EQ(
        dos_.Write(file.handle, text.data(), static_cast<uint32_t>(text.size()), &done),
        0);
    ASSERT_EQ(dos_.PutNewFileInPlace(&file), 0);
    ASSERT_EQ(dos_.Open(dos + "\\ALL.TXT", kOpenRead | kDenyNone, &handle), 0);
    EXPECT_EQ(dos_.Read(handle, bytes, sizeof bytes, &done), 0);
    EXPECT_EQ(std::string(bytes, done), text);
    EXPECT_EQ(dos_.Close(handle), 0);
  }
  EXPECT_EQ(dos_.Delete(dos + "\\AREA.SL2"), 0);
  EXPECT_EQ(dos_.Delete(dos + "\\ALL.TXT"), 0);
  // Nothing else is left for the folders to be removed.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(RemoveDirectoryW(host.c_str())) << GetLastError();
    host.erase(host.find_last_of(L'\\'));
  }
}

// The new list never replaces what is not a list to replace: a read-only
// file, or a folder, made in its place while the list was written. The
// refusal is access denied (5), what stands there stays as it was, and the
// new file goes.
TEST_F(HostDosWindowsTest, TheNewListDoesNotReplaceAReadOnlyFileOrAFolder) {
  struct Case {
    const char* what;
    void (*make)(const std::string& target);
    // What stands under the list's name afterwards: the file's bytes, or
    // the folder's one file.
    std::string left;
  } cases[] = {
      {"a read-only file",
       [](const std::string& target) {
         std::ofstream(target, std::ios::binary) << "read only";
         SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       "read only"},
      {"a folder",
       [](const std::string& target) {
         fs::create_directory(target);
         std::ofstream(target + "\\Inside.txt", std::ios::binary) << "inside";
       },
       "inside"},
      {"an empty folder", [](const std::string& target) { fs::create_directory(target); },
       ""},
      {"a read-only folder",
       [](const std::string& target) {
         fs::create_directory(target);
         SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = root_ + "\\ALL.TXT";
    HostDos::NewFile file;
    ASSERT_EQ(dos_.CreateNewFile("D:\\ALL.TXT", &file), 0);
    uint32_t done = 0;
    ASSERT_EQ(dos_.Write(file.handle, "the new list", 12, &done), 0);
    c.make(target);
    EXPECT_EQ(dos_.PutNewFileInPlace(&file), 5);
    const DWORD attributes = GetFileAttributesW(Wide(target).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    SetFileAttributesW(Wide(target).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      EXPECT_EQ(Read("ALL.TXT\\Inside.txt"), c.left);
      EXPECT_EQ(fs::exists(target + "\\Inside.txt"), !c.left.empty());
    } else {
      EXPECT_EQ(Read("ALL.TXT"), c.left);
    }
    std::size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 2u) << "Bbs and ALL.TXT, no temporary";
    fs::remove_all(target);
  }
}

TEST_F(HostDosWindowsTest, AListNamedAfterADeviceIsWrittenToTheDevice) {
  for (const char* name : {"NUL", "D:\\BBS\\nul.txt", "nul "}) {
    SCOPED_TRACE(name);
    Handle h = -1;
    const std::optional<int> rc = OpenListDevice(name, &h);
    ASSERT_EQ(rc, 0);
    uint32_t done = 0;
    EXPECT_EQ(dos_.Write(h, "list", 4, &done), 0);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(dos_.Close(h), 0);
  }
  Handle h = -1;
  for (const char* name : {"D:\\BBS\\NULL.TXT", "D:\\BBS\\COM0", "ALL.TXT"})
    EXPECT_EQ(OpenListDevice(name, &h), std::nullopt) << name;
  EXPECT_FALSE(fs::exists(fs::path(root_) / "Bbs" / "nul.txt.$$$"));
}

// A name from host data that DOS and Windows keep for a device (an area
// called CON or COM1) opens no device, even where a disk file of that name
// exists: reading the console would wait for a key, and a serial port may be
// the BBS's modem. The file is missing, as a pipe is on POSIX. The operator's
// own names (the settings file) may still name a device.
TEST_F(HostDosWindowsTest, ADeviceNameFromHostDataOpensNoDevice) {
  // A disk file that has a device's name, made as only the long-path form can.
  const std::wstring on_disk = L"\\\\?\\" + Wide(root_ + "\\Bbs\\CON.SL2");
  HANDLE made = CreateFileW(on_disk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  for (const char* name : {"D:\\BBS\\CON.SL2", "D:\\BBS\\con", "D:\\BBS\\NUL.TXT",
                           "D:\\BBS\\AUX", "D:\\BBS\\PRN.SL2", "D:\\BBS\\COM1.SL2",
                           "D:\\BBS\\LPT9", "D:\\CON\\UPLOADS.SL2", "D:\\BBS\\CONIN$"}) {
    for (const uint8_t mode : {kOpenRead, kOpenReadWrite}) {
      SCOPED_TRACE(std::string(name) + (mode == kOpenRead ? " read" : " record"));
      Handle h = -1;
      EXPECT_EQ(dos_.Open(name, mode | kDenyNone, &h), 2);
      EXPECT_EQ(h, -1);
      if (h >= 0) dos_.Close(h);
    }
  }
  // Names that only look like one are files.
  Write("Bbs\\COMX.SL2", "x");
  Write("Bbs\\CONSOLE.SL2", "c");
  Handle h = -1;
  for (const char* name : {"D:\\BBS\\COMX.SL2", "D:\\BBS\\CONSOLE.SL2"}) {
    EXPECT_EQ(dos_.Open(name, kOpenReadWrite | kDenyNone, &h), 0) << name;
    dos_.Close(h);
  }
  // Removed as it was made: by its plain name it would be the device.
  DeleteFileW(on_disk.c_str());
  ASSERT_EQ(dos_.Open("NUL", kOpenRead | kDenyNone | kOpenNamedByOperator, &h), 0);
  dos_.Close(h);
}

// A junction in the BBS's folders that leads outside every mapped drive is
// not followed; one that stays on a mapped drive is.
TEST_F(HostDosWindowsTest, AJunctionOutOfTheMappedDrivesIsNotFollowed) {
  const std::string outside = testing::MakeTemporaryFolder("wickfold_outside_");
  std::ofstream(outside + "\\SECRET.SL2", std::ios::binary) << "TOP SECRET!";
  std::error_code error;
  fs::create_directory_symlink(outside, root_ + "\\Bbs\\Out", error);
  fs::create_directory_symlink(root_ + "\\Bbs\\Sub", root_ + "\\Bbs\\In", error);
  if (error) GTEST_SKIP() << "no folder links here: " << error.message();
  Write("Bbs\\Sub\\A.SL2", "a");
  Handle h = -1;
  EXPECT_EQ(dos_.Open("D:\\BBS\\OUT\\SECRET.SL2", kOpenRead | kDenyNone, &h), 5);
  EXPECT_EQ(h, -1);
  ASSERT_EQ(WarningCount(), 1u);
  ASSERT_EQ(dos_.Open("D:\\BBS\\IN\\A.SL2", kOpenRead | kDenyNone, &h), 0);
  dos_.Close(h);
  EXPECT_EQ(WarningCount(), 1u);
  fs::remove(root_ + "\\Bbs\\Out", error);
  fs::remove_all(outside, error);
}

TEST(DosPathWindowsTest, DrivesAsTheyStandOrMappedAndNeverAboveTheRoot) {
  testing::SetEnvironment("WICKFOLD_DRIVE_Q", std::nullopt);
  testing::SetEnvironment("WICKFOLD_DRIVE_M", std::string("D:\\bbs/mapped"));
  struct Case {
    std::string dos;
    std::optional<std::string> host;
    int error;
  } cases[] = {
      {"Q:\\SL\\DATA\\", "Q:\\SL\\DATA", 0},
      {"q:/sl/./data/../files/A.SL2", "q:\\sl\\files\\A.SL2", 0},
      {"Q:\\..\\WINDOWS", std::nullopt, 3},
      {"Q:NAME.TXT", "Q:NAME.TXT", 0},
      {"M:\\SL\\ALL.TXT", "D:\\bbs\\mapped\\SL\\ALL.TXT", 0},
      {"M:", "D:\\bbs\\mapped", 0},
      {"M:\\..\\OUT", std::nullopt, 3},
      {"LIST.TXT", "LIST.TXT", 0},
      {"\\\\server\\share\\X", "\\\\server\\share\\X", 0},
      {"Q:\\\x81"
       "BER.TXT",
       "Q:\\\xC3\xBC"
       "BER.TXT",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    int error = -1;
    EXPECT_EQ(HostPath(c.dos, &error), c.host);
    EXPECT_EQ(error, c.error);
  }
  testing::SetEnvironment("WICKFOLD_DRIVE_M", std::nullopt);
  ClearWarnings();
}

TEST_F(HostDosWindowsTest, TheCurrentDriveIsAMappedOneHoldingTheFolderOrItsOwn) {
  const fs::path before = fs::current_path();
  fs::current_path(fs::path(root_) / "Bbs" / "Sub");
  const CurrentFolder mapped = HostCurrentFolder();
  EXPECT_EQ(mapped.drive, 'D');
  EXPECT_EQ(mapped.depth, 2);
  testing::SetEnvironment("WICKFOLD_DRIVE_D", std::nullopt);
  const CurrentFolder own = HostCurrentFolder();
  const std::string here = fs::current_path().string();
  EXPECT_EQ(own.drive, here[0] >= 'a' ? here[0] - 32 : here[0]);
  int depth = 0;
  for (const auto& part : fs::current_path().relative_path()) depth += !part.empty();
  EXPECT_EQ(own.depth, depth);
  fs::current_path(before);
}

}  // namespace
}  // namespace platform
