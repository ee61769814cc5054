#include "platform/process/wide_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WideTextTest, ProgramTextIsUtf8WhenValidElseCodePage437) {
  struct Case {
    const char* what;
    std::string text;
    std::u16string wide;
  } cases[] = {
      {"ASCII, control bytes kept", "C:\\SL\\A.TXT\r\n", u"C:\\SL\\A.TXT\r\n"},
      {"UTF-8 from the command line", "caf\xc3\xa9", u"café"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"code page 437 from a host file", "CAF\x82.ZIP", u"CAFé.ZIP"},
      {"437 box and shade bytes", "\xb0\xc4\xb3", u"░─│"},
      {"a lone UTF-8 lead byte", "\xc3", u"├"},
      {"an overlong form is not UTF-8", "\xc0\xaf", u"└»"},
      {"an encoded surrogate is not UTF-8", "\xed\xa0\x80", u"φáÇ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WideFromProgramText(c.text), c.wide);
  }
}

TEST(WideTextTest, WideFromTheSystemBecomesUtf8) {
  EXPECT_EQ(Utf8FromWide(u"ALLFILES.TXT"), "ALLFILES.TXT");
  EXPECT_EQ(Utf8FromWide(u"Größe ░"),
            "Gr\xc3\xb6\xc3\x9f"
            "e \xe2\x96\x91");
  EXPECT_EQ(Utf8FromWide(u"\U0001F600"), "\xf0\x9f\x98\x80");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Utf8FromWide(lone),
            "a\xef\xbf\xbd"
            "b");
  // What the system names comes back the same way it went out.
  EXPECT_EQ(WideFromProgramText(Utf8FromWide(u"Größe ░")), u"Größe ░");
}

}  // namespace
}  // namespace platform
