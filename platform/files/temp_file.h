// A scratch file for data that waits on its way into the list (the web
// page's areas until the index is written).
#ifndef WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_
#define WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_

#include <cstdio>

#include "platform/files/write_behind.h"

namespace platform {

// A new, empty file in the system's temporary folder, open for reading and
// writing in binary, that has no name anyone else can open and is gone once
// it is closed. It is never inherited by a child program (the archiver).
// nullptr when none can be made; the caller then keeps the data in memory.
std::FILE* OpenTemporaryFile();

// The host's own file behind a temporary from OpenTemporaryFile, for writing
// it on a thread of its own (WriteBehind).
NativeFile NativeFileOf(std::FILE* file);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_
