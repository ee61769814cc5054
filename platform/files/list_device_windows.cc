// A list named after a DOS device (NUL, CON, PRN, AUX, COM1 to COM9, LPT1 to
// LPT9, with or without an extension, in any folder, as DOS reads them) is
// written to that device in place; every other name is made as a new file.
#include "platform/files/list_device.h"

#include <string>

#include "platform/files/dos.h"
#include "platform/files/dos_errors.h"
#include "platform/process/windows_api.h"

namespace platform {
namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// The device a DOS path names ("NUL" for "C:\SL\nul.txt"), or "".
std::string DeviceOf(const std::string& dos_path) {
  const std::string::size_type cut = dos_path.find_last_of("\\/:");
  std::string name =
      Upper(cut == std::string::npos ? dos_path : dos_path.substr(cut + 1));
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX") return name;
  if (name.size() == 4 &&
      (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
      name[3] >= '1' && name[3] <= '9')
    return name;
  return "";
}

}  // namespace

bool NamesListDevice(const std::string& dos_path) { return !DeviceOf(dos_path).empty(); }

int OpenStandardOutputForList(Handle* handle) {
  *handle = -1;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return kDosInvalidHandle;
  HANDLE own = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return DosErrorFromSystemError(GetLastError());
  *handle = AdoptSystemHandle(own);
  return 0;
}

std::optional<int> OpenListDevice(const std::string& dos_path, Handle* handle) {
  *handle = -1;
  const std::string device = DeviceOf(dos_path);
  if (device.empty()) return std::nullopt;
  HANDLE opened = CreateFileW(Wide("\\\\.\\" + device).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A device that is not there is not ready, as DOS would say.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return kDosDriveNotReady;
    return DosErrorFromSystemError(error);
  }
  *handle = AdoptSystemHandle(opened);
  return 0;
}

}  // namespace platform
