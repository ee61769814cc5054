// End-to-end: the editions and their options, the built program run on
// fixture BBSes in a scratch folder (standard output a pipe). POSIX by nature:
// the archiver is a shell command, the checkers are Debian's programs. The web page
// is checked with tidy and in headless Chromium, the JSON document against
// its schema; each of those checks is skipped, saying so, where its tool is
// not installed (CI installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/files/dos.h"
#include "support/dates.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using bbs::testing::FixtureArea;
using bbs::testing::FixtureBbs;
using bbs::testing::FixtureFile;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The year byte of a full year (1900 + byte).
FixtureFile File(std::string name, std::string description, int32_t blocks,
                 int32_t julian, int32_t downloads = 0) {
  const support::CalendarDate date = support::JulianToDate(julian);
  FixtureFile f;
  f.name = std::move(name);
  f.description = std::move(description);
  f.sizeBlocks = blocks;
  f.year = static_cast<uint8_t>(date.year - 1900);
  f.month = static_cast<uint8_t>(date.month);
  f.day = static_cast<uint8_t>(date.day);
  f.downloads = downloads;
  return f;
}

FixtureArea Area(std::string name, std::string description,
                 std::vector<FixtureFile> files) {
  FixtureArea area;
  area.path = "C:\\SL\\FILES\\" + name + "\\";
  area.name = std::move(name);
  area.description = description;
  area.headerDescription = std::move(description);
  area.records = std::move(files);
  return area;
}

FixtureBbs Bbs(std::vector<FixtureArea> areas) {
  FixtureBbs bbs;
  bbs.config.systemName = "The Edition Test BBS";
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  bbs.areas = std::move(areas);
  return bbs;
}

// Settings: list ALL.TXT, sorted by date; lines 7 and 8 make ARCHIVED.
std::string Settings(const std::string& list = "ALL.TXT") {
  return "\r\n" + list + "\r\n\r\n\r\nD\r\nN\r\ntouch\r\nARCHIVED\r\n";
}

