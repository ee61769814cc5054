// TEMPORARY: stand-ins for modules whose implementations are not merged yet,
// so that the program and its tests link. Delete this file at merge.
#include "app/archive.h"
#include "app/file_entries.h"
#include "app/list_layout.h"
#include "app/status_screen.h"
#include "host/catalogue.h"
#include "host/config.h"
#include "host/directory.h"
#include "platform/screen.h"

namespace platform {
namespace {
// Accepts each drawing call and drops it, so callers can draw without first checking for a screen.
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
// Returns a reference, so there must be an object even when none is set: the shared NullScreen
// then takes the calls.
Screen& TheScreen() {
  static NullScreen none;
  return g_screen ? *g_screen : none;
}
// Only the pointer is kept, so the screen must outlive its use here; passing null goes back to the
// NullScreen.
void SetScreen(Screen* s) { g_screen = s; }
void FlushScreen() {}
}  // namespace platform

namespace host {
namespace {
// Catalogue() hands out this one object by reference, so a change made by one caller is seen by
// the next.
AreaCatalogue g_catalogue;
std::string g_name;
}  // namespace
void StartHostConfig() {}
void StartDirectorySlot() {}
// False on every call, so a caller takes the path for host files that did not open.
bool OpenHostFiles() { return false; }
void CloseHostFiles() {}
const std::string& SystemName() { return g_name; }
AreaCatalogue& Catalogue() { return g_catalogue; }
void LoadAreaCatalogue() {}
void ApplyAreaList(const std::string&) {}
bool OpenAreaDirectory(const std::string&) { return false; }
void CloseAreaDirectory() {}
}  // namespace host

namespace app {
void ClearScreen() {}
void DrawStatusScreen(const std::string&, const Settings&) {}
void ShowAreaName(const std::string&) {}
void CreateListFile(const std::string&) {}
void WriteListHead(const std::string&) {}
void WriteAreaBlock(const std::string&, FileEntryList&, int32_t, int64_t) {}
void WriteListTail(const std::string&, int32_t, int64_t) {}
FileEntryList::~FileEntryList() = default;
// Reports no pair as out of order, whatever the nodes hold.
bool FileEntryList::WrongOrder(support::ListNode*, support::ListNode*, bool) {
  return false;
}
std::string FileEntryList::NodeText(support::ListNode*, int32_t, int32_t) { return {}; }
// The list is built on the first call, and every caller shares it.
FileEntryList& EntryList() {
  static FileEntryList list;
  return list;
}
void CollectArea() {}
void RunArchiver() {}
}  // namespace app
