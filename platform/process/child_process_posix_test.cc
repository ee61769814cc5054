#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A private folder with small shell scripts for the child to run.
class ChildProcessPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "childXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
    sigprocmask(SIG_SETMASK, nullptr, &saved_mask_);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    RecordStartSignals();
    fs::remove_all(folder_);
  }

  std::string Script(const std::string& name, const std::string& body,
                     mode_t mode = 0755) {
    fs::path path = folder_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), mode);
    return path.string();
  }

  static constexpr int kSignals[3] = {SIGINT, SIGQUIT, SIGTERM};
  fs::path folder_;
  struct sigaction saved_[3] = {};
  sigset_t saved_mask_;
};

TEST_F(ChildProcessPosixTest, PassesArgumentsWholeWithFolderAndEnvironment) {
  std::string out = (folder_ / "out").string();
  std::string program =
      Script("record", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out +
                           "'\npwd >> '" + out +
                           "'\nprintf '%s\\n' \"$CHILD_PROBE\" >> '" + out + "'");
  std::string long_argument(300, 'x');
  std::vector<std::string> arguments = {"/C", "zip -9 \"all files\" $HOME *.txt;", "",
                                        long_argument};
  setenv("CHILD_PROBE", "seen", 1);
  fs::path before = fs::current_path();
  fs::current_path(folder_);
  int status = -1;
  int result = RunChildProcess(program, arguments, &status);
  fs::current_path(before);
  unsetenv("CHILD_PROBE");

  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(out), "[/C]\n[zip -9 \"all files\" $HOME *.txt;]\n[]\n[" +
                              long_argument + "]\n" + fs::canonical(folder_).string() +
                              "\nseen\n");
}

TEST_F(ChildProcessPosixTest, TellsHowTheChildEndedOrWhyItDidNotStart) {
  Script("plain", "exit 0", 0644);
  std::string regular = (folder_ / "plain").string();
  struct Case {
    std::string program;
    int result;
    int status;
  } cases[] = {
      {Script("ok", "exit 0"), 0, 0},
      {Script("fails", "exit 7"), 0, 7},
      {Script("killed", "kill -TERM $$"), 0, 128 + SIGTERM},
      {(folder_ / "missing").string(), 2, 0},
      {(folder_ / "no" / "such" / "folder").string(), 2, 0},
      {regular + "/below", 3, 0},
      {regular, 5, 0},
      {folder_.string(), 5, 0},
      {"", 2, 0},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(RunChildProcess(c.program, {"/C", "x"}, &status), c.result) << c.program;
    EXPECT_EQ(status, c.status) << c.program;
  }
}

