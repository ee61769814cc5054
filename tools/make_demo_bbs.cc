// Makes a BBS to run Wickfold on.
//
//   make_demo_bbs FOLDER
//       a realistic small BBS: several areas, a few hundred files, an area
//       list, a header and a footer, and WICKFOLD.CFG.
//   make_demo_bbs --areas N --records M [--equal-names] [--sort N|D|T]
//                 [--reverse] FOLDER
//       a large BBS for timing: N areas sharing M file records, listed by
//       name (the default), date or times downloaded, reversed or not.
//
// FOLDER stands for drive C: run Wickfold there with WICKFOLD_DRIVE_C set to
// it. The BBS's files are CONFIG.SL2 in FOLDER, FILEDIR.SL2 in C:\SL\DATA
// and each area's directory in C:\SL\FILES\<area>\. The list is written to
// C:\SL\ALLFILES.TXT. A folder that is not empty and holds no CONFIG.SL2 is
// refused, so that a mistyped name cannot wipe anything else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbs/testing/fixture_writer.h"

namespace {

namespace fs = std::filesystem;
using bbs::testing::FixtureArea;
using bbs::testing::FixtureBbs;
using bbs::testing::FixtureFile;

// A small fixed-seed generator, so every run makes the same BBS.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  uint64_t state_;
};

const std::vector<std::string> kStems = {
    "PKZ",   "ARJ",     "LHA",      "QMODEM", "TELIX",   "ZMODEM", "DOOM",   "WOLF",
    "KEEN",  "TETRIS",  "CHESS",    "GOLF",   "TREK",    "STAR",   "EMPIRE", "LORD",
    "TRADE", "BBSLIST", "NODELIST", "FIDO",   "EDITOR",  "QEDIT",  "VDE",    "GRAB",
    "SNAP",  "PAINT",   "VGA",      "FONT",   "GIFVIEW", "FRACT",  "MANDEL", "RAY",
    "POV",   "SCAN",    "CLEAN",    "VIRUS",  "DISK",    "BACKUP", "CACHE",  "MOUSE",
    "PRINT", "LABEL",   "CALC",     "LEDGER", "TAX",     "BIBLE",  "RECIPE", "POEM",
    "STORY", "NEWS"};
const std::vector<std::string> kExtensions = {".ZIP", ".ZIP", ".ZIP", ".ARJ", ".LZH",
                                              ".EXE", ".TXT", ".GIF", ".DOC"};
const std::vector<std::string> kAdjectives = {
    "Fast",       "Small",   "Shareware", "Freeware", "Classic", "Improved",
    "Registered", "Updated", "Complete",  "Handy",    "Popular", "Tiny"};
const std::vector<std::string> kNouns = {
    "archiver",    "terminal program", "file manager",  "game",    "screen saver",
    "text editor", "picture viewer",   "virus scanner", "utility", "font pack",
    "door game",   "node list",        "spreadsheet",   "story",   "collection"};
const std::vector<std::string> kTails = {
    "for DOS",        "with source", "for VGA",        "(needs 640K)",
    "for any BBS",    "with docs",   "by the author",  "for EGA and VGA",
    "from the board", "new release", "beta test copy", "for 286 and up"};
const std::vector<std::string> kExtras = {"Needs a hard disk and DOS 3.3 or later.",
                                          "Includes full documentation and samples.",
                                          "Registration unlocks the extra features.",
                                          "Unpack with the -d switch to keep folders.",
                                          "Tested on DESQview and DoubleDOS.",
                                          "Upload of the month, thanks to all callers!",
                                          "Replaces every earlier version on this board.",
                                          "Read the WHATSNEW.TXT file first."};