// Debian's Python, where its packages (jsonschema, selenium) are installed.
std::string Python() {
  return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

int32_t Today() {
  support::CreateDateNames();
  return platform::TodayJulian();
}

// Whether midnight fell since `today` was read: the runs since then may have
// made their lists on the next day, which the test's files and expectations
// were not dated for.
bool DayChangedSince(int32_t today) { return Today() != today; }

// A day as the lists spell it out ("Monday January 4, 2027"), written here
// from the calendar date: the run's day is the test's, so it cannot be
// written down.
std::string LongDateText(int32_t julian) {
  static const char* const kDays[] = {
      "Monday", "Tuesday",  "Wednesday", "Thursday",
      "Friday", "Saturday", "Sunday"};  // day % 7 == 0: Monday
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  const support::CalendarDate date = support::JulianToDate(julian);
  return std::string(kDays[julian % 7]) + " " + kMonths[date.month - 1] + " " +
         std::to_string(date.day) + ", " + std::to_string(date.year);
}

// The date line of a list made on the Julian day `julian` ("List created on
// Monday January 4, 2027", centred in 78).
std::string ExpectedDateLine(int32_t julian) {
  const std::string text = "List created on " + LongDateText(julian);
  const std::size_t left = (78 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(78 - text.size() - left, ' ');
}

class EditionProgramPosixTest : public ::testing::Test {
 protected:
  testing::ProgramResult Run(const FixtureBbs& bbs, const std::vector<std::string>& args,
                             const std::string& settings = Settings()) {
    bbs::testing::WriteBbs(folder_.Path(), bbs);
    folder_.Write("WICKFOLD.CFG", settings);
    return Run(args);
  }
  testing::ProgramResult Run(const std::vector<std::string>& args) {
    return testing::RunProgram(WICKFOLD_EXE, args, folder_.Path(),
                               {{"WICKFOLD_DRIVE_C", folder_.Path()},
                                {"ZORIV", std::nullopt},
                                {"COMSPEC", std::nullopt}});
  }
  std::string Bytes(const std::string& name) const {
    return ReadFile(fs::path(folder_.Path()) / name);
  }
  bool Exists(const std::string& name) const {
    return fs::exists(fs::path(folder_.Path()) / name);
  }
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  testing::ScratchFolder folder_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos;
       start = at + 2)
    lines.push_back(text.substr(start, at - start));
  return lines;
}

// The edge of a list of new files falls on a leap day; files on both sides of
// it, on the run's own date and after it, and on no calendar day.
TEST_F(EditionProgramPosixTest, NewFilesListKeepsTheDaysItCoversAndTheAreasThatHaveThem) {
  const int32_t today = Today();
  const int32_t leap = support::JulianDay(2, 29, 2024);
  FixtureFile bad_date = File("BADDATE.ZIP", "Month 13", 1, today);
  bad_date.month = 13;
  FixtureFile deleted = File("GONE.ZIP", "Deleted today", 1, today);
  deleted.deleted = true;
  const FixtureBbs bbs = Bbs({
      Area("MIXED", "Old and new",
           {File("TODAY.ZIP", "The run's own date", 2, today),
            File("FEB28.ZIP", "A day too old", 4, leap - 1),
            File("LEAP.ZIP", "The edge itself", 8, leap),
            File("MAR01.ZIP", "A day inside", 16, leap + 1),
            File("OLD.ZIP", "Long ago", 32, support::JulianDay(7, 4, 1991)),
            File("FUTURE.ZIP", "Dated tomorrow", 64, today + 1), bad_date, deleted}),
      Area("OLDONLY", "Nothing new", {File("ANCIENT.ZIP", "", 1, leap - 400)}),
      Area("MISSING", "No directory", {}),
      Area("LATER", "One new file", {File("NEWER.ZIP", "Yesterday", 128, today - 1)}),
  });
  FixtureBbs written = bbs;
  written.areas[2].writeDirectory = false;
  const std::string days = std::to_string(today - leap);
  testing::ProgramResult result = Run(written, {"--new=" + days});
  if (DayChangedSince(today)) GTEST_SKIP() << "midnight fell during the run";
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Archiving files...");
  const std::vector<std::string> lines = Lines(Bytes("ALL.TXT"));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[1], ExpectedDateLine(today));
  EXPECT_EQ(lines[2], std::string(13, ' ') +
                          "New files dated Thursday February 29, 2024 or later" +
                          std::string(14, ' '));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "");

  std::vector<std::string> listed;  // first words of the entry lines
  std::vector<std::string> boxes, totals;
  for (const std::string& line : lines) {
    if (line.rfind("  \xBA ", 0) == 0) boxes.push_back(line);
    if (line.rfind("> ", 0) == 0) totals.push_back(line);
    if (line.size() > 15 && line.find(".ZIP") != std::string::npos)
      listed.push_back(line.substr(0, line.find(' ')));
  }
  // Areas in catalogue order (by name), files by date.
  EXPECT_EQ(listed, (std::vector<std::string>{"NEWER.ZIP", "LEAP.ZIP", "MAR01.ZIP",
                                              "TODAY.ZIP", "FUTURE.ZIP"}));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "  \xBA One new file \xBA");
  EXPECT_EQ(boxes[1], "  \xBA Old and new \xBA");
  EXPECT_EQ(totals,
            (std::vector<std::string>{"> 1 file using 16,384 bytes in this area.",
                                      "> 4 files using 11,520 bytes in this area."}));
  EXPECT_NE(boxes[2].find("For a total of 5 files using 27,904 bytes"),
            std::string::npos);

  // --new=0: the run's own date and later.
  result = Run({"--new=0", "--no-archive"});
  if (DayChangedSince(today)) GTEST_SKIP() << "midnight fell during the run";
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string list = Bytes("ALL.TXT");
  EXPECT_NE(list.find("TODAY.ZIP"), std::string::npos);
  EXPECT_NE(list.find("FUTURE.ZIP"), std::string::npos);
  EXPECT_EQ(list.find("NEWER.ZIP"), std::string::npos);
  EXPECT_EQ(list.find("One new file"), std::string::npos);
}

