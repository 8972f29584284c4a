/*
 * Date serial arithmetic: dayNumber and secondsOfDay split a serial into its truncated day and the
 * absolute value of its fraction as whole seconds, joinDate puts the two back together, and
 * splitDate and the week helpers build on them.
 */
#include "basic/library/Calendar.h"

#include "basic/Convert.h"
#include "basic/Errors.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace basic::lib {

namespace {

const char* const monthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
const char* const dayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1 where plain division gives 0, so
// negative seconds borrow a whole day.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int64_t dayNumber(double serial) {
    return int64_t(std::trunc(serial));
}

int secondsOfDay(double serial) {
    double frac = std::fabs(serial - std::trunc(serial));
    int s = int(std::lround(frac * 86400.0));
    // Rounding can reach 86400 for a fraction just below 1; the clamp keeps the time inside the
    // same day.
    return s >= 86400 ? 86399 : s;
}

double joinDate(int64_t day, int64_t seconds) {
    // Seconds are normalised into 0..86399 first: day 5 with -3600 seconds becomes day 4 at 82800.
    // Negative days then subtract the time, so day -1 at 21600 seconds gives -1.25.
    day += floorDiv(seconds, 86400);
    seconds -= floorDiv(seconds, 86400) * 86400;
    double time = double(seconds) / 86400.0;
    return day < 0 ? double(day) - time : double(day) + time;
}

DateParts splitDate(double serial) {
    DateParts p;
    dateFromSerial(double(dayNumber(serial)), p.year, p.month, p.day);
    int s = secondsOfDay(serial);
    p.hour = s / 3600;
    p.minute = s / 60 % 60;
    p.second = s % 60;
    return p;
}

double serialOf(int64_t year, int64_t month, int64_t day) {
    // Months carry into the year before the range check: month 14 is February of the next year,
    // month 0 December of the previous; the day is then an offset from the 1st, so day 0 is the
    // previous month's last day.
    year += floorDiv(month - 1, 12);
    month -= floorDiv(month - 1, 12) * 12;
    if (year < 100 || year > 9999)
        raise(err::InvalidCall);
    double s = serialFromDate(int(year), int(month), 1) + double(day - 1);
    if (s < minDateSerial || s >= maxDateSerial + 1)
        raise(err::InvalidCall);
    return s;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int weekdayOf(double serial, int firstDay) {
    if (firstDay == 0)
        firstDay = 1;
    // Day 1 (31 December 1899) was a Sunday.
    int64_t sunday = ((dayNumber(serial) - 1) % 7 + 7) % 7; // 0 Sunday
    // Shifts the Sunday-based index so firstDay maps to 1: serial 0 is a Saturday (index 6), and
    // with firstDay 2 it gives 6.
    return int(((sunday + 1 - firstDay) % 7 + 7) % 7) + 1;
}

int dayOfYear(double serial) {
    DateParts p = splitDate(serial);
    return int(dayNumber(serial) - int64_t(serialFromDate(p.year, 1, 1))) + 1;
}

int weekOfYear(double serial, int firstDay, int firstWeek) {
    DateParts p = splitDate(serial);
    int64_t day = dayNumber(serial);
    for (int year = p.year; year >= p.year - 1; --year) {
        double jan1 = serialFromDate(year, 1, 1);
        int wd = weekdayOf(jan1, firstDay);
        // Week 1 begins on the first day of the week on or before 1 January, one week later when
        // that week has under four days in the year (firstWeek 2) or does not begin on 1 January
        // (firstWeek 3); earlier dates use the previous year's count.
        int64_t start = int64_t(jan1) - (wd - 1);
        if ((firstWeek == 2 && 8 - wd < 4) || (firstWeek == 3 && wd != 1))
            start += 7;
        if (day >= start)
            return int((day - start) / 7) + 1;
    }
    return 1;
}

std::string monthName(int month, bool abbreviate) {
    std::string n = monthNames[month - 1];
    return abbreviate ? n.substr(0, 3) : n;
}

std::string weekdayName(int weekday, bool abbreviate) {
    std::string n = dayNames[weekday - 1];
    return abbreviate ? n.substr(0, 3) : n;
}

double nowSerial() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int64_t day = int64_t(serialFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    return joinDate(day, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

} // namespace basic::lib
