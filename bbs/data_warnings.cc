/*
 * Words the warnings about damaged host data and decides whether an open file's header describes
 * records that can be read. The functions that return a string only build the text, while
 * WarnDamage also adds it to the run's warnings. CheckRecordLayout works on a file that is already
 * open and reports through WarnDamage.
 */
#include "bbs/data_warnings.h"

#include "platform/files/dos.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace bbs {

std::string AreaPathWarning(const std::string& area, const std::string& path,
                            platform::DataPathRefusal why) {
  return "Warning: area " + platform::OneLine(area) + ": the path " +
         platform::OneLine(path) + " " + platform::DataPathRefusalText(why) +
         "; the area is listed with no files";
}

std::string DataPathWarning(const std::string& path, platform::DataPathRefusal why) {
  return "Warning: CONFIG.SL2: the path " + platform::OneLine(path) + " " +
         platform::DataPathRefusalText(why) + "; the list has no areas";
}

std::string DamageWarning(const std::string& file, const std::string& what) {
  return "Warning: " + platform::PathForMessage(file) + ": " + what;
}

void WarnDamage(const std::string& file, const std::string& what) {
  platform::AddWarningOnce(DamageWarning(file, what));
}

// The checks that return false come first, so a file read as empty gets one warning and not also
// the one about short records.
bool CheckRecordLayout(const share::SharedFile& file, int fields_end,
                       const std::string& no_records) {
  const std::string& name = file.file.OpenPath();
  if (file.recordSize == 0) {
    WarnDamage(name, "the header gives a record size of 0; " + no_records);
    return false;
  }
  if (file.dataStart < 0) {
    WarnDamage(name, "the header gives a data start of " +
                         std::to_string(file.dataStart) + ", before the file's start; " +
                         no_records);
    return false;
  }
  int64_t size = 0;
  const int code = platform::TheDos().FileSize(file.file.handle, &size);
  // Failing to learn the size is an input/output error and not damage in the data, so it ends the
  // run.
  if (code != 0) platform::FatalError(code, file.file.path);
  // A data start equal to the size is accepted: it is a file with a header and no records.
  if (file.dataStart > size) {
    WarnDamage(name, "the header gives a data start of " +
                         std::to_string(file.dataStart) + ", past the file's end at " +
                         std::to_string(size) + " bytes; " + no_records);
    return false;
  }
  // Short records are still read, so this warns without returning false. With fields ending at
  // 215, records of 200 bytes lack the last 15.
  if (file.recordSize < fields_end) {
    WarnDamage(name, "the header gives records of " +
                         support::CountWithNoun(file.recordSize, "byte") +
                         ", shorter than the " + std::to_string(fields_end) +
                         " their fields take; what they lack is read as zeros");
  }
  return true;
}

}  // namespace bbs
