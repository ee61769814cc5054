/*
 * Checks the text and number formatters against literal expected strings, mostly as tables of
 * input and result run through one loop. The cases cluster at the edges: empty text, zero and
 * negative widths, negative numbers and results that would pass 255 characters. The tests share no
 * state, so they can run in any order. A failing row names its input through a trace or a streamed
 * message in most of the loops, because the line number alone would not tell the rows apart.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {
namespace {

struct NumberCase {
  int64_t value;
  int width;
  std::string zero_padded;
  std::string in_width;
};

TEST(TextTest, ZeroPaddedAndNumberInWidth) {
  // A width is a minimum, so 123 in width 2 keeps all its digits. The minus sign counts towards
  // the width and the zeros go in front of it: -5 in width 4 gives "00-5".
  const std::vector<NumberCase> cases = {
      {7, 2, "07", " 7"},
      {0, 3, "000", "  0"},
      {123, 2, "123", "123"},
      {-5, 4, "00-5", "  -5"},
      {1991, 2, "1991", "1991"},
      {1234, 8, "00001234", "    1234"},
      {-42, 6, "000-42", "   -42"},
      {123456789, 5, "123456789", "123456789"},
      {0, 0, "0", "0"},
      {5, -3, "5", "5"},  // a negative width counts as 0
      {9876543210LL, 12, "009876543210", "  9876543210"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " width " + std::to_string(c.width));
    EXPECT_EQ(ZeroPadded(c.value, c.width), c.zero_padded);
    EXPECT_EQ(NumberInWidth(c.value, c.width), c.in_width);
  }
  EXPECT_EQ(ZeroPadded(1, 300).size(), 255u);
}

TEST(TextTest, NumberWithCommas) {
  // Only digits are grouped, never the sign, so -123456 is "-123,456" and not "-,123,456".
  // INT64_MIN is here because its magnitude does not fit in int64_t, so simply negating it would
  // overflow.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-123, "-123"},
      {-1234, "-1,234"},
      {-123456, "-123,456"},
      {-2147483648LL, "-2,147,483,648"},
      {4294967296LL, "4,294,967,296"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(NumberWithCommas(value), expected) << value;
  }
  for (int64_t v = -999; v <= 999; ++v) EXPECT_EQ(NumberWithCommas(v), std::to_string(v));
}

TEST(TextTest, CountWithNoun) {
  // Only exactly 1 takes the bare noun; 0 and -1 get the plural. The count carries no commas.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0 files"},       {1, "1 file"},    {2, "2 files"},
      {1000, "1000 files"}, {-1, "-1 files"},
  };
  for (const auto& [count, expected] : cases)
    EXPECT_EQ(CountWithNoun(count, "file"), expected);
  EXPECT_EQ(CountWithNoun(2, std::string(300, 'x')).size(), 255u);
}

TEST(TextTest, ReplicateAndOverlay) {
  EXPECT_EQ(Replicate('-', 5), "-----");
  EXPECT_EQ(Replicate('-', 0), "");
  EXPECT_EQ(Replicate('-', 999).size(), 255u);

  EXPECT_EQ(Overlay("AB", "12345", 2, ' '), "1AB45");
  // Position 5 lies past the end of "123", so the gap at position 4 gets the fill character.
  EXPECT_EQ(Overlay("AB", "123", 5, '.'), "123.AB");
  EXPECT_EQ(Overlay("XYZ", "12", 1, ' '), "XYZ");
  EXPECT_EQ(Overlay("", "12", 1, ' '), "12");

  const std::string far = Overlay("ABCDEFGHIJ", "short", 250, '.');
  // Must stop the test on failure, since substr(249) throws on a text shorter than that. "short"
  // takes positions 1 to 5, the fill 6 to 249, and six source characters fit in 250 to 255.
  ASSERT_EQ(far.size(), 255u);
  EXPECT_EQ(far.substr(0, 5), "short");
  EXPECT_EQ(far.substr(5, 244), std::string(244, '.'));
  EXPECT_EQ(far.substr(249), "ABCDEF");
}

struct PadCase {
  std::string text;
  int width;
  char fill;
  std::string right, left, centre;
};

TEST(TextTest, Padding) {
  // An odd spare character goes to the right when centring: "AB" in 5 has three to spare, one left
  // and two right. Text that is too long keeps its first characters, even in PadLeft.
  const std::vector<PadCase> cases = {
      {"Name", 8, '.', "Name....", "....Name", "..Name.."},
      {"Description", 4, ' ', "Desc", "Desc", "Desc"},
      {"", 3, '-', "---", "---", "---"},
      {"42", 5, ' ', "42   ", "   42", " 42  "},
      {"abcdef", 3, '*', "abc", "abc", "abc"},
      {"", 2, '0', "00", "00", "00"},
      {"AB", 5, '*', "AB***", "***AB", "*AB**"},
      {"ABC", 8, '-', "ABC-----", "-----ABC", "--ABC---"},
      {"A", 4, '=', "A===", "===A", "=A=="},
      {"ABCDEF", 4, ' ', "ABCD", "ABCD", "ABCD"},
      {"same", 4, '#', "same", "same", "same"},
      {"", 0, ' ', "", "", ""},
      {"xy", -1, ' ', "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' width " + std::to_string(c.width));
    EXPECT_EQ(PadRight(c.text, c.width, c.fill), c.right);
    EXPECT_EQ(PadLeft(c.text, c.width, c.fill), c.left);
    EXPECT_EQ(PadCentre(c.text, c.width, c.fill), c.centre);
  }
  // A full-width field: an empty text still fills all 255 characters.
  EXPECT_EQ(PadLeft("", 255, '0'), std::string(255, '0'));
  // The width has to be limited before padding; cutting a 400-character result afterwards would
  // lose the "Z".
  EXPECT_EQ(PadLeft("Z", 400, ' '), std::string(254, ' ') + "Z");
  EXPECT_EQ(PadCentre("", 255, '+'), std::string(255, '+'));
}

TEST(TextTest, StripChar) {
  struct Case {
    std::string text;
    char mode;
    char c;
    std::string expected;
  };
  // The mode works in either case, an unknown one such as 'Q' changes nothing, and matches inside
  // the text stay.
  const std::vector<Case> cases = {
      {"  a b  ", 'B', ' ', "a b"}, {"  a b  ", 'b', ' ', "a b"},
      {"xxAxx", 'l', 'x', "Axx"},   {"xxAxx", 'L', 'x', "Axx"},
      {"xxAxx", 'T', 'x', "xxA"},   {"xxAxx", 't', 'x', "xxA"},
      {"xxxx", 'B', 'x', ""},       {"xxxx", 'T', 'x', ""},
      {"abc", 'Q', 'a', "abc"},     {"axbxa", 'B', 'a', "xbx"},
      {"", 'B', ' ', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripChar(c.text, c.mode, c.c), c.expected)
        << "'" << c.text << "' mode " << c.mode;
  }
}

TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abc-\x84z"), "ABC-\x84Z");
  // These are the bytes just outside a to z and A to Z, where an off-by-one range would show.
  EXPECT_EQ(UpperCase("`{@[09"), "`{@[09");
}

TEST(TextTest, AsciiUpperChangesOnlyAToZ) {
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char want = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
    EXPECT_EQ(AsciiUpper(c), want) << "byte " << b;
  }
}

TEST(TextTest, CapCutsToCapacity) {
  EXPECT_EQ(Cap(std::string(300, 'a')).size(), 255u);
  EXPECT_EQ(Cap("abcdef", 3), "abc");
  EXPECT_EQ(Cap("ab", 3), "ab");
}

}  // namespace
}  // namespace support
