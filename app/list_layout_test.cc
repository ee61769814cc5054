/*
 * Checks the layout's fixed texts directly, then a whole list in the text edition, written to a
 * simulated DOS disk and compared line by line. TextList ties encoder, list file and producer
 * together as a run would. Entries go through the program's shared entry list, so the whole-list
 * test starts a new one before an area that must not show the earlier entries.
 */
#include "app/list_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/edition.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "platform/files/dos.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"
#include "support/dates.h"

namespace app {
namespace {

// Splits a text at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  // A text that ends with CR LF gives a last empty string, so "a\r\n" becomes "a" and "". The
  // whole-list test relies on this to see that the final line is ended.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos;
       start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Worked out here without the layout's own padding, so the expected lines are an independent
// check. An odd spare column goes to the right: the first credit has 51 characters, leaving 13
// before and 14 after.
std::string Centred78(const std::string& text) {
  int spare = 78 - static_cast<int>(text.size());
  return Spaces(spare / 2) + text + Spaces(spare - spare / 2);
}

TEST(ListLayoutTest, BoxLines) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"Games",
       {"  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7", "  \xBA Games \xBA",
        "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD"}},
      // An empty description still gets a box, 6 characters wide.
      {"", {"  \xD6\xC4\xC4\xB7", "  \xBA  \xBA", "  \xD3\xC4\xC4\xBD"}},
      // Code page 437 bytes pass through as they are.
      {"\x84\x94",
       {"  \xD6\xC4\xC4\xC4\xC4\xB7", "  \xBA \x84\x94 \xBA",
        "  \xD3\xC4\xC4\xC4\xC4\xBD"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxLines(c.text), c.expected) << c.text;
  // The grand-total text is 73 wide, so its box is 79.
  for (const std::string& line : BoxLines(std::string(73, 'x')))
    EXPECT_EQ(line.size(), 79u);
}

TEST(ListLayoutTest, ColumnHeadingLines) {
  EXPECT_EQ(ColumnHeadingLines(),
            (std::vector<std::string>{" Filename   St  Size     Date    D/L  Description",
                                      std::string(78, '-')}));
}

// A longer credit would also make the spare width in Centred78 above negative, which Spaces would
// turn into an enormous length.
TEST(ListLayoutTest, CreditLinesFitTheCentredWidth) {
  EXPECT_LE(std::string(kCreditLine1).size(), 78u);
  EXPECT_LE(std::string(kCreditLine2).size(), 78u);
}

// The text edition, written to `name` through the layout.
struct TextList {
  // The encoder is already made when the producer takes it, because members are initialised in the
  // order they are declared.
  explicit TextList(const std::string& name)
      : file(platform::TheDos(), name), producer(file, *encoder) {}
  // No header file and no oldest day are set, so the list opens with the date line alone.
  void Head() {
    EditionHead head;
    head.today = platform::TodayJulian();
    producer.Head(head);
  }
  // The area name is fixed because the text edition shows only the description.
  void Area(const std::string& description, int32_t files, int64_t bytes) {
    producer.Area("AREA", description, EntryList(), files, bytes);
  }
  void Tail(int32_t files, int64_t bytes) { producer.Tail("", files, bytes); }

  // Keep these three in this order: the producer's constructor uses both the encoder and the file.
  std::unique_ptr<ListEncoder> encoder = MakeTextEdition();
  ListFile file;
  ListProducer producer;
};

class ListLayoutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::CreateDateNames();
    platform::ClearWarnings();
    sim_.dos.AddFolder("C:\\BBS");
  }
  // Runs while sim_ still exists, as the fixture's members are destroyed only after this.
  void TearDown() override { platform::RunExitSteps(); }

  void AddEntry(const FileEntry& e) {
    uint8_t payload[kLargestEntrySize];
    // The buffer is filled before Add runs, since EncodeEntry's result is one of its arguments.
    EntryList().Add(payload, EncodeEntry(e, payload));
  }

  platform::SimPlatform sim_;
};

TEST_F(ListLayoutFileTest, WholeListWithAreasAndTotals) {
  // An older list under the same name makes the run replace a file, not just create one.
  sim_.dos.AddFile("C:\\BBS\\ALL.TXT", "the previous list");
  TextList list("C:\\BBS\\ALL.TXT");
  list.Head();

  NewEntryList();
  FileEntry e;
  e.name = "GAME.ZIP";
  e.description = "A game";
  e.sizeBytes = 1280;
  e.year = 91;
  e.month = 7;
  e.day = 4;
  e.downloads = 12;
  e.status = 1;
  // With only the second extra line set, the entry takes two lines and leaves no gap for the
  // first.
  e.extra2 = "second line only";
  AddEntry(e);
  EntryList().Add(nullptr, 0);  // a node that lost its payload: no line
  // Two files are announced though only one has a line: the totals are printed as given, not
  // counted from the entries.
  list.Area("Games", 2, 1408);

  NewEntryList();
  list.Area("", 0, 0);
  // The byte count is past the 32-bit signed range and must come out whole, as 2,147,483,776. The
  // file count of 1000 gets no comma in an area's totals.
  list.Area("Many", 1000, 2147483648LL + 128);
  // These totals deliberately match no sum of the areas, as the layout prints what it is handed.
  // The noun is fixed here, hence "1 files" in the expected box.
  list.Tail(1, 128);

  // The blank lines between the parts come from the text encoder, as the layout's own texts hold
  // none.
  const std::vector<std::string> expected = {
      "",
      Spaces(20) + "List created on Thursday June 15, 1995" + Spaces(20),
      "",
      "",
      "  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7",
      "  \xBA Games \xBA",
      "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "GAME.ZIP     +     1280 07-04-91   12 A game",
      "  second line only",
      "",
      "> 2 files using 1,408 bytes in this area.",
      "",
      "  \xD6\xC4\xC4\xB7",
      "  \xBA  \xBA",
      "  \xD3\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "",
      "> 0 files using 0 bytes in this area.",
      "",
      "  \xD6\xC4\xC4\xC4\xC4\xC4\xC4\xB7",
      "  \xBA Many \xBA",
      "  \xD3\xC4\xC4\xC4\xC4\xC4\xC4\xBD",
      "",
      " Filename   St  Size     Date    D/L  Description",
      std::string(78, '-'),
      "",
      "> 1000 files using 2,147,483,776 bytes in this area.",
      "",
      "  \xD6" + std::string(75, '\xC4') + "\xB7",
      "  \xBA " + Spaces(17) + "For a total of 1 files using 128 bytes" + Spaces(18) +
          " \xBA",
      "  \xD3" + std::string(75, '\xC4') + "\xBD",
      "",
      Spaces(22) + "Compiled using Wickfold Ver. 1.00" + Spaces(23),
      Centred78(kCreditLine1),
      Centred78(kCreditLine2),
      "",  // the last line ends with CR LF and nothing follows
  };
  EXPECT_EQ(Lines(sim_.dos.FileBytes("C:\\BBS\\ALL.TXT")), expected);
  // The temporary file must be gone once the list stands under its own name.
  EXPECT_FALSE(sim_.dos.FileExists(TemporaryListName("C:\\BBS\\ALL.TXT")));
  // The list object is still alive here, so it is Tail that has to close the file, not a
  // destructor.
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
}

}  // namespace
}  // namespace app