// A large, varied BBS in JSON: valid against the shipped schema, its totals
// the text list's, for the whole list and for a list of new files.
TEST_F(EditionProgramPosixTest, JsonEditionMatchesItsSchemaAndTheTextListsTotals) {
  const int32_t today = Today();
  FixtureFile marked = File("MARKED.ZIP",
                            "Gr\x81\xE1"
                            "e \x1B[1m",
                            3, today - 2, 9);
  marked.status = 1;
  marked.extra2 = "Only the second line";
  FixtureFile bad_date = File("BADDATE.ZIP", "", 1, today);
  bad_date.day = 0;
  std::vector<FixtureFile> many;
  for (int i = 0; i < 300; ++i)
    many.push_back(File(std::string("F").append(std::to_string(i)).append(".ZIP"), "", i,
                        today - i, i));
  FixtureBbs bbs = Bbs({
      Area("ONE", "Mixed", {marked, bad_date, File("A.TXT", "", 1, today - 40)}),
      Area("MANY", "Three hundred", many),
      Area("HUGE", "Past two gigabytes",
           {File("DISK1.IMG", "", 0x7FFFFFFF, today), File("DISK2.IMG", "", 5, today)}),
      Area("EMPTY", "", {}),
  });
  const fs::path root(folder_.Path());
  const std::string schema =
      (fs::path(WICKFOLD_SOURCE_DIR) / "doc/wickfold-list.schema.json").string();
  const bool have_jsonschema =
      std::system((Python() + " -c 'import jsonschema' >/dev/null 2>&1").c_str()) == 0;
  if (!have_jsonschema)
    std::cout << "SKIPPED (schema check): python3-jsonschema is not installed\n";
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--new=30"}}) {
    SCOPED_TRACE(extra.empty() ? "whole list" : extra[0]);
    std::vector<std::string> args = extra;
    args.push_back("--no-archive");
    EXPECT_EQ(Run(bbs, args).exitCode, 0);
    args.push_back("--format=json");
    args.push_back("--output=" + (root / "list.json").string());
    EXPECT_EQ(Run(args).exitCode, 0);
    if (DayChangedSince(today)) GTEST_SKIP() << "midnight fell between the runs";
    const nlohmann::json doc = nlohmann::json::parse(Bytes("list.json"));

    std::vector<std::pair<int64_t, int64_t>> text_areas;
    std::pair<int64_t, int64_t> text_grand{-1, -1};
    const std::regex area_total(
        R"(^> (-?\d+) files? using ([-\d,]+) bytes in this area\.$)");
    const std::regex grand_total(
        R"(For a total of ([-\d,]+) files using ([-\d,]+) bytes)");
    auto number = [](std::string digits) {
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      return std::stoll(digits);
    };
    for (const std::string& line : Lines(Bytes("ALL.TXT"))) {
      std::smatch m;
      if (std::regex_search(line, m, area_total))
        text_areas.emplace_back(number(m[1]), number(m[2]));
      else if (std::regex_search(line, m, grand_total))
        text_grand = {number(m[1]), number(m[2])};
    }
    ASSERT_EQ(doc["areas"].size(), text_areas.size());
    for (std::size_t i = 0; i < text_areas.size(); ++i) {
      EXPECT_EQ(doc["areas"][i]["totals"]["files"], text_areas[i].first) << i;
      EXPECT_EQ(doc["areas"][i]["totals"]["bytes"], text_areas[i].second) << i;
    }
    EXPECT_EQ(doc["totals"]["files"], text_grand.first);
    EXPECT_EQ(doc["totals"]["bytes"], text_grand.second);
    EXPECT_EQ(doc["newSince"].is_null(), extra.empty());

    if (have_jsonschema) {
      const testing::ProgramResult check = testing::RunProgram(
          "/usr/bin/env",
          {Python(), "-c",
           "import json, sys, jsonschema\n"
           "schema = json.load(open(sys.argv[1]))\n"
           "jsonschema.validators.validator_for(schema).check_schema(schema)\n"
           "jsonschema.validate(json.load(open(sys.argv[2])), schema,\n"
           "    format_checker=jsonschema.FormatChecker())\n",
           schema, (root / "list.json").string()},
          folder_.Path());
      EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
  }
}

