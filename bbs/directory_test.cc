/*
 * Checks that an area's directory is opened through the catalogue, that its records are read in
 * order and that damaged headers are read past with a warning. Each test builds a HostEnvironment,
 * fills the catalogue with SetCatalogue, plants directory files and only then calls
 * OpenAreaDirectory, which looks the area up by name and joins its path, the name and ".SL2". The
 * slot and the catalogue are shared state, so what one call opens or refreshes is visible to the
 * checks that follow. Records come from a FileRecordReader that is given its count by the caller
 * and reads from whatever directory the slot holds.
 */
#include "bbs/directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/catalogue.h"
#include "bbs/testing/fixture_writer.h"
#include "bbs/testing/host_environment.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "share/shared_file.h"

namespace bbs {
namespace {

using testing::Bytes;
using testing::FixtureFile;
using testing::HaltCode;
using testing::HostEnvironment;

// Puts the areas (name, path, description) in the catalogue in this order.
void SetCatalogue(const std::vector<AreaRecord>& areas) {
  // Drops the list of an earlier call, so that a test can replace its catalogue halfway through.
  FreeAreaCatalogue();
  // link points at the pointer to fill next: first the list's head, then the next member of the
  // node just added. Appending this way keeps the given order, which the test of duplicate names
  // depends on.
  AreaRecord** link = &Catalogue().first;
  for (const AreaRecord& a : areas) {
    *link = new AreaRecord{a.name, a.areaPath, a.description, nullptr};
    link = &(*link)->next;
    ++Catalogue().count;
  }
}

// Decodes a length byte followed by characters. The length is held to the capacity, so a damaged
// length byte does not pull in the bytes of the next field.
std::string Text(const uint8_t* field, std::size_t capacity) {
  return std::string(reinterpret_cast<const char*>(field) + 1,
                     std::min<std::size_t>(field[0], capacity));
}

// Low byte first. The top byte is widened to unsigned before the shift, because shifting it as an
// int could run into the sign bit.
int32_t I32(const uint8_t* b) {
  return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                              (static_cast<uint32_t>(b[3]) << 24));
}

// The deleted record sits in the middle, so a reader that skipped it or miscounted would return
// ZED.ARJ at the wrong call.
const std::vector<FixtureFile> kFiles = {
    {.name = "DOOM.ZIP",
     .description = "Shareware",
     .extra1 = "Episode one",
     .extra2 = "id",
     .sizeBlocks = 18000,
     .year = 93,
     .month = 12,
     .day = 10,
     .downloads = 42,
     .status = 1},
    {.name = "OLD.ZIP", .deleted = true},
    {.name = "ZED.ARJ",
     .description = "Editor",
     .sizeBlocks = 3,
     .year = 95,
     .month = 6,
     .day = 1,
     .downloads = 0},
};

TEST(OpenAreaDirectory, OpensReadsAndRefreshesTheDescription) {
  // The empty header text shows that the catalogue's description is replaced even when the
  // directory has none to offer.
  for (const char* header : {"Games and more", ""}) {
    SCOPED_TRACE(header);
    HostEnvironment env;
    SetCatalogue({{"GAMES", "AREAS\\", "From the tree", nullptr}});
    env.AddFile("AREAS\\GAMES.SL2", testing::DirectoryBytes(header, kFiles));
    ASSERT_TRUE(OpenAreaDirectory("GAMES"));
    EXPECT_EQ(Catalogue().first->description, header);
    ASSERT_EQ(DirectoryRecordCount(), 3);  // the deleted record counts
    EXPECT_EQ(share::RecordCount(DirectorySlot()), 3);

    // At 256 bytes a record, up to 255 fit in one read, so all three come from a single block and
    // the later calls only step through it.
    FileRecordReader records(DirectoryRecordCount());
    const uint8_t* r = records.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r[file_record::kDeleted], 255);
    EXPECT_EQ(Text(r + file_record::kName, 12), "DOOM.ZIP");
    EXPECT_EQ(Text(r + file_record::kDescription, 40), "Shareware");
    EXPECT_EQ(Text(r + file_record::kExtra1, 60), "Episode one");
    EXPECT_EQ(Text(r + file_record::kExtra2, 60), "id");
    EXPECT_EQ(I32(r + file_record::kSizeBlocks), 18000);
    EXPECT_EQ(r[file_record::kDate], 93);
    EXPECT_EQ(r[file_record::kDate + 1], 12);
    EXPECT_EQ(r[file_record::kDate + 2], 10);
    EXPECT_EQ(I32(r + file_record::kDownloads), 42);
    EXPECT_NE(r[file_record::kStatus], 0);
    // The pointer is taken anew at each call, since a record is valid only until the next one.
    r = records.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[file_record::kDeleted], 255);
    r = records.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r + file_record::kName, 12), "ZED.ARJ");
    // The reader's next number is now 4, past the count of 3.
    EXPECT_EQ(records.Next(), nullptr);

    CloseAreaDirectory();
    EXPECT_EQ(env.dos.OpenHandles(), 0);
  }
}

