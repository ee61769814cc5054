/*
 * Checks the conversion that maps every byte and the one that keeps control bytes.
 */
#include "support/cp437.h"

#include <gtest/gtest.h>

namespace support {
namespace {

TEST(Cp437ToUtf8, EveryByteBecomesItsGlyph) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  // The split literals end a hex escape: unsplit, \xE1 would take the following e as another
  // digit.
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xD6\xC4\xB7\xBA\xD3\xBD", "╓─╖║╙╜"},
      {"Gr\x81\xE1"
       "e \x9B"
       "5",
       "Grüße ¢5"},
      // Control bytes (a description may hold any) never pass through raw.
      {std::string("\x00\x01\x09\x0A\x0D\x1B\x7F\xFF", 8), " ☺○◙♪←⌂\u00a0"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8);
}

TEST(Cp437ToUtf8, AnOperatorsTextKeepsItsControlBytes) {
  std::string out = "> ";
  // The explicit length keeps the bytes after \x00, where a plain C string would end.
  AppendCp437TextAsUtf8(out, std::string("\t\x1B[1m\x7F\x00\xC9\xCD\xBB\xFF", 11));
  EXPECT_EQ(out, std::string("> \t\x1B[1m\x7F\x00", 9) + "╔═╗\u00a0");
}

}  // namespace
}  // namespace support
