// What the list path names when it is not a regular file, through the built
// program. POSIX: FIFOs and symbolic links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/testing/host_test.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Folder = testing::ScratchFolder;

// One area, UPLOADS, holding `records` (A.ZIP alone unless given).
void WriteBbs(const Folder& folder, const std::string& header = "",
              std::vector<bbs::testing::FixtureFile> records = {
                  {.name = "A.ZIP", .sizeBlocks = 8}}) {
  bbs::testing::FixtureBbs bbs;
  bbs::testing::FixtureArea area;
  area.name = "UPLOADS";
  area.path = "AREAS\\";
  area.description = "Uploads";
  area.headerDescription = "New uploads";
  area.records = std::move(records);
  bbs.areas = {area};
  bbs::testing::WriteBbs(folder.Path(), bbs);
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
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 && !got.empty()) {
      break;  // the writer closed it
    } else if (n == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return got;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ListTargetPosix, AFifoIsWrittenInPlace) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "--strict with a warning" : "no option");
    Folder folder;
    WriteBbs(folder, strict ? "NOHEAD.TXT" : "");
    const std::string fifo = folder.Path() + "/ALL.TXT";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string list;
    std::thread reading([&] { list = ReadFifo(reader); });
    const testing::ProgramResult result =
        RunIn(folder,
              strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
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
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(testing::NamesIn(folder.Path()),
              (std::vector<std::string>{"ALL.TXT", "AREAS", "CONFIG.SL2", "FILEDIR.SL2",
                                        "WICKFOLD.CFG"}));
  }
}

// A FIFO whose reader goes away while the list is written ends the run with
// a write error and its line, as any failed write does, never silently by
// SIGPIPE.
TEST(ListTargetPosix, AFifoWhoseReaderGoesAwayEndsTheRunWithAWriteError) {
  Folder folder;
  std::vector<bbs::testing::FixtureFile> records;
  for (int i = 0; i < 500; ++i)  // a list far longer than the FIFO holds
    records.push_back({.name = "F" + std::to_string(i) + ".ZIP",
                       .description = "A file",
                       .sizeBlocks = 8});
  WriteBbs(folder, "", std::move(records));
  const std::string fifo = folder.Path() + "/ALL.TXT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  // The reader goes once the FIFO is full: the run waits in a write.
  std::thread closing([&] {
    platform::testing::WaitUntil([&] {
      int held = 0;
      return ioctl(reader, FIONREAD, &held) == 0 && held >= 4096;
    });
    close(reader);
  });
  const testing::ProgramResult result = RunIn(folder);
  closing.join();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 160);
  EXPECT_EQ(result.out, "Fatal error 160: device write fault on ALL.TXT\n");
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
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
    const std::vector<std::string> entries = testing::NamesIn(folder.Path());
    const testing::ProgramResult result = RunIn(folder);
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out, c.out);
    struct stat after;
    ASSERT_EQ(lstat(list.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(testing::NamesIn(folder.Path()), entries);
  }
}

