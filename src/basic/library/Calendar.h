#pragma once
// Calendar arithmetic on Date values (days since 30 December 1899, time of day as the
// fraction). Before that day the serial is negative while the time still counts forward:
// -1.25 is 29 December 1899, 06:00.

#include <cstdint>
#include <string>

namespace basic::lib {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Dates run from 1 January 100 to 31 December 9999.
constexpr double minDateSerial = -657434.0;
constexpr double maxDateSerial = 2958465.99999;

DateParts splitDate(double serial);
// The calendar day of a serial (the whole part) and its time of day in whole seconds.
int64_t dayNumber(double serial);
int secondsOfDay(double serial);
// Joins a calendar day and seconds of the day; seconds outside 0..86399 roll into other days.
double joinDate(int64_t day, int64_t seconds);
// The serial of a date whose month and day may lie outside their ranges (month 14 is February
// of the next year, day 0 the last day of the previous month). Raises 5 outside the date range.
double serialOf(int64_t year, int64_t month, int64_t day);
int daysInMonth(int year, int month);

// 1..7 counted from `firstDay` (1 Sunday ... 7 Saturday; 0 means Sunday).
int weekdayOf(double serial, int firstDay);
// Week of the year: `firstWeek` 1 the week of 1 January, 2 the first with four days,
// 3 the first full week (0 means 1).
int weekOfYear(double serial, int firstDay, int firstWeek);
int dayOfYear(double serial);

// English names; month 1..12, weekday 1 (Sunday)..7.
std::string monthName(int month, bool abbreviate);
std::string weekdayName(int weekday, bool abbreviate);

// The current local date and time as a serial.
double nowSerial();

} // namespace basic::lib
