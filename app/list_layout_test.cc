#include "app/list_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// Splits a text at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos;
       start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(ListLayoutTest, BoxText) {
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
  for (const Case& c : cases) EXPECT_EQ(Lines(BoxText(c.text)), c.expected) << c.text;
  // The grand-total text is 73 wide, so its box is 79.
  for (const std::string& line : Lines(BoxText(std::string(73, 'x'))))
    EXPECT_EQ(line.size(), 79u);
}

TEST(ListLayoutTest, ColumnHeading) {
  EXPECT_EQ(Lines(ColumnHeading()),
            (std::vector<std::string>{" Filename   St  Size     Date    D/L  Description",
                                      std::string(78, '-')}));
}

TEST(ListLayoutTest, CreditLinesFitTheCentredWidth) {
  EXPECT_LE(std::string(kCreditLine1).size(), 78u);
  EXPECT_LE(std::string(kCreditLine2).size(), 78u);
}

}  // namespace
}  // namespace app