// A list named like a file the run reads (by any name for it: a hard link
// counts) stops the run before anything is made, whichever edition, and the
// file stays as it was.
TEST(ListTargetPosix, AListNamedLikeAFileTheRunReadsReplacesNothing) {
  struct Case {
    const char* output;  // --output, or settings line 2 where it starts with '='
    const char* what;
    const char* named;  // the name the message gives the file
    // An input made a symbolic link to the list's name (the file moved there).
    const char* linked = nullptr;
  } cases[] = {
      {"CONFIG.SL2", "the host configuration", "CONFIG.SL2"},
      {"FILEDIR.SL2", "the area catalogue", "FILEDIR.SL2"},
      {"AREAS/UPLOADS.SL2", "the file directory of area UPLOADS",
       "AREAS\\UPLOADS.SL2 (AREAS/UPLOADS.SL2)"},
      {"AREAS/HIDDEN.SL2", "the file directory of area HIDDEN",
       "AREAS\\HIDDEN.SL2 (AREAS/HIDDEN.SL2)"},
      {"WICKFOLD.CFG", "the settings file", "WICKFOLD.CFG"},
      {"AREAS.LST", "the area list file", "AREAS.LST"},
      {"HEAD.TXT", "the header file", "HEAD.TXT"},
      {"FOOT.TXT", "the footer file", "FOOT.TXT"},
      {"DOSBOX.CONF", "the DOSBox configuration", "DOSBOX.CONF"},
      {"=FILEDIR.SL2", "the area catalogue", "FILEDIR.SL2"},
      {"HARDLINK", "the area catalogue", "FILEDIR.SL2"},
      {"VIA/FILEDIR.SL2", "the area catalogue", "FILEDIR.SL2"},  // a folder link
      {"LINKED.TXT", "the header file", "HEAD.TXT", "HEAD.TXT"},
      {"LINKED.SL2", "the file directory of area UPLOADS",
       "AREAS\\UPLOADS.SL2 (AREAS/UPLOADS.SL2)", "AREAS/UPLOADS.SL2"},
  };
  for (const char* format : {"--format=text", "--format=json"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + " " + c.output);
      Folder folder;
      bbs::testing::FixtureBbs bbs;
      bbs::testing::FixtureArea uploads;
      uploads.name = "UPLOADS";
      uploads.path = "AREAS\\";
      uploads.records = {{.name = "A.ZIP", .sizeBlocks = 8}};
      bbs::testing::FixtureArea hidden = uploads;
      hidden.name = "HIDDEN";
      bbs.areas = {uploads, hidden};
      bbs::testing::WriteBbs(folder.Path(), bbs);
      const bool in_settings = c.output[0] == '=';
      const std::string list = in_settings ? c.output + 1 : c.output;
      folder.Write("WICKFOLD.CFG", "AREAS.LST\r\n" + (in_settings ? list : "ALL.TXT") +
                                       "\r\nHEAD.TXT\r\nFOOT.TXT\r\nN\r\nN\r\n\r\n\r\n");
      folder.Write("AREAS.LST", "UPLOADS\r\n");
      folder.Write("HEAD.TXT", "Header\r\n");
      folder.Write("FOOT.TXT", "Footer\r\n");
      folder.Write("DOSBOX.CONF", "[autoexec]\r\nmount c " + folder.Path() + "\r\n");
      fs::create_hard_link(folder.Path() + "/FILEDIR.SL2", folder.Path() + "/HARDLINK");
      fs::create_directory_symlink(".", folder.Path() + "/VIA");
      if (c.linked != nullptr) {
        fs::rename(folder.Path() + "/" + c.linked, folder.Path() + "/" + list);
        fs::create_symlink(
            fs::relative(folder.Path() + "/" + list,
                         fs::path(folder.Path() + "/" + c.linked).parent_path()),
            folder.Path() + "/" + c.linked);
      }
      std::map<std::string, std::string> before;
      for (const std::string& name : testing::NamesIn(folder.Path()))
        if (fs::is_regular_file(folder.Path() + "/" + name))
          before[name] = ReadFile(folder.Path() + "/" + name);
      std::vector<std::string> arguments = {format, "--dosbox-conf=DOSBOX.CONF"};
      if (!in_settings) arguments.push_back(std::string("--output=") + list);
      const testing::ProgramResult result = RunIn(folder, arguments);
      EXPECT_EQ(result.exitCode, 73);
      EXPECT_EQ(result.out, "The list " + list + " is " + c.what + " " + c.named +
                                ", which the run reads; nothing was written\n");
      for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadFile(folder.Path() + "/" + name), bytes) << name;
      std::vector<std::string> names;
      for (const auto& entry : before) names.push_back(entry.first);
      names.push_back("AREAS");
      names.push_back("VIA");
      std::sort(names.begin(), names.end());
      EXPECT_EQ(testing::NamesIn(folder.Path()), names);
    }
  }
}

