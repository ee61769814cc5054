/*
 * Checks how OpenHostFiles finds CONFIG.SL2, refuses it or publishes its values, with files,
 * variables and open errors planted in env.dos. The configuration state is one static object
 * shared by all cases, so each of them builds its own HostEnvironment, and the expected values
 * count on an empty home directory at the start. A case plants its files first, since the search
 * happens inside the call, then calls OpenHostFiles, through HaltCode where a stop matters. What
 * came of it is read from the getters, the console output and the number of open handles.
 */
#include "bbs/config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bbs/testing/fixture_writer.h"
#include "bbs/testing/host_environment.h"
#include "share/shared_file.h"
#include "share/wait.h"

namespace bbs {
namespace {

using testing::FixtureConfig;
using testing::HaltCode;
using testing::HostEnvironment;

constexpr char kMismatch[] = "Version mismatch -- Please run CONFIG program";

// An empty path means the current folder and "C:" the current folder of that drive. A backslash
// added to either would name a root directory instead, so both stay as they are.
TEST(AddBackslash, AppendsOnlyWhereNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"C:", "C:"},
      {"C:\\ZORIV", "C:\\ZORIV\\"},
      {"C:\\ZORIV\\", "C:\\ZORIV\\"},
      {"BBS", "BBS\\"}};
  for (const auto& [path, expected] : cases) {
    std::string p = path;
    AddBackslash(p);
    EXPECT_EQ(p, expected) << path;
  }
}

struct SearchCase {
  const char* label;
  bool inCurrent;  // a good CONFIG.SL2 in the current folder
  // With nullopt the variable stays unset, which OpenHostFiles treats like an empty value.
  std::optional<std::string> zoriv;
  std::string zorivFolder;  // where ZORIV's CONFIG.SL2 lies ("-": none)
  bool found;
  std::string home;  // the home directory afterwards
};