TEST(OpenAreaDirectory, FalseWhenTheAreaOrItsFileIsMissing) {
  HostEnvironment env;
  SetCatalogue({{"GAMES", "AREAS\\", "From the tree", nullptr}});
  env.AddFile("AREAS\\GAMES.SL2", testing::DirectoryBytes("Games", kFiles));
  EXPECT_FALSE(OpenAreaDirectory("NOSUCH"));  // FindArea resolves nothing
  // The area is found this time, but no file lies under its path.
  SetCatalogue({{"GAMES", "ELSEWHERE\\", "From the tree", nullptr}});
  EXPECT_FALSE(OpenAreaDirectory("GAMES"));
  // The description is refreshed only after a successful open, so the catalogue's own text
  // remains.
  EXPECT_EQ(Catalogue().first->description, "From the tree");
  EXPECT_EQ(DirectoryRecordCount(), 0);
  EXPECT_EQ(env.dos.OpenHandles(), 0);
  // The failure is added to the run's warnings, and nothing goes to the console here.
  EXPECT_EQ(env.Output(), "");
}

TEST(OpenAreaDirectory, SecondOpenAndTheEndOfTheRunCloseTheSlot) {
  HostEnvironment env;
  SetCatalogue({{"A", "", "", nullptr}, {"B", "", "", nullptr}});
  env.AddFile("A.SL2", testing::DirectoryBytes("Area A", kFiles));
  env.AddFile("B.SL2", testing::DirectoryBytes("Area B", {}));
  ASSERT_TRUE(OpenAreaDirectory("A"));
  ASSERT_TRUE(OpenAreaDirectory("B"));
  // Opening B closes A first, because there is a single slot; two handles would mean that A was
  // left behind.
  EXPECT_EQ(env.dos.OpenHandles(), 1);
  EXPECT_EQ(DirectoryRecordCount(), 0);
  // B is left open on purpose: the step that StartDirectorySlot installs has to close it.
  platform::RunExitSteps();
  EXPECT_EQ(env.dos.OpenHandles(), 0);
  EXPECT_FALSE(DirectorySlot().isOpen);
}

// FindArea gives the last exact match, both for the path to open and for the record whose
// description is refreshed. The first GAMES therefore keeps its own text.
TEST(OpenAreaDirectory, DuplicateNameUsesTheLastRecord) {
  HostEnvironment env;
  SetCatalogue({{"GAMES", "ONE\\", "first", nullptr},
                {"OTHER", "", "other", nullptr},
                {"GAMES", "TWO\\", "second", nullptr}});
  env.AddFile("ONE\\GAMES.SL2", testing::DirectoryBytes("from one", kFiles));
  env.AddFile("TWO\\GAMES.SL2", testing::DirectoryBytes("from two", {}));
  ASSERT_TRUE(OpenAreaDirectory("GAMES"));
  EXPECT_EQ(DirectoryRecordCount(), 0);  // TWO\GAMES.SL2 was opened
  EXPECT_EQ(Catalogue().first->description, "first");
  EXPECT_EQ(Catalogue().first->next->next->description, "from two");
}

