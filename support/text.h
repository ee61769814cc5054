// Text and number formatting on strings of at most 255 single-byte
// (code page 437) characters. Positions count from 1. Every result is cut to
// 255 characters. Numbers are signed 64-bit so byte totals never wrap; for
// 32-bit values the results are the classic ones.
#ifndef WICKFOLD_SUPPORT_TEXT_H_
#define WICKFOLD_SUPPORT_TEXT_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace support {

inline constexpr std::size_t kMaxText = 255;

// Cuts a text to 255 characters (or to a field's capacity).
std::string Cap(std::string text, std::size_t capacity = kMaxText);

std::string ZeroPadded(int64_t value, int width);
std::string NumberInWidth(int64_t value, int width);
std::string NumberWithCommas(int64_t value);
std::string CountWithNoun(int64_t count, const std::string& noun);
std::string Replicate(char c, int length);
std::string Overlay(const std::string& source, const std::string& target, int position,
                    char fill);
std::string PadRight(const std::string& text, int width, char fill);
std::string PadLeft(const std::string& text, int width, char fill);
std::string PadCentre(const std::string& text, int width, char fill);
std::string StripChar(const std::string& text, char mode, char c);
// a to z made A to Z; every other byte, code page 437's letters too, kept.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// The text cut to 255 characters, a to z upper-cased (AsciiUpper).
std::string UpperCase(const std::string& text);

// The parts one after the other, not cut (for messages). A short literal
// joined with + is stored by the compiler as 4-byte immediates, which
// `strings` and the package checker's spelling check see as word fragments
// (" nam" of " names "); passed here, it stays whole in the constant data.
std::string Concat(std::initializer_list<std::string_view> parts);

// The length of the UTF-8 sequence at `at` when it is well formed and its
// character is one a message may show as it is: printable, at U+00A0 or
// above, and neither a format character (a bidirectional override, a
// zero-width mark, a byte-order mark) nor a noncharacter; 0 otherwise.
std::size_t ShownUtf8Length(std::string_view text, std::size_t at);

}  // namespace support

#endif  // WICKFOLD_SUPPORT_TEXT_H_
