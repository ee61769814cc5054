// Code page 437, the character set of every text in the BBS's files, in
// Unicode: one table for the terminal and for the list's UTF-8 editions.
#ifndef WICKFOLD_SUPPORT_CP437_H_
#define WICKFOLD_SUPPORT_CP437_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace support {

// The UTF-8 glyph of a code-page-437 character. The control range (1 to 31,
// and 127) gives the glyphs the PC draws for those codes, so no glyph is a
// control character; 0 shows as a space, 255 as a no-break space.
std::string_view Cp437Glyph(uint8_t c);

// A glyph's UTF-8 bytes ready to copy: all four bytes are copied at once and
// the next glyph goes `size` bytes on, over the rest.
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};
extern const std::array<Utf8Glyph, 256> kCp437Utf8Glyphs;

// Copies each byte's entry of `table` (entries of a 4- or 8-byte struct like
// Utf8Glyph, their last byte the size kept) to out; gives the end. Room for
// text.size() times the longest entry, and one whole entry more.
template <class Table>
inline char* PutMapped(char* out, std::string_view text, const Table& table) {
  for (const char c : text) {
    const auto& entry = table[static_cast<uint8_t>(c)];
    std::memcpy(out, &entry, sizeof entry);
    out += entry.size;
  }
  return out;
}

// A code-page-437 text in UTF-8, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view text);
// The same, appended to `out`.
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// The same for an operator's own text: control bytes (0 to 31, 127) are kept
// as they are, as the code-page-437 list keeps them; the rest are glyphs.
void AppendCp437TextAsUtf8(std::string& out, std::string_view text);

}  // namespace support

#endif  // WICKFOLD_SUPPORT_CP437_H_
