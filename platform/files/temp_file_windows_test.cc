// The web page's temporary on Windows: its handle is not inheritable, so the
// archiver's interpreter (started with handle inheritance for the console)
// does not get it.
#include "platform/files/temp_file.h"

#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/process/windows_api.h"

namespace platform {
namespace {

TEST(TemporaryFileWindowsTest, IsReadWriteAndNeverInherited) {
  std::FILE* file = OpenTemporaryFile();
  ASSERT_NE(file, nullptr);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(handle, &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);

  // Binary both ways: a line end comes back as written.
  const std::string bytes = "area\r\nnext\n\x1A end";
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  std::string back(64, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), file));
  EXPECT_EQ(back, bytes);
  std::fclose(file);
}

}  // namespace
}  // namespace platform
