#include "bbs/record_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bbs {
namespace {

TEST(RecordFields, IntegersAreLittleEndianAndZeroPastTheRecord) {
  const std::vector<uint8_t> r = {0x01, 0x02, 0x03, 0x84, 0xFF, 0xFF};
  const RecordFields fields(r.data(), r.size());
  struct Case {
    std::size_t at;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
  } cases[] = {
      {0, 0x01, 0x0201, 0x0201, static_cast<int32_t>(0x84030201u)},
      {2, 0x03, static_cast<int16_t>(0x8403), 0x8403, -31741},  // FFFF8403
      {3, 0x84, static_cast<int16_t>(0xFF84), 0xFF84, 0},       // 4 bytes do not fit
      {4, 0xFF, -1, 0xFFFF, 0},
      {5, 0xFF, 0, 0, 0},  // only one byte left
      {6, 0, 0, 0, 0},     // the record's end
      {SIZE_MAX, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(fields.U8(c.at), c.u8);
    EXPECT_EQ(fields.I16(c.at), c.i16);
    EXPECT_EQ(fields.U16(c.at), c.u16);
    EXPECT_EQ(fields.I32(c.at), c.i32);
  }
}

TEST(RecordFields, TextIsCutToItsCapacityAndToTheRecord) {
  struct Case {
    const char* label;
    std::vector<uint8_t> record;
    TextField field;
    std::string text;
    bool cut;
  } cases[] = {
      {"within its capacity", {3, 'A', 'B', 'C', 'D'}, {0, 4}, "ABC", false},
      {"the whole capacity", {4, 'A', 'B', 'C', 'D'}, {0, 4}, "ABCD", false},
      {"a length beyond the capacity", {9, 'A', 'B', 'C', 'D'}, {0, 2}, "AB", true},
      {"a length beyond the record", {4, 'A', 'B'}, {0, 8}, "AB", false},
      {"empty", {0, 'A'}, {0, 8}, "", false},
      {"at an offset", {'x', 2, 'O', 'K'}, {1, 8}, "OK", false},
      {"the length byte is the last", {'x', 5}, {1, 8}, "", false},
      {"past the record", {1, 'A'}, {2, 8}, "", false},
      {"far past the record", {1, 'A'}, {SIZE_MAX, 8}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RecordFields fields(c.record.data(), c.record.size());
    EXPECT_EQ(fields.Text(c.field), c.text);
    EXPECT_EQ(fields.Cut(c.field), c.cut);
  }
}

TEST(RecordFields, TextFieldEndsAfterItsCapacity) {
  static_assert(TextField{67, 40}.End() == 108);
  EXPECT_EQ((TextField{0, 56}.End()), 57u);
}

}  // namespace
}  // namespace bbs
