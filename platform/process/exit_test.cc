#include "platform/process/exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <string>

#include "app/testing/program_runner.h"
#include "platform/screen/console.h"
#include "platform/testing/host_test.h"

namespace platform {
namespace {

// Every way a run ends: the code it ends with, what the console shows, and
// that the end-of-run steps ran last installed first.
TEST(RunWithExitSteps, RunsTheStepsLastInstalledFirstHoweverTheRunEnds) {
  struct Case {
    const char* label;
    void (*body)();
    int code;
    std::string console;
  } cases[] = {
      {"normal end", [] {}, 0, ""},
      {"halt", [] { Halt(1); }, 1, ""},
      {"fatal error", [] { FatalError(101, "C:\\BBS\\ALLFILES.TXT"); }, 101,
       "Fatal error 101: disk write error on C:\\BBS\\ALLFILES.TXT\n"},
      {"out of memory", [] { throw std::bad_alloc(); }, 203,
       "Fatal error 203: out of memory\n"},
      {"break noticed at a check",
       [] {
         RaiseBreakForTest();
         CheckBreak();
       },
       255, ""},
      {"break noticed during console output",
       [] {
         RaiseBreakForTest();
         ConsoleWriteLine("Archiving files...");
       },
       255, "^C\n"},
      {"unexpected exception", [] { throw std::logic_error("broken"); }, 1,
       "Fatal error 1: internal error (broken)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearBreak();
    app::testing::RecordingConsole console;
    std::string order;
    InstallExitStep([&] { order += "first "; });
    InstallExitStep([&] {
      order += "second ";
      Halt(7);  // a failing step does not keep the others from running
    });
    InstallExitStep([&] { order += "third "; });
    const int code = RunWithExitSteps([&] {
      order += "body ";
      c.body();
    });
    ClearBreak();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(order, "body third second first ");
    EXPECT_EQ(console.Text(), c.console);
  }
  // The steps were forgotten after running.
  std::string later;
  RunWithExitSteps([&] { later = "ran"; });
  EXPECT_EQ(later, "ran");
}

// Windows has no SIGINT to raise: its Ctrl-C comes through the console.
TEST(BreakHandler, SigintIsNoticedAtTheNextCheckPosix) {
  if (!testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  ClearBreak();
  InstallBreakHandler();
  std::raise(SIGINT);
  EXPECT_TRUE(BreakPending());
  EXPECT_EQ(RunWithExitSteps([] { CheckBreak(); }), 255);
  ClearBreak();
}

// A break that arrives while a console line is being written (a full pipe)
// is noticed when the write returns.
TEST(BreakHandler, ABreakDuringAConsoleWriteEndsTheRun) {
  class BreakingConsole : public Console {
   public:
    void Write(std::string_view text) override {
      text_ += text;
      if (text_.size() == text.size()) RaiseBreakForTest();
    }
    std::string text_;
  } console;
  SetConsole(&console);
  ClearBreak();
  const int code = RunWithExitSteps([] {
    ConsoleWriteLine("Couldn't find WICKFOLD.CFG");
    Halt(1);
  });
  SetConsole(nullptr);
  ClearBreak();
  EXPECT_EQ(code, 255);
  EXPECT_EQ(console.text_, "Couldn't find WICKFOLD.CFG\n^C\n");
}

TEST(FatalError, NamesTheNumberAndWhatFailed) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "file not found"},      {3, "path not found"},
      {5, "file access denied"},  {100, "disk read error"},
      {101, "disk write error"},  {150, "disk is write-protected"},
      {152, "drive not ready"},   {160, "device write fault"},
      {161, "device read fault"}, {162, "hardware failure"},
      {203, "out of memory"},
  };
  for (const Case& c : cases) EXPECT_EQ(FatalErrorText(c.code), c.text) << c.code;
  EXPECT_NE(FatalErrorText(42), "");

  // Error 3 on a name the host refuses for its length says so; the number
  // stays 3.
  const std::string name_255(255, 'A');
  std::string deep;
  // Past every host's limit on a whole path (Windows' long form: 32,767).
  for (int i = 0; i < 140; ++i) deep += std::string(250, 'D') + "/";
  const struct {
    int code;
    std::string what;
    const char* text;
  } named[] = {
      {3, name_255 + "A", "name too long"},
      {3, "NOPE/" + name_255 + "A/LIST.TXT", "name too long"},
      {3, deep + "LIST.TXT", "name too long"},
      {3, "NOPE/" + std::string(100, 'A'), "path not found"},
      {3, "", "path not found"},
      {2, name_255 + "A", "file not found"},
  };
  for (const auto& c : named)
    EXPECT_EQ(FatalErrorText(c.code, c.what), c.text) << c.what.substr(0, 20);
}

}  // namespace
}  // namespace platform
