// A scratch file for data that waits on its way into the list (the web
// page's areas until the index is written).
#ifndef WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_
#define WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_

#include <cstdio>

namespace platform {

// A new, empty file in the system's temporary folder, open for reading and
// writing in binary, that has no name anyone else can open and is gone once
// it is closed. It is never inherited by a child program (the archiver).
// nullptr when none can be made; the caller then keeps the data in memory.
std::FILE* OpenTemporaryFile();

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_TEMP_FILE_H_
