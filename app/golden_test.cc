// End-to-end: the built program run on fixture BBSes in a scratch folder,
// with standard output a pipe. The list's bytes are compared with the
// expected files in app/testdata/golden/ (the date line, which depends on
// the day, stands there as a marker line); the console text and the exit
// code with the values in each case. WICKFOLD_UPDATE_GOLDEN=1 rewrites the
// expected files from what the program makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/files/dos.h"
#include "platform/testing/host_test.h"
#include "support/dates.h"
#include "support/testing/day_readings.h"
#include "support/text.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using bbs::testing::FixtureArea;
using bbs::testing::FixtureBbs;
using bbs::testing::FixtureConfig;
using bbs::testing::FixtureFile;

// Stands in both the compared list and the expected file, because the list is rewritten by
// WithDateMarker before it is compared or saved.
const char* const kDateMarker = "<<list created on today's date, centred in 78>>";

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened gives "", so a
// missing file and an empty one look alike to the caller.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the parent folders first, since opening a stream does not create them, and replaces the
// old content whole. Binary mode keeps Windows from turning a line feed into CR LF.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Must match the program's date line byte for byte, padding included, since WithDateMarker
// searches for the exact text.
std::string DateLine() {
  support::CreateDateNames();
  return support::PadCentre(
      "List created on " + support::LongDate(platform::TodayJulian(), true, true), 78,
      ' ');
}

// Replaces the date line of a list with the marker. The day is read before
// and after the run, so a run across midnight still matches.
std::string WithDateMarker(std::string list,
                           const support::testing::DayReadings<std::string>& day) {
  for (const std::string& line : {day.before, day.after}) {
    // The surrounding line breaks make this match a whole line, not part of one. The replacement
    // starts 2 bytes on, past the leading CR LF, and covers just the line, so both breaks stay.
    std::size_t at = list.find("\r\n" + line + "\r\n");
    if (at != std::string::npos) return list.replace(at + 2, line.size(), kDateMarker);
  }
  // Without a match the list keeps its own date line, and the comparison with the marker in the
  // expected file then fails and shows it.
  return list;
}

FixtureFile File(std::string name, std::string description, int32_t blocks, uint8_t y,
                 uint8_t m, uint8_t d, int32_t downloads) {
  FixtureFile f;
  f.name = std::move(name);
  f.description = std::move(description);
  f.sizeBlocks = blocks;
  f.year = y;
  f.month = m;
  f.day = d;
  f.downloads = downloads;
  return f;
}

// The DOS path lands in the scratch folder because Run passes WICKFOLD_DRIVE_C with that folder's
// path.
FixtureConfig Config() {
  FixtureConfig config;
  config.systemName = "The Golden Test BBS";
  config.dataPath = "C:\\SL\\DATA\\";
  return config;
}

FixtureArea Area(std::string name, std::string description, std::string header,
                 std::vector<FixtureFile> records) {
  FixtureArea area;
  // Built before name is moved into the area; after the move the string's content could not be
  // relied on. "GAMES" gives C:\SL\FILES\GAMES\.
  area.path = "C:\\SL\\FILES\\" + name + "\\";
  area.name = std::move(name);
  area.description = std::move(description);
  area.headerDescription = std::move(header);
  area.records = std::move(records);
  return area;
}

