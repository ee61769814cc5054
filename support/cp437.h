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
//
// The table must give every printable ASCII byte (32 to 126) as itself, but
// for the bytes `kEscaped`: eight bytes at a time that are all such are
// copied as they are, which is most of any text.
template <char... kEscaped, class Table>
inline char* PutMapped(char* out, std::string_view text, const Table& table) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (end - at >= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    // Each byte below 128, at least 32 and at most 126 (no carry crosses a
    // byte of a word below 128 in either sum), and none of those escaped.
    [[maybe_unused]] const auto holds = [word](char c) {
      const uint64_t v = word ^ (static_cast<uint8_t>(c) * kOnes);
      return ((v - kOnes) & ~v & kHigh) != 0;
    };
    if ((word & kHigh) == 0 && ((word + 0x60 * kOnes) & kHigh) == kHigh &&
        ((word + kOnes) & kHigh) == 0 && !(false || ... || holds(kEscaped))) {
      std::memcpy(out, at, 8);
      out += 8;
      at += 8;
      continue;
    }
    for (const char* stop = at + 8; at < stop; ++at) {
      const auto& entry = table[static_cast<uint8_t>(*at)];
      std::memcpy(out, &entry, sizeof entry);
      out += entry.size;
    }
  }
  for (; at < end; ++at) {
    const auto& entry = table[static_cast<uint8_t>(*at)];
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
