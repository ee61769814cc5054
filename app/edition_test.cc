/*
 * Runs whole lists through the edition encoders and checks the bytes that land on a simulated DOS
 * disk. Most edition tests go through the fixture's Write, which picks an encoder by format, hands
 * it to a ListProducer, sends head, three areas and tail in that order, and returns the finished
 * file. The areas share the one list behind EntryList(), so each is filled just before it is
 * written. The UTF-8 edition is checked against the text edition, the web page by searching for
 * fragments, and the JSON by parsing it. The last tests need no disk: they check EntryDay,
 * IsEntryDay and IsoDate directly.
 */
#include "app/edition.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/file_entries.h"
#include "app/list_file.h"
#include "app/list_layout.h"
#include "platform/files/dos.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"
#include "support/cp437.h"
#include "support/dates.h"

namespace app {
namespace {

// The year byte counts from 1900, so 91 is 1991 and 100 is 2000. The defaults give an entry
// without a mark or extra lines.
FileEntry Entry(std::string name, std::string description, int64_t bytes, uint8_t y,
                uint8_t m, uint8_t d, int32_t downloads, uint8_t status = 0,
                std::string extra1 = "", std::string extra2 = "") {
  FileEntry e;
  e.name = std::move(name);
  e.description = std::move(description);
  e.sizeBytes = bytes;
  e.year = y;
  e.month = m;
  e.day = d;
  e.downloads = downloads;
  e.status = status;
  e.extra1 = std::move(extra1);
  e.extra2 = std::move(extra2);
  return e;
}

// Entries with every kind of field the list shows: a mark, extra lines (the
// second alone too), numbers wider than their columns, a year byte of 100 and
// more, code page 437 letters.
std::vector<FileEntry> MixedEntries() {
  // The values steer entries down both paths of PutPayloadLines: GAME.ZIP fits the fixed columns,
  // while a year byte of 100, a count of -3 or a size of 2147483648 needs the general one.
  // LONGNAME.ARJ fills columns 0 to 11 and its mark stands at 13. Strings are split after some hex
  // escapes because an escape takes all hex digits that follow: "\x81BER" would read B and E as
  // part of the number.
  return {
      Entry("GAME.ZIP", "A game", 1280, 91, 7, 4, 12, 1),
      Entry("LONGNAME.ARJ", "Twelve characters and marked", 896, 95, 6, 15, 7, 255),
      Entry("B.EXE", "Both extra lines", 1280, 99, 12, 31, 100, 0, "Second line",
            "Third line"),
      Entry("C.EXE", "Only the second", 640, 100, 1, 2, -3, 0, "", "Right below"),
      Entry("HUGE.ISO", "Past the columns", 2147483648LL, 94, 2, 28, 123456),
      Entry("\x81"
            "BER.TXT",
            "Gr\x81\xE1"
            "e, \x9B"
            "5",
            768, 200, 2, 3, 4),
      Entry("BAD.DAT", "", 0, 95, 13, 40, 0),
  };
}

class EditionTest : public ::testing::Test {
 protected:
  static constexpr const char* kList = "C:\\BBS\\ALL.TXT";

  void SetUp() override {
    support::CreateDateNames();
    StartFileEntries();
    sim_.dos.AddFolder("C:\\BBS");
    // Markup characters and quotes give the web page something to escape; the second line's bytes
    // are box characters of code page 437.
    sim_.dos.AddFile("C:\\BBS\\HEADER.TXT",
                     "Welcome to <b>&\"the board\"</b>\r\n\xC9\xCD\xBB\r\n");
    sim_.dos.AddFile("C:\\BBS\\FOOTER.TXT", "Bye\r\n");
  }
  // Runs before the fixture is destroyed, so the exit steps still find sim_ alive.
  void TearDown() override { platform::RunExitSteps(); }

  // Replaces the shared list rather than adding to it, so an earlier area's entries don't carry
  // over. An empty vector leaves an empty list.
  void Fill(const std::vector<FileEntry>& entries) {
    NewEntryList();
    for (const FileEntry& e : entries) {
      uint8_t payload[kLargestEntrySize];
      EntryList().Add(payload, EncodeEntry(e, payload));
    }
  }

