#include "platform/screen/terminal_caps.h"

namespace platform {

// The Windows console has no terminfo description; the display keeps to
// what every terminal it drives understands.
TerminalCaps LookUpTerminalCaps(const std::string&) { return {}; }

}  // namespace platform