// A program planted in the current folder (the BBS's) under the name of the
// interpreter or the archiver never runs for a bare name: the one on PATH
// does, or none.
TEST_F(ChildProcessPosixTest, BareNamesComeFromPathNeverFromTheCurrentFolder) {
  const fs::path here = folder_ / "bbs";
  const fs::path bin = folder_ / "bin";
  fs::create_directories(here);
  fs::create_directories(bin);
  const std::string record = (folder_ / "record").string();
  for (const char* name : {"wfshell", "wfzip"}) {
    Script("bbs/" + std::string(name), "echo planted >> '" + record + "'");
    Script("bin/" + std::string(name), "echo path >> '" + record + "'");
  }
  const char* saved = getenv("PATH");
  const std::optional<std::string> saved_path =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  const fs::path before = fs::current_path();
  fs::current_path(here);

  struct Case {
    const char* what;
    std::optional<std::string> comspec;  // unset: /bin/sh -c
    std::string path;
    std::string command;
    int result;
    std::string recorded;
  } cases[] = {
      {"interpreter on PATH", "wfshell", bin.string(), "x", 0, "path\n"},
      {"interpreter after a dot", "wfshell", std::string(".:").append(bin.string()), "x",
       0, "path\n"},
      {"interpreter after an empty entry", "wfshell",
       std::string(":").append(bin.string()).append("/"), "x", 0, "path\n"},
      {"interpreter only in the current folder", "wfshell", ".::bbs", "x", 2, ""},
      {"interpreter and an empty PATH", "wfshell", "", "x", 2, ""},
      {"interpreter with a folder, as written", "./wfshell", bin.string(), "x", 0,
       "planted\n"},
      {"archiver on PATH", std::nullopt, std::string(".:").append(bin.string()),
       "wfzip -9", 0, "path\n"},
      {"archiver only in the current folder", std::nullopt, ".:", "wfzip -9", 0, ""},
      {"archiver and an empty PATH", std::nullopt, "", "wfzip -9", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(record);
    setenv("PATH", c.path.c_str(), 1);
    const InterpreterCall call = CommandInterpreter(c.comspec, c.path, c.command);
    EXPECT_EQ(call.error, c.result);
    if (call.error == 0) {
      int status = -1;
      EXPECT_EQ(RunChildProcess(call.program, call.arguments, &status), 0);
      // The shell did not find the archiver at all.
      if (c.recorded.empty()) {
        EXPECT_EQ(status, 127);
      }
    }
    EXPECT_EQ(ReadAll(record), c.recorded);
  }

  fs::current_path(before);
  if (saved_path)
    setenv("PATH", saved_path->c_str(), 1);
  else
    unsetenv("PATH");
}

#ifdef __linux__

// The child's ignored and blocked signal sets, as the kernel reports them.
struct ChildSignals {
  uint64_t ignored = 0;
  uint64_t blocked = 0;
  bool Ignores(int signal_number) const { return ignored >> (signal_number - 1) & 1; }
  bool Blocks(int signal_number) const { return blocked >> (signal_number - 1) & 1; }
};

void SetDisposition(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

volatile sig_atomic_t g_caught = 0;
extern "C" void Catch(int) { g_caught = 1; }

TEST_F(ChildProcessPosixTest, ChildGetsTheSignalStateTheProgramFoundAtStart) {
  // The child shows its own /proc status on the standard output it shares
  // with us; a shell in between would clear the blocked set.
  std::string out = (folder_ / "status").string();
  auto run = [&] {
    int saved_stdout = dup(1);
    int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    close(file);
    EXPECT_EQ(RunChildProcess("/bin/cat", {"/proc/self/status"}, nullptr), 0);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    ChildSignals child;
    std::istringstream lines(ReadAll(out));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string key, hex;
      fields >> key >> hex;
      if (key == "SigIgn:") child.ignored = std::stoull(hex, nullptr, 16);
      if (key == "SigBlk:") child.blocked = std::stoull(hex, nullptr, 16);
    }
    return child;
  };

  // Start: everything default and unblocked; since then the program caught
  // SIGINT, ignored SIGTERM and SIGXFSZ and blocked SIGUSR1.
  SetDisposition(SIGINT, SIG_DFL);
  SetDisposition(SIGQUIT, SIG_DFL);
  SetDisposition(SIGTERM, SIG_DFL);
  SetDisposition(SIGXFSZ, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  RecordStartSignals();
  SetDisposition(SIGINT, Catch);
  SetDisposition(SIGTERM, SIG_IGN);
  SetDisposition(SIGXFSZ, SIG_IGN);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, nullptr);
  ChildSignals first = run();
  EXPECT_FALSE(first.Ignores(SIGINT));
  EXPECT_FALSE(first.Ignores(SIGQUIT));
  EXPECT_FALSE(first.Ignores(SIGTERM));
  EXPECT_FALSE(first.Ignores(SIGXFSZ));
  EXPECT_FALSE(first.Blocks(SIGUSR1));
  SetDisposition(SIGXFSZ, SIG_DFL);

  // Start: SIGQUIT and SIGTERM ignored, SIGUSR2 blocked (as under nohup or a
  // background job); since then all back to default.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  SetDisposition(SIGINT, SIG_DFL);
  SetDisposition(SIGQUIT, SIG_IGN);
  SetDisposition(SIGTERM, SIG_IGN);
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  sigprocmask(SIG_BLOCK, &usr2, nullptr);
  RecordStartSignals();
  sigprocmask(SIG_SETMASK, &none, nullptr);
  SetDisposition(SIGQUIT, SIG_DFL);
  SetDisposition(SIGTERM, SIG_DFL);
  ChildSignals second = run();
  EXPECT_FALSE(second.Ignores(SIGINT));
  EXPECT_TRUE(second.Ignores(SIGQUIT));
  EXPECT_TRUE(second.Ignores(SIGTERM));
  EXPECT_TRUE(second.Blocks(SIGUSR2));

  // Our own dispositions are back after the child ended.
  struct sigaction now = {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(ChildProcessPosixTest, CtrlCDuringTheChildReachesOnlyTheChild) {
  SetDisposition(SIGINT, SIG_DFL);
  RecordStartSignals();
  SetDisposition(SIGINT, Catch);
  g_caught = 0;
  // The terminal sends SIGINT to the whole foreground group: us and the child.
  std::string program = Script("interrupted", "kill -INT $PPID\nkill -INT $$\nexit 0");
  int status = -1;
  EXPECT_EQ(RunChildProcess(program, {}, &status), 0);
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(g_caught, 0);
  raise(SIGINT);
  EXPECT_EQ(g_caught, 1);
}

#endif  // __linux__

}  // namespace
}  // namespace platform
