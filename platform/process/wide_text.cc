#include "platform/process/wide_text.h"

#include <cstdint>

#include "support/cp437.h"

namespace platform {
namespace {

// Decodes one UTF-8 sequence at text[*at]; false when it is not a valid,
// shortest-form sequence of a scalar value.
bool DecodeUtf8(std::string_view text, std::size_t* at, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(*at);
  if (lead < 0x80) {
    *out = lead;
    ++*at;
    return true;
  }
  int length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (*at + static_cast<std::size_t>(length) > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    const uint8_t next = byte(*at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return false;
  *at += static_cast<std::size_t>(length);
  *out = value;
  return true;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t at = 0;
  char32_t c = 0;
  while (at < text.size())
    if (!DecodeUtf8(text, &at, &c)) return false;
  return true;
}

std::u16string WideFromProgramText(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  char32_t c = 0;
  if (IsValidUtf8(text)) {
    while (at < text.size()) {
      DecodeUtf8(text, &at, &c);
      AppendUtf16(out, c);
    }
    return out;
  }
  for (const char byte : text) {
    const auto b = static_cast<uint8_t>(byte);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      continue;
    }
    const std::string_view glyph = support::Cp437Glyph(b);
    at = 0;
    DecodeUtf8(glyph, &at, &c);
    AppendUtf16(out, c);
  }
  return out;
}

std::string Utf8FromWide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace platform