TEST(OpenAreaDirectory, ShortHeaderBlockIsAShortRead) {
  HostEnvironment env;
  SetCatalogue({{"GAMES", "AREAS\\", "", nullptr}});
  Bytes bytes = testing::DirectoryBytes("Games", {});
  // The header block runs from offset 12 for 256 bytes, so the file needs at least 268. With 200
  // only 188 of them are there.
  bytes.resize(200);
  env.AddFile("AREAS\\GAMES.SL2", bytes);
  EXPECT_EQ(HaltCode([] { OpenAreaDirectory("GAMES"); }), 2);
  EXPECT_EQ(env.Output().find("READ Error 100 on file AREAS\\GAMES.SL2"), 0u);
  // The read stopped the run inside OpenAreaDirectory, before any close, so the exit step has to
  // release the handle.
  platform::RunExitSteps();
  EXPECT_EQ(env.dos.OpenHandles(), 0);
}

TEST(OpenAreaDirectory, HeaderDescriptionLengthIsCut) {
  HostEnvironment env;
  SetCatalogue({{"GAMES", "", "", nullptr}});
  Bytes bytes = testing::DirectoryBytes(std::string(40, 'D'), {});
  // The length byte claims 255 characters where the field holds 40, and the text after it fills
  // the field exactly.
  bytes[testing::kDirectoryDescription] = 255;
  env.AddFile("GAMES.SL2", bytes);
  ASSERT_TRUE(OpenAreaDirectory("GAMES"));
  EXPECT_EQ(Catalogue().first->description, std::string(40, 'D'));
}

struct CountCase {
  const char* label;
  uint16_t recordSize;
  int32_t dataStart;
  int records;
  int extraBytes;  // appended after the last record
  int32_t expected;
};

