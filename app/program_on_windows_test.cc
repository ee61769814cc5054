// The built program on Windows: the archiver's command line and operator
// files that are pipes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

testing::ProgramResult RunIn(const testing::ScratchFolder& folder,
                             const std::vector<std::string>& arguments = {}) {
  return testing::RunProgram(WICKFOLD_EXE, arguments, folder.Path(),
                             {{"WICKFOLD_DRIVE_C", folder.Path()},
                              {"ZORIV", std::nullopt},
                              {"COMSPEC", std::nullopt}});
}

// The archiver's switches keep the case the operator gave them ("-j" and
// "-J" are different switches), and so does the archive's name.
TEST(ProgramOnWindows, TheArchiverGetsItsSwitchesAsWritten) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write(
      "WICKFOLD.CFG",
      "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\necho zip -9 -j >record.txt\r\nall.zip\r\n");
  const testing::ProgramResult result = RunIn(folder);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  const std::string recorded = ReadAll(fs::path(folder.Path()) / "record.txt");
  EXPECT_NE(recorded.find("zip -9 -j"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("all.zip"), std::string::npos) << recorded;
}

// An archiver that crashed: its status code in hex, never a POSIX signal.
TEST(ProgramOnWindows, AnArchiverThatCrashedIsReportedByItsStatusCode) {
  const struct {
    const char* command;
    const char* warning;
  } cases[] = {
      {"exit -1073741819",
       "Warning: the archiver \"exit -1073741819 ALL.ZIP\" ended with exit code "
       "0xC0000005 (a crash: access violation)\n"},
      {"exit 139",
       "Warning: the archiver \"exit 139 ALL.ZIP\" ended with exit code 139\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    testing::ScratchFolder folder;
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
    folder.Write("WICKFOLD.CFG", std::string("\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n") +
                                     c.command + "\r\nALL.ZIP\r\n");
    const testing::ProgramResult result = RunIn(folder);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.warning);
  }
}

// A one-instance named pipe that gives `text` to the first client and then
// closes its end, as a program writing a header into a pipe does.
class OnePipe {
 public:
  OnePipe(const std::string& name, std::string text)
      : name_("\\\\.\\pipe\\" + name), text_(std::move(text)) {
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe_ != INVALID_HANDLE_VALUE) server_ = std::thread([this] { Serve(); });
  }
  ~OnePipe() {
    // A run that never opened the pipe leaves the server waiting: this open
    // lets it go.
    if (!done_) {
      HANDLE client =
          CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    }
    if (server_.joinable()) server_.join();
  }
  OnePipe(const OnePipe&) = delete;
  OnePipe& operator=(const OnePipe&) = delete;

  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string& Name() const { return name_; }
  int Clients() const { return clients_; }

 private:
  void Serve() {
    if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      ++clients_;
      DWORD put = 0;
      WriteFile(pipe_, text_.data(), static_cast<DWORD>(text_.size()), &put, nullptr);
      FlushFileBuffers(pipe_);  // until the client has read it all, or left
    }
    done_ = true;
    CloseHandle(pipe_);
  }

  std::string name_;
  std::string text_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread server_;
  std::atomic<bool> done_{false};
  std::atomic<int> clients_{0};
};

// A header, a footer and an area list given through pipes: each is opened
// once (a second open finds no instance left), and the writer closing its end
// is the end of the file, not an error. The old list is there, so the check
// that the list is no input looks at every input too.
TEST(ProgramOnWindows, OperatorFilesThatArePipesAreReadOnceToTheirEnd) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write("ALL.TXT", "the old list\r\n");
  const std::string unique = std::to_string(GetCurrentProcessId());
  OnePipe areas("wickfold_areas_" + unique, "UPLOADS\r\n");
  OnePipe header("wickfold_header_" + unique, "PIPED HEADER\r\n");
  OnePipe footer("wickfold_footer_" + unique, "PIPED FOOTER\r\nLAST");
  ASSERT_TRUE(areas.Made() && header.Made() && footer.Made());
  folder.Write("WICKFOLD.CFG", areas.Name() + "\r\nALL.TXT\r\n" + header.Name() + "\r\n" +
                                   footer.Name() + "\r\nN\r\nN\r\n\r\n\r\n");
  const testing::ProgramResult result = RunIn(folder);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.err, "");
  const std::string list = ReadAll(fs::path(folder.Path()) / "ALL.TXT");
  EXPECT_NE(list.find("PIPED HEADER\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("PIPED FOOTER\r\nLAST\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("A.ZIP"), std::string::npos) << list;
  EXPECT_EQ(areas.Clients(), 1);
  EXPECT_EQ(header.Clients(), 1);
  EXPECT_EQ(footer.Clients(), 1);
}

}  // namespace
}  // namespace app
