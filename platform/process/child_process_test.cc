#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(ChildCommandLineTest, QuotesWhatTheChildWouldSplitAndNothingElse) {
  struct Case {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\SL\\", "C:\\SL\\"},
      {"C:\\MY DIR\\", "\"C:\\MY DIR\\\\\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(ChildCommandLineTest, TheInterpretersCommandGoesThroughUnchanged) {
  const std::string command =
      "PKZIP -a \"C:\\MY FILES\\ALL.ZIP\" ALLFILES.TXT & echo %X%";
  EXPECT_EQ(ChildCommandLine("C:\\Windows\\system32\\cmd.exe", {"/C", command}),
            "C:\\Windows\\system32\\cmd.exe /S /C \"" + command + "\"");
  EXPECT_EQ(ChildCommandLine("C:\\Program Files\\Cmd.EXE", {"/c", "PACK -A ALLFILES"}),
            "\"C:\\Program Files\\Cmd.EXE\" /S /c \"PACK -A ALLFILES\"");
  // Another interpreter gets the command as it stands after its /C.
  EXPECT_EQ(ChildCommandLine("C:\\TOOLS\\4DOS.COM", {"/C", "PACK -A ALLFILES"}),
            "C:\\TOOLS\\4DOS.COM /C PACK -A ALLFILES");
  // Arguments of a program that is no interpreter are quoted one by one.
  EXPECT_EQ(ChildCommandLine("tool.exe", {"one", "two words", ""}),
            "tool.exe one \"two words\" \"\"");
}

TEST(ChildCommandLineTest, TheInterpreterComesFromComspecWhenSet) {
  const InterpreterCall call =
      CommandInterpreter(std::string("C:\\4DOS\\4DOS.COM"), std::nullopt, "X Y");
  EXPECT_EQ(call.program, "C:\\4DOS\\4DOS.COM");
  EXPECT_EQ(call.arguments, (std::vector<std::string>{"/C", "X Y"}));
  const InterpreterCall host = CommandInterpreter(std::string(), std::nullopt, "X Y");
  EXPECT_FALSE(host.program.empty());
  EXPECT_EQ(host.arguments.back(), "X Y");
}

}  // namespace
}  // namespace platform
