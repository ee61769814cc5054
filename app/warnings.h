// Warnings about operator files named in the settings that cannot be opened.
// The run goes on as if the name were empty; the warning tells the operator
// why (a mistyped area list would otherwise publish every area unannounced).
#ifndef WICKFOLD_APP_WARNINGS_H_
#define WICKFOLD_APP_WARNINGS_H_

#include <cstdint>
#include <string>

#include "platform/files/text_file.h"

namespace app {

enum class OperatorFile { kAreaList, kHeader, kFooter };

// The warning's text, e.g. "Warning: cannot open the area list file
// AREAS.LST; listing every area", with the host path tried after the name
// when it is spelled otherwise ("C:\SL\AREAS.LST (/srv/bbs/SL/AREAS.LST)").
std::string CannotOpenWarning(OperatorFile kind, const std::string& name);

// Adds the warning (once) to the run's warnings for standard error.
void WarnCannotOpen(OperatorFile kind, const std::string& name);

// Opens a named operator file for reading into *reader and warns when it
// cannot be opened; false then. The file is opened once, by the one who
// reads it: a pipe or a device gives its bytes to the first open only. An
// empty name means "none" and is not looked at (false, no warning).
bool OpenOperatorFile(OperatorFile kind, const std::string& name,
                      platform::TextReader* reader);

// A header or footer file that goes on past the most a text file is read
// for (platform::kMostTextBytes, as a device that never ends does): "Warning:
// the header file /dev/zero goes on past 16 MB; the list holds its first 16 MB".
std::string CutShortWarning(OperatorFile kind, const std::string& name);
void WarnCutShort(OperatorFile kind, const std::string& name);

// An area list that opened but named no area: every area is listed, which
// may publish areas the operator meant to leave out (a file with Unix line
// ends reads as one line and names none).
std::string NoAreaListedWarning(const std::string& name);
void WarnNoAreaListed(const std::string& name);

// With --strict, a run that has collected a warning stops here with
// kStrictExit: called just before the new list would be put in place
// (`withheld`), or after a list written in place (a device) is closed.
void StopIfStrictAndWarned(bool withheld);
// What StopIfStrictAndWarned stopped: true when the new list was withheld.
bool ListWithheld();

// The list's folder takes no new file, so the list is rewritten in place:
// "Warning: the folder of the list file C:\BBS\ALL.TXT takes no new file;
// the list is rewritten in place, and a run that fails leaves it short".
std::string RewrittenInPlaceWarning(const std::string& list_file);
void WarnRewrittenInPlace(const std::string& list_file);

// An argument after the settings file, which the run ignores.
std::string ExtraArgumentWarning(const std::string& argument,
                                 const std::string& settings_file);

// Files of an area that are counted but get no line, for lack of memory:
// "Warning: area GAMES: no memory for the lines of 4,400,000 of 20,000,000
// files; they are counted in the totals but not listed".
std::string NoMemoryForLinesWarning(const std::string& area, int32_t no_line,
                                    int32_t files);
void WarnNoMemoryForLines(const std::string& area, int32_t no_line, int32_t files);

}  // namespace app

#endif  // WICKFOLD_APP_WARNINGS_H_
