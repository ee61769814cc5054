// The editions' encoders against the reference ones they replaced
// (app/testing/edition_reference.h): for any parts, the same bytes, and a
// well-formed edition.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/testing/edition_reference.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"

namespace app {
namespace {

using testing::PartScript;

// The text edition is not in this list, so the tests below say nothing about it.
constexpr EditionFormat kEditions[] = {EditionFormat::kUtf8, EditionFormat::kHtml,
                                       EditionFormat::kJson};
const char* const kPath = "C:\\OUT\\EDITION";

// The test framework builds a new fixture for each test, so a simulated platform and its output
// folder are never carried from one test to the next.
class EditionDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override { sim_.dos.AddFolder("C:\\OUT"); }
  // Runs while sim_ still exists: the fixture's members are destroyed only after TearDown returns.
  void TearDown() override { platform::RunExitSteps(); }

  // Both encoders over the script: the same bytes, well formed.
  void ExpectSameEdition(const PartScript& script, const std::string& label) {
    for (const EditionFormat format : kEditions) {
      // Encoders gather state as they go (the web page keeps its index, footer and grand totals),
      // so each format and script gets a new pair.
      std::unique_ptr<ListEncoder> encoder = MakeEditionEncoder(format);
      std::unique_ptr<ListEncoder> reference = testing::MakeReferenceEncoder(format);
      const std::string bytes = testing::Encode(*encoder, script, sim_.dos, kPath);
      const std::string expected = testing::Encode(*reference, script, sim_.dos, kPath);
      // A fatal assertion returns from this helper only: the remaining formats are not tried for
      // this script, but the calling test goes on to its next one.
      ASSERT_EQ(bytes, expected) << label << ", format " << static_cast<int>(format);
      // Equal bytes alone would pass a fault that both encoders share; this check looks at the
      // format itself.
      ASSERT_EQ(testing::EditionFault(format, bytes), "")
          << label << ", format " << static_cast<int>(format);
    }
  }

