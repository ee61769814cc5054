// The program's standard output and standard error as the host gives them.
//
// Bytes go out as they are and are flushed, so a redirected stream gets
// exactly the same bytes on every host (never a carriage return added). On a
// Windows console the text is shown through the console's own wide-character
// call instead: UTF-8 as UTF-8, any other byte of 128 or more as its
// code-page-437 character (see wide_text.h).
#ifndef WICKFOLD_PLATFORM_SCREEN_HOST_OUTPUT_H_
#define WICKFOLD_PLATFORM_SCREEN_HOST_OUTPUT_H_

#include <string_view>

namespace platform {

enum class StandardStream { kOutput, kError };

void WriteStandardStream(StandardStream stream, std::string_view bytes);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_SCREEN_HOST_OUTPUT_H_