// Several areas that between them hold every kind of record the list shows.
FixtureBbs StandardBbs() {
  FixtureBbs bbs;
  bbs.config = Config();

  // The changes below address these records by position, and PatchLiveMarkers alters the first
  // two, so add new ones at the end. HUGE.ISO's 16777216 blocks make two gigabytes at 128 bytes a
  // block. The last record's literals are split because a hex escape takes all hex digits that
  // follow: "\x81BER" would read B and E as part of the number.
  std::vector<FixtureFile> uploads = {
      File("ZIPPER.ZIP", "Packs and unpacks archives", 300, 93, 5, 1, 12),
      File("AB.TXT", "A name that another one begins", 1, 91, 7, 4, 3),
      File("A.TXT", "The shorter name sorts first", 2, 0, 1, 1, 0),
      File("Ab.DOC", "Small letters sort after capitals", 3, 91, 7, 5, 9),
      File("AZ.DOC", "Capital Z before small b", 4, 91, 8, 1, 8),
      File("B.EXE", "Both extra lines", 10, 99, 12, 31, 100),
      File("C.EXE", "Only the second extra line", 5, 100, 1, 2, -3),
      File("HUGE.ISO", "Two gigabytes push the columns", 16777216, 94, 2, 28, 123456),
      File("GONE.ZIP", "Deleted, never listed", 999, 95, 1, 1, 1),
      File("LONGNAME.ARJ", "Twelve characters and marked", 7, 95, 6, 15, 7),
      File("\x81"
           "BER.TXT",
           "Code page 437: Gr\x81\xE1"
           "e, \x9B"
           "5",
           6, 200, 2, 3, 4),
  };
  // Position 1 is AB.TXT and 9 is LONGNAME.ARJ; 1 and 255 are two different nonzero status values.
  // Positions 5 and 6 get the extra lines, 6 with the first one left empty, and 8 is GONE.ZIP.
  uploads[1].status = 1;
  uploads[9].status = 255;
  uploads[5].extra1 = "Second line of the description";
  uploads[5].extra2 = "Third line of the description";
  uploads[6].extra2 = "Right below the first line";
  uploads[8].deleted = true;

  // Size, date and downloads are equal throughout, so sorting by date or downloads has nothing but
  // ties here. Sorting by name ties the two CHESS.ZIP records, which their descriptions tell
  // apart. The expected files thus fix the order of equal records too.
  std::vector<FixtureFile> games = {
      File("DOOM.ZIP", "Same date and count", 100, 92, 3, 3, 5),
      File("CHESS.ZIP", "First copy", 100, 92, 3, 3, 5),
      File("TETRIS.ZIP", "Same date and count", 100, 92, 3, 3, 5),
      File("CHESS.ZIP", "Second copy", 100, 92, 3, 3, 5),
      File("GO.ZIP", "Same date and count", 100, 92, 3, 3, 5),
  };
  // An area whose directory has records but nothing to list, unlike EMPTY below, whose directory
  // has no records.
  std::vector<FixtureFile> deleted_only = {File("X.ZIP", "", 1, 90, 1, 1, 0),
                                           File("Y.ZIP", "", 1, 90, 1, 1, 0)};
  deleted_only[0].deleted = deleted_only[1].deleted = true;
  // Two counts of 0x7FFFFFFF add up to 4294967294 blocks, past what a signed 32-bit total holds,
  // and each size in bytes is beyond 32 bits as well.
  std::vector<FixtureFile> big = {
      File("DISK1.IMG", "Largest block count", 0x7FFFFFFF, 96, 1, 1, 2),
      File("DISK2.IMG", "Largest block count", 0x7FFFFFFF, 96, 1, 2, 1),
  };

  bbs.areas = {
      Area("UPLOADS", "Uploads", "New uploads, not yet checked", uploads),
      Area("GAMES", "Games", "Games for DOS", games),
      Area("NOTHING", "Only deleted files", "", deleted_only),
      Area("ONE", "One file", "Exactly one file",
           {File("ONLY.TXT", "Alone", 1, 91, 1, 1, 1)}),
      Area("BIGDISK", "Disk images", "Disk images past two gigabytes", big),
      Area("EMPTY", "No records", "No records at all", {}),
      Area("MISSING", "Its directory file is missing", "unused", {}),
  };
  // Position 6 is MISSING, so the order of the areas above matters. A run that reaches this area
  // warns on standard error with the text of MissingAreaWarning.
  bbs.areas[6].writeDirectory = false;
  return bbs;
}

// Gives the eight lines of the settings file: area list (left empty here), list, header, footer,
// sort key, reverse, and two empty ones. The parameters come in another order, so that the ones
// with defaults can stand last.
std::string SettingsText(const std::string& sort, const std::string& reverse,
                         const std::string& header = "", const std::string& footer = "",
                         const std::string& list = "ALL.TXT") {
  return "\r\n" + list + "\r\n" + header + "\r\n" + footer + "\r\n" + sort + "\r\n" +
         reverse + "\r\n\r\n\r\n";
}

