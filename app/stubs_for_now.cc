// TEMPORARY: stand-ins for modules whose implementations are not merged yet,
// so that the program and its tests link. Delete this file at merge.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/archive.h"
#include "app/file_entries.h"
#include "app/list_layout.h"
#include "app/status_screen.h"
#include "host/catalogue.h"
#include "host/config.h"
#include "host/directory.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "share/shared_file.h"
#include "share/wait.h"
#include "support/dates.h"
#include "support/sortable_list.h"
#include "support/text.h"

namespace platform {
namespace {
int Code() {
  return errno == ENOENT ? 2 : errno == ENOTDIR ? 3 : errno == EACCES ? 5 : 100;
}
class PosixDos : public Dos {
 public:
  int Open(const std::string& path, uint8_t, Handle* h) override {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return Code();
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return 5;
    }
    *h = fd;
    return 0;
  }
  int Create(const std::string& path, Handle* h) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Code();
    *h = fd;
    return 0;
  }
  int Close(Handle h) override { return ::close(h) == 0 ? 0 : 6; }
  int Seek(Handle h, int64_t p) override { return lseek(h, p, SEEK_SET) < 0 ? 100 : 0; }
  int Read(Handle h, void* b, uint32_t n, uint32_t* done) override {
    ssize_t r = ::read(h, b, n);
    if (r < 0) return 100;
    *done = static_cast<uint32_t>(r);
    return 0;
  }
  int Write(Handle h, const void* b, uint32_t n, uint32_t* done) override {
    ssize_t r = ::write(h, b, n);
    if (r < 0) return 101;
    *done = static_cast<uint32_t>(r);
    return 0;
  }
  int FileSize(Handle h, int64_t* s) override {
    struct stat st;
    if (fstat(h, &st) != 0) return 6;
    *s = st.st_size;
    return 0;
  }
  int LockRegion(uint8_t, Handle, uint32_t, uint32_t) override { return 0; }
  int FindFirst(const std::string&, uint8_t, FoundFile*) override { return 2; }
  int Rename(const std::string& a, const std::string& b) override {
    return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : 5;
  }
  int Delete(const std::string& p) override { return ::unlink(p.c_str()) == 0 ? 0 : 2; }
  std::optional<std::string> GetEnv(const std::string& n) override {
    const char* v = std::getenv(n.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }
  DosVersion Version() override { return {7, 10}; }
  DosDate GetDate() override { return {}; }
  void SetDate(const DosDate&) override {}
  DosTime GetTime() override { return {}; }
  bool HandlesSeeCurrentSize() const override { return true; }
  int RunChild(const std::string&, const std::vector<std::string>&, int*) override {
    return 2;
  }
};
Dos* g_dos = nullptr;
class NullScreen : public Screen {
 public:
  void FillScreen(uint8_t, char) override {}
  void PutText(int, int, uint8_t, const std::string&) override {}
  void PutMarkedText(int, int, uint8_t, uint8_t, const std::string&) override {}
  void ShadedPanel(int, int, int, int, uint8_t) override {}
  void FrameBox(int, int, int, int, uint8_t) override {}
};
Screen* g_screen = nullptr;
}  // namespace
Dos& TheDos() {
  static PosixDos host;
  return g_dos ? *g_dos : host;
}
void SetDos(Dos* dos) { g_dos = dos; }
Screen& TheScreen() {
  static NullScreen none;
  return g_screen ? *g_screen : none;
}
void SetScreen(Screen* s) { g_screen = s; }
void FlushScreen() {}
}  // namespace platform

namespace share {
void DetectMultitasker() {}
void StartSharedFiles() {}
}  // namespace share

namespace host {
namespace {
AreaCatalogue g_catalogue;
std::string g_name;
}  // namespace
void StartHostConfig() {}
void StartDirectorySlot() {}
bool OpenHostFiles() { return false; }
void CloseHostFiles() {}
const std::string& SystemName() { return g_name; }
AreaCatalogue& Catalogue() { return g_catalogue; }
void LoadAreaCatalogue() {}
void ApplyAreaList(const std::string&) {}
bool OpenAreaDirectory(const std::string&) { return false; }
void CloseAreaDirectory() {}
}  // namespace host

namespace support {
void CreateDateNames() {}
std::string StripChar(const std::string& text, char mode, char c) {
  std::size_t b = 0, e = text.size();
  if (mode == 'B' || mode == 'L')
    while (b < e && text[b] == c) ++b;
  if (mode == 'B' || mode == 'R')
    while (e > b && text[e - 1] == c) --e;
  return text.substr(b, e - b);
}
std::string UpperCase(const std::string& text) {
  std::string r = text;
  for (char& ch : r)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return r;
}
SortableList::~SortableList() = default;
void SortableList::SwapNodes(ListNode*, ListNode*) {}
void SortableList::Sort(uint8_t, bool) {}
void SortableList::FreeAll() {}
}  // namespace support

namespace app {
void ClearScreen() {}
void DrawStatusScreen(const std::string&, const Settings&) {}
void ShowAreaName(const std::string&) {}
void CreateListFile(const std::string&) {}
void WriteListHead(const std::string&) {}
void WriteAreaBlock(const std::string&, FileEntryList&, int32_t, int64_t) {}
void WriteListTail(const std::string&, int32_t, int64_t) {}
FileEntryList::~FileEntryList() = default;
bool FileEntryList::WrongOrder(support::ListNode*, support::ListNode*, bool) {
  return false;
}
std::string FileEntryList::NodeText(support::ListNode*, int32_t, int32_t) { return {}; }
FileEntryList& EntryList() {
  static FileEntryList list;
  return list;
}
void CollectArea() {}
void RunArchiver() {}
}  // namespace app