  // Writes one edition of three areas (the mixed one, an empty one, one of a
  // single file) and returns the file's bytes.
  std::string Write(EditionFormat format,
                    const std::string& header = "C:\\BBS\\HEADER.TXT",
                    std::optional<int32_t> since = std::nullopt,
                    const std::vector<FileEntry>& first = MixedEntries()) {
    // The encoder is declared before the producer that refers to it and so outlives it.
    std::unique_ptr<ListEncoder> encoder = MakeEditionEncoder(format);
    ListFile list(platform::TheDos(), kList);
    ListProducer edition(list, *encoder);
    EditionHead head;
    head.systemName = "The <Test> BBS \x84";
    head.headerFile = header;
    head.today = platform::TodayJulian();
    head.newSince = since;
    // Sort key and direction are only told to the edition here. Nothing in Write sorts, so entries
    // come out in the order given, and the JSON test can index them by position.
    head.sortType = 'D';
    head.reverseSort = true;
    edition.Head(head);
    Fill(first);
    // Count and bytes are handed over, not summed from the entries; tests expect exactly these
    // figures back. The byte totals lie above 2147483647, so a 32-bit signed field could not hold
    // them.
    edition.Area("UPLOADS", "Uploads & <more>", EntryList(),
                 static_cast<int32_t>(first.size()), 2147486720LL);
    Fill({});
    edition.Area("EMPTY", "", EntryList(), 0, 0);
    Fill({Entry("ONLY.TXT", "Alone", 128, 91, 1, 1, 1)});
    EntryList().Add(nullptr, 0);  // a node that lost its payload: no line
    edition.Area("ONE", "One file", EntryList(), 2, 256);
    edition.Tail("C:\\BBS\\FOOTER.TXT", static_cast<int32_t>(first.size()) + 2,
                 2147486976LL);
    // `list` is still in scope here, so the file must have been closed by the end of Tail and not
    // by a destructor.
    EXPECT_EQ(sim_.dos.OpenHandles(), 0);
    return sim_.dos.FileBytes(kList);
  }

