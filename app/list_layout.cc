#include "app/list_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "app/file_entries.h"
#include "app/options.h"
#include "app/version.h"
#include "app/warnings.h"
#include "platform/dos.h"
#include "platform/exit.h"
#include "platform/host_dos.h"
#include "platform/list_device.h"
#include "platform/text_file.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
const char* const kLineBreak = "\r\n";

// The open file list: written to `temporary`, renamed to `target` at the end
// (or, when its folder takes no new file, written straight into `target`).
// Messages name the list as the settings do.
struct ListWriter {
  platform::Handle handle = -1;
  bool open = false;
  std::string name;
  std::string target;
  std::string temporary;               // the temporary elsewhere than on the host
  platform::HostDos::NewFile on_host;  // the new file on the host
  std::vector<char> buffer;            // kBufferSize bytes, of which `used` hold text
  std::size_t used = 0;
  unsigned generation = 0;  // tells an end-of-run step whose list it guards
};

ListWriter g_list;

// Asks for the cache lines of an entry's payload from `bytes` on (up to 128
// bytes, which may span three lines), which will soon be read.
void Prefetch(const uint8_t* bytes) {
#if defined(__GNUC__) || defined(__clang__)
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  __builtin_prefetch(reinterpret_cast<const void*>(at));
  __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
  __builtin_prefetch(reinterpret_cast<const void*>(at + 127));
#else
  (void)bytes;
#endif
}

void Flush() {
  std::size_t at = 0;
  while (at < g_list.used) {
    uint32_t count = static_cast<uint32_t>(g_list.used - at);
    uint32_t done = 0;
    int rc =
        platform::TheDos().Write(g_list.handle, g_list.buffer.data() + at, count, &done);
    if (rc != 0) platform::FatalError(rc, g_list.name);
    if (done == 0) platform::FatalError(101, g_list.name);  // disk full
    at += done;
  }
  g_list.used = 0;
}

// Where `bytes` more bytes (at most kBufferSize) may be written; Commit
// then takes them up to the end given.
char* Room(std::size_t bytes) {
  if (g_list.buffer.size() != kBufferSize) g_list.buffer.resize(kBufferSize);
  if (kBufferSize - g_list.used < bytes) Flush();
  return g_list.buffer.data() + g_list.used;
}

void Commit(const char* end) {
  g_list.used = static_cast<std::size_t>(end - g_list.buffer.data());
}

void Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t part = std::min(text.size(), kBufferSize);
    char* at = Room(part);
    std::memcpy(at, text.data(), part);
    Commit(at + part);
    text.remove_prefix(part);
  }
}

void WriteLine(const std::string& text) {
  Write(text);
  Write(kLineBreak);
}

// End of run before the list was put in place: drop the partial temporary.
// A list written in place stays as far as it was written.
void DiscardTemporary(unsigned generation) {
  if (generation != g_list.generation) return;
  platform::Dos& dos = platform::TheDos();
  if (g_list.open && g_list.handle != g_list.on_host.handle) {
    dos.Close(g_list.handle);
    g_list.open = false;
    g_list.handle = -1;
  }
  g_list.used = 0;
  platform::TheHostDos().DiscardNewFile(&g_list.on_host);
  if (g_list.temporary.empty()) return;
  dos.Delete(g_list.temporary);
  g_list.temporary.clear();
}

// Puts the finished temporary in place of the list. A DOS rename never
// replaces a file, so the old list is deleted first.
int ReplaceList(const std::string& from, const std::string& to) {
  platform::Dos& dos = platform::TheDos();
  int rc = dos.Rename(from, to);
  if (rc == 5) {
    dos.Delete(to);
    rc = dos.Rename(from, to);
  }
  return rc;
}