// Standard output named as the list is written as the stream it is: after
// what a log that it appends to already holds, or into a pipe.
TEST(ListTargetPosix, StandardOutputAsTheListIsWrittenWhereItStands) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    Folder folder;
    WriteBbs(folder);
    folder.Write("app.log", "an earlier line\n");
    const testing::ProgramResult appended = testing::RunProgram(
        "/bin/sh",
        {"-c", std::string("\"$0\" --output=") + name + " >> app.log", WICKFOLD_EXE},
        folder.Path(), {{"ZORIV", std::nullopt}, {"COMSPEC", std::nullopt}});
    EXPECT_EQ(appended.exitCode, 0);
    EXPECT_EQ(appended.err, "");
    const std::string log = ReadFile(folder.Path() + "/app.log");
    EXPECT_EQ(log.rfind("an earlier line\n\r\n", 0), 0u) << log.substr(0, 40);
    EXPECT_NE(log.find("A.ZIP"), std::string::npos);
    EXPECT_NE(log.find("For a total of 1 files using 1,024 bytes"), std::string::npos);

    const testing::ProgramResult piped = RunIn(folder, {std::string("--output=") + name});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, log.substr(std::string("an earlier line\n").size()));
    EXPECT_FALSE(fs::exists(folder.Path() + "/ALL.TXT"));
  }
}

// "-" as the list sends it to standard output, in any form of the option,
// byte for byte the list a plain run writes, with nothing left in the folder
// and no archiver run; every message then goes to standard error.
TEST(ListTargetPosix, ADashSendsTheListToStandardOutputAndMessagesToStandardError) {
  Folder folder;
  WriteBbs(folder);
  folder.Write("WICKFOLD.CFG",
               "\r\nALL.TXT\r\nHEAD.TXT\r\n\r\nN\r\nN\r\necho\r\npacked\r\n");
  ASSERT_EQ(RunIn(folder, {"--no-archive"}).exitCode, 0);
  const std::string list = ReadFile(folder.Path() + "/ALL.TXT");
  fs::remove(folder.Path() + "/ALL.TXT");
  const std::vector<std::string> entries = testing::NamesIn(folder.Path());
  const std::string warning =
      "Warning: cannot open the header file HEAD.TXT; the list has no header\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--output=-"}, {"--output", "-"}, {"-o", "-"}}) {
    SCOPED_TRACE(arguments.back());
    const testing::ProgramResult piped = RunIn(folder, arguments);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.out, list);
    EXPECT_EQ(piped.err, warning);
    EXPECT_EQ(testing::NamesIn(folder.Path()), entries);
  }
  const testing::ProgramResult strict = RunIn(folder, {"--strict", "-o", "-"});
  EXPECT_EQ(strict.exitCode, 65);
  EXPECT_EQ(strict.out, list);
  EXPECT_EQ(strict.err,
            warning + "wickfold: --strict: the list went to a device as it was made\n");
  fs::remove(folder.Path() + "/CONFIG.SL2");
  const testing::ProgramResult failed = RunIn(folder, {"-o", "-"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Error opening CONFIG.SL2\n");
}

// The text edition, the BBS's bytes as they are, never goes to a terminal.
TEST(ListTargetPosix, ADashOnATerminalTakesNoTextEdition) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
  Folder folder;
  WriteBbs(folder);
  const testing::ProgramResult refused = testing::RunProgram(
      "/usr/bin/script",
      {"-qec", std::string("'") + WICKFOLD_EXE + "' -o -", "/dev/null"}, folder.Path(),
      {{"ZORIV", std::nullopt}, {"COMSPEC", std::nullopt}});
  EXPECT_EQ(refused.exitCode, 64);
  EXPECT_NE(refused.out.find("wickfold: --output=-: standard output is a terminal"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(refused.out.find("A.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace app