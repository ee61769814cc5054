// Calendar dates as Julian day numbers, and the English names of months and
// weekdays.
#ifndef WICKFOLD_SUPPORT_DATES_H_
#define WICKFOLD_SUPPORT_DATES_H_

#include <cstdint>
#include <string>

namespace support {

struct CalendarDate {
  int32_t month = 1;
  int32_t day = 1;
  int32_t year = 1980;
};

class DateNames {
 public:
  DateNames();
  // Month 1..12; "January" for any other value (only the low 8 bits count).
  const std::string& MonthName(uint8_t month) const;
  // Day 0 (Sunday)..6; "Sunday" for any other value.
  const std::string& DayName(uint8_t day) const;

 private:
  std::string month_names_[12];
  std::string day_names_[7];
};

// Creates the single names object (start-up); TheDateNames reads it.
void CreateDateNames();
const DateNames& TheDateNames();

int32_t JulianDay(int32_t month, int32_t day, int32_t year);
CalendarDate JulianToDate(int32_t j);
// 0 Sunday .. 6 Saturday.
int32_t WeekDay(int32_t j);
std::string LongDate(int32_t j, bool full_names, bool weekday);

}  // namespace support

#endif  // WICKFOLD_SUPPORT_DATES_H_
