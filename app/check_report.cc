/*
 * Builds the whole --check report as one string and prints nothing itself. CheckReportText joins
 * the drives, the settings, the areas with their totals, the areas left out, the warnings and the
 * verdict, in that order. The drives come from the mappings and environment of the running process
 * and not from the CheckReport, so the mappings must be in place before the call.
 */
#include "app/check_report.h"

#include <cstdlib>
#include <optional>

#include "platform/files/dos_path.h"
#include "platform/screen/console.h"
#include "support/text.h"

namespace app {
namespace {

// A settings line naming a file: the DOS path and where it leads, or "(none)".
std::string FileLine(const std::string& name) {
  return name.empty() ? "(none)" : platform::PathForMessage(name);
}

std::string Drives() {
  std::string text = "Drives:\n";
  bool any = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive = std::string(1, letter) + ":";
    // A mapped folder wins over a disk image for the same letter; a letter with neither gets no
    // line.
    if (const std::optional<std::string> folder = platform::DriveFolder(letter)) {
      const char* variable = std::getenv(platform::DriveVariable(letter).c_str());
      // A variable that is set but empty does not count as the source, so the line then names the
      // DOSBox configuration.
      const bool by_variable = variable != nullptr && *variable != '\0';
      text += "  " + drive + " " + platform::OneLine(*folder) + " (" +
              (by_variable ? platform::DriveVariable(letter)
                           : std::string("mounted by the DOSBox configuration")) +
              ")\n";
      any = true;
    } else if (const std::optional<std::string> image = platform::ImageDrive(letter)) {
      text += "  " + drive + " a disk image, which cannot be read (" +
              platform::OneLine(*image) + ")\n";
      any = true;
    }
  }
  if (!any) text += "  none mapped\n";
  return text;
}

std::string SettingsPart(const CheckReport& report) {
  const Settings& s = report.settings;
  const std::string folder = platform::HostFolderLookedIn(report.settingsFile);
  std::string text = "Settings (" + platform::PathForMessage(report.settingsFile) +
                     (folder.empty() ? "" : ", in " + platform::OneLine(folder)) + "):\n";
  text += "  1 area list:  " +
          (s.AreaListFile.empty() ? std::string("(none: every area)")
                                  : platform::PathForMessage(s.AreaListFile)) +
          "\n";
  text += "  2 list:       " + platform::OneLine(report.listFile) + "\n";
  text += "  3 header:     " + FileLine(s.HeaderFile) + "\n";
  text += "  4 footer:     " + FileLine(s.FooterFile) + "\n";
  text += std::string("  5 sort order: ") + SortOrderLetter(s.SortType) + " (" +
          SortOrderScreenName(s.SortType) + ")\n";
  text += std::string("  6 reverse:    ") + (s.ReverseSort ? "yes" : "no") + "\n";
  const bool archive = !s.ArchiveCommand.empty() && !s.ArchiveName.empty();
  text +=
      "  7 archiver:   " +
      (s.ArchiveCommandAsWritten.empty() ? std::string("(none)")
                                         : platform::OneLine(s.ArchiveCommandAsWritten)) +
      "\n";
  text += "  8 archive:    " +
          (s.ArchiveNameAsWritten.empty() ? std::string("(none)")
                                          : platform::OneLine(s.ArchiveNameAsWritten)) +
          (archive ? "" : " (no archive step)") + "\n";
  return text;
}

}  // namespace

std::string CheckReportText(const CheckReport& report) {
  std::string text =
      "Wickfold check: everything a run reads was read; nothing was written.\n\n";
  text += Drives() + "\n";
  text += SettingsPart(report) + "\n";
  int32_t files = 0;
  int64_t bytes = 0;
  text += "Areas, in list order:\n";
  for (const CheckedArea& area : report.areas) {
    text += "  " + platform::OneLine(area.name) + ": " +
            support::CountWithNoun(area.files, "file") + ", " +
            support::NumberWithCommas(area.bytes) + " bytes (" +
            platform::OneLine(area.description) + ")\n";
    // Added as unsigned numbers, so a total past 2,147,483,647 wraps to a negative one instead of
    // being a signed overflow, which is undefined. The bytes are summed in 64 bits.
    files = static_cast<int32_t>(static_cast<uint32_t>(files) +
                                 static_cast<uint32_t>(area.files));
    bytes += area.bytes;
  }
  text += "  " +
          support::CountWithNoun(static_cast<int64_t>(report.areas.size()), "area") +
          ", " + support::CountWithNoun(files, "file") + ", " +
          support::NumberWithCommas(bytes) + " bytes\n\n";
  text += "Areas the area list leaves out:\n";
  for (const std::string& name : report.leftOut)
    text += "  " + platform::OneLine(name) + "\n";
  if (report.leftOut.empty()) text += "  none\n";
  text += "\nWarnings:\n";
  for (const std::string& warning : report.warnings)
    text += "  " + platform::OneLine(warning) + "\n";
  if (report.warnings.empty()) text += "  none\n";
  // The verdict rests on the warnings alone: a single one is enough for exit code 65.
  text +=
      report.warnings.empty()
          ? "\nA --strict run would pass (exit code 0).\n"
          : "\nA --strict run would fail: each warning above fails it (exit code 65).\n";
  return text;
}

}  // namespace app
