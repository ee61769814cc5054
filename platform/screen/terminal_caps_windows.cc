#include "platform/screen/terminal_caps.h"

namespace platform {

// The Windows console has no terminfo description; the display keeps to
// what every terminal it drives understands.
TerminalCaps LookUpTerminalCaps(const std::string&) { return {}; }

// The console takes the glyphs as UTF-16, whatever the code page.
bool LocaleIsUtf8() { return true; }

}  // namespace platform