void CloseAndPutInPlace() {
  Flush();
  if (g_list.on_host.handle >= 0) {
    // On the host a rename over the old list is atomic, so a reader sees the
    // old list or the new one, never neither.
    g_list.open = false;
    g_list.handle = -1;
    // --strict: a run with a warning leaves the old list; the end-of-run step
    // removes the new file.
    StopIfStrictAndWarned(true);
    const int rc = platform::TheHostDos().PutNewFileInPlace(&g_list.on_host);
    if (rc != 0) platform::FatalError(rc, g_list.name);
    return;
  }
  platform::Dos& dos = platform::TheDos();
  int rc = dos.Close(g_list.handle);
  g_list.open = false;
  g_list.handle = -1;
  if (rc != 0) platform::FatalError(rc, g_list.name);
  if (g_list.temporary.empty()) {
    // Written in place (a device): too late to hold it back.
    StopIfStrictAndWarned(false);
    return;
  }
  // --strict: a run with a warning leaves the old list; the end-of-run step
  // removes the temporary.
  StopIfStrictAndWarned(true);
  rc = ReplaceList(g_list.temporary, g_list.target);
  if (rc != 0) platform::FatalError(rc, g_list.name);
  g_list.temporary.clear();
}

bool IsExistingFile(const std::string& path) {
  platform::FoundFile found;
  return platform::TheDos().FindFirst(path, platform::kAttrHidden, &found) == 0;
}

// Opens a header or footer file and copies it; false when it would not open.
bool CopyLines(const std::string& name) {
  platform::TextReader reader;
  if (reader.Open(name) != 0) return false;
  while (!reader.AtEnd()) WriteLine(reader.ReadLine());
  reader.Close();
  return true;
}

}  // namespace

std::string TemporaryListName(const std::string& list_file) {
  // One temporary per process: two runs writing the same list at once each
  // finish their own and the last rename wins, instead of both writing (and
  // truncating) one file.
  std::string suffix = ".";
  suffix += std::to_string(platform::ProcessId());
  suffix += ".$$$";
  // A name too long to take the suffix within the host's 255 bytes a name
  // gets a short one in the same folder instead.
  const std::size_t name_start = list_file.find_last_of("\\/:") + 1;
  if (list_file.size() - name_start + suffix.size() <= 255) return list_file + suffix;
  return list_file.substr(0, name_start) + "WICKFOLD" + suffix;
}

void StartListLayout() {
  unsigned generation = g_list.generation + 1;
  g_list = ListWriter{};
  g_list.generation = generation;
}

void CreateListFile(const std::string& list_file, const std::vector<ListInput>& inputs) {
  StartListLayout();
  g_list.name = list_file;
  g_list.target = list_file;
  g_list.buffer.resize(kBufferSize);
  platform::Dos& dos = platform::TheDos();
  const bool host = &dos == &platform::TheHostDos();
  if (host) {
    platform::HostDos& host_dos = platform::TheHostDos();
    // A device or FIFO is written in place, as DOS writes to a device.
    platform::Handle device = -1;
    if (std::optional<int> rc = platform::OpenListDevice(list_file, &device)) {
      if (*rc != 0) platform::FatalError(*rc, list_file);
      g_list.handle = device;
      g_list.open = true;
      const unsigned generation = g_list.generation;
      platform::InstallExitStep([generation] { DiscardTemporary(generation); });
      return;
    }
    // A list the operator made read-only stays as it is, as creating it over
    // would be refused.
    const int rc = host_dos.CheckReplaceable(list_file);
    if (rc != 0) platform::FatalError(rc, list_file);
    if (std::optional<std::string> linked = host_dos.LinkedFile(list_file))
      g_list.target = *linked;
  }
  CheckListIsNoInput(g_list.target, inputs);
  platform::Handle handle = -1;
  int rc = 0;
  if (host) {
    rc = platform::TheHostDos().CreateNewFile(g_list.target, &g_list.on_host);
    handle = g_list.on_host.handle;
  } else {
    g_list.temporary = TemporaryListName(g_list.target);
    rc = dos.Create(g_list.temporary, &handle);
    if (rc != 0) g_list.temporary.clear();
  }
  if (rc == 5 && IsExistingFile(g_list.target)) {
    // The folder takes no new file but the list itself may be written: it
    // is rewritten in place, as it always was, and a run that fails from
    // here on leaves it short. Said on standard error; --strict stops before
    // the old list is touched.
    WarnRewrittenInPlace(list_file);
    StopIfStrictAndWarned(true);
    rc = dos.Create(g_list.target, &handle);
  }
  if (rc != 0) platform::FatalError(rc, list_file);
  g_list.handle = handle;
  g_list.open = true;
  unsigned generation = g_list.generation;
  platform::InstallExitStep([generation] { DiscardTemporary(generation); });
}