TEST_F(EditionProgramPosixTest,
       OutputIsWrittenInsteadOfTheListAndNoArchiveSkipsTheArchiver) {
  const FixtureBbs bbs = Bbs({Area("ONE", "One", {File("A.ZIP", "", 1, Today())})});
  folder_.Write("OTHER.TXT", "the previous edition");
  testing::ProgramResult result =
      Run(bbs, {"--no-archive", "--format=utf8", "--output=other.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // A host path, taken as written (the settings' names are in capitals); an
  // existing file of that name in another case is replaced, as the list is.
  EXPECT_EQ(Left(),
            (std::set<std::string>{"CONFIG.SL2", "OTHER.TXT", "SL", "WICKFOLD.CFG"}));
  EXPECT_NE(Bytes("OTHER.TXT").find("║ One ║\n"), std::string::npos);

  result = Run({"--output=" + (fs::path(folder_.Path()) / "new.txt").string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Archiving files...");
  EXPECT_TRUE(Exists("new.txt"));
  EXPECT_TRUE(Exists("ARCHIVED"));
  EXPECT_FALSE(Exists("ALL.TXT"));

  // An --output whose folder does not exist fails as the list would.
  result = Run({"--output=nowhere/list.txt", "--no-archive"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, "Fatal error 3: path not found on nowhere/list.txt\n");
}

// Each faulty value is a row of the options' own table test; here one of
// them goes through the whole program: the usage error's code and line, and
// no list.
TEST_F(EditionProgramPosixTest, AFaultyValueIsAUsageErrorAndMakesNoList) {
  const FixtureBbs bbs = Bbs({});
  bbs::testing::WriteBbs(folder_.Path(), bbs);
  folder_.Write("WICKFOLD.CFG", Settings());
  const testing::ProgramResult result = Run({"--format=pdf"});
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "wickfold: --format: FORMAT is text, utf8, html or json");
  EXPECT_FALSE(Exists("ALL.TXT"));
  EXPECT_EQ(Run({"--new=36525", "--format=text", "--no-archive"}).exitCode, 0);
}

// The web page from a BBS whose texts try to run scripts: it passes tidy's
// HTML5 check, and in Chromium, at a phone's width and a desktop's, its
// areas, rows, search box and the counts that follow the search work, its
// columns line up from area to area and nothing from the BBS runs. A list of
// new files that has none says from which day it looked. Screenshots stay in
// the build folder.
TEST_F(EditionProgramPosixTest, WebPageInABrowser) {
  const int32_t today = Today();
  FixtureFile script =
      File("SCRIPT.ZIP", "<script>window.__wickfoldInjected=1</script>", 2, today, 3);
  script.extra1 = "<img src=x onerror=\"window.__wickfoldInjected=2\"> & zzfind";
  FixtureFile marked = File("MARKED.ZIP",
                            "Gr\x81\xE1"
                            "e \xC9\xCD\xBB \x01\x1B",
                            9, today - 9);
  marked.status = 1;
  std::vector<FixtureFile> games;
  for (int i = 0; i < 40; ++i)
    games.push_back(
        File("GAME" + std::to_string(i) + ".ZIP",
             "A fine game with a long description, number " + std::to_string(i), 100 + i,
             today - 100 - i, i));
  games[7].description = "Also found by zzfind";
  FixtureBbs bbs = Bbs({
      Area("UPLOADS", "New uploads <b>unchecked</b>", {script, marked}),
      Area("GAMES", "Games", games),
      Area("EMPTY", "", {}),
      // Short texts, which a table sized by its content would give other
      // widths; the longest name, a size of 4 GiB and a large count, which
      // the columns hold on one line.
      Area("SHORT", "Short",
           {File("A.TXT", "Tiny", 1, today - 1, 1),
            File("ABCDEFGH.IMG", "Disk", 32 * 1024 * 1024, today - 1, 99999)}),
  });
  bbs.config.systemName = "The <Edition> BBS & Friends";
  bbs::testing::WriteBbs(folder_.Path(), bbs);
  folder_.Write("WICKFOLD.CFG",
                "\r\nALL.TXT\r\nHEADER.TXT\r\nFOOTER.TXT\r\nN\r\nN\r\n\r\n\r\n");
  folder_.Write("HEADER.TXT", "\xC9\xCD\xCD\xBB <script>alert(3)</script>\r\n" +
                                  std::string(100, '\xCD') + "\r\n\xC8\xCD\xCD\xBC\r\n");
  folder_.Write("FOOTER.TXT", "Files marked + are new.\r\n");
  const fs::path root(folder_.Path());
  ASSERT_EQ(Run({"--format=html", "--output=page.html"}).exitCode, 0);
  ASSERT_EQ(Run({"--format=json", "--output=page.json"}).exitCode, 0);
  // A list of the last 30 days' files on a BBS whose newest is older.
  bbs::testing::WriteBbs(folder_.Path(),
                         Bbs({Area("OLD", "Old", {File("OLD.ZIP", "", 1, today - 31)})}));
  ASSERT_EQ(Run({"--format=html", "--new=30", "--output=empty.html"}).exitCode, 0);

  if (std::system("tidy -v >/dev/null 2>&1") != 0) {
    std::cout << "SKIPPED (HTML5 check): tidy is not installed\n";
  } else {
    // HTML5, every warning shown and counted as a failure, tags and
    // attributes checked against the document type.
    const testing::ProgramResult tidy = testing::RunProgram(
        "/usr/bin/env",
        {"tidy", "-q", "-e", "--doctype", "html5", "--show-warnings", "yes",
         "--warn-proprietary-attributes", "yes", "--strict-tags-attributes", "yes",
         (root / "page.html").string()},
        folder_.Path());
    EXPECT_EQ(tidy.exitCode, 0) << tidy.out << tidy.err;
    EXPECT_EQ(tidy.err, "");
  }

  const fs::path shots = fs::path(WICKFOLD_BINARY_DIR) / "test-artefacts";
  const testing::ProgramResult browser = testing::RunProgram(
      "/usr/bin/env",
      {Python(), (fs::path(WICKFOLD_SOURCE_DIR) / "tools/check_web_page.py").string(),
       "--page", (root / "page.html").string(), "--json", (root / "page.json").string(),
       "--search", "ZZFIND", "--expect-rows", "2", "--screenshots", shots.string(),
       "--empty-page", (root / "empty.html").string(), "--empty-text",
       "No file is dated on or after " + LongDateText(today - 30) + "."},
      folder_.Path());
  if (DayChangedSince(today)) GTEST_SKIP() << "midnight fell during the runs";
  std::cout << browser.out << browser.err;
  if (browser.exitCode == 77) GTEST_SKIP() << browser.out;
  if (browser.exitCode == 127) GTEST_SKIP() << "SKIPPED: python3 is not installed";
  EXPECT_EQ(browser.exitCode, 0) << browser.out << browser.err;
}

}  // namespace
}  // namespace app
