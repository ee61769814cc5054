// A list written to a device. DOS writes a file named after a device (NUL,
// PRN) to the device; here a list path that names a character device or a
// FIFO is written into it in place, never replaced by a file.
#ifndef WICKFOLD_PLATFORM_FILES_LIST_DEVICE_H_
#define WICKFOLD_PLATFORM_FILES_LIST_DEVICE_H_

#include <optional>
#include <string>

#include "platform/files/dos.h"

namespace platform {

// Nothing when the DOS path does not name a device (the list is made as a new
// file). Otherwise the device opened for writing in *handle and 0, or the DOS
// error: a FIFO with no reader is not waited for (152, not ready). Only the
// path itself counts: a link to a device is no device here. Standard output
// named as such ("/dev/stdout", "/dev/fd/1") is that stream as it is open,
// written at its position: appended to where it appends, never truncated.
std::optional<int> OpenListDevice(const std::string& dos_path, Handle* handle);

// True when OpenListDevice would open the path as a device (it is not
// opened here).
bool NamesListDevice(const std::string& dos_path);

// This process's standard output, as it is open, for the list (--output=-):
// 0 and the handle, or the DOS error.
int OpenStandardOutputForList(Handle* handle);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_LIST_DEVICE_H_