  // A fresh platform for each test, as gtest builds a new fixture each time; files added by one
  // test are not seen by another.
  platform::SimPlatform sim_;
};

// Builds the expected UTF-8 edition from the text edition, line by line: "A\r\nB\r\n" gives
// "A\nB\n". The text's last line must end in CR LF, since each step moves past a break it has
// found.
std::string Utf8OfText(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    out += support::Cp437ToUtf8(text.substr(at, end - at)) + "\n";
    at = end + 2;
  }
  return out;
}

TEST_F(EditionTest, Utf8EditionIsTheTextEditionInUtf8WithLineFeeds) {
  // Six pairs of runs: with and without the new-files line, each with no header named, one that
  // exists and one that is missing.
  for (const std::optional<int32_t> since :
       {std::optional<int32_t>(), std::optional<int32_t>(platform::TodayJulian() - 7)}) {
    for (const char* header : {"", "C:\\BBS\\HEADER.TXT", "C:\\BBS\\MISSING.TXT"}) {
      // Both runs write to the same path, so the first result is held as a string before the
      // second replaces the file.
      const std::string text = Write(EditionFormat::kText, header, since);
      const std::string utf8 = Write(EditionFormat::kUtf8, header, since);
      EXPECT_EQ(utf8, Utf8OfText(text)) << header;
      EXPECT_EQ(utf8.find('\r'), std::string::npos);
    }
  }
}

TEST_F(EditionTest, NewFilesLineStandsUnderTheDateLine) {
  const int32_t today = platform::TodayJulian();  // Thursday June 15, 1995
  const std::string text = Write(EditionFormat::kText, "", today - 15);
  // Both lines are centred in 78 columns. The date line has 38 characters, leaving 20 spaces on
  // each side; the other has 47, and of the 31 left over the odd one goes to the right. The first
  // line break is the empty line that opens the list, as an unnamed header adds nothing.
  const std::string expected = "\r\n" + std::string(20, ' ') +
                               "List created on Thursday June 15, 1995" +
                               std::string(20, ' ') + "\r\n" + std::string(15, ' ') +
                               "New files dated Wednesday May 31, 1995 or later" +
                               std::string(16, ' ') + "\r\n\r\n\r\n";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(NewFilesLine(today - 15),
            std::string(15, ' ') + "New files dated Wednesday May 31, 1995 or later" +
                std::string(16, ' '));
  // Wednesday and September are the longest names of their kind: 53 characters of text, still
  // padded to 78.
  EXPECT_EQ(NewFilesLine(support::JulianDay(9, 30, 2026)).size(), 78u);
}

// Control bytes of a description never break a UTF-8 line: they show as
// their glyphs, and the line count stays the text edition's.
TEST_F(EditionTest, Utf8EditionShowsControlBytesAsGlyphs) {
  const std::vector<FileEntry> entries = {
      Entry("CTRL.TXT", "cr\rlf\n esc\x1B[2J bell\x07", 128, 95, 1, 1, 0)};
  const std::string utf8 = Write(EditionFormat::kUtf8, "", std::nullopt, entries);
  EXPECT_NE(utf8.find("cr♪lf◙ esc←[2J bell•"), std::string::npos);
  for (const char c : utf8) {
    // Where char is signed, the glyphs' bytes of 128 and more would be negative and fail the
    // comparison with 32.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 || c == '\n') << int(byte);
  }
  // The operator's header keeps its tab and colour, as in the text list.
  sim_.dos.AddFile("C:\\BBS\\ANSI.TXT", "\tWelcome \x1B[1mhome\x1B[0m \xB0\r\n");
  EXPECT_NE(Write(EditionFormat::kUtf8, "C:\\BBS\\ANSI.TXT", std::nullopt, entries)
                .find("\n\tWelcome \x1B[1mhome\x1B[0m ░\n\n"),
            std::string::npos);
}

TEST_F(EditionTest, WebPageEscapesEveryTextAndIndexesTheAreas) {
  const std::vector<FileEntry> entries = {
      Entry("<B>.ZIP", "<script>alert(1)</script>", 128, 95, 1, 1, 0, 0,
            "<img src=x onerror=alert(2)>", "a & b \"c\" 'd'"),
      Entry("OK.ZIP", "Plain", 256, 91, 7, 4, 1200, 1),
  };
  const std::string page =
      Write(EditionFormat::kHtml, "C:\\BBS\\HEADER.TXT", std::nullopt, entries);
  // rfind from position 0 can match only at the start, so this asks whether the page begins with
  // the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<title>The &lt;Test&gt; BBS ä</title>"), std::string::npos);
  EXPECT_NE(page.find("<pre>Welcome to &lt;b&gt;&amp;&quot;the board&quot;&lt;/b&gt;\n"
                      "╔═╗\n</pre>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;<br>"
                      "&lt;img src=x onerror=alert(2)&gt;<br>"
                      "a &amp; b &quot;c&quot; &#39;d&#39;\n"),
            std::string::npos);
  // The empty second cell is the mark's: this entry's status is 0. OK.ZIP, with status 1, has a
  // plus sign there.
  EXPECT_NE(page.find("<tr><td>&lt;B&gt;.ZIP<td><td>128<td>1995-01-01<td>0<td>"),
            std::string::npos);
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // Only the page's own script.
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos;
       at = page.find("<script", at + 1))
    ++scripts;
  EXPECT_EQ(scripts, 1u);
  // The index comes before the areas, with their counts; an empty description
  // is named by the area's key; an area without files has no table.
  const std::size_t nav = page.find("<nav");
  // A missing index would give npos, the greatest position, and fail here.
  EXPECT_LT(nav, page.find("<section id=\"area-1\""));
  EXPECT_NE(
      page.find("<li><a href=\"#area-1\">Uploads &amp; &lt;more&gt;</a> (2 files)</li>\n"
                "<li><a href=\"#area-2\">EMPTY</a> (0 files)</li>\n"
                "<li><a href=\"#area-3\">One file</a> (2 files)</li>"),
      std::string::npos);
  const std::size_t empty = page.find("<section id=\"area-2\"");
  EXPECT_EQ(page.substr(empty, page.find("</section>", empty) - empty).find("<table"),
            std::string::npos);
  EXPECT_NE(page.find("\n<tr><td>OK.ZIP<td>+<td>256<td>1991-07-04<td>1,200<td>Plain\n"),
            std::string::npos);
  EXPECT_NE(
      page.find("<p class=\"totals\">&gt; 2 files using 256 bytes in this area.</p>"),
      std::string::npos);
  // Two files of the first area and two of the last, the latter counting the node without a
  // payload.
  EXPECT_NE(
      page.find(
          "<p class=\"grand\">For a total of 4 files using 2,147,486,976 bytes</p>"),
      std::string::npos);
  EXPECT_NE(page.find("<pre>Bye\n</pre>"), std::string::npos);
  EXPECT_NE(page.find("<p>List created on Thursday June 15, 1995</p>"),
            std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// The operator's header keeps its tabs, which a preformatted block shows as
// they are; other control bytes, which a page may not hold, show as glyphs.
TEST_F(EditionTest, WebPageKeepsTheHeadersTabs) {
  sim_.dos.AddFile("C:\\BBS\\TABS.TXT", "Name\tSize\x1B[1m\x01\r\n");
  const std::string page = Write(EditionFormat::kHtml, "C:\\BBS\\TABS.TXT");
  EXPECT_NE(page.find("<pre>Name\tSize←[1m☺\n</pre>"), std::string::npos);
}

TEST_F(EditionTest, JsonEditionHoldsTheWholeList) {
  const int32_t today = platform::TodayJulian();
  const std::string text = Write(EditionFormat::kJson, "", today - 3);
  const nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["system"], "The <Test> BBS ä");
  EXPECT_EQ(doc["date"], "1995-06-15");
  EXPECT_EQ(doc["newSince"], "1995-06-12");
  EXPECT_EQ(doc["order"], nlohmann::json::parse(R"({"key":"date","reverse":true})"));
  // ASSERT, not EXPECT: the lines below index into the array, which must not be done past its end.
  ASSERT_EQ(doc["areas"].size(), 3u);
  const nlohmann::json& uploads = doc["areas"][0];
  EXPECT_EQ(uploads["name"], "UPLOADS");
  EXPECT_EQ(uploads["description"], "Uploads & <more>");
  EXPECT_EQ(uploads["totals"],
            nlohmann::json::parse(R"({"files":7,"bytes":2147486720})"));
  ASSERT_EQ(uploads["files"].size(), 7u);
  // Compared as parsed values, so key order and the line break inside the literal don't matter.
  EXPECT_EQ(uploads["files"][0], nlohmann::json::parse(R"({"name":"GAME.ZIP","size":1280,
      "date":"1991-07-04","downloads":12,"flag":true,"description":["A game"]})"));
  EXPECT_EQ(uploads["files"][2]["description"],
            nlohmann::json::parse(R"(["Both extra lines","Second line","Third line"])"));
  // The empty first extra line leaves no empty string in the array.
  EXPECT_EQ(uploads["files"][3]["description"],
            nlohmann::json::parse(R"(["Only the second","Right below"])"));
  EXPECT_EQ(uploads["files"][3]["date"], "2000-01-02");
  EXPECT_EQ(uploads["files"][3]["downloads"], -3);
  EXPECT_EQ(uploads["files"][4]["size"], 2147483648LL);
  EXPECT_EQ(uploads["files"][5]["name"], "üBER.TXT");
  EXPECT_EQ(uploads["files"][5]["date"], "2100-02-03");
  // Month 13 and day 40 name no calendar day, so the date is null while the entry itself stays in
  // the list.
  EXPECT_TRUE(uploads["files"][6]["date"].is_null());
  EXPECT_EQ(doc["areas"][1]["files"], nlohmann::json::array());
  EXPECT_EQ(doc["areas"][2]["files"].size(), 1u);  // the node without payload
  EXPECT_EQ(doc["totals"], nlohmann::json::parse(R"({"files":9,"bytes":2147486976})"));
}

TEST(EntryDayTest, OnlyCalendarDaysHaveADay) {
  struct Case {
    uint8_t year, month, day;
    std::optional<int32_t> expected;
  };
  // EntryDay turns the date into a Julian day and back, and refuses it if the result differs. The
  // cases cover both ends of the year byte (1900 and 2155) and the century rule: 2000 is a leap
  // year, 1900 is not.
  const Case cases[] = {
      {91, 7, 4, support::JulianDay(7, 4, 1991)},
      {100, 2, 29, 2451604},  // 29 February 2000
      {124, 2, 29, support::JulianDay(2, 29, 2024)},
      {0, 1, 1, support::JulianDay(1, 1, 1900)},
      {255, 12, 31, support::JulianDay(12, 31, 2155)},
      {0, 2, 29, std::nullopt},  // 1900 had no 29 February
      {91, 2, 29, std::nullopt},
      {95, 6, 31, std::nullopt},
      {95, 0, 1, std::nullopt},
      {95, 13, 1, std::nullopt},
      {95, 1, 0, std::nullopt},
      {95, 1, 32, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EntryDay(c.year, c.month, c.day), c.expected)
        << int(c.year) << "-" << int(c.month) << "-" << int(c.day);
}

// The editions ask IsEntryDay of every entry: it must agree with EntryDay on
// every stored date there is.
TEST(EntryDayTest, IsEntryDayAgreesOnEveryStoredDate) {
  int days = 0;
  // The counters are ints because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int y = 0; y < 256; ++y) {
    for (int m = 0; m < 256; ++m) {
      for (int d = 0; d < 256; ++d) {
        const auto year = static_cast<uint8_t>(y), month = static_cast<uint8_t>(m),
                   day = static_cast<uint8_t>(d);
        const bool is_day = IsEntryDay(year, month, day);
        if (is_day != EntryDay(year, month, day).has_value()) {
          // Stops at the first disagreement; otherwise one mistake could report failures for
          // millions of the 16,777,216 combinations.
          ADD_FAILURE() << y << "-" << m << "-" << d;
          return;
        }
        days += is_day ? 1 : 0;
      }
    }
  }
  // Agreement alone would not show that both are right, so the days are counted too: 256 years of
  // 365 days plus 62 leap days, 93,502 in all.
  EXPECT_EQ(days, support::JulianDay(1, 1, 2156) - support::JulianDay(1, 1, 1900));
}

TEST(IsoDateTest, FourDigitYears) {
  EXPECT_EQ(IsoDate(support::JulianDay(7, 4, 1991)), "1991-07-04");
  EXPECT_EQ(IsoDate(2451604), "2000-02-29");
}

}  // namespace
}  // namespace app
