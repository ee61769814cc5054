// What the terminal on standard output can do beyond the ECMA-48 basics the
// display always sends, taken from the terminal's own description (terminfo
// on POSIX hosts) rather than guessed from its name. Each field holds the
// exact bytes to send, or nothing when the terminal lacks the capability.
#ifndef WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_
#define WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_

#include <string>

namespace platform {

struct TerminalCaps {
  std::string enterAlternateScreen;  // switch to a screen of its own
  std::string leaveAlternateScreen;  // and back, with what was there before
  std::string resetAttributes;       // colours and attributes to the defaults
  std::string hideCursor;
  std::string showCursor;

  bool HasAlternateScreen() const {
    return !enterAlternateScreen.empty() && !leaveAlternateScreen.empty();
  }
};

// The capabilities of the named terminal type (TERM's value); none when the
// host has no description of it, or no way to read one.
TerminalCaps LookUpTerminalCaps(const std::string& term);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_TERMINAL_CAPS_H_
