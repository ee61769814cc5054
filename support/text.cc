/*
 * Builds and pads short strings whose sizes count bytes, and measures UTF-8 characters that can be
 * displayed. The numeric width, length and position arguments are clamped before use, so
 * out-of-range values give a shorter or empty result rather than an error. Overlaying, left
 * padding and centring share one routine that does the bounds arithmetic, while right padding just
 * cuts and resizes. Number formatting and joining do not cut their results. The functions keep no
 * state between calls.
 */
#include "support/text.h"

#include <algorithm>

namespace support {
namespace {

// Widths, lengths and positions are 0..255; anything outside is pulled in.
std::size_t Clamp255(int value) {
  return static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(kMaxText)));
}

// The number right-justified in the width with spaces; never cut.
std::string Justified(int64_t value, int width) {
  std::string digits = std::to_string(value);
  std::size_t w = Clamp255(width);
  if (digits.size() < w) digits.insert(0, w - digits.size(), ' ');
  return digits;
}

// Overlay with a position of 1 or more; position 256 is allowed so that an
// empty source can sit just past a full 255-character field.
std::string OverlayAt(const std::string& source, const std::string& target,
                      std::size_t pos, char fill) {
  std::string result = target.substr(0, kMaxText);
  if (pos > kMaxText + 1) return result;
  // Keeps only what still fits: at position 254 two characters of the source remain, so the end
  // lands on 255.
  const std::string src = source.substr(0, kMaxText + 1 - pos);
  const std::size_t end = pos - 1 + src.size();  // one past the last written index
  // Also closes any gap before the position, even for an empty source; without it, replace could
  // start past the end of the string and throw.
  if (result.size() < end) result.resize(end, fill);
  result.replace(pos - 1, src.size(), src);
  return result;
}

}  // namespace

std::string Cap(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

std::string ZeroPadded(int64_t value, int width) {
  std::string text = Justified(value, width);
  // The digits themselves contain no spaces, so only the padding changes.
  std::replace(text.begin(), text.end(), ' ', '0');
  return text;
}

std::string NumberInWidth(int64_t value, int width) { return Justified(value, width); }

std::string NumberWithCommas(int64_t value) {
  const std::string s = std::to_string(value);
  const std::size_t length = s.size();
  if (length <= 3) return s;
  std::string result;
  result.reserve(length + length / 3);
  // Stops before the last three digits, so no comma can trail. For -123456 (length 7) the sign at
  // i = 1 falls on a group boundary but gets no comma, and the 3 at i = 4 does, giving -123,456.
  for (std::size_t i = 1; i <= length - 3; ++i) {
    const char c = s[i - 1];
    result += c;
    if ((length - i) % 3 == 0 && c != '-') result += ',';
  }
  result.append(s, length - 3, 3);
  return result;
}

std::string CountWithNoun(int64_t count, const std::string& noun) {
  std::string text = std::to_string(count) + " " + noun;
  // Zero and negative counts take the plural too.
  if (count != 1) text += 's';
  return Cap(std::move(text));
}

std::string Replicate(char c, int length) { return std::string(Clamp255(length), c); }

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

std::string Overlay(const std::string& source, const std::string& target, int position,
                    char fill) {
  // Positions count from 1; a 0 let through would wrap around in the subtraction of 1 in
  // OverlayAt.
  return OverlayAt(source, target, std::max<std::size_t>(Clamp255(position), 1), fill);
}

std::string PadRight(const std::string& text, int width, char fill) {
  const std::size_t w = Clamp255(width);
  std::string result = Cap(text, w);
  result.resize(w, fill);
  return result;
}

std::string PadLeft(const std::string& text, int width, char fill) {
  const std::size_t w = Clamp255(width);
  const std::string cut = Cap(text, w);
  // The target is empty, so the fill in front comes from OverlayAt growing it: "abc" in width 5
  // goes to position 3, after two fill characters.
  return OverlayAt(cut, std::string(), w - cut.size() + 1, fill);
}

std::string PadCentre(const std::string& text, int width, char fill) {
  const std::size_t w = Clamp255(width);
  const std::string cut = Cap(text, w);
  if (cut.size() == w) return cut;
  // An odd spare character goes to the right: "abc" in width 6 starts at position 2, with one fill
  // before it and two after.
  return OverlayAt(cut, std::string(w, fill), (w - cut.size()) / 2 + 1, fill);
}

std::string StripChar(const std::string& text, char mode, char c) {
  if (mode >= 'a' && mode <= 'z') mode = static_cast<char>(mode - 32);
  std::string result = Cap(text);
  // An unknown mode strips nothing, but the text is still cut.
  if (mode != 'L' && mode != 'T' && mode != 'B') return result;
  std::size_t begin = 0;
  std::size_t end = result.size();
  if (mode == 'L' || mode == 'B') {
    while (begin < end && result[begin] == c) ++begin;
  }
  if (mode == 'T' || mode == 'B') {
    while (end > begin && result[end - 1] == c) --end;
  }
  // When the text is nothing but c, the two ends meet and the result is empty.
  return result.substr(begin, end - begin);
}

std::string UpperCase(const std::string& text) {
  std::string result = Cap(text);
  for (char& ch : result) ch = AsciiUpper(ch);
  return result;
}

// Returns the byte length of the character at that index, or 0 if it is malformed, hidden or plain
// ASCII, so callers must handle ASCII themselves. The index must be below the text's size, since
// the lead byte is read unchecked.
std::size_t ShownUtf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return 0;
  // The mask test catches the last two code points of each plane, such as 0x1FFFF.
  const bool hidden =
      code < 0xA0 || code == 0xAD || code == 0x61C || code == 0x180E ||
      (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
      (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
      (code >= 0xFFF9 && code <= 0xFFFB) || (code >= 0xFDD0 && code <= 0xFDEF) ||
      (code & 0xFFFEu) == 0xFFFEu || (code >= 0xE0000 && code <= 0xE007F);
  return hidden ? 0 : length;
}

}  // namespace support