// The default value, written {} in the tests, expects exit code 0 and nothing on either stream.
struct Expected {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// GoogleTest makes a new fixture for each test, so tests share no files. Several Runs within one
// test do share the scratch folder: what an earlier run left is still there. ExpectGolden needs a
// Run before it, which sets day_.
class GoldenTest : public ::testing::Test {
 protected:
  // Writes the BBS and the files, runs the program, checks console and exit
  // code, and returns the list file's bytes ("" when it is missing).
  std::string Run(const FixtureBbs& bbs, const std::map<std::string, std::string>& files,
                  const Expected& expected, const std::vector<std::string>& shell = {},
                  const std::function<void(const std::string&)>& patch = {},
                  const std::vector<std::string>& options = {}) {
    bbs::testing::WriteBbs(folder_.Path(), bbs);
    // After WriteBbs, because a patch edits files which that call has just made.
    if (patch) patch(folder_.Path());
    for (const auto& [name, bytes] : files) folder_.Write(name, bytes);
    std::vector<std::string> arguments = options;
    std::string program = WICKFOLD_EXE;
    // The program's path goes last, so after "-c" and a script the shell sees it as $0. In this
    // branch the options are not passed on.
    if (!shell.empty()) {
      arguments = shell;
      arguments.push_back(program);
      program = "/bin/sh";
    }
    testing::ProgramResult result;
    // DateLine is evaluated on both sides of the run, so the program has to start and end inside
    // the lambda. The result stays in day_ for ExpectGolden.
    day_ = support::testing::ReadAroundRun(DateLine, [&] {
      result = testing::RunProgram(program, arguments, folder_.Path(),
                                   {{"WICKFOLD_DRIVE_C", folder_.Path()},
                                    {"ZORIV", std::nullopt},
                                    {"COMSPEC", std::nullopt}});
    });
    // EXPECT rather than ASSERT, so a wrong exit code still lets the texts and the list be
    // compared, and a function that returns a value cannot use ASSERT.
    EXPECT_EQ(result.exitCode, expected.exitCode);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    return ListBytes();
  }

  // The list's bytes; "" when there is none.
  std::string ListBytes() const { return ReadFile(fs::path(folder_.Path()) / "ALL.TXT"); }

  // Compares a list with its expected file.
  void ExpectGolden(const std::string& list, const std::string& name) {
    const fs::path path =
        fs::path(WICKFOLD_SOURCE_DIR) / "app/testdata/golden" / (name + ".lst");
    // Leaves before the update below, so a run that wrote no list cannot empty an expected file.
    ASSERT_FALSE(list.empty()) << "no list written";
    const std::string actual = WithDateMarker(list, day_);
    // The variable counts by being set, whatever its value. The file is read back right after, so
    // the comparison then holds if the write succeeded.
    if (std::getenv("WICKFOLD_UPDATE_GOLDEN")) WriteFile(path, actual);
    EXPECT_EQ(actual, ReadFile(path)) << "list differs from " << path;
  }

  // The warning for StandardBbs's area without a directory file.
  std::string MissingAreaWarning() const {
    // The message names the area's file twice, as the DOS path and as the host's path, and the
    // second depends on the host's separator.
    const std::string sep = platform::testing::PosixHost() ? "/" : "\\";
    return "Warning: cannot open the file directory of area MISSING, "
           "C:\\SL\\FILES\\MISSING\\MISSING.SL2 (" +
           folder_.Path() + sep + "SL" + sep + "FILES" + sep + "MISSING" + sep +
           "MISSING.SL2); the area is listed with no files\n";
  }