FixtureFile MakeFile(Random& random, int serial) {
  FixtureFile f;
  std::string stem = random.Pick(kStems);
  if (random.Below(3) != 0)
    stem += std::to_string(10 + (serial * 7 + random.Below(90)) % 90);
  f.name = stem.substr(0, 8) + random.Pick(kExtensions);
  f.description =
      random.Pick(kAdjectives) + " " + random.Pick(kNouns) + " " + random.Pick(kTails);
  if (random.Below(6) == 0) f.extra1 = random.Pick(kExtras);
  if (random.Below(10) == 0) f.extra2 = random.Pick(kExtras);
  // Mostly small files, now and then a big one.
  f.sizeBlocks =
      random.Below(8) == 0 ? 2000 + random.Below(40000) : 5 + random.Below(2500);
  f.year = static_cast<uint8_t>(88 + random.Below(8));
  f.month = static_cast<uint8_t>(1 + random.Below(12));
  f.day = static_cast<uint8_t>(1 + random.Below(28));
  f.downloads = random.Below(4) == 0 ? random.Below(2000) : random.Below(60);
  f.status = random.Below(15) == 0 ? 1 : 0;
  return f;
}

FixtureArea MakeArea(const std::string& name, const std::string& description,
                     std::vector<FixtureFile> records) {
  FixtureArea area;
  area.name = name;
  area.path = "C:\\SL\\FILES\\" + name + "\\";
  area.description = description;
  area.headerDescription = description;
  area.records = std::move(records);
  return area;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The settings file's eight lines; the sort order and the reverse line as
// an operator writes them.
std::string Settings(const std::string& area_list, const std::string& header,
                     const std::string& footer, char sort = 'N', bool reverse = false) {
  const char* order = sort == 'D' ? "Date" : sort == 'T' ? "Times" : "Name";
  return area_list + "\r\nC:\\SL\\ALLFILES.TXT\r\n" + header + "\r\n" + footer + "\r\n" +
         order + "        ; N name, D date, T times downloaded\r\n" +
         (reverse ? "Yes" : "No") + "\r\n\r\n\r\n";
}

FixtureBbs BaseBbs() {
  FixtureBbs bbs;
  bbs.config.systemName = "The Wickfold Demo BBS";
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  return bbs;
}

void MakeDemo(const fs::path& root) {
  Random random(1991);
  FixtureBbs bbs = BaseBbs();
  struct AreaShape {
    const char* name;
    const char* description;
    int files;
  };
  const AreaShape shapes[] = {
      {"UPLOADS", "New uploads, not yet checked", 24},
      {"UTILS", "DOS utilities and disk tools", 70},
      {"COMMS", "Terminal programs and protocols", 45},
      {"GAMES", "Games and door games", 80},
      {"GRAPHICS", "Pictures, viewers and fonts", 50},
      {"TEXTS", "Text files, stories and news", 40},
      {"SYSOP", "Sysop only: not in the public list", 6},
  };
  int serial = 0;
  for (const AreaShape& shape : shapes) {
    std::vector<FixtureFile> files;
    for (int i = 0; i < shape.files; ++i) files.push_back(MakeFile(random, serial++));
    bbs.areas.push_back(MakeArea(shape.name, shape.description, std::move(files)));
  }
  // A deleted record, and the newest uploads of this year's board.
  bbs.areas[0].records[3].deleted = true;
  bbs.areas[0].records[0].name = "WICKFOLD.ZIP";
  bbs.areas[0].records[0].description = "Makes the file list you are reading";
  bbs.areas[0].records[0].status = 1;
  bbs::testing::WriteBbs(root.string(), bbs);

  const fs::path sl = root / "SL";
  // The public list leaves out the sysop's area and puts new uploads last.
  WriteText(sl / "AREAS.LST",
            "# Areas in the public file list, in order\r\nutils\r\ncomms\r\ngames\r\n"
            "graphics\r\ntexts\r\nuploads\r\n");
  // A double-lined box in code page 437, as operators drew them.
  const std::string indent(14, ' ');
  const std::string rule(48, '\xCD');
  auto framed = [&](const std::string& text) {
    std::string inside = "   " + text;
    inside.resize(rule.size(), ' ');
    return indent + "\xBA" + inside + "\xBA\r\n";
  };
  WriteText(sl / "HEADER.TXT", indent + "\xC9" + rule + "\xBB\r\n" +
                                   framed("The Wickfold Demo BBS  -  all files list") +
                                   framed("Online 24 hours  -  2400 to 14400 bps") +
                                   indent + "\xC8" + rule + "\xBC\r\n");
  WriteText(sl / "FOOTER.TXT",
            "Files marked + are new since your last call.\r\n"
            "Download limits: 2 MB a day for new callers, 10 MB for members.\r\n");
  WriteText(root / "WICKFOLD.CFG",
            Settings("C:\\SL\\AREAS.LST", "C:\\SL\\HEADER.TXT", "C:\\SL\\FOOTER.TXT"));
}

// N areas with M records in all; with equal_names the names come from a
// small set, so that most names occur many times.
void MakeBig(const fs::path& root, int areas, int64_t records, bool equal_names,
             char sort, bool reverse) {
  Random random(2024);
  FixtureBbs bbs = BaseBbs();
  std::vector<FixtureArea> written;
  bbs::testing::FixtureConfig config = bbs.config;
  for (int a = 0; a < areas; ++a) {
    int64_t count = records / areas + (a < records % areas ? 1 : 0);
    std::string name = "AREA" + std::to_string(a);
    std::vector<FixtureFile> files;
    files.reserve(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      FixtureFile f = MakeFile(random, static_cast<int>(i));
      f.name = equal_names ? random.Pick(kStems).substr(0, 8)
                           : std::to_string(random.Next() % 100000000);
      f.name += ".ZIP";
      files.push_back(std::move(f));
    }
    // One area at a time: the directory is written and its records dropped.
    FixtureArea area = MakeArea(name, "Area number " + std::to_string(a), {});
    bbs::testing::WriteDirectory(
        bbs::testing::HostPathUnder(root.string(), area.path) + area.name + ".SL2",
        area.headerDescription, files);
    area.writeDirectory = false;
    written.push_back(std::move(area));
  }
  bbs.areas = std::move(written);
  bbs::testing::WriteBbs(root.string(), bbs);  // CONFIG.SL2 and FILEDIR.SL2
  WriteText(root / "WICKFOLD.CFG", Settings("", "", "", sort, reverse));
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_demo_bbs FOLDER\n"
               "       make_demo_bbs --areas N --records M [--equal-names]\n"
               "                     [--sort N|D|T] [--reverse] FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int areas = 0;
  int64_t records = 0;
  bool equal_names = false;
  char sort = 'N';
  bool reverse = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--areas" && i + 1 < argc)
      areas = std::atoi(argv[++i]);
    else if (arg == "--records" && i + 1 < argc)
      records = std::atoll(argv[++i]);
    else if (arg == "--equal-names")
      equal_names = true;
    else if (arg == "--sort" && i + 1 < argc &&
             std::string("NDT").find(argv[i + 1][0]) != std::string::npos)
      sort = argv[++i][0];
    else if (arg == "--reverse")
      reverse = true;
    else if (folder.empty() && !arg.empty() && arg[0] != '-')
      folder = arg;
    else
      return Usage();
  }
  if (folder.empty() || areas < 0 || records < 0 || (records > 0 && areas == 0))
    return Usage();
  try {
    const fs::path root = fs::absolute(folder);
    if (fs::exists(root) && !fs::is_empty(root) && !fs::exists(root / "CONFIG.SL2")) {
      std::fprintf(stderr, "%s is not empty and holds no BBS; not touching it\n",
                   root.string().c_str());
      return 1;
    }
    fs::remove_all(root);
    fs::create_directories(root);
    if (areas > 0)
      MakeBig(root, areas, records, equal_names, sort, reverse);
    else
      MakeDemo(root);
    std::printf("BBS written to %s (drive C:)\n", root.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_bbs: %s\n", e.what());
    return 1;
  }
  return 0;
}
