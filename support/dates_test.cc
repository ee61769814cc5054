/*
 * Checks the date arithmetic in three ways: against tables of known dates, by walking day after
 * day through whole calendar cycles, and against a second weekday formula where that one holds.
 * Dates mostly pass through JulianDay first, so an error there also shows in the weekday and text
 * tests. The rest covers the name lookups and the forms of a written date.
 */
#include "support/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace support {
namespace {

TEST(DatesTest, JulianDayAndBack) {
  struct Case {
    int32_t month, day, year, julian;
  };
  // The two 1900 rows are one day apart, so 1900 has no 29 February, while 2000 has one: both
  // century rules are covered.
  const std::vector<Case> cases = {
      {1, 1, 2000, 2451545},   {7, 4, 1991, 2448442}, {1, 1, 1980, 2444240},
      {2, 29, 2000, 2451604},  {3, 1, 1900, 2415080}, {2, 28, 1900, 2415079},
      {12, 31, 2099, 2488069}, {1, 1, 1, 1721426},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    EXPECT_EQ(JulianDay(c.month, c.day, c.year), c.julian);
    // Starts from the table's number and not from JulianDay's result, so that matching errors in
    // the two directions cannot cancel out.
    const CalendarDate back = JulianToDate(c.julian);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.year, c.year);
  }
}

TEST(DatesTest, EveryDayRoundTripsAndFollowsTheDayBefore) {
  // Day after day from 1 January 1 to 31 December 2400 and at far years whose
  // intermediate products no longer fit 32 bits.
  CalendarDate previous = JulianToDate(JulianDay(1, 1, 1));
  // The range is six cycles of 400 years, 146097 days each. ASSERT ends the walk at the first bad
  // day.
  for (int32_t j = JulianDay(1, 1, 1) + 1; j <= JulianDay(12, 31, 2400); ++j) {
    const CalendarDate d = JulianToDate(j);
    ASSERT_EQ(JulianDay(d.month, d.day, d.year), j);
    const bool next_day = d.day == previous.day + 1 && d.month == previous.month;
    const bool next_month =
        d.day == 1 &&
        (d.month == previous.month + 1 ||
         (d.month == 1 && previous.month == 12 && d.year == previous.year + 1));
    ASSERT_TRUE(next_day || next_month) << j;
    previous = d;
  }
  // For year 2000000, 1461 * (year + 4800) is 2,929,012,800, too large for int32_t, while the day
  // number of year 5000000, about 1.83 billion, still fits.
  for (int32_t year : {2000000, 5000000}) {
    const int32_t j = JulianDay(3, 1, year);
    const CalendarDate d = JulianToDate(j);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.year, year);
    EXPECT_EQ(JulianToDate(j - 1).month, 2);
  }
}

// The weekday day count without a century rule: right from 1 March 1900 to
// 28 February 2100 only.
int32_t ClassicWeekDay(int32_t j) {
  const CalendarDate d = JulianToDate(j);
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the year's end.
  const int32_t n = d.month <= 2
                        ? (153 * (d.month + 13)) / 5 + (1461 * (d.year - 1)) / 4 + d.day
                        : (153 * (d.month + 1)) / 5 + (1461 * d.year) / 4 + d.day;
  // For 4 July 1991, n is 244 + 727212 + 4 = 727460; less 621049 that is 106411, and the remainder
  // by 7 is 4, a Thursday.
  return std::abs(n - 621049) % 7;
}

TEST(DatesTest, WeekDay) {
  struct Case {
    int32_t month, day, year, weekday;
  };
  // ClassicWeekDay would give 2 for 1 March 2100, the day after a Sunday, so dates beyond its
  // range are pinned here by hand.
  const std::vector<Case> cases = {
      {7, 4, 1991, 4},  {1, 1, 2000, 6}, {2, 29, 2000, 2}, {12, 25, 1991, 3},
      {2, 28, 2100, 0}, {3, 1, 2100, 1}, {3, 1, 1900, 4},  {2, 28, 1900, 3},
      {1, 1, 1900, 1},  {1, 1, 2101, 6}, {1, 1, 1, 1},     {10, 15, 1582, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WeekDay(JulianDay(c.month, c.day, c.year)), c.weekday)
        << c.year << "-" << c.month << "-" << c.day;
  }
  for (int32_t j = JulianDay(3, 1, 1900); j <= JulianDay(2, 28, 2100); ++j) {
    ASSERT_EQ(WeekDay(j), ClassicWeekDay(j)) << j;
  }
  // Seven days on, the same weekday, even at the ends of the number range.
  for (int32_t j : {-2147483647 - 1 + 7, -1, 0, 2147483647 - 7}) {
    // The highest start value leaves just enough room to add 7 without overflow. The lowest has a
    // remainder of -1 inside WeekDay, which must come out as 6.
    EXPECT_EQ(WeekDay(j), WeekDay(j + 7));
    EXPECT_GE(WeekDay(j), 0);
    EXPECT_LE(WeekDay(j), 6);
  }
}

TEST(DatesTest, NamesOutsideTheRangeFallBackToTheFirst) {
  const DateNames& names = TheDateNames();
  EXPECT_EQ(names.MonthName(1), "January");
  EXPECT_EQ(names.MonthName(9), "September");
  EXPECT_EQ(names.MonthName(12), "December");
  EXPECT_EQ(names.MonthName(0), "January");
  EXPECT_EQ(names.MonthName(13), "January");
  EXPECT_EQ(names.DayName(0), "Sunday");
  EXPECT_EQ(names.DayName(6), "Saturday");
  EXPECT_EQ(names.DayName(7), "Sunday");
  EXPECT_EQ(names.DayName(255), "Sunday");
  CreateDateNames();
  EXPECT_EQ(&TheDateNames(), &names);  // one object for the whole process
}

TEST(DatesTest, LongDateForms) {
  struct Case {
    int32_t month, day, year;
    bool full, weekday;
    std::string expected;
  };
  // "May" reads the same short or full, and 1 March 2100 must come out as a Monday although a
  // plain four-year leap rule would say Tuesday.
  const std::vector<Case> cases = {
      {7, 4, 1991, true, true, "Thursday July 4, 1991"},
      {7, 4, 1991, true, false, "July 4, 1991"},
      {7, 4, 1991, false, true, "Thu Jul 4, 1991"},
      {7, 4, 1991, false, false, "Jul 4, 1991"},
      {12, 25, 1991, true, true, "Wednesday December 25, 1991"},
      {9, 17, 1997, false, true, "Wed Sep 17, 1997"},
      {5, 31, 1995, false, false, "May 31, 1995"},
      {3, 1, 2100, true, true, "Monday March 1, 2100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongDate(JulianDay(c.month, c.day, c.year), c.full, c.weekday), c.expected);
  }
}

}  // namespace
}  // namespace support