  testing::ScratchFolder folder_;
  // Belongs to the latest Run; a further Run overwrites it.
  support::testing::DayReadings<std::string> day_;
};

// Marks the first two UPLOADS records live with 1 and 254 instead of the
// writer's own live marker.
void PatchLiveMarkers(const std::string& root) {
  const fs::path dir = fs::path(root) / "SL/FILES/UPLOADS/UPLOADS.SL2";
  std::string bytes = ReadFile(dir);
  // The marker is the first byte of a record, so the second record's marker lies one record length
  // further on. The file keeps its length.
  bytes[bbs::testing::kDirectoryDataStart] = 1;
  bytes[bbs::testing::kDirectoryDataStart + bbs::testing::kFileRecordBytes] = '\xFE';
  WriteFile(dir, bytes);
}

TEST_F(GoldenTest, EverySortKeyAndDirection) {
  struct Case {
    const char* sort;
    const char* reverse;
    const char* golden;
  };
  // The keys appear as letters and as words, in either case. An empty reverse line means the
  // normal direction, as the "D" case shows.
  const Case cases[] = {
      {"N", "N", "sort_name"},       {"name", "Yes", "sort_name_reversed"},
      {"D", "", "sort_date"},        {"date", "y", "sort_date_reversed"},
      {"T", "no", "sort_downloads"}, {"Times", "Y", "sort_downloads_reversed"},
  };
  // The scratch folder is kept between the cases, so each run after the first replaces the ALL.TXT
  // of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::string list =
        Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText(c.sort, c.reverse)}},
            {0, "", MissingAreaWarning()}, {}, PatchLiveMarkers);
    ExpectGolden(list, c.golden);
  }
}

// The text edition asked for by name, written elsewhere, is the list itself.
TEST_F(GoldenTest, TextEditionOptionsWriteTheSameList) {
  Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N")}},
      {0, "", MissingAreaWarning()}, {}, PatchLiveMarkers,
      {"--format=text", "--no-archive", "--output=OTHER.TXT"});
  // The settings still name ALL.TXT, so its absence shows that --output took the place of that
  // name rather than adding a second list.
  EXPECT_EQ(ListBytes(), "");
  ExpectGolden(ReadFile(fs::path(folder_.Path()) / "OTHER.TXT"), "sort_name");
}

TEST_F(GoldenTest, HeaderAndFooterAreCopiedLineByLine) {
  FixtureBbs bbs;
  bbs.config = Config();
  bbs.areas = {
      Area("ONE", "One", "A single file", {File("ONLY.TXT", "Alone", 1, 91, 1, 1, 1)})};
  // Covers a line longer than 255 characters, a line feed without carriage return, outer spaces,
  // an empty line, bytes above 127 and the end mark 0x1A, with text behind it that must not
  // appear.
  const std::string header = "Welcome\r\n" + std::string(300, 'x') + "\r\n" +
                             "a lone\nline feed is kept\r\n" + "  spaces stay  \r\n" +
                             "\r\n" + "\xC9\xCD\xBB code page 437\r\n" +
                             "before the end mark\x1A" + "after it, never copied\r\n";
  const std::string footer = "Footer\r\nlast line without a line break";
  // The settings say header.txt while the file is HEADER.TXT, so on a host that tells case apart
  // the program must still find it.
  std::string list =
      Run(bbs,
          {{"WICKFOLD.CFG", SettingsText("N", "N", "header.txt", "footer.txt")},
           {"HEADER.TXT", header},
           {"FOOTER.TXT", footer}},
          {});
  ExpectGolden(list, "header_footer_single_file");
}

