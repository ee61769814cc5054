// What the editions' encoders share to write an entry straight into a buffer
// with room for it: numbers, dates and a chunk that grows.
#ifndef WICKFOLD_APP_EDITION_PUT_H_
#define WICKFOLD_APP_EDITION_PUT_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace app {

// Copies `text` to out; gives the end.
inline char* PutBytes(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The most bytes PutDecimal and PutWithCommas write.
inline constexpr std::size_t kLongestNumber = 27;

inline char* PutDecimal(char* out, int64_t value) {
  return std::to_chars(out, out + kLongestNumber, value).ptr;
}

// Three digits of value (below 1000), zeros first; gives the end.
inline char* PutThreeDigits(char* out, uint32_t value) {
  out[0] = static_cast<char>('0' + value / 100);
  out[1] = static_cast<char>('0' + value / 10 % 10);
  out[2] = static_cast<char>('0' + value % 10);
  return out + 3;
}

// The digits of value (below 1000) without leading zeros; gives the end.
inline char* PutGroup(char* out, uint32_t value) {
  if (value >= 100) return PutThreeDigits(out, value);
  if (value >= 10) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
  }
  *out = static_cast<char>('0' + value);
  return out + 1;
}

// 1,234,567; a negative number with its sign first (-1,024).
inline char* PutWithCommas(char* out, int64_t value) {
  if (value >= 0 && value < 1000000000) {
    // Most sizes and counts: up to three groups, without a general loop.
    const auto v = static_cast<uint32_t>(value);
    const uint32_t millions = v / 1000000, thousands = v / 1000 % 1000, ones = v % 1000;
    if (millions != 0) {
      out = PutGroup(out, millions);
      *out++ = ',';
      out = PutThreeDigits(out, thousands);
      *out++ = ',';
    } else if (thousands != 0) {
      out = PutGroup(out, thousands);
      *out++ = ',';
    } else {
      return PutGroup(out, ones);
    }
    return PutThreeDigits(out, ones);
  }
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const char* at = digits;
  if (*at == '-') *out++ = *at++;
  auto left = static_cast<std::size_t>(end - at);
  while (left > 0) {
    const std::size_t group = left % 3 == 0 ? 3 : left % 3;
    out = PutBytes(out, std::string_view(at, group));
    at += group;
    left -= group;
    if (left > 0) *out++ = ',';
  }
  return out;
}

// A calendar day as YYYY-MM-DD (a year of four digits, as an entry's are).
inline char* PutIsoDay(char* out, int year, int month, int day) {
  out[0] = static_cast<char>('0' + year / 1000 % 10);
  out[1] = static_cast<char>('0' + year / 100 % 10);
  out[2] = static_cast<char>('0' + year / 10 % 10);
  out[3] = static_cast<char>('0' + year % 10);
  out[4] = '-';
  out[5] = static_cast<char>('0' + month / 10);
  out[6] = static_cast<char>('0' + month % 10);
  out[7] = '-';
  out[8] = static_cast<char>('0' + day / 10);
  out[9] = static_cast<char>('0' + day % 10);
  return out + 10;
}

// Bytes gathered before they go on, written in place as the list file's
// buffer is: Room, then Commit. Its storage can be handed over whole
// (Storage, for a writer that swaps buffers), after which it is empty.
class Chunk {
 public:
  char* Room(std::size_t bytes) {
    if (data_.size() - used_ < bytes) Grow(bytes);
    return data_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - data_.data()); }
  void Append(std::string_view bytes) { Commit(PutBytes(Room(bytes.size()), bytes)); }
  std::string_view View() const { return {data_.data(), used_}; }
  std::size_t Size() const { return used_; }
  void Clear() { used_ = 0; }
  // The bytes' storage, of which Size() are the chunk's; whatever it holds
  // when Clear is called next is the chunk's room from then on.
  std::vector<char>& Storage() { return data_; }

 private:
  void Grow(std::size_t bytes) {
    std::size_t capacity = data_.empty() ? 64 * 1024 : data_.size();
    while (capacity - used_ < bytes) capacity *= 2;
    data_.resize(capacity);
  }

  std::vector<char> data_;
  std::size_t used_ = 0;
};

}  // namespace app

#endif  // WICKFOLD_APP_EDITION_PUT_H_
