// What the list path names when it is not a regular file, through the built
// program. POSIX: FIFOs and symbolic links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/program_runner.h"
#include "host/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Folder = testing::ScratchFolder;

// Builds a BBS with one area, UPLOADS, holding one file, A.ZIP, of 8 blocks. At 128 bytes a block
// that is the 1,024 bytes the FIFO test looks for in the list's total.
void WriteBbs(const Folder& folder, const std::string& header = "") {
  host::testing::FixtureBbs bbs;
  host::testing::FixtureArea area;
  area.name = "UPLOADS";
  area.path = "AREAS\\";
  area.description = "Uploads";
  area.headerDescription = "New uploads";
  area.records = {{.name = "A.ZIP", .sizeBlocks = 8}};
  bbs.areas = {area};
  host::testing::WriteBbs(folder.Path(), bbs);
  // One line per setting, blank for none: no area list, list file ALL.TXT, then `header`, no
  // footer, sort order N, reverse N, and no archiver command or archive name. With no archiver,
  // the entries a test finds in the folder come from the fixture and the list alone.
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n" + header + "\r\n\r\nN\r\nN\r\n\r\n\r\n");
}

testing::ProgramResult RunIn(const Folder& folder,
                             const std::vector<std::string>& arguments = {}) {
  return testing::RunProgram(WICKFOLD_EXE, arguments, folder.Path(),
                             {{"ZORIV", std::nullopt}, {"COMSPEC", std::nullopt}});
}

// Reads a FIFO until its writer closes it (or 20 seconds pass); opened
// without waiting, so the test never hangs on a program that never writes.
std::string ReadFifo(int fd) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    pollfd ready = {fd, POLLIN, 0};
    // Waits at most 100 ms at a time, so the deadline is checked again even when nothing arrives.
    // An interrupted poll is simply retried.
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 && !got.empty()) {
      break;  // the writer closed it
    } else if (n == 0) {
      // End of file before any data means that no writer has opened the FIFO yet, not that the
      // list is complete. The pause keeps the loop from spinning, since such a read returns at
      // once.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return got;
}

std::vector<std::string> Entries(const Folder& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order; sorting lets the result be compared with a literal list
  // or an earlier snapshot.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListTargetPosix, AFifoIsWrittenInPlace) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "--strict with a warning" : "no option");
    Folder folder;
    // NOHEAD.TXT is never created, so the strict round is sure to meet a warning.
    WriteBbs(folder, strict ? "NOHEAD.TXT" : "");
    const std::string fifo = folder.Path() + "/ALL.TXT";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The read end must be open before the program starts: without a reader the run ends with
    // error 152, as the next test shows. O_NONBLOCK lets this open succeed while there is still no
    // writer.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string list;
    // RunIn returns only when the program has ended, so a second thread has to drain the FIFO
    // meanwhile; a list larger than the pipe's buffer would otherwise block the program.
    std::thread reading([&] { list = ReadFifo(reader); });
    const testing::ProgramResult result =
        RunIn(folder,
              strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
    // The thread uses both `reader` and `list`, so it has to finish before the descriptor is
    // closed and the text is examined.
    reading.join();
    close(reader);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(list.find("A.ZIP"), std::string::npos);
    EXPECT_NE(list.find("For a total of 1 files using 1,024 bytes"), std::string::npos);
    if (strict) {
      // Too late to hold back: the warning still fails the run.
      EXPECT_EQ(result.exitCode, 65);
      EXPECT_EQ(
          result.err,
          "Warning: cannot open the header file NOHEAD.TXT; the list has no header\n"
          "wickfold: --strict: the list went to a device as it was made\n");
    } else {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
    }
    struct stat info;
    // A regular file renamed over the FIFO would have the same name; the file type tells them
    // apart. The exact folder contents checked next show that no temporary file stays behind.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"ALL.TXT", "AREAS", "CONFIG.SL2",
                                                         "FILEDIR.SL2", "WICKFOLD.CFG"}));
  }
}

TEST(ListTargetPosix, WhatIsNeverReplaced) {
  struct Case {
    const char* label;
    void (*make)(const std::string& list);
    int code;
    std::string out;
  } cases[] = {
      {"a FIFO nobody reads is not waited for",
       [](const std::string& list) { mkfifo(list.c_str(), 0644); }, 152,
       "Fatal error 152: drive not ready on ALL.TXT\n"},
      {"a folder", [](const std::string& list) { fs::create_directory(list); }, 5,
       "Fatal error 5: file access denied on ALL.TXT\n"},
      {"a link to a FIFO",
       [](const std::string& list) {
         // The link's target is the bare name PIPE, which resolves against the folder that holds
         // the link.
         const std::string fifo = fs::path(list).parent_path() / "PIPE";
         mkfifo(fifo.c_str(), 0644);
         fs::create_symlink("PIPE", list);
       },
       5, "Fatal error 5: file access denied on ALL.TXT\n"},
      {"a link to a folder",
       [](const std::string& list) {
         fs::create_directory(fs::path(list).parent_path() / "DIR");
         fs::create_symlink("DIR", list);
       },
       5, "Fatal error 5: file access denied on ALL.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Folder folder;
    WriteBbs(folder);
    const std::string list = folder.Path() + "/ALL.TXT";
    c.make(list);
    struct stat before;
    ASSERT_EQ(lstat(list.c_str(), &before), 0);
    // Taken after `make`, so PIPE or DIR is part of the snapshot and only changes by the program
    // count.
    const std::vector<std::string> entries = Entries(folder);
    const testing::ProgramResult result = RunIn(folder);
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out, c.out);
    struct stat after;
    ASSERT_EQ(lstat(list.c_str(), &after), 0);
    // The same inode and mode mean that the object was neither replaced nor altered. lstat looks
    // at a link itself, so for the link cases this compares the link and not its target.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Entries(folder), entries);
  }
}

}  // namespace
}  // namespace app
