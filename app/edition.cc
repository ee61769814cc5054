#include "app/edition.h"

#include "app/list_layout.h"
#include "platform/text_file.h"
#include "support/dates.h"
#include "support/text.h"

namespace app {

std::unique_ptr<EditionWriter> MakeEditionWriter(EditionFormat format) {
  switch (format) {
    case EditionFormat::kUtf8:
      return MakeUtf8Edition();
    case EditionFormat::kHtml:
      return MakeHtmlEdition();
    case EditionFormat::kJson:
      return MakeJsonEdition();
    case EditionFormat::kText:
      break;
  }
  return MakeTextEdition();
}

std::string DateLine(int32_t today) {
  return support::PadCentre("List created on " + support::LongDate(today, true, true), 78,
                            ' ');
}

std::string NewFilesLine(int32_t since) {
  return support::PadCentre(
      "New files dated " + support::LongDate(since, true, true) + " or later", 78, ' ');
}

std::vector<std::string> BoxLines(const std::string& text) {
  const std::string rule(text.size() + 2, '\xC4');  // ─
  return {"  \xD6" + rule + "\xB7",                 // ╓ ╖
          "  \xBA " + text + " \xBA",               // ║ ║
          "  \xD3" + rule + "\xBD"};                // ╙ ╜
}

std::vector<std::string> ColumnHeadingLines() {
  return {" Filename   St  Size     Date    D/L  Description", std::string(78, '-')};
}

std::vector<std::string> EntryLines(const FileEntry& e) {
  std::string first = support::PadRight(e.name, 15, ' ');
  if (e.status != 0) first[13] = '+';
  first += support::NumberInWidth(e.sizeBytes, 8);
  first += ' ';
  first += DateText(e.year, e.month, e.day);
  first += support::NumberInWidth(e.downloads, 5);
  first += ' ';
  first += e.description;
  std::vector<std::string> lines = {first};
  if (!e.extra1.empty()) lines.push_back("  " + e.extra1);
  if (!e.extra2.empty()) lines.push_back("  " + e.extra2);
  return lines;
}

std::string AreaTotalsLine(int32_t files, int64_t bytes) {
  return "> " + support::CountWithNoun(files, "file") + " using " +
         support::NumberWithCommas(bytes) + " bytes in this area.";
}

std::string GrandTotalText(int32_t files, int64_t bytes) {
  return support::PadCentre("For a total of " + support::NumberWithCommas(files) +
                                " files using " + support::NumberWithCommas(bytes) +
                                " bytes",
                            73, ' ');
}

std::vector<std::string> ClosingLines() {
  return {support::PadCentre(CompiledWithLine(), 78, ' '),
          support::PadCentre(kCreditLine1, 78, ' '),
          support::PadCentre(kCreditLine2, 78, ' ')};
}

std::vector<std::string> OperatorTextLines(const std::string& name) {
  std::vector<std::string> lines;
  if (name.empty()) return lines;
  platform::TextReader reader;
  if (reader.Open(name) != 0) return lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();
  return lines;
}

std::string IsoDate(int32_t julian) {
  const support::CalendarDate date = support::JulianToDate(julian);
  return support::ZeroPadded(date.year, 4) + "-" + support::ZeroPadded(date.month, 2) +
         "-" + support::ZeroPadded(date.day, 2);
}

std::string SortKeyName(char sortType) {
  switch (sortType) {
    case 'D':
      return "date";
    case 'T':
      return "downloads";
    default:
      return "name";
  }
}

}  // namespace app
