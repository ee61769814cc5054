// The order of a list's entries, as the settings file's fifth line names it.
// Everything that tells the orders apart goes through this header: the
// settings read the letter once, the status screen and the edition head show
// it, and the entry list builds its order key from it.
#ifndef WICKFOLD_APP_SORT_ORDER_H_
#define WICKFOLD_APP_SORT_ORDER_H_

#include <optional>
#include <string_view>

namespace app {

enum class SortOrder : unsigned char {
  kName,       // N: the name's bytes, unsigned, a prefix before a longer name
  kDate,       // D: year, month, day, as unsigned bytes
  kDownloads,  // T: times downloaded, a signed count
};

// The order a settings line names by its first letter (N, D or T, upper
// case only); nothing for any other line.
std::optional<SortOrder> SortOrderFromLine(std::string_view line);
// The order's letter: 'N', 'D' or 'T'.
char SortOrderLetter(SortOrder order);
// The status screen's name of the order ("Name", "Date", "D/Ls"); empty for
// a value that is none of the orders.
const char* SortOrderScreenName(SortOrder order);

}  // namespace app

#endif  // WICKFOLD_APP_SORT_ORDER_H_
