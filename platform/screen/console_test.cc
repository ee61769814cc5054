#include "platform/screen/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Once means once among the warnings not yet written, whichever call added
// them; every warning added counts for WarningCount, written or not.
TEST(Warnings, OnceAmongThePendingOnesAndEveryOneCounted) {
  ClearWarnings();
  AddWarning("Warning: a");
  AddWarningOnce("Warning: a");
  AddWarningOnce("Warning: b");
  AddWarningOnce("Warning: b");
  AddWarning("Warning: a");  // AddWarning itself never leaves one out
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{"Warning: a", "Warning: b", "Warning: a"}));
  EXPECT_EQ(WarningCount(), 3u);

  testing::internal::CaptureStderr();
  FlushWarnings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: a\nWarning: b\nWarning: a\n");
  AddWarningOnce("Warning: b");  // written already: pending again
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Warning: b"});
  EXPECT_EQ(WarningCount(), 4u);

  ClearWarnings();
  for (int i = 0; i < 3; ++i)
    for (int n = 0; n < 1000; ++n) AddWarningOnce("Warning: area " + std::to_string(n));
  EXPECT_EQ(Warnings().size(), 1000u);
  EXPECT_EQ(Warnings()[999], "Warning: area 999");
  ClearWarnings();
  EXPECT_EQ(WarningCount(), 0u);
}

// Outside bytes reach a message as printable ASCII; printable ASCII, the
// backslashes of DOS paths and carets among it, stays exactly as it was, so
// a text shown twice reads the same.
TEST(OneLine, ShowsControlBytesAsCaretsAndStrayBytesAbove127InHex) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"C:\\SL\\ALL.TXT", "C:\\SL\\ALL.TXT"},
      {" !~^[\\x41", " !~^[\\x41"},
      {"a\x1b[2J\r\n", "a^[[2J^M^J"},
      {std::string("\0\x1f\x7f", 3), "^@^_^?"},
      {"\x80\xa3\xff", "\\x80\\xA3\\xFF"},
      // A host name in UTF-8 keeps its characters; a sequence that is cut,
      // overlong or a surrogate, a C1 control, a bidirectional override, a
      // zero-width space and a byte-order mark are shown in hex.
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC3", "\\xC3"},
      {"\xC0\xAF \xED\xA0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},
      {"\xC2\x85\xE2\x80\xAE\xE2\x80\x8B\xEF\xBB\xBF",
       "\\xC2\\x85\\xE2\\x80\\xAE\\xE2\\x80\\x8B\\xEF\\xBB\\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OneLine(c.text), c.shown);
    EXPECT_EQ(OneLine(c.shown), c.shown);
  }

  // Every warning and console line goes through it.
  ClearWarnings();
  AddWarning("Warning: a\x1b\xff");
  AddWarningOnce("Warning: a^[\\xFF");  // the same once shown
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Warning: a^[\\xFF"});
  ClearWarnings();
  struct Recorder : Console {
    void Write(std::string_view text) override { text_ += text; }
    std::string text_;
  } console;
  SetConsole(&console);
  ConsoleWriteLine("Couldn't find \x1b]0;\xe9\a");
  SetConsole(nullptr);
  EXPECT_EQ(console.text_, "Couldn't find ^[]0;\\xE9^G\n");
}

}  // namespace
}  // namespace platform
