/*
 * Words the run's warnings and adds them to the platform's collection, whose count decides whether
 * a strict run is stopped. The functions that build a text add nothing themselves, so the wording
 * can be had on its own. Opening an operator file also goes through here, which ties a failed open
 * to its warning. A strict stop leaves its outcome in the shared run state, where ListWithheld
 * reads it.
 */
#include "app/warnings.h"

#include "app/options.h"
#include "app/run_state.h"
#include "platform/files/dos_path.h"
#include "platform/files/text_file.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace app {

void StopIfStrictAndWarned(bool withheld) {
  if (!TheOptions().strict || platform::WarningCount() == 0) return;
  // Recorded before Halt, so that ListWithheld already answers correctly for anything that asks
  // while the program is ending.
  TheRun().listWithheld = withheld;
  platform::Halt(kStrictExit);
}

bool ListWithheld() { return TheRun().listWithheld; }

std::string CannotOpenWarning(OperatorFile kind, const std::string& name) {
  const std::string shown = platform::PathForMessage(name);
  switch (kind) {
    case OperatorFile::kAreaList:
      return "Warning: cannot open the area list file " + shown + "; listing every area";
    case OperatorFile::kHeader:
      return "Warning: cannot open the header file " + shown + "; the list has no header";
    case OperatorFile::kFooter:
      return "Warning: cannot open the footer file " + shown + "; the list has no footer";
  }
  // Reached only by a value outside the enumerators. A new kind needs its own case above to say
  // what the run does instead.
  return "Warning: cannot open " + shown;
}

void WarnCannotOpen(OperatorFile kind, const std::string& name) {
  platform::AddWarningOnce(CannotOpenWarning(kind, name));
}

bool OpenOperatorFile(OperatorFile kind, const std::string& name,
                      platform::TextReader* reader) {
  if (name.empty()) return false;
  // Open reports success as 0, and the reader is then left open for the caller to read from.
  // Another result adds the warning and gives false.
  if (reader->Open(name) == 0) return true;
  WarnCannotOpen(kind, name);
  return false;
}

std::string CutShortWarning(OperatorFile kind, const std::string& name) {
  // Every kind but kFooter is worded as a header, so callers should pass only kHeader or kFooter.
  const char* file = kind == OperatorFile::kFooter ? "footer" : "header";
  const std::string most = platform::MostTextSize();
  return std::string("Warning: the ") + file + " file " + platform::PathForMessage(name) +
         " goes on past " + most + "; the list holds its first " + most;
}

void WarnCutShort(OperatorFile kind, const std::string& name) {
  platform::AddWarningOnce(CutShortWarning(kind, name));
}

std::string RewrittenInPlaceWarning(const std::string& list_file) {
  return "Warning: the folder of the list file " + platform::PathForMessage(list_file) +
         " takes no new file; the list is rewritten in place, and a run that fails "
         "leaves it short";
}

void WarnRewrittenInPlace(const std::string& list_file) {
  platform::AddWarningOnce(RewrittenInPlaceWarning(list_file));
}

std::string NoAreaListedWarning(const std::string& name) {
  return "Warning: the area list file " + platform::PathForMessage(name) +
         " names no area; listing every area";
}

void WarnNoAreaListed(const std::string& name) {
  platform::AddWarningOnce(NoAreaListedWarning(name));
}

std::string ExtraArgumentWarning(const std::string& argument,
                                 const std::string& settings_file) {
  std::string text = "Warning: ignoring the argument " + platform::OneLine(argument) +
                     " after the settings file " + platform::OneLine(settings_file);
  // The hint needs something after the two dashes: "--strict" has 8 characters and gets it, while
  // a bare "--" or "-s" does not.
  if (argument.size() > 2 && argument.compare(0, 2, "--") == 0)
    text += " (options go before it)";
  return text;
}

std::string NoMemoryForLinesWarning(const std::string& area, int32_t no_line,
                                    int32_t files) {
  // The count without a line comes first and the area's total second. Both are int32_t, so swapped
  // arguments would compile and give a wrong message.
  return "Warning: area " + platform::OneLine(area) + ": no memory for the lines of " +
         support::NumberWithCommas(no_line) + " of " + support::NumberWithCommas(files) +
         " files; they are counted in the totals but not listed";
}

void WarnNoMemoryForLines(const std::string& area, int32_t no_line, int32_t files) {
  // Uses AddWarning where the other adders here use AddWarningOnce, so call it once for an area,
  // with its final count, rather than for each file.
  platform::AddWarning(NoMemoryForLinesWarning(area, no_line, files));
}

}  // namespace app
