#include "bbs/directory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "bbs/catalogue.h"
#include "bbs/data_warnings.h"
#include "bbs/run_state.h"
#include "platform/files/dos.h"
#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"

namespace bbs {
namespace {

// The header block read from file offset 12, and the one field of it the
// run reads: the area's description (at file offset 29).
constexpr int32_t kHeaderBlockAt = 12;
constexpr std::size_t kHeaderBlockSize = 256;
namespace header_block {
constexpr TextField kDescription{29 - kHeaderBlockAt, 40};
}  // namespace header_block

static_assert(sizeof RunState{}.header == kHeaderBlockSize);

share::SharedFile& Slot() { return State().slot; }

// Where the last field a file record holds ends (the status flag at 214).
constexpr int kRecordFieldsEnd = file_record::kStatus + 1;

void NoteCutTexts(const uint8_t* record) {
  namespace fr = file_record;
  const RecordFields fields(record, kFileRecordSize);
  if (State().cutWarned || fields.U8(fr::kDeleted) == 255) return;
  if (!fields.Cut(fr::kNameText) && !fields.Cut(fr::kDescriptionText) &&
      !fields.Cut(fr::kExtra1Text) && !fields.Cut(fr::kExtra2Text))
    return;
  State().cutWarned = true;
  WarnDamage(Slot().file.OpenPath(),
             "a file's name or description is longer than its field; it is cut to the "
             "field");
}

}  // namespace

void StartDirectorySlot() {
  Slot() = share::ClosedTemplate();
  std::memset(State().header, 0, kHeaderBlockSize);
  platform::InstallExitStep([] { CloseAreaDirectory(); });
}

bool OpenAreaDirectory(const std::string& area_name) {
  if (Slot().isOpen) CloseAreaDirectory();
  State().pathRefused = false;
  const AreaRecord* area = FindArea(area_name);
  if (!area) return false;  // no such area: no file to name
  const std::string path = area->areaPath + area_name + ".SL2";
  platform::DataPathRefusal why = platform::DataPathRefusal::kNone;
  std::optional<platform::CurrentFolder>& here = State().currentFolder;
  if (!here) here = platform::TheDos().WhereIsCurrentFolder();
  const std::optional<std::string> open_path =
      platform::ConfineDataPath(path, *here, &why);
  if (!open_path) {
    // Refused with its own warning, not the one of a file that will not open.
    State().pathRefused = true;
    platform::AddWarningOnce(AreaPathWarning(area_name, path, why));
    return false;
  }
  share::AssignShared(Slot(), path, *open_path);
  if (!share::OpenShared(Slot())) {
    platform::AddWarningOnce("Warning: cannot open the file directory of area " +
                             platform::OneLine(area_name) + ", " +
                             platform::PathForMessage(Slot().file.OpenPath()) +
                             "; the area is listed with no files");
    return false;
  }
  share::ReadBlock(Slot().file, State().header, kHeaderBlockAt, kHeaderBlockSize);
  // The record found again is the one whose path was opened (the last exact
  // match when the catalogue names an area twice).
  AreaRecord* refreshed = FindArea(area_name);
  const RecordFields header(State().header, sizeof State().header);
  refreshed->description = header.Text(header_block::kDescription);
  if (header.Cut(header_block::kDescription))
    WarnDamage(Slot().file.OpenPath(),
               "the header's description is longer than its 40 characters; it is cut to "
               "them");
  CheckRecordLayout(Slot(), kRecordFieldsEnd, "the area is listed with no files");
  State().cutWarned = false;
  return true;
}

const uint8_t* FileRecordReader::Next() {
  if (next_ > count_) return nullptr;
  const uint16_t size = Slot().recordSize;
  if (size == 0) {
    // A damaged header: every record reads as zeros.
    ++next_;
    std::memset(record_, 0, sizeof record_);
    return record_;
  }
  if (next_ >= block_first_ + block_count_) {
    const int32_t per_read = std::clamp(65535 / size, 1, 255);
    block_first_ = next_;
    block_count_ = std::min(per_read, count_ - next_ + 1);
    const int64_t position = int64_t{Slot().dataStart} + (int64_t{next_} - 1) * size;
    const int64_t bytes = int64_t{block_count_} * size;
    // A position that does not fit a 32-bit offset lies past any file's end.
    if (position < 0 || position + bytes > INT32_MAX) {
      share::ReportFileError(Slot().file, "READ", platform::kDosDiskRead);
      platform::Halt(2);
    }
    block_.resize(static_cast<std::size_t>(bytes));
    share::ReadBlock(Slot().file, block_.data(), static_cast<int32_t>(position),
                     static_cast<uint16_t>(bytes));
  }
  const uint8_t* record =
      block_.data() + static_cast<std::size_t>(next_ - block_first_) * size;
  ++next_;
  if (size < kFileRecordSize) {
    // Zero-filled past the record size.
    std::memcpy(record_, record, size);
    std::memset(record_ + size, 0, kFileRecordSize - size);
    record = record_;
  }
  NoteCutTexts(record);
  return record;
}

int32_t DirectoryRecordCount() { return Slot().isOpen ? share::RecordCount(Slot()) : 0; }

bool AreaPathRefused() { return State().pathRefused; }

void CloseAreaDirectory() { share::CloseShared(Slot()); }

share::SharedFile& DirectorySlot() { return Slot(); }

const uint8_t* DirectoryHeader() { return State().header; }

}  // namespace bbs
