/*
 * Builds small FILEDIR.SL2 images, loads them in a HostEnvironment and checks the linked list that
 * results. Node and TreeBytes make an image, and AddTree stores it and opens the configuration,
 * which must happen before LoadAreaCatalogue. Names then flattens the list for comparison, while
 * HaltCode tells a load that returned (-1) from one that halted (2). The area list tests apply a
 * list file to a loaded tree; the FindArea test links its records by hand.
 */
#include "bbs/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbs/config.h"
#include "bbs/testing/fixture_writer.h"
#include "bbs/testing/host_environment.h"
#include "platform/screen/console.h"

namespace bbs {
namespace {

using testing::Bytes;
using testing::FixtureConfig;
using testing::HaltCode;
using testing::HostEnvironment;
using testing::TreeNode;

// Follows the next links and ignores count, so tests that care about the count have to compare it
// separately.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (AreaRecord* r = Catalogue().first; r; r = r->next) names.push_back(r->name);
  return names;
}

// Opens a configuration whose data path is "DATA\" and adds the tree file.
void AddTree(HostEnvironment& env, const Bytes& tree) {
  // The configuration must be added before OpenHostFiles opens it. It stays open afterwards and is
  // the one handle the OpenHandles checks allow for.
  FixtureConfig config;
  config.dataPath = "DATA\\";
  env.AddConfig(config);
  ASSERT_TRUE(OpenHostFiles());
  env.AddFile("DATA\\FILEDIR.SL2", tree);
}

TreeNode Node(const std::string& name, int32_t left = 0, int32_t right = 0) {
  return {name, "AREAS\\" + name + "\\", name + " files", left, right};
}

// Record numbers count from 1, so a root of 3 starts at nodes[2]. Records that no link reaches are
// left out of expected, like A and Z in records 4 and 5 of the "root not first" case.
struct TreeCase {
  const char* label;
  std::vector<TreeNode> nodes;
  int32_t root;
  std::vector<std::string> expected;
};

TEST(LoadAreaCatalogue, WalksTheTreeInKeyOrder) {
  // In "left link back to the root", records 1 and 2 are entered and the link from 2 to 1 is
  // refused. C is appended, then M, whose right link gives T: C, M, T.
  const std::vector<TreeCase> cases = {
      {"empty tree", {Node("M")}, 0, {}},
      {"M(C, T)", {Node("M", 2, 3), Node("C"), Node("T")}, 1, {"C", "M", "T"}},
      {"root not first",
       {Node("C"), Node("T"), Node("M", 1, 2), Node("A"), Node("Z")},
       3,
       {"C", "M", "T"}},
      {"deeper",
       {Node("M", 2, 3), Node("C", 4, 5), Node("T", 0, 6), Node("A"), Node("E"),
        Node("X")},
       1,
       {"A", "C", "E", "M", "T", "X"}},
      // Damaged links: every node at most once, the walk ends.
      {"left link back to the root",
       {Node("M", 2, 3), Node("C", 1, 0), Node("T")},
       1,
       {"C", "M", "T"}},
      {"right link back to the root",
       {Node("M", 2, 3), Node("C"), Node("T", 0, 1)},
       1,
       {"C", "M", "T"}},
      {"self-links", {Node("M", 1, 1)}, 1, {"M"}},
      {"negative links are no subtree", {Node("M", -1, -7)}, 1, {"M"}},
      {"shared subtree listed once", {Node("M", 2, 2), Node("C")}, 1, {"C", "M"}},
      {"negative root", {Node("M")}, -1, {}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    AddTree(env, testing::TreeBytes(c.nodes, c.root));
    EXPECT_EQ(HaltCode([] { LoadAreaCatalogue(); }), -1);
    EXPECT_EQ(Names(), c.expected);
    EXPECT_EQ(Catalogue().count, static_cast<int16_t>(c.expected.size()));
    EXPECT_EQ(env.dos.OpenHandles(), 1);  // only the configuration stays open
  }
}

TEST(LoadAreaCatalogue, CopiesTheNodeFields) {
  HostEnvironment env;
  std::vector<TreeNode> nodes = {{"GAMES", "C:\\SL\\GAMES\\", "Games to play", 0, 0}};
  Bytes tree = testing::TreeBytes(nodes, 1);
  // A name length byte beyond the field's capacity is cut to it.
  tree[testing::kTreeDataStart + testing::kNodeName] = 200;
  AddTree(env, tree);
  LoadAreaCatalogue();
  ASSERT_NE(Catalogue().first, nullptr);
  const AreaRecord& area = *Catalogue().first;
  // Only the first five letters are certain: the length of 200 is cut to 8, which also takes in
  // the three bytes of the field after GAMES.
  EXPECT_EQ(area.name.substr(0, 5), "GAMES");
  EXPECT_EQ(area.name.size(), 8u);
  EXPECT_EQ(area.areaPath, "C:\\SL\\GAMES\\");
  EXPECT_EQ(area.description, "Games to play");
}

TEST(LoadAreaCatalogue, DeepChainNeedsNoDeepStack) {
  HostEnvironment env;
  std::vector<TreeNode> nodes;
  const int n = 20000;
  // Names fall as the chain goes down: record 1 is 00020000 and links left to record 2, and record
  // 20000 is 00000001 with link 0. The walk therefore lists the deepest node first and the root
  // last.
  for (int k = 0; k < n; ++k) {
    char name[9];
    std::snprintf(name, sizeof name, "%08d", n - k);
    nodes.push_back({name, "", "", k + 1 < n ? k + 2 : 0, 0});  // each the left child
  }
  // Records of 30 bytes still hold the whole name, which ends at byte 26, and keep the file near
  // 600 KB; at 312 bytes each it would pass 6 MB.
  AddTree(env, testing::TreeBytes(nodes, 1, 30));
  LoadAreaCatalogue();
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(names.front(), "00000001");
  EXPECT_EQ(names.back(), "00020000");
}

// fieldsPresent tells whether a record has room for path and description. At 26 bytes it ends with
// the name (offset 17, a length byte, 8 characters), so both texts read as empty. Where the layout
// gives no nodes, the flag has no effect.
struct LayoutCase {
  const char* label;
  uint16_t recordSize;
  int32_t dataStart;
  std::vector<std::string> expected;
  bool fieldsPresent;
};

TEST(LoadAreaCatalogue, ToleratesOddRecordLayouts) {
  const std::vector<LayoutCase> cases = {
      {"record larger than the node buffer", 400, 24, {"C", "M", "T"}, true},
      {"record holding only the name", 26, 24, {"C", "M", "T"}, false},
      {"data start further on", 312, 1000, {"C", "M", "T"}, true},
      {"record size 0", 0, 24, {}, false},
      {"negative data start", 312, -5, {}, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    std::vector<TreeNode> nodes = {Node("M", 2, 3), Node("C"), Node("T")};
    AddTree(env, testing::TreeBytes(nodes, 1, c.recordSize, c.dataStart));
    EXPECT_EQ(HaltCode([] { LoadAreaCatalogue(); }), -1);
    EXPECT_EQ(Names(), c.expected);
    for (AreaRecord* r = Catalogue().first; r; r = r->next) {
      EXPECT_EQ(r->areaPath, c.fieldsPresent ? "AREAS\\" + r->name + "\\" : "");
      EXPECT_EQ(r->description, c.fieldsPresent ? r->name + " files" : "");
    }
  }
}

TEST(LoadAreaCatalogue, DataStartPastTheEndHoldsNoNodes) {
  HostEnvironment env;
  Bytes tree = testing::TreeBytes({Node("M")}, 1);
  // The header field is little-endian. The load must give up on the layout before it reads a node:
  // 0x7FFFFF00 plus a 312-byte record passes INT32_MAX, and TreeReader would then halt with 2
  // where -1 is expected.
  tree[4] = 0x00;  // data start 0x7FFFFF00
  tree[5] = 0xFF;
  tree[6] = 0xFF;
  tree[7] = 0x7F;
  AddTree(env, tree);
  EXPECT_EQ(HaltCode([] { LoadAreaCatalogue(); }), -1);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// The run's warnings other than those of the unmapped drive C: that
// messages about C:\ paths record in these tests.
std::vector<std::string> DamageWarnings() {
  std::vector<std::string> found;
  for (const std::string& w : platform::Warnings())
    if (w.rfind("Warning: drive C:", 0) != 0) found.push_back(w);
  return found;
}

// Every way the run reads past damage in FILEDIR.SL2 says so, once, naming
// the file and what was wrong.
TEST(LoadAreaCatalogue, DamageThatIsReadPastIsWarnedAboutOnce) {
  const std::string file = "Warning: C:\\SL\\DATA\\FILEDIR.SL2: ";
  // Takes the image by value, so sound stays unchanged for the other cases. The offset counts from
  // the start of the file, and the bytes must fit inside the image, as copy does not make it grow.
  auto patched = [](Bytes b, std::size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const std::vector<TreeNode> three = {Node("M", 2, 3), Node("C"), Node("T")};
  const Bytes sound = testing::TreeBytes(three, 1);
  // Damage met several times still gives one warning. In "a loop", the links from C to 1 and 2 and
  // the right link from M to 1 are all refused, yet only the first refusal is reported.
  struct Case {
    const char* label;
    Bytes tree;
    std::vector<std::string> areas;
    std::string warning;  // "" for none
  } cases[] = {
      {"sound", sound, {"C", "M", "T"}, ""},
      {"an empty tree", testing::TreeBytes({}, 0), {}, ""},
      {"record size 0",
       patched(sound, 2, {0, 0}),
       {},
       "the header gives a record size of 0; the list has no areas"},
      {"negative data start",
       patched(sound, 4, {0xFB, 0xFF, 0xFF, 0xFF}),
       {},
       "the header gives a data start of -5, before the file's start; the list has no "
       "areas"},
      {"data start past the end",
       patched(sound, 4, {0x00, 0x10, 0, 0}),
       {},
       "the header gives a data start of 4096, past the file's end at 960 bytes; the "
       "list "
       "has no areas"},
      {"negative root",
       testing::TreeBytes(three, -1),
       {},
       "the tree's root is record -1, which is no record number; the list has no areas"},
      {"root 0 over nodes",
       testing::TreeBytes(three, 0),
       {},
       "the tree's root is 0 (no areas), yet the file holds 3 records; the list has no "
       "areas"},
      {"short records",
       testing::TreeBytes(three, 1, 60, 24),
       {"C", "M", "T"},
       "the header gives records of 60 bytes, shorter than the 108 their fields take; "
       "what "
       "they lack is read as zeros"},
      {"a negative link",
       testing::TreeBytes({Node("M", -3, -4)}, 1),
       {"M"},
       "a tree link to a record number below 0 is not followed; the areas below it are "
       "left out"},
      {"a loop",
       testing::TreeBytes({Node("M", 2, 1), Node("C", 1, 2)}, 1),
       {"C", "M"},
       "a tree link back to a node already read is not followed; each area is listed "
       "once"},
      {"a description too long",
       patched(sound, testing::kTreeDataStart + 67, {200}),
       {"C", "M", "T"},
       "an area's name, path or description is longer than its field; it is cut to the "
       "field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    FixtureConfig config;
    config.dataPath = "C:\\SL\\DATA\\";
    env.AddConfig(config);
    ASSERT_TRUE(OpenHostFiles());
    env.AddFile("C:\\SL\\DATA\\FILEDIR.SL2", c.tree);
    platform::ClearWarnings();
    EXPECT_EQ(HaltCode([] { LoadAreaCatalogue(); }), -1);
    // Sorted because this test asks which areas survive the damage, not in what order; the areas
    // of a case must therefore be given sorted.
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.areas);
    const std::vector<std::string> expected =
        c.warning.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{file + c.warning};
    EXPECT_EQ(DamageWarnings(), expected);
    platform::ClearWarnings();
  }
}

TEST(LoadAreaCatalogue, ShortReadsStopTheRunAndCloseTheTree) {
  const Bytes sound = testing::TreeBytes({Node("M", 2, 3), Node("C"), Node("T")}, 1);
  // Puts the link on T, record 3, the last node read. Link 4 leads to offset 24 + 3 * 312 = 960,
  // exactly the end of the file, so there is no byte to read.
  auto with_link = [](int32_t link) {
    return testing::TreeBytes({Node("M", 2, 3), Node("C"), Node("T", link, 0)}, 1);
  };
  // Link 0x7FFFFFFF is stopped by the offset check in TreeReader, before any read. The 14-byte
  // file holds 2 of the root block's 12 bytes, and the last file has 335 bytes, one less than its
  // single record needs.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"link one past the last node", with_link(4)},
      {"link far past the end", with_link(1000)},
      {"link beyond a 32-bit offset", with_link(0x7FFFFFFF)},
      {"file shorter than its header", Bytes(sound.begin(), sound.begin() + 8)},
      {"root cut off", Bytes(sound.begin(), sound.begin() + 14)},
      {"a root but no node", testing::TreeBytes({}, 1)},
      {"the only node cut short",
       [] {
         Bytes one = testing::TreeBytes({Node("M")}, 1);
         one.pop_back();
         return one;
       }()},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    HostEnvironment env;
    AddTree(env, bytes);
    EXPECT_EQ(HaltCode([] { LoadAreaCatalogue(); }), 2);
    EXPECT_EQ(env.Output().find("READ Error 100 on file DATA\\FILEDIR.SL2"), 0u);
    // The load hands its list to the catalogue only after Walk returns, so areas gathered before
    // the halt, such as C and M in the link cases, are freed and not listed.
    EXPECT_EQ(Names(), std::vector<std::string>{});
    EXPECT_EQ(env.dos.OpenHandles(), 1);  // only the configuration stays open
  }
}

TEST(LoadAreaCatalogue, DataPathIsUsedAsStored) {
  HostEnvironment env;
  FixtureConfig config;
  config.dataPath = "C:\\SL\\DATA";  // no backslash: the name runs into it
  env.AddConfig(config);
  ASSERT_TRUE(OpenHostFiles());
  // Path and file name are joined without a separator. The tree inside the DATA folder holds X, so
  // finding M proves which file was opened.
  env.AddFile("C:\\SL\\DATAFILEDIR.SL2", testing::TreeBytes({Node("M")}, 1));
  env.AddFile("C:\\SL\\DATA\\FILEDIR.SL2", testing::TreeBytes({Node("X")}, 1));
  LoadAreaCatalogue();
  EXPECT_EQ(Names(), std::vector<std::string>{"M"});
}

// A data path that would lead out of the BBS opens nothing; the run says so.
TEST(LoadAreaCatalogue, ADataPathLeadingOutOfTheBbsIsRefusedWithAWarning) {
  // The last path ends in a NUL byte and so needs its explicit length of 12; built from the
  // literal alone, the string would stop after 11 characters. The warning shows the byte as ^@.
  struct Case {
    std::string data_path;
    platform::CurrentFolder current;
    std::string warning;  // "" when the tree is read
  } cases[] = {
      {"\\SL\\DATA\\", {'C', 0}, ""},
      {"\\SL\\DATA\\",
       {},
       "Warning: CONFIG.SL2: the path \\SL\\DATA\\FILEDIR.SL2 starts at the root, but no "
       "mapped drive holds the current folder; the list has no areas"},
      {"..\\..\\ETC\\",
       {'C', 1},
       "Warning: CONFIG.SL2: the path ..\\..\\ETC\\FILEDIR.SL2 climbs above the drive's "
       "folder; the list has no areas"},
      {std::string("C:\\SL\\DATA\\\0", 12),
       {'C', 0},
       "Warning: CONFIG.SL2: the path C:\\SL\\DATA\\^@FILEDIR.SL2 holds a control byte; "
       "the list has no areas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_path);
    HostEnvironment env;
    env.dos.current_folder = c.current;
    FixtureConfig config;
    config.dataPath = c.data_path;
    env.AddConfig(config);
    ASSERT_TRUE(OpenHostFiles());
    env.AddFile("C:\\SL\\DATA\\FILEDIR.SL2", testing::TreeBytes({Node("M")}, 1));
    // The same path without a drive, holding X. Expecting M shows that a rooted path is resolved
    // to drive C and not opened as it stands; in the refused cases neither tree may be read.
    env.AddFile("\\SL\\DATA\\FILEDIR.SL2", testing::TreeBytes({Node("X")}, 1));
    platform::ClearWarnings();
    LoadAreaCatalogue();
    if (c.warning.empty()) {
      EXPECT_EQ(Names(), std::vector<std::string>{"M"});
      EXPECT_TRUE(platform::Warnings().empty());
    } else {
      EXPECT_EQ(Names(), std::vector<std::string>{});
      EXPECT_EQ(platform::Warnings(), std::vector<std::string>{c.warning});
    }
    platform::ClearWarnings();
  }
}

TEST(LoadAreaCatalogue, MissingTreeFileGivesAnEmptyCatalogue) {
  HostEnvironment env;
  env.AddConfig(FixtureConfig{});
  ASSERT_TRUE(OpenHostFiles());
  LoadAreaCatalogue();
  EXPECT_EQ(Catalogue().first, nullptr);
  EXPECT_EQ(Catalogue().count, 0);
  EXPECT_EQ(env.Output(), "");
}

// The catalogue FILES, GAMES, UTILS, then the area list with the given lines.
struct ListCase {
  const char* label;
  std::string text;
  std::vector<std::string> expected;
};

TEST(ApplyAreaList, SelectsAndOrdersByTheList) {
  const std::vector<std::string> loaded = {"FILES", "GAMES", "UTILS"};
  const std::vector<ListCase> cases = {
      {"spaces trimmed", "  files  \r\n", {"FILES"}},
      {"mixed case", "Files\r\n", {"FILES"}},
      {"capitals", "FILES\r\n", {"FILES"}},
      {"list order, duplicates kept",
       "utils\r\ngames\r\nUTILS\r\n",
       {"UTILS", "GAMES", "UTILS"}},
      {"comments, blanks and unknown names skipped",
       "#FILES\r\n   # old\r\n\r\n   \r\nNOSUCH\r\ngames\r\n",
       {"GAMES"}},
      {"a comment after a name is part of it", "FILES  # old\r\n", loaded},
      {"tabs are not trimmed", "\tFILES\r\n", loaded},
      {"only comments", "#FILES\r\n   # old\r\n", loaded},
      {"empty file", "", loaded},
      {"last line without a line end", "UTILS\r\nfiles", {"UTILS", "FILES"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    AddTree(env,
            testing::TreeBytes({Node("GAMES", 2, 3), Node("FILES"), Node("UTILS")}, 1));
    LoadAreaCatalogue();
    env.AddFile("AREAS.LST", Bytes(c.text.begin(), c.text.end()));
    // ApplyAreaList returns true once a line has named an area, which is read off the expected
    // names here. A case listing FILES, GAMES, UTILS in that very order would return true and
    // break this shortcut.
    EXPECT_EQ(ApplyAreaList("AREAS.LST"), c.expected != loaded);
    EXPECT_EQ(Names(), c.expected);
    EXPECT_EQ(Catalogue().count, static_cast<int16_t>(c.expected.size()));
    // Each copy carries the area's fields.
    for (AreaRecord* r = Catalogue().first; r; r = r->next) {
      EXPECT_EQ(r->areaPath, "AREAS\\" + r->name + "\\");
    }
  }
}

// Two areas may share a name (the tree does not forbid it): a line takes the
// first in catalogue order, each time it is named. A name in small letters can
// never be listed, as every line is upper-cased before it is matched.
TEST(ApplyAreaList, ANameSharedByAreasListsTheFirstAndCaseMustMatch) {
  HostEnvironment env;
  TreeNode first = Node("FILES", 0, 0);
  TreeNode second = Node("FILES", 0, 5);
  second.areaPath = "OTHER\\";
  AddTree(env, testing::TreeBytes({Node("GAMES", 2, 3), first, Node("MIDDLE", 0, 4),
                                   second, Node("games")},
                                  1));
  LoadAreaCatalogue();
  ASSERT_EQ(Names(),
            (std::vector<std::string>{"FILES", "GAMES", "MIDDLE", "FILES", "games"}));
  const std::string text = "files\r\ngames\r\nFILES";
  env.AddFile("AREAS.LST", Bytes(text.begin(), text.end()));
  EXPECT_TRUE(ApplyAreaList("AREAS.LST"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"FILES", "GAMES", "FILES"}));
  for (AreaRecord* r = Catalogue().first; r; r = r->next) {
    EXPECT_EQ(r->areaPath, "AREAS\\" + r->name + "\\");
  }
}

TEST(ApplyAreaList, MissingFileLeavesTheCatalogue) {
  HostEnvironment env;
  AddTree(env, testing::TreeBytes({Node("GAMES", 2, 0), Node("FILES")}, 1));
  LoadAreaCatalogue();
  EXPECT_FALSE(ApplyAreaList("NOSUCH.LST"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"FILES", "GAMES"}));
  EXPECT_EQ(env.Output(), "");
}

struct FindCase {
  const char* label;
  std::vector<std::string> names;
  std::string query;
  int expected;  // index in names, -1 none
};

// A later search runs only if the earlier ones found nothing. An empty query is a prefix of every
// name and so gives the first record, unless some name is itself empty: then the exact match wins,
// and the last such record is the answer.
TEST(FindArea, PrefersTheLastExactMatchThenAPrefixThenContains) {
  const std::vector<FindCase> cases = {
      {"exact beats an earlier prefix", {"GAMESX", "GAMES"}, "GAMES", 1},
      {"first prefix match", {"GAMESX", "GAMESY"}, "GAMES", 0},
      {"last of two exact matches", {"GAMES", "OTHER", "GAMES"}, "GAMES", 2},
      {"contains, second pass", {"XGAMES"}, "GAMES", 0},
      {"first containing", {"AB", "XGAMESA", "YGAMES"}, "GAMES", 1},
      {"shorter name is no match", {"GAME"}, "GAMES", -1},
      {"case matters", {"games"}, "GAMES", -1},
      {"empty name gives the first", {"A", "B"}, "", 0},
      {"empty name prefers the last empty", {"A", "", "B", ""}, "", 3},
      {"empty catalogue", {}, "", -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.label);
    // This drops the name index too. The hand-built lists leave count at 0, so the index could
    // notice a new list only by the address of its first record, which the allocator may hand out
    // again; a stale index could then answer.
    FreeAreaCatalogue();
    std::vector<AreaRecord*> records;
    AreaRecord** link = &Catalogue().first;
    for (const std::string& name : c.names) {
      *link = new AreaRecord{name, "", "", nullptr};
      records.push_back(*link);
      link = &(*link)->next;
    }
    AreaRecord* found = FindArea(c.query);
    // Pointers are compared because names could not tell the first GAMES from the last. The
    // catalogue owns the records, so this must come before they are freed.
    EXPECT_EQ(found, c.expected < 0 ? nullptr : records[c.expected]);
    FreeAreaCatalogue();
  }
}

}  // namespace
}  // namespace bbs