// Every way an area's directory is read past its damage says so, once,
// naming the file and what was wrong.
TEST(OpenAreaDirectory, DamageThatIsReadPastIsWarnedAboutOnce) {
  // Takes the directory by value, so that sound stays intact for the next row. The bytes overwrite
  // what is there without growing it. Offset 2 holds the record size and offset 4 the data start,
  // low byte first: 00 10 00 00 is 4096, and 00 FF FF FF is -256.
  auto patched = [](Bytes b, std::size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const Bytes sound = testing::DirectoryBytes("Games", kFiles);  // 3 records: 1036 bytes
  const std::size_t first = testing::kDirectoryDataStart;
  // The second record of kFiles, the deleted one. Its overlong name must cause no warning, because
  // the check for cut texts leaves out deleted records.
  const std::size_t deleted = first + testing::kFileRecordBytes;
  struct Case {
    const char* label;
    Bytes directory;
    int32_t records;
    std::string warning;  // "" for none
  } cases[] = {
      {"sound", sound, 3, ""},
      {"no records at all", testing::DirectoryBytes("Empty", {}), 0, ""},
      {"record size 0", patched(sound, 2, {0, 0}), 0,
       "the header gives a record size of 0; the area is listed with no files"},
      {"negative data start", patched(sound, 4, {0x00, 0xFF, 0xFF, 0xFF}), 0,
       "the header gives a data start of -256, before the file's start; the area is "
       "listed with no files"},
      {"data start past the end", patched(sound, 4, {0x00, 0x10, 0, 0}), 0,
       "the header gives a data start of 4096, past the file's end at 1036 bytes; the "
       "area is listed with no files"},
      {"short records", testing::DirectoryBytes("Short", kFiles, 200, 268), 3,
       "the header gives records of 200 bytes, shorter than the 215 their fields take; "
       "what they lack is read as zeros"},
      {"a header description too long", patched(sound, 29, {41}), 3,
       "the header's description is longer than its 40 characters; it is cut to them"},
      {"a file name too long", patched(sound, first + file_record::kName, {13}), 3,
       "a file's name or description is longer than its field; it is cut to the field"},
      {"a deleted file's name too long",
       patched(sound, deleted + file_record::kName, {99}), 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    SetCatalogue({{"GAMES", "C:\\SL\\FILES\\", "From the tree", nullptr}});
    env.AddFile("C:\\SL\\FILES\\GAMES.SL2", c.directory);
    // Warnings outlive a case and the same text is added once only, so a leftover could hide a new
    // warning or be taken for one.
    platform::ClearWarnings();
    // A damaged header does not make the open fail; the damage shows in the count and in the
    // warnings.
    ASSERT_TRUE(OpenAreaDirectory("GAMES"));
    ASSERT_EQ(DirectoryRecordCount(), c.records);
    // Overlong names are noticed only while records are read, so the loop has to run to the end
    // before the warnings are compared.
    FileRecordReader records(c.records);
    int32_t read = 0;
    while (records.Next()) ++read;
    EXPECT_EQ(read, c.records);
    std::vector<std::string> found;
    // Warnings about drive C: itself are left out, so that only those about the directory are
    // compared.
    for (const std::string& w : platform::Warnings())
      if (w.rfind("Warning: drive C:", 0) != 0) found.push_back(w);
    const std::vector<std::string> expected =
        c.warning.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"Warning: C:\\SL\\FILES\\GAMES.SL2: " + c.warning};
    EXPECT_EQ(found, expected);
    CloseAreaDirectory();
    platform::ClearWarnings();
  }
}

// The count is what fits whole between the data start and the file's end: after three records of
// 256 bytes, 255 more do not make a fourth. The three damaged headers give 0 although 1000 bytes
// follow.
TEST(DirectoryRecordCount, CountsWholeRecordsOnly) {
  const std::vector<CountCase> cases = {
      {"three records", 256, 268, 3, 0, 3},
      {"trailing partial record", 256, 268, 3, 255, 3},
      {"less than one record", 256, 268, 0, 100, 0},
      {"no records", 256, 268, 0, 0, 0},
      {"record size 0", 0, 268, 0, 1000, 0},
      {"negative data start", 256, -256, 0, 1000, 0},
      {"data start past the end", 256, 0x7FFFFF00, 0, 1000, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostEnvironment env;
    SetCatalogue({{"A", "", "", nullptr}});
    std::vector<FixtureFile> files(c.records, FixtureFile{.name = "X.ZIP"});
    Bytes bytes = testing::DirectoryBytes("", files, c.recordSize, c.dataStart);
    bytes.resize(bytes.size() + c.extraBytes, 0x33);
    env.AddFile("A.SL2", bytes);
    ASSERT_TRUE(OpenAreaDirectory("A"));
    EXPECT_EQ(DirectoryRecordCount(), c.expected);
    if (c.recordSize == 0) {
      // The count of this directory is 0, so a reader made from it would return nullptr at once.
      // Passing 1 reaches the branch that hands out a zeroed record without touching the file.
      FileRecordReader records(1);
      const uint8_t* r = records.Next();  // a damaged header reads nothing
      ASSERT_NE(r, nullptr);
      for (int k = 0; k < kFileRecordSize; ++k) ASSERT_EQ(r[k], 0) << k;
      EXPECT_EQ(records.Next(), nullptr);
    }
  }
}

TEST(FileRecordReader, RecordSizeOtherThanTheBuffer) {
  // 300 is longer than the 256-byte buffer, 215 ends exactly after the status flag at 214, and 100
  // cuts off the later fields.
  for (uint16_t size : {300, 215, 100}) {
    SCOPED_TRACE(size);
    HostEnvironment env;
    SetCatalogue({{"A", "", "", nullptr}});
    const std::vector<FixtureFile> files = {
        {.name = "FIRST.ZIP", .description = "one", .downloads = 7, .status = 1},
        {.name = "SECOND.ZIP", .description = "two", .downloads = 9}};
    env.AddFile("A.SL2", testing::DirectoryBytes("", files, size));
    ASSERT_TRUE(OpenAreaDirectory("A"));
    ASSERT_EQ(DirectoryRecordCount(), 2);
    FileRecordReader records(2);
    const uint8_t* r = records.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r + file_record::kName, 12), "FIRST.ZIP");
    // Records lie size bytes apart in the block, not 256. The shorter ones are copied into the one
    // buffer the first record used, so this also shows that nothing of FIRST.ZIP remains.
    r = records.Next();  // read over what the first record left
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r + file_record::kName, 12), "SECOND.ZIP");
    EXPECT_EQ(Text(r + file_record::kDescription, 40), "two");
    // The downloads start at 207 and the status is at 214, so both are present only from 215 bytes
    // on.
    if (size >= 215) {
      EXPECT_EQ(I32(r + file_record::kDownloads), 9);
      EXPECT_EQ(r[file_record::kStatus], 0);
    } else {
      // For a size of 100, bytes 100 to 255 have to be zeros.
      for (int k = size; k < kFileRecordSize; ++k) ASSERT_EQ(r[k], 0) << k;
    }
  }
}

}  // namespace
}  // namespace bbs
