#include "platform/screen/terminal_caps.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

// <term.h> defines many short macros (lines, columns, ...): it comes last and
// nothing below uses such names.
#include <term.h>

namespace platform {
namespace {

// A string capability without its padding delays ("$<5>"), which only
// matter to terminals on slow serial lines and would otherwise be sent as
// text.
std::string Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  std::string bytes;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    bytes += *p;
  }
  return bytes;
}

}  // namespace

TerminalCaps LookUpTerminalCaps(const std::string& term) {
  TerminalCaps caps;
  caps.colours = 0;
  if (term.empty()) return caps;
  int error = 0;
  // With an error slot given, an unknown terminal is reported here and not
  // written to the terminal.
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != 0) return caps;
  const int colours = tigetnum(const_cast<char*>("colors"));
  caps.colours = colours > 0 ? colours : 0;
  caps.lineDrawingChars = Capability("acsc");
  caps.enterLineDrawing = Capability("smacs");
  caps.leaveLineDrawing = Capability("rmacs");
  caps.enableLineDrawing = Capability("enacs");
  caps.enterAlternateScreen = Capability("smcup");
  caps.leaveAlternateScreen = Capability("rmcup");
  caps.resetAttributes = Capability("sgr0");
  caps.hideCursor = Capability("civis");
  caps.showCursor = Capability("cnorm");
  del_curterm(cur_term);
  return caps;
}

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace platform