TEST(OpenHostFiles, SearchesCurrentFolderThenZoriv) {
  // 3 + 57 characters fill kHomeCapacity exactly. The backslash is added after the cut, so the
  // home directory ends up with 61; the row with "XYZ" is cut from 63 to 60 first and gives the
  // same folder.
  const std::string sixty = "C:\\" + std::string(57, 'H');  // 60 characters
  const std::vector<SearchCase> cases = {
      {"current folder, ZORIV unset", true, std::nullopt, "-", true, ""},
      // ZORIV's copy is of a wrong version: reading it would stop the run.
      {"current folder wins", true, "C:\\ZORIV", "C:\\ZORIV\\", true, ""},
      {"ZORIV gets a backslash", false, "C:\\ZORIV", "C:\\ZORIV\\", true, "C:\\ZORIV\\"},
      {"ZORIV ending in backslash", false, "C:\\ZORIV\\", "C:\\ZORIV\\", true,
       "C:\\ZORIV\\"},
      {"ZORIV a drive", false, "D:", "D:", true, "D:"},
      {"ZORIV unset", false, std::nullopt, "-", false, ""},
      {"ZORIV folder without it", false, "C:\\ZORIV", "-", false, "C:\\ZORIV\\"},
      {"60 characters kept whole", false, sixty, sixty + "\\", true, sixty + "\\"},
      {"longer ZORIV cut to 60", false, sixty + "XYZ", sixty + "\\", true, sixty + "\\"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    if (c.inCurrent) env.AddConfig(FixtureConfig{});
    if (c.zoriv) env.dos.environment["ZORIV"] = *c.zoriv;
    if (c.zorivFolder != "-") {
      FixtureConfig other;
      // 150 is below the lowest accepted version, 200, so a search that wrongly preferred ZORIV's
      // copy would show up as a halt.
      other.version = c.inCurrent ? 150 : 200;
      env.AddConfig(other, c.zorivFolder);
    }
    bool ok = false;
    EXPECT_EQ(HaltCode([&] { ok = OpenHostFiles(); }), -1);
    EXPECT_EQ(ok, c.found);
    EXPECT_EQ(HomeDirectory(), c.home);
    EXPECT_EQ(env.Output(), "");
    // A configuration that was found stays open after the call, hence one handle.
    EXPECT_EQ(env.dos.OpenHandles(), c.found ? 1 : 0);
  }
}

TEST(OpenHostFiles, FolderOrPresetHomeIsNotTheConfiguration) {
  {
    SCOPED_TRACE("a folder named CONFIG.SL2 does not match");
    HostEnvironment env;
    env.dos.AddFolder("CONFIG.SL2");
    EXPECT_FALSE(OpenHostFiles());
  }
  {
    SCOPED_TRACE("a folder here, the file through ZORIV");
    HostEnvironment env;
    // The search refuses the folder by its attributes and the home directory is still empty, so
    // the fallback to ZORIV runs.
    env.dos.AddFolder("CONFIG.SL2");
    env.dos.environment["ZORIV"] = "C:\\BBS";
    env.AddConfig(FixtureConfig{}, "C:\\BBS\\");
    EXPECT_TRUE(OpenHostFiles());
  }
  {
    SCOPED_TRACE("a home directory already set is never replaced by ZORIV");
    HostEnvironment env;
    // The home directory is not empty, so ZORIV is not consulted. The backslash is added before
    // the search, which is why it shows even though nothing is found.
    SetHomeDirectory("C:\\ELSE");
    env.dos.environment["ZORIV"] = "C:\\BBS";
    env.AddConfig(FixtureConfig{}, "C:\\BBS\\");
    EXPECT_FALSE(OpenHostFiles());
    EXPECT_EQ(HomeDirectory(), "C:\\ELSE\\");
  }
  {
    SCOPED_TRACE("found but cannot be opened");
    HostEnvironment env;
    env.AddConfig(FixtureConfig{});
    // The search succeeds and only Open fails. The home directory is empty here, so the path
    // opened is the bare file name.
    env.dos.open_errors["CONFIG.SL2"] = 5;
    EXPECT_FALSE(OpenHostFiles());
    EXPECT_EQ(env.Output(), "");
    EXPECT_EQ(env.dos.OpenHandles(), 0);
  }
}

struct RecordCase {
  const char* label;
  std::size_t size;
  // Signed, as in the record: 65535 on disk reads as -1 and so falls below 200.
  int16_t version;
  int16_t nodeCount;
  int halt;  // -1: opens
  bool multinode;
};

TEST(OpenHostFiles, ChecksSizeVersionAndNodeCount) {
  const std::vector<RecordCase> cases = {
      {"one node", 6858, 200, 1, -1, false},
      {"6857 bytes", 6857, 200, 1, 1, false},
      {"6859 bytes", 6859, 200, 1, 1, false},
      {"version 199", 6858, 199, 1, 1, false},
      {"version 32767", 6858, 32767, 1, -1, false},
      {"version -1 (65535)", 6858, -1, 1, 1, false},
      {"version -32768 (32768)", 6858, -32768, 1, 1, false},
      {"no nodes", 6858, 200, 0, -1, false},
      {"two nodes", 6858, 200, 2, -1, true},
      {"negative node count", 6858, 200, -1, -1, false},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    FixtureConfig config;
    config.size = c.size;
    config.version = c.version;
    config.nodeCount = c.nodeCount;
    env.AddConfig(config);
    bool ok = false;
    EXPECT_EQ(HaltCode([&] { ok = OpenHostFiles(); }), c.halt);
    if (c.halt == -1) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(share::Multinode(), c.multinode);
      EXPECT_EQ(ConfigVersion(), c.version);
      EXPECT_EQ(env.Output(), "");
    } else {
      // sizeof counts the terminating NUL, hence the - 1.
      EXPECT_EQ(env.Output().substr(0, sizeof kMismatch - 1), kMismatch);
      // Searching from position 1 skips the message at position 0, so a second copy would be
      // found.
      EXPECT_EQ(env.Output().find(kMismatch, 1), std::string::npos);
      EXPECT_EQ(env.dos.OpenHandles(), 0);  // closed before the stop
      // The size comes from the search result, but the version lies in the record, so only a wrong
      // size can be refused without opening.
      if (c.size != 6858) {
        EXPECT_EQ(env.dos.opens, 0);  // refused before opening
      }
    }
  }
}

TEST(OpenHostFiles, PublishesTheRecordsValues) {
  HostEnvironment env;
  FixtureConfig config;
  config.systemName = "The Wickfold Board";
  config.dataPath = "C:\\SL\\DATA\\";
  config.waitMode = 2;
  env.AddConfig(config);
  ASSERT_TRUE(OpenHostFiles());
  EXPECT_EQ(SystemName(), "The Wickfold Board");
  EXPECT_EQ(DataPath(), "C:\\SL\\DATA\\");
  EXPECT_EQ(share::WaitMode(), 2);
  ASSERT_EQ(env.dos.open_modes.size(), 1u);
  // Read-write (2) with deny none (40h), the mode StartHostConfig sets for record files.
  EXPECT_EQ(env.dos.open_modes[0], 0x42);
  CloseHostFiles();
  EXPECT_EQ(env.dos.OpenHandles(), 0);
  CloseHostFiles();  // already closed: nothing happens
}

TEST(OpenHostFiles, CutsLengthBytesToTheFieldCapacity) {
  HostEnvironment env;
  FixtureConfig config;
  config.systemName = std::string(56, 'N');
  config.dataPath = std::string(45, 'P');
  testing::Bytes bytes = testing::ConfigBytes(config);
  // A text field starts with its length byte. 255 claims more than the 56 characters the name's
  // field holds, and 200 more than the path's 45.
  bytes[0] = 255;
  bytes[testing::kConfigDataPath] = 200;
  env.AddFile("CONFIG.SL2", bytes);
  ASSERT_TRUE(OpenHostFiles());
  EXPECT_EQ(SystemName(), std::string(56, 'N'));
  EXPECT_EQ(DataPath(), std::string(45, 'P'));
}

}  // namespace
}  // namespace bbs
