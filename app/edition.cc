/*
 * Picks the encoder for a format and spells a day number and a sort key as text.
 */
#include "app/edition.h"

#include "support/dates.h"
#include "support/text.h"

namespace app {

std::unique_ptr<ListEncoder> MakeEditionEncoder(EditionFormat format) {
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
  // Reached by kText and by a value outside the enum, so the caller gets an encoder either way.
  return MakeTextEdition();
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
    // Any other character, not just one code, counts as sorting by name.
    default:
      return "name";
  }
}

}  // namespace app
