#include "platform/console.h"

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

}  // namespace
}  // namespace platform
