// Fields of the BBS's binary records: little-endian integers and
// length-prefixed texts, read byte by byte at their offsets. Every reader of
// a BBS file reads its record through RecordFields, and each record layout is
// one table of offsets (and text capacities) beside its reader.
//
// Nothing in a record is trusted: a field that does not lie wholly inside the
// record reads as zero (an empty text), and a text's length byte is cut to
// the field's capacity (Cut tells when it was more).
#ifndef WICKFOLD_BBS_RECORD_FIELDS_H_
#define WICKFOLD_BBS_RECORD_FIELDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bbs {

// A length-prefixed text: its length byte at `at`, then up to `capacity`
// characters.
struct TextField {
  std::size_t at;
  std::size_t capacity;
  // Where the field ends: the byte after its last character.
  constexpr std::size_t End() const { return at + 1 + capacity; }
};

// The reads are always inlined: where the record's size and the field's
// offset are known, as they are in every reader, the bounds checks fold away.
class RecordFields {
 public:
  // The record is `size` bytes at `bytes`; it must outlive this reader.
  constexpr RecordFields(const uint8_t* bytes, std::size_t size)
      : bytes_(bytes), size_(size) {}

  [[gnu::always_inline]] uint8_t U8(std::size_t at) const {
    return Holds(at, 1) ? bytes_[at] : 0;
  }

  [[gnu::always_inline]] int16_t I16(std::size_t at) const {
    if (!Holds(at, 2)) return 0;
    const uint8_t* b = bytes_ + at;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  }

  [[gnu::always_inline]] uint16_t U16(std::size_t at) const {
    return static_cast<uint16_t>(I16(at));
  }

  [[gnu::always_inline]] int32_t I32(std::size_t at) const {
    if (!Holds(at, 4)) return 0;
    const uint8_t* b = bytes_ + at;
    return static_cast<int32_t>(
        static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
  }

  // The text, its length cut to the capacity and to the record's end.
  std::string Text(TextField field) const {
    const std::size_t length = TextLength(field);
    if (length == 0) return {};
    return std::string(reinterpret_cast<const char*>(bytes_) + field.at + 1, length);
  }

  // True when the text's length byte says more than its capacity.
  [[gnu::always_inline]] bool Cut(TextField field) const {
    return U8(field.at) > field.capacity;
  }

 private:
  [[gnu::always_inline]] bool Holds(std::size_t at, std::size_t n) const {
    return at <= size_ && n <= size_ - at;
  }

  [[gnu::always_inline]] std::size_t TextLength(TextField field) const {
    if (!Holds(field.at, 1)) return 0;
    const std::size_t room = size_ - field.at - 1;
    return std::min({std::size_t{bytes_[field.at]}, field.capacity, room});
  }

  const uint8_t* bytes_;
  std::size_t size_;
};

}  // namespace bbs

#endif  // WICKFOLD_BBS_RECORD_FIELDS_H_
