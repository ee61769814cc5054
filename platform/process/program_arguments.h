// The program's command-line arguments (without the program's name), in the
// program's own text: as the system passes them on POSIX hosts, in UTF-8 on
// Windows (taken from the wide command line, not the ANSI code page).
#ifndef WICKFOLD_PLATFORM_PROCESS_PROGRAM_ARGUMENTS_H_
#define WICKFOLD_PLATFORM_PROCESS_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_PROGRAM_ARGUMENTS_H_
