/*
 * Writes the bytes unaltered to the chosen C stream and flushes it before returning.
 */
#include "platform/screen/host_output.h"

#include <cstdio>

namespace platform {

void WriteStandardStream(StandardStream stream, std::string_view bytes) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
}

}  // namespace platform
