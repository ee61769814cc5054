#include "support/dates.h"

#include "support/text.h"

namespace support {
namespace {

// Names are held in fields of 20 characters.
constexpr std::size_t kNameCapacity = 20;

constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

}  // namespace

DateNames::DateNames() {
  for (int d = 0; d < 7; ++d) day_names_[d] = Cap(kDayNames[d], kNameCapacity);
  for (int m = 0; m < 12; ++m) month_names_[m] = Cap(kMonthNames[m], kNameCapacity);
}

const std::string& DateNames::MonthName(uint8_t month) const {
  return (month >= 1 && month <= 12) ? month_names_[month - 1] : month_names_[0];
}

const std::string& DateNames::DayName(uint8_t day) const {
  return day <= 6 ? day_names_[day] : day_names_[0];
}

// The one names object of the process: made on first use (start-up calls
// CreateDateNames) and never released.
const DateNames& TheDateNames() {
  static const DateNames* const names = new DateNames();
  return *names;
}

void CreateDateNames() { TheDateNames(); }

// Fliegel and Van Flandern's day number. The arithmetic is 64-bit so that far
// years do not overflow; for every ordinary date the result is the 32-bit one.
int32_t JulianDay(int32_t month, int32_t day, int32_t year) {
  const int64_t a = month < 3 ? -1 : 0;
  const int64_t m = month, d = day, y = year;
  const int64_t j = d - 32075 + (1461 * (y + 4800 + a)) / 4 +
                    (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4;
  return static_cast<int32_t>(j);
}

// The inverse formula of the same authors.
CalendarDate JulianToDate(int32_t j) {
  int64_t l = static_cast<int64_t>(j) + 68569;
  const int64_t n = (4 * l) / 146097;
  l = l - (146097 * n + 3) / 4;
  const int64_t i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  const int64_t k = (80 * l) / 2447;
  const int64_t day = l - (2447 * k) / 80;
  l = k / 11;
  const int64_t month = k + 2 - 12 * l;
  const int64_t year = 100 * (n - 49) + i + l;
  return CalendarDate{static_cast<int32_t>(month), static_cast<int32_t>(day),
                      static_cast<int32_t>(year)};
}

// Day 0 of the Julian count was a Monday, so (j + 1) mod 7 is 0 on Sundays.
// This is the true weekday for every date, across every century rule.
int32_t WeekDay(int32_t j) {
  const int64_t w = (static_cast<int64_t>(j) + 1) % 7;
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

std::string LongDate(int32_t j, bool full_names, bool weekday) {
  const CalendarDate date = JulianToDate(j);
  const DateNames& names = TheDateNames();
  auto shape = [full_names](const std::string& name) {
    return full_names ? name : name.substr(0, 3);
  };
  std::string text = shape(names.MonthName(static_cast<uint8_t>(date.month))) + " " +
                     std::to_string(date.day) + ", " + std::to_string(date.year);
  if (weekday) text = shape(names.DayName(static_cast<uint8_t>(WeekDay(j)))) + " " + text;
  return Cap(std::move(text));
}

}  // namespace support
