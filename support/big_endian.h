// Eight bytes read or written most significant first, with one load or
// store: order keys compare as byte strings and are handled as numbers.
#ifndef WICKFOLD_SUPPORT_BIG_ENDIAN_H_
#define WICKFOLD_SUPPORT_BIG_ENDIAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

namespace support {

// The byte order reversed, in shifts and masks the compiler turns into one
// instruction.
constexpr uint64_t ReverseBytes(uint64_t word) {
  word = (word & 0x00000000FFFFFFFFULL) << 32 | (word & 0xFFFFFFFF00000000ULL) >> 32;
  word = (word & 0x0000FFFF0000FFFFULL) << 16 | (word & 0xFFFF0000FFFF0000ULL) >> 16;
  return (word & 0x00FF00FF00FF00FFULL) << 8 | (word & 0xFF00FF00FF00FF00ULL) >> 8;
}

// The 8 bytes at p as a number, p[0] the most significant.
inline uint64_t BigEndianAt(const uint8_t* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = ReverseBytes(word);
  return word;
}

// `word` written at p, its most significant byte first.
inline void PutBigEndian(uint8_t* p, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) word = ReverseBytes(word);
  std::memcpy(p, &word, sizeof word);
}

}  // namespace support

#endif  // WICKFOLD_SUPPORT_BIG_ENDIAN_H_
