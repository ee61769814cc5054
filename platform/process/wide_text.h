// Text at a UTF-16 system boundary (the Windows file, console and process
// calls). The program's strings are bytes: UTF-8 where they come from the
// command line or the system, code page 437 where they come from the BBS's
// files. A text that is valid UTF-8 is read as UTF-8; any other text is read
// byte by byte, ASCII as itself and every byte of 128 or more as its
// code-page-437 character. (A run of code-page-437 letters that happens to
// be valid UTF-8 needs a box-drawing character before an accented letter,
// which no BBS name holds.)
#ifndef WICKFOLD_PLATFORM_PROCESS_WIDE_TEXT_H_
#define WICKFOLD_PLATFORM_PROCESS_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view text);

// The program's text in UTF-16, as described above.
std::u16string WideFromProgramText(std::string_view text);

// UTF-16 from the system in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view text);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_PROCESS_WIDE_TEXT_H_