// Settings, area list, header and footer saved with Unix line ends give the
// list their DOS twins give: the area list's areas only, in its order, and
// the header and footer line by line.
TEST_F(GoldenTest, OperatorFilesWithUnixLineEndsGiveTheListOfDosLineEnds) {
  // The area list names three areas in an order other than the BBS's own, one in small letters.
  // MISSING is not among them, which is why both runs expect no warning.
  const std::map<std::string, std::string> files = {
      {"WICKFOLD.CFG", "AREAS.LST\nALL.TXT\nheader.txt\nfooter.txt\nN\nN\n\n\n"},
      {"AREAS.LST", "# the others are the sysop's\nONE\nuploads\nGAMES\n"},
      {"HEADER.TXT", "Welcome\n" + std::string(300, 'x') +
                         "\n  spaces stay  \n\n\xC9\xCD\xBB code page 437\n"},
      {"FOOTER.TXT", "Footer\nlast line without a line break"},
  };
  std::map<std::string, std::string> dos_files;
  for (const auto& [name, text] : files) {
    std::string dos;
    for (const char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dos_files[name] = dos;
  }
  const std::string dos_list = Run(StandardBbs(), dos_files, {}, {}, PatchLiveMarkers);
  const std::string unix_list = Run(StandardBbs(), files, {}, {}, PatchLiveMarkers);
  EXPECT_EQ(WithDateMarker(unix_list, day_), WithDateMarker(dos_list, day_));
  // The 300 characters of the header line come out as 255, and the rest is dropped, not carried
  // over to a new line.
  EXPECT_NE(unix_list.find("\r\nWelcome\r\n" + std::string(255, 'x') +
                           "\r\n  spaces stay  \r\n"),
            std::string::npos)
      << unix_list;
  // A bare line feed ahead of the first CR LF would have the smaller position. A list with neither
  // fails too, since npos + 1 wraps to 0.
  EXPECT_EQ(unix_list.find('\n'), unix_list.find("\r\n") + 1) << "no bare line feed";
  const std::size_t one = unix_list.find("Exactly one file");
  const std::size_t uploads = unix_list.find("New uploads, not yet checked");
  const std::size_t games = unix_list.find("Games for DOS");
  // npos is the largest value of its type, so the two comparisons and the last test together also
  // prove that all three headers were found.
  EXPECT_TRUE(one < uploads && uploads < games && games != std::string::npos)
      << unix_list;
  EXPECT_EQ(unix_list.find("Disk images"), std::string::npos) << "an area left out";
  EXPECT_NE(unix_list.find("\r\nFooter\r\nlast line without a line break\r\n"),
            std::string::npos);
}

TEST_F(GoldenTest, EmptyCatalogueWithMissingHeaderAndEmptyFooter) {
  FixtureBbs bbs;
  bbs.config = Config();
  // HEADER.TXT is named but not written: that costs a warning, while the exit code stays 0. The
  // empty footer exists and gives no warning.
  std::string list =
      Run(bbs,
          {{"WICKFOLD.CFG", SettingsText("D", "N", "header.txt", "footer.txt")},
           {"FOOTER.TXT", ""}},
          {0, "",
           "Warning: cannot open the header file HEADER.TXT; the list has no header\n"});
  ExpectGolden(list, "empty_catalogue");
}

TEST_F(GoldenTest, AThousandFilesCountWithAndWithoutCommas) {
  std::vector<FixtureFile> files;
  for (int i = 0; i < 1000; ++i) {
    std::string name = "F";
    // Counts down from F0999.ZIP at i = 0 to F0000.ZIP at i = 999, so the records are stored in
    // the reverse of the name order asked for.
    name += support::ZeroPadded(999 - i, 4);
    name += ".ZIP";
    files.push_back(File(name, "", 1, 95, 1, 1, i));
  }
  FixtureBbs bbs;
  bbs.config = Config();
  bbs.areas = {Area("MANY", "Many", "A thousand files", files)};
  std::string list = Run(bbs, {{"WICKFOLD.CFG", SettingsText("N", "N")}}, {});
  ExpectGolden(list, "thousand_files");
}

TEST_F(GoldenTest, DiskFullKeepsThePreviousListPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature (ulimit -f)";
  const std::string previous = "the previous list\r\n";
  // A file-size limit makes the list's writes fail (EFBIG, and the signal
  // that would kill a program that does not ignore it).
  std::string list = Run(
      StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N")}, {"ALL.TXT", previous}},
      {101, "Fatal error 101: disk write error on ALL.TXT\n", MissingAreaWarning()},
      {"-c", "ulimit -f 1; exec \"$0\""});
  EXPECT_EQ(list, previous);
  // A set, because a directory iterator gives its entries in no fixed order.
  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"ALL.TXT", "CONFIG.SL2", "SL", "WICKFOLD.CFG"}))
      << "the partial new list is removed";
}

