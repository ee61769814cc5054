/*
 * One table ties each order to its settings letter and screen name; settings lines search it by
 * letter, the other lookups by order through Find.
 */
#include "app/sort_order.h"

namespace app {
namespace {

struct OrderName {
  SortOrder order;
  char letter;
  const char* screen_name;
};

constexpr OrderName kOrders[] = {
    {SortOrder::kName, 'N', "Name"},
    {SortOrder::kDate, 'D', "Date"},
    {SortOrder::kDownloads, 'T', "D/Ls"},
};

const OrderName* Find(SortOrder order) {
  for (const OrderName& o : kOrders) {
    if (o.order == order) return &o;
  }
  return nullptr;
}

}  // namespace

std::optional<SortOrder> SortOrderFromLine(std::string_view line) {
  // An empty view has no front() to read.
  if (line.empty()) return std::nullopt;
  for (const OrderName& o : kOrders) {
    // Case matters: "DATE" gives kDate, "date" nothing, so callers upper-case first.
    if (o.letter == line.front()) return o.order;
  }
  return std::nullopt;
}

char SortOrderLetter(SortOrder order) {
  const OrderName* o = Find(order);
  return o != nullptr ? o->letter : 'N';
}

const char* SortOrderScreenName(SortOrder order) {
  const OrderName* o = Find(order);
  return o != nullptr ? o->screen_name : "";
}

}  // namespace app
