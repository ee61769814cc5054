// Code page 437, the character set of every text in the BBS's files, in
// Unicode: one table for the terminal and for the list's UTF-8 editions.
#ifndef WICKFOLD_SUPPORT_CP437_H_
#define WICKFOLD_SUPPORT_CP437_H_

#include <array>
#include <bit>
#include <cstddef>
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

// True when each of the word's eight bytes is printable ASCII (32 to 126)
// and none of the bytes `kEscaped` (no carry crosses a byte of a word below
// 128 in either sum).
template <char... kEscaped>
inline bool IsPlainWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  [[maybe_unused]] const auto holds = [word](char c) {
    const uint64_t v = word ^ (static_cast<uint8_t>(c) * kOnes);
    return ((v - kOnes) & ~v & kHigh) != 0;
  };
  return (word & kHigh) == 0 && ((word + 0x60 * kOnes) & kHigh) == kHigh &&
         ((word + kOnes) & kHigh) == 0 && !(false || ... || holds(kEscaped));
}

// Copies each byte's entry of `table` (entries of a 4- or 8-byte struct like
// Utf8Glyph, their last byte the size kept) to out; gives the end. Room for
// text.size() times the longest entry, and one whole entry more.
//
// The table must give every printable ASCII byte (32 to 126) as itself, but
// for the bytes `kEscaped`: eight bytes at a time that are all such are
// copied as they are, which is most of any text.
template <char... kEscaped, class Table>
inline char* PutMapped(char* out, std::string_view text, const Table& table) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (end - at >= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if (IsPlainWord<kEscaped...>(word)) {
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

// PutMapped for a text followed by at least 8 more bytes that may be read
// (any values), with room for 8 bytes more at out: the last few bytes, when
// plain, are copied as one word too.
template <char... kEscaped, class Table>
inline char* PutMappedReadingPast(char* out, std::string_view text, const Table& table) {
  static_assert((true && ... && (kEscaped != ' ')));
  static_assert(std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big);
  const std::size_t whole = text.size() & ~std::size_t{7};
  out = PutMapped<kEscaped...>(out, text.substr(0, whole), table);
  const std::size_t left = text.size() - whole;
  if (left == 0) return out;
  const char* at = text.data() + whole;
  uint64_t word;
  std::memcpy(&word, at, 8);
  // The bytes past the text read as spaces for the test.
  const uint64_t kept = std::endian::native == std::endian::little
                            ? ~uint64_t{0} >> (8 * (8 - left))
                            : ~uint64_t{0} << (8 * (8 - left));
  if (IsPlainWord<kEscaped...>((word & kept) | (0x2020202020202020ULL & ~kept))) {
    std::memcpy(out, at, 8);
    return out + left;
  }
  return PutMapped<kEscaped...>(out, text.substr(whole), table);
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