TEST_F(GoldenTest, ReadOnlyListIsKeptAndAWritableOneKeepsItsPermissionsPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature (owners, modes)";
  const fs::path list = fs::path(folder_.Path()) / "ALL.TXT";
  const std::string previous = "the previous list\r\n";
  folder_.Write("ALL.TXT", previous);
  fs::permissions(list, fs::perms::owner_read | fs::perms::group_read);
  // Replacing a file by name needs write permission on the folder, not on the file, so the refusal
  // has to come from the list's own mode. No area warning is expected, so the run stops before
  // reporting MISSING.
  Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N")}},
      {5, "Fatal error 5: file access denied on ALL.TXT\n", ""});
  EXPECT_EQ(ListBytes(), previous);

  // Mode 0640, which differs from the 0644 that a new file commonly gets, so permissions that were
  // not carried over would show.
  const fs::perms kept =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(list, kept);
  // Run by root, the list keeps the account that owned it (the BBS's).
  const bool root = platform::testing::RunningAsSuperUser();
  if (root) {
    ASSERT_TRUE(platform::testing::ChangeOwner(list.string(), 65534, 65534));
  }
  Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N")}},
      {0, "", MissingAreaWarning()});
  EXPECT_NE(ListBytes(), previous);
  EXPECT_EQ(fs::status(list).permissions(), kept);
  if (root) {
    // Start at 0, root's own ids, so values left unset cannot pass for the expected owner.
    uint32_t user = 0, group = 0;
    ASSERT_TRUE(platform::testing::OwnerOf(list.string(), &user, &group));
    EXPECT_EQ(user, 65534u);
    EXPECT_EQ(group, 65534u);
  }
}

TEST_F(GoldenTest, AListNameAsLongAsTheHostTakesIsWrittenPosix) {
  if (!platform::testing::PosixHost())
    GTEST_SKIP() << "POSIX by nature (names of 255 bytes)";
  // 251 + 4 = 255 bytes. Nothing can be appended to such a name, so a working file beside it needs
  // a name made in another way; the check below also shows that none is left.
  const std::string name = std::string(251, 'L') + ".TXT";
  Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N", "", "", name)}},
      {0, "", MissingAreaWarning()});
  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{name, "CONFIG.SL2", "SL", "WICKFOLD.CFG"}));
}

// On Windows a list that is a link replaces the link itself.
TEST_F(GoldenTest, AListThatIsALinkReplacesTheFileItPointsAtPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  const fs::path root(folder_.Path());
  fs::create_directory(root / "REAL");
  folder_.Write("REAL/LIST.TXT", "the previous list\r\n");
  // The target is relative and is resolved from the link's own folder, the scratch root.
  fs::create_symlink("REAL/LIST.TXT", root / "ALL.TXT");
  Run(StandardBbs(), {{"WICKFOLD.CFG", SettingsText("N", "N")}},
      {0, "", MissingAreaWarning()});
  EXPECT_TRUE(fs::is_symlink(root / "ALL.TXT"));
  const std::string list = ReadFile(root / "REAL/LIST.TXT");
  EXPECT_NE(list.find("For a total of"), std::string::npos);
  // Counts the entries of REAL: LIST.TXT alone, with no working file left beside it.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(root / "REAL"), fs::directory_iterator()), 1);
}

TEST_F(GoldenTest, ListFolderThatDoesNotExist) {
  // On POSIX a backslash is an ordinary character in a file name, so error 3 also shows that the
  // program reads the setting as a DOS path with a folder in it.
  Run(StandardBbs(),
      {{"WICKFOLD.CFG", SettingsText("N", "N", "", "", "NOWHERE\\ALL.TXT")}},
      {3, "Fatal error 3: path not found on NOWHERE\\ALL.TXT\n", ""});
  // The program reports the absent folder and does not create it.
  EXPECT_FALSE(fs::exists(fs::path(folder_.Path()) / "NOWHERE"));
}

}  // namespace
}  // namespace app
