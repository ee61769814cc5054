// What the terminal on standard output can do beyond the ECMA-48 basics the
// display always sends, taken from the terminal's own description (terminfo
// on POSIX hosts) rather than guessed from its name, and how it takes
// characters, from the locale. Each string field holds the exact bytes to
// send, or nothing when the terminal lacks the capability.
#ifndef WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_
#define WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_

#include <string>

namespace platform {

// How the screen's box and shade characters are shown: as UTF-8 glyphs (the
// locale's character set is UTF-8), in the terminal's line-drawing set, or
// as plain ASCII.
enum class GlyphSet { kUtf8, kLineDrawing, kAscii };

struct TerminalCaps {
  std::string enterAlternateScreen;  // switch to a screen of its own
  std::string leaveAlternateScreen;  // and back, with what was there before
  std::string resetAttributes;       // colours and attributes to the defaults
  std::string hideCursor;
  std::string showCursor;
  // The colours it shows: 16 or more, the PC's sixteen as they are; 8, the
  // bright foregrounds as bold ones and the bright backgrounds as their dark
  // kin; fewer, none (the text alone).
  int colours = 16;
  GlyphSet glyphs = GlyphSet::kUtf8;
  // The line-drawing set: its characters (pairs of a VT100 line-drawing
  // character and the one the terminal takes for it), the bytes that switch
  // to it and back, and those that make it ready once.
  std::string lineDrawingChars;
  std::string enterLineDrawing;
  std::string leaveLineDrawing;
  std::string enableLineDrawing;

  bool HasAlternateScreen() const {
    return !enterAlternateScreen.empty() && !leaveAlternateScreen.empty();
  }
  bool HasLineDrawing() const {
    return !lineDrawingChars.empty() && !enterLineDrawing.empty() &&
           !leaveLineDrawing.empty();
  }
};

// The capabilities of the named terminal type (TERM's value): none, and no
// colours, when the host has no description of it; on hosts without
// descriptions, what every terminal the display drives understands. The glyph
// set is left UTF-8.
TerminalCaps LookUpTerminalCaps(const std::string& term);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG) is UTF-8. The process's own locale is left as it was.
bool LocaleIsUtf8();

// The glyph set for a terminal: UTF-8 where the locale takes it, else the
// terminal's line-drawing set where it has one, else ASCII.
GlyphSet ChooseGlyphs(const TerminalCaps& caps, bool utf8_locale);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_
