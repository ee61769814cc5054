/*
 * Translates code-page-437 bytes to UTF-8 with tables worked out at compile time from one list of
 * string literals. The literals become fixed-size entries, once with glyphs for the control bytes
 * and once with those bytes kept. Both append functions grow the output to its longest possible
 * result, let PutMapped write into it and cut it back to the end PutMapped returns.
 */
#include "support/cp437.h"

namespace support {
namespace {

// Code page 437 in UTF-8. The control range shows the glyphs the PC's
// character generator draws for those codes; 0 and 255 show as spaces.
constexpr const char* kGlyphs[256] = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\u00a0",
};

constexpr std::array<Utf8Glyph, 256> MakeUtf8Glyphs() {
  std::array<Utf8Glyph, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char* glyph = kGlyphs[c];
    uint8_t size = 0;
    // An entry has room for three bytes. A longer literal would index past them, which stops the
    // build, since the tables are constants.
    while (glyph[size] != '\0') {
      table[c].bytes[size] = glyph[size];
      ++size;
    }
    table[c].size = size;
  }
  return table;
}

// The same, but the control bytes (0 to 31, 127) as themselves.
constexpr std::array<Utf8Glyph, 256> MakeTextGlyphs() {
  std::array<Utf8Glyph, 256> table = MakeUtf8Glyphs();
  for (int c = 0; c < 256; ++c) {
    // The size is set to 1 outright because byte 0 counts too; measured up to a terminator it
    // would have length 0 and vanish from the text.
    if (c < 32 || c == 127) table[c] = {{static_cast<char>(c), 0, 0}, 1};
  }
  return table;
}

constexpr std::array<Utf8Glyph, 256> kTextGlyphs = MakeTextGlyphs();

}  // namespace

// The header's extern declaration gives this constant external linkage; constexpr alone would keep
// it local to this file.
constexpr std::array<Utf8Glyph, 256> kCp437Utf8Glyphs = MakeUtf8Glyphs();

std::string_view Cp437Glyph(uint8_t c) { return kGlyphs[c]; }

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  // The spare entry is for the last copy, which writes four bytes however short its glyph. Two
  // characters that become "éA" get 3 * 2 + 4 = 10 bytes of room, and 3 are kept.
  out.resize(at + 3 * text.size() + sizeof(Utf8Glyph));
  char* end = PutMapped(out.data() + at, text, kCp437Utf8Glyphs);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendCp437TextAsUtf8(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + 3 * text.size() + sizeof(Utf8Glyph));
  // Printable ASCII is the same in this table too, as PutMapped's eight-byte shortcut requires.
  char* end = PutMapped(out.data() + at, text, kTextGlyphs);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendCp437AsUtf8(out, text);
  return out;
}

}  // namespace support
