/*
 * Sends bytes by one of two routes, chosen on each call by whether GetConsoleMode accepts the
 * stream's handle. A console gets wide text through WriteConsoleW; a file or pipe gets the raw
 * bytes through the C stream, which static initialisation has put in binary mode.
 */
#include "platform/screen/host_output.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/process/windows_api.h"

namespace platform {
namespace {

// The C runtime would turn every line feed into a carriage return and a line
// feed; the program's bytes are its own.
[[maybe_unused]] const bool g_binary_streams = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace

void WriteStandardStream(StandardStream stream, std::string_view bytes) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                                 : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr &&
      GetConsoleMode(handle, &mode)) {
    // WriteConsoleW bypasses the C stream's buffer, so bytes still held there must go out first to
    // keep their order.
    std::fflush(file);
    const std::wstring wide = Wide(bytes);
    std::size_t at = 0;
    while (at < wide.size()) {
      DWORD written = 0;
      const DWORD ask =
          static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
      if (!WriteConsoleW(handle, wide.data() + at, ask, &written, nullptr) ||
          written == 0)
        break;
      at += written;
    }
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
}

}  // namespace platform
