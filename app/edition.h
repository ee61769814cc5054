// Editions of the file list: encoders of the parts the layout makes
// (list_layout.h). The text edition is the list itself; the others show the
// same content in UTF-8 text, as a web page or as a JSON document, all
// written through the list file (list_file.h).
#ifndef WICKFOLD_APP_EDITION_H_
#define WICKFOLD_APP_EDITION_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/list_layout.h"
#include "app/options.h"

namespace app {

std::unique_ptr<ListEncoder> MakeEditionEncoder(EditionFormat format);
std::unique_ptr<ListEncoder> MakeTextEdition();
std::unique_ptr<ListEncoder> MakeUtf8Edition();
std::unique_ptr<ListEncoder> MakeHtmlEdition();
// The web page with its areas waiting in `spool` (taken over; nullptr: in
// memory) until the index is written.
std::unique_ptr<ListEncoder> MakeHtmlEdition(std::FILE* spool);
std::unique_ptr<ListEncoder> MakeJsonEdition();

// A Julian day as an ISO 8601 date, YYYY-MM-DD.
std::string IsoDate(int32_t julian);
// The sort key's name ("name", "date", "downloads").
std::string SortKeyName(char sortType);

}  // namespace app

#endif  // WICKFOLD_APP_EDITION_H_