  platform::SimPlatform sim_;
};

TEST_F(EditionDifferentialTest, RandomPartsGiveTheReferenceBytes) {
  // The standard fixes this generator's sequence for a given seed, so a failing round in the label
  // can be run again with the same bytes.
  std::mt19937 random(20270104);
  for (int round = 0; round < 400; ++round) {
    // Lengths run from 0 to 2999, so a script may also be made from no bytes.
    std::vector<uint8_t> bytes(random() % 3000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    ExpectSameEdition(testing::ScriptFromBytes(bytes.data(), bytes.size()),
                      "round " + std::to_string(round));
  }
}

// Every byte value in every text, the numbers at their limits, every month
// and the days around a month's end, and enough files that an area crosses
// the list file's buffer and the page's spool many times over.
TEST_F(EditionDifferentialTest, EveryByteAndEveryLimitGiveTheReferenceBytes) {
  std::string all_bytes;
  for (int c = 0; c < 256; ++c) all_bytes += static_cast<char>(c);
  // Wraps past the last byte value: slice(250, 12) holds 250 to 255, then 0 to 5.
  const auto slice = [&](std::size_t at, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += all_bytes[(at + i) % 256];
    return text;
  };
  constexpr int64_t kInt64[] = {std::numeric_limits<int64_t>::min(),
                                -1000000,
                                -1000,
                                -999,
                                -1,
                                0,
                                999,
                                1000,
                                123456789,
                                std::numeric_limits<int64_t>::max()};
  constexpr int32_t kInt32[] = {
      std::numeric_limits<int32_t>::min(), -1000, -1, 0, 1, 1000,
      std::numeric_limits<int32_t>::max()};
  PartScript s;
  s.head.systemName = all_bytes;
  s.head.today = 2461410;
  s.head.newSince = 2461400;
  s.head.sortType = 'T';
  s.header = {true, {all_bytes, "", "\ttab\t"}};
  s.footer = {true, {slice(128, 256)}};
  s.dateLine = slice(7, 78);
  s.newFilesLine = slice(9, 78);
  for (int a = 0; a < 3; ++a) {
    PartScript::Area area;
    area.name = slice(static_cast<std::size_t>(a) * 12, 12);
    area.description = a == 1 ? "" : slice(static_cast<std::size_t>(a) * 60, 60);
    // The indexes are 0, 3 and 6, so the areas claim the lowest count, 0 and the highest. These
    // figures are set apart from the entries, not summed from them.
    area.files = kInt32[a * 3];
    area.bytes = kInt64[a * 3];
    area.box = {slice(1, 80), slice(2, 80), slice(3, 80)};
    area.columnHeading = {slice(4, 80), slice(5, 80)};
    // The middle area has neither files nor a description: the web page must then title it by its
    // name and close its section without a table. The large areas around it take different ways
    // there, the first through the spool and the last straight into the list.
    const int files = a == 1 ? 0 : 6000;
    for (int i = 0; i < files; ++i) {
      // 7 shares no factor with 256, so 256 entries in a row start their names at 256 different
      // byte values.
      const auto at = static_cast<std::size_t>(i) * 7;
      FileEntry e;
      e.name = slice(at, kNameCapacity - i % 13);
      e.description = slice(at + 12, kDescriptionCapacity - i % 41);
      // The two conditions give every mix of extra lines: both for entry 1, only the second for 3,
      // only the first for 5, none for 15.
      if (i % 3 != 0) e.extra1 = slice(at + 52, kExtraCapacity - i % 61);
      if (i % 5 != 0) e.extra2 = slice(at + 112, kExtraCapacity - i % 7);
      // The tables hold 10 and 7 values, lengths without a common factor, so 70 entries in a row
      // pair every size with every download count.
      e.sizeBytes = kInt64[i % std::size(kInt64)];
      e.downloads = kInt32[i % std::size(kInt32)];
      e.year = static_cast<uint8_t>(i % 256);
      // Changes once in 256 entries, so each month from 0 to 13 meets every year byte; 0 and 13
      // are no calendar months.
      e.month = static_cast<uint8_t>(i / 256 % 14);
      // Where i is not a multiple of 3, i % 6 is 1, 2, 4 or 5, which gives the days 28, 29, 31 and
      // 32. The multiples of 3 bring in days from the whole byte range.
      e.day = static_cast<uint8_t>(i % 3 == 0 ? i % 256 : 27 + i % 6);
      e.status = static_cast<uint8_t>(i % 4 == 0 ? i % 256 : 0);
      area.entries.push_back(std::move(e));
    }
    area.totalsLine = slice(6, 80);
    s.areas.push_back(std::move(area));
  }
  s.grandFiles = kInt32[6];
  s.grandBytes = kInt64[9];
  s.grandText = slice(10, 73);
  s.grandBox = {slice(11, 80), slice(12, 80), slice(13, 80)};
  s.closing = {slice(14, 78), "", slice(15, 78)};
  ExpectSameEdition(s, "every byte");
}

// Texts as boards mostly have them, plain ASCII of every length, with one
// byte the editions escape or map (or none) at each place near their end,
// and the sizes and counts around each group of thousands.
TEST_F(EditionDifferentialTest, PlainTextsAndGroupedNumbersGiveTheReferenceBytes) {
  constexpr int64_t kNumbers[] = {0,       1,         999,        1000,       1001,
                                  999999,  1000000,   1000001,    999999999,  1000000000,
                                  1234567, 123456789, -999999999, 2147483647, -1};
  const std::string plain = "Shareware text editor for 286 and up, ZIP-2.04g (v1)";
  constexpr char kOdd[] = {'&', '<', '>', '"', '\'', '\\', '\x7F', '\x1F', '\xB3', '\0'};
  PartScript s;
  s.head.today = 2461410;
  // Must hold at least one line, as the web page reads the front of the closing lines.
  s.closing = {"Compiled"};
  PartScript::Area area;
  area.name = "PLAIN";
  area.description = plain;
  area.totalsLine = "totals";
  int i = 0;
  for (std::size_t length = 0; length <= kExtraCapacity; ++length) {
    // Places 0 to 8 count back from the text's end; the tenth pass, back 9, leaves the text plain.
    for (std::size_t back = 0; back <= 9; ++back, ++i) {
      // Doubled, the 52 characters make 104, so a start of up to 6 still leaves 98 to cut from.
      std::string text = (plain + plain).substr(i % 7, length);
      // The second condition keeps the unsigned index from wrapping: at length 3, back 2 gives
      // index 0, and back 3 is skipped.
      if (back < 9 && back < length) text[length - 1 - back] = kOdd[i % std::size(kOdd)];
      FileEntry e;
      e.name = text.substr(0, std::min<std::size_t>(length, kNameCapacity));
      e.description = text.substr(0, std::min<std::size_t>(length, kDescriptionCapacity));
      if (i % 2 == 0) e.extra1 = text;
      if (i % 3 == 0) e.extra2 = text;
      e.sizeBytes = kNumbers[static_cast<std::size_t>(i) % std::size(kNumbers)];
      // Moves on once in three entries, so sizes and downloads do not run in step. The largest
      // value, 2147483647, still fits the narrower type.
      e.downloads = static_cast<int32_t>(
          kNumbers[static_cast<std::size_t>(i / 3) % std::size(kNumbers)]);
      e.year = 95;
      e.month = 2;
      // Days 27 to 30 of February 1995, which had 28: the last two are no calendar days, so the
      // encoders meet both kinds of date.
      e.day = static_cast<uint8_t>(27 + i % 4);
      e.status = static_cast<uint8_t>(i % 2);
      area.entries.push_back(std::move(e));
    }
  }
  s.areas.push_back(std::move(area));
  ExpectSameEdition(s, "plain texts");
}

// The checks see the faults they are there for.
TEST_F(EditionDifferentialTest, TheChecksFindMalformedEditions) {
  PartScript s;
  s.closing = {"Compiled"};
  s.areas.push_back(PartScript::Area{});
  s.areas[0].name = "AREA";
  // A marker that escaping leaves as it is, so it can be found again in the finished page.
  s.areas[0].totalsLine = "@@";
  std::unique_ptr<ListEncoder> encoder = MakeEditionEncoder(EditionFormat::kHtml);
  const std::string page = testing::Encode(*encoder, s, sim_.dos, kPath);
  // The untouched page must pass first, or the failures below would prove nothing about the text
  // put in.
  ASSERT_EQ(testing::EditionFault(EditionFormat::kHtml, page), "");
  // Swaps the marker in a copy of the page, after encoding, so the text goes in unescaped.
  const auto with = [&](const std::string& text) {
    std::string bad = page;
    return bad.replace(bad.find("@@"), 2, text);
  };
  EXPECT_NE(testing::EditionFault(EditionFormat::kHtml, with("<b>")), "");
  EXPECT_NE(testing::EditionFault(EditionFormat::kHtml, with("<p onclick=x()>")), "");
  EXPECT_NE(testing::EditionFault(EditionFormat::kHtml, with("a & b")), "");
  EXPECT_NE(testing::EditionFault(EditionFormat::kHtml, with("\x1b")), "");
  // A UTF-8 continuation byte with no lead byte before it.
  EXPECT_NE(testing::EditionFault(EditionFormat::kHtml, with("\x8e")), "");
  EXPECT_NE(testing::EditionFault(EditionFormat::kUtf8, "\xC0\x80"), "");  // overlong
  EXPECT_NE(testing::EditionFault(EditionFormat::kUtf8, "\xED\xA0\x80"),
            "");  // surrogate
  // The third quote after the colon opens a string that never ends.
  EXPECT_NE(testing::EditionFault(EditionFormat::kJson, "{\"a\":\"b\"\"}"), "");
}

}  // namespace
}  // namespace app
