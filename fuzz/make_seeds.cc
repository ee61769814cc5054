// Writes the seed corpora of the fuzz targets, one folder per target, from
// the fixture writer: sound files of several shapes and a few damaged ones.
//
//   fuzz_seeds <output folder>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bbs/testing/fixture_writer.h"

namespace {

using bbs::testing::Bytes;
using bbs::testing::FixtureConfig;
using bbs::testing::FixtureFile;
using bbs::testing::TreeNode;

// Writes starting inputs for the fuzz targets. The output folder from the command line goes to one
// function per target, which builds a few inputs in memory and hands each to Seed, to be written
// under the target's subfolder. Nothing depends on the clock or the environment, so repeated runs
// produce the same inputs.
void Seed(const std::string& folder, const std::string& name, const Bytes& bytes) {
  bbs::testing::WriteBytes(folder + "/" + name, bytes);
}

// Copies the whole string by its length, so NUL bytes inside the text reach the file.
void Seed(const std::string& folder, const std::string& name, const std::string& text) {
  Seed(folder, name, Bytes(text.begin(), text.end()));
}

void ConfigSeeds(const std::string& out) {
  const std::string dir = out + "/config";
  FixtureConfig config;
  config.dataPath = "C:\\SL\\DATA\\";
  Seed(dir, "one_node", bbs::testing::ConfigBytes(config));
  // The same config is changed step by step, so later seeds inherit earlier settings: old_version
  // still has four nodes, wait mode 2 and an empty system name.
  config.nodeCount = 4;
  config.waitMode = 2;
  config.systemName = "";
  Seed(dir, "multinode", bbs::testing::ConfigBytes(config));
  config.version = 199;
  Seed(dir, "old_version", bbs::testing::ConfigBytes(config));
  Bytes longer = bbs::testing::ConfigBytes(config);
  // 255 is odd, so the config target leaves this input's size as it is.
  longer[0] = 255;
  longer[bbs::testing::kConfigDataPath] = 255;
  Seed(dir, "long_strings", longer);
}

void TreeSeeds(const std::string& out) {
  const std::string dir = out + "/catalogue";
  std::vector<TreeNode> nodes;
  for (const char* name :
       {"MAIN", "GAMES", "UTILS", "DOCS", "GRAPHICS", "SOUNDS", "BBS"}) {
    // The links start at 0 because LinkBalancedTree sets them below; it must run before TreeBytes.
    nodes.push_back({name, std::string("C:\\FILES\\") + name + "\\",
                     std::string(name) + " area", 0, 0});
  }
  const int32_t root = bbs::testing::LinkBalancedTree(&nodes);
  Seed(dir, "balanced", bbs::testing::TreeBytes(nodes, root));
  // These two reuse the linked nodes and root, so only the sizes differ from the balanced seed.
  Seed(dir, "small_records", bbs::testing::TreeBytes(nodes, root, 40, 24));
  Seed(dir, "large_records", bbs::testing::TreeBytes(nodes, root, 400, 64));
  Seed(dir, "empty", bbs::testing::TreeBytes({}, 0));
  // M links to records 2 and 3, C links back to 1 on both sides, which makes a loop, and T points
  // to -1 and 9, outside the three records.
  std::vector<TreeNode> cycle = {
      {"M", "", "", 2, 3}, {"C", "", "", 1, 1}, {"T", "", "", -1, 9}};
  Seed(dir, "damaged_links", bbs::testing::TreeBytes(cycle, 1, 120, 24));
}

void DirectorySeeds(const std::string& out) {
  const std::string dir = out + "/directory";
  // The deleted entry sits between two live ones, so a reader has to carry on past it.
  const std::vector<FixtureFile> files = {
      {.name = "DOOM.ZIP",
       .description = "Shareware",
       .extra1 = "Episode one",
       .sizeBlocks = 18000,
       .year = 93,
       .month = 12,
       .day = 10,
       .downloads = 42,
       .status = 1},
      {.name = "OLD.ZIP", .description = "gone", .deleted = true},
      {.name = "README.TXT", .sizeBlocks = 2, .year = 95, .month = 2, .day = 28}};
  Seed(dir, "three_files", bbs::testing::DirectoryBytes("Games and more", files));
  Seed(dir, "no_files", bbs::testing::DirectoryBytes("", {}));
  Seed(dir, "short_records", bbs::testing::DirectoryBytes("Short", files, 100, 268));
  Seed(dir, "long_records", bbs::testing::DirectoryBytes("Long", files, 300, 300));
  Bytes partial = bbs::testing::DirectoryBytes("Partial", files);
  // Dropping the last 20 bytes ends the file inside its final record.
  partial.resize(partial.size() - 20);
  Seed(dir, "partial_record", partial);
}

void AreaListSeeds(const std::string& out) {
  const std::string dir = out + "/area_list";
  Seed(dir, "names", std::string("FILES\r\ngames\r\n  utils  \r\n"));
  // Covers an indented comment, a comment after a name, a blank line and a last line without an
  // ending.
  Seed(dir, "comments",
       std::string("# all areas\r\n   # old\r\nFILES  # old\r\n\r\nGAMESX"));
  // Mixes LF CR, a doubled CR and a 0x1A, the DOS end-of-file mark, with a name after it.
  Seed(dir, "odd_endings", std::string("GAMES\n\rFILES\r\r\n\x1aUTILS"));
}

// The first byte: bit 0 set when drive C: holds the current folder, the
// next bits its depth below C:'s folder.
void DataPathSeeds(const std::string& out) {
  const std::string dir = out + "/data_path";
  Seed(dir, "drive", std::string("\x01C:\\SL\\FILES\\GAMES.SL2"));
  // 5 is binary 101: bit 0 puts the current folder on C:, and 5 >> 1 = 2 gives depth 2.
  Seed(dir, "rooted", std::string("\x05\\SL\\..\\FILES\\GAMES.SL2"));
  // 4 has bit 0 clear and depth 2, so no drive holds the current folder A\B; the path climbs two
  // levels above it and comes back down into it.
  Seed(dir, "relative", std::string("\x04..\\..\\A\\B\\GAMES.SL2"));
  Seed(dir, "no_drive", std::string("\x00FILES/./X/../GAMES.SL2"));
  // The explicit length is needed because construction from a plain literal would stop at the
  // embedded NUL.
  Seed(dir, "nul", std::string("\x01SECRET.TXT\0GAMES.SL2", 22));
}

void SettingsSeeds(const std::string& out) {
  const std::string dir = out + "/settings";
  Seed(dir, "full",
       std::string("AREAS.LST ; areas\r\nALLFILES.TXT\r\nHEADER.TXT\r\n"
                   "FOOTER.TXT\r\nDate\r\nyes\r\nzip -9\r\nallfiles\r\n"));
  // Keeps all eight lines of the full seed with most left blank, while the next seed ends after
  // two.
  Seed(dir, "sparse", std::string("\r\nC:\\BBS\\LIST.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n"));
  Seed(dir, "short", std::string("AREAS.LST\r\nLIST.TXT\r\n"));
}

void DosboxConfSeeds(const std::string& out) {
  const std::string dir = out + "/dosbox_conf";
  Seed(dir, "mounts",
       std::string("[sdl]\nfullscreen=false\n[autoexec]\nmount c /srv/bbs\n"
                   "@MOUNT D: \"/srv/my files\" -t dir -label FILES\nmount -u d\n"
                   "mount e ~/cd -t cdrom -ioctl\nc:\ncall slbbs.bat\n"));
  // Holds a commented-out mount, a relative folder, an unclosed quote, a digit as drive, two
  // folders, an option without its value, and a mount in a later section.
  Seed(dir, "faulty",
       std::string("[AutoExec]\r\n# mount c /x\r\nmount c bbs\r\nmount c \"/srv\r\n"
                   "mount 1 /x\r\nmount c ~user/x\r\nmount c /a /b\r\nmount c /x -t\r\n"
                   "[serial]\r\nmount f /y\r\n"));
  Seed(dir, "no_autoexec", std::string("[dosbox]\nmachine=svga_s3\n"));
}

// The edition target takes any bytes as its parts: a few runs of random ones,
// short and long.
void EditionSeeds(const std::string& out) {
  const std::string dir = out + "/edition";
  // The fixed seed and the standard's defined mt19937 sequence give the same bytes on every run.
  std::mt19937 random(437);
  for (const std::size_t size : {16, 300, 1200, 4000}) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    Seed(dir, "random_" + std::to_string(size), bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program name counts as an argument, so 2 means exactly one folder was given.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <output folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  ConfigSeeds(out);
  TreeSeeds(out);
  DirectorySeeds(out);
  AreaListSeeds(out);
  DataPathSeeds(out);
  SettingsSeeds(out);
  DosboxConfSeeds(out);
  EditionSeeds(out);
  return 0;
}
