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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// PutMapped for a text followed by at least 16 more bytes that may be read
// (any values), with room for 16 bytes more at out: the text goes 16 bytes
// a step where they are all plain, its last few bytes too (those past it
// read as spaces for the test).
template <char... kEscaped, class Table>
inline char* PutMappedReadingPast(char* out, std::string_view text, const Table& table) {
  static_assert((true && ... && (kEscaped != ' ')));
  const char* at = text.data();
  const char* const end = at + text.size();
#if defined(__SSE2__)
  // Sixteen 0xFF then sixteen zeros: from (16 - n) on, a mask of n bytes.
  alignas(16) static constexpr uint8_t kFirst[32] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0};
  const __m128i below = _mm_set1_epi8(32), above = _mm_set1_epi8(126);
  const __m128i spaces = _mm_set1_epi8(' ');
  while (at < end) {
    const std::size_t left = static_cast<std::size_t>(end - at);
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if (left < 16) {
      const __m128i kept =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirst + 16 - left));
      chunk = _mm_or_si128(_mm_and_si128(kept, chunk), _mm_andnot_si128(kept, spaces));
    }
    // Signed: a byte of 128 or more is below 32 too.
    __m128i odd =
        _mm_or_si128(_mm_cmplt_epi8(chunk, below), _mm_cmpgt_epi8(chunk, above));
    ((odd = _mm_or_si128(odd, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kEscaped)))), ...);
    const std::size_t step = left < 16 ? left : 16;
    if (_mm_movemask_epi8(odd) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
      out += step;
      at += step;
      continue;
    }
    for (const char* stop = at + step; at < stop; ++at) {
      const auto& entry = table[static_cast<uint8_t>(*at)];
      std::memcpy(out, &entry, sizeof entry);
      out += entry.size;
    }
  }
  return out;
#else
  (void)end;
  return PutMapped<kEscaped...>(out, text, table);
#endif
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