void WriteListHead(const std::string& header_file, const std::string& extra_line) {
  WriteLine("");
  if (!header_file.empty()) CopyTextFile(header_file);
  WriteLine(support::PadCentre(
      "List created on " + support::LongDate(support::TodayJulian(), true, true), 78,
      ' '));
  if (!extra_line.empty()) WriteLine(extra_line);
  WriteLine("");
  WriteLine("");
}

void WriteAreaBlock(const std::string& description, FileEntryList& entries,
                    int32_t area_files, int64_t area_bytes) {
  WriteLine(BoxText(description));
  WriteLine("");
  WriteLine(ColumnHeading());
  // Each entry's lines go straight into the buffer. After the sort the
  // payloads lie all over memory, so those a few nodes ahead are fetched
  // early; the nodes themselves lie one after another, so the memory a
  // little beyond the node ahead is asked for too.
  constexpr int kAhead = 16;
  constexpr std::uintptr_t kNodesAhead = 1024;  // bytes
  support::ListNode* ahead = entries.First();
  for (int k = 0; k < kAhead && ahead != nullptr; ++k) ahead = ahead->next;
  for (support::ListNode* node = entries.First(); node; node = entries.Next(node)) {
    if (ahead != nullptr) {
      if (ahead->payload != nullptr) Prefetch(ahead->payload);
      Prefetch(reinterpret_cast<const uint8_t*>(reinterpret_cast<std::uintptr_t>(ahead) +
                                                kNodesAhead));
      ahead = ahead->next;
    }
    // A node that lost its payload to a memory shortage gets no line.
    if (!HasEntry(node)) continue;
    char* at = PutPayloadText(node->payload, Room(kLongestEntryText + 2));
    *at++ = '\r';
    *at++ = '\n';
    Commit(at);
  }
  WriteLine("");
  WriteLine("> " + support::CountWithNoun(area_files, "file") + " using " +
            support::NumberWithCommas(area_bytes) + " bytes in this area.");
  WriteLine("");
}

void WriteListTail(const std::string& footer_file, int32_t grand_files,
                   int64_t grand_bytes) {
  if (!footer_file.empty()) CopyTextFile(footer_file);
  WriteLine(BoxText(support::PadCentre(
      "For a total of " + support::NumberWithCommas(grand_files) + " files using " +
          support::NumberWithCommas(grand_bytes) + " bytes",
      73, ' ')));
  WriteLine("");
  WriteLine(support::PadCentre(CompiledWithLine(), 78, ' '));
  WriteLine(support::PadCentre(kCreditLine1, 78, ' '));
  WriteLine(support::PadCentre(kCreditLine2, 78, ' '));
  CloseAndPutInPlace();
}

void WriteListBytes(std::string_view bytes) { Write(bytes); }

void FinishListFile() { CloseAndPutInPlace(); }

void CopyTextFile(const std::string& name) {
  if (name.empty()) return;
  // A file that will not open is skipped; the run has already warned of it.
  CopyLines(name);
  WriteLine("");
}

std::string CompiledWithLine() {
  return std::string("Compiled using Wickfold Ver. ") + kVersionNumber;
}

std::string BoxText(const std::string& text) {
  const std::string rule(text.size() + 2, '\xC4');  // ─
  return "  \xD6" + rule + "\xB7" + kLineBreak +    // ╓ ╖
         "  \xBA " + text + " \xBA" + kLineBreak +  // ║ ║
         "  \xD3" + rule + "\xBD";                  // ╙ ╜
}

std::string ColumnHeading() {
  return std::string(" Filename   St  Size     Date    D/L  Description") + kLineBreak +
         std::string(78, '-');
}

}  // namespace app
