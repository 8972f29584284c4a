// Date and time functions of the runtime library: the clock, calendar arithmetic by interval,
// building dates from parts and taking them apart, and the names of months and days.

#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/Calendar.h"
#include "basic/library/Format.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

namespace basic {

namespace {

using lib::DateParts;
using lib::given;

// Intervals are matched after lower-casing, so "YYYY" selects the same branch as "yyyy"; the cast
// keeps std::tolower from seeing negative chars.
std::string lowerText(const Value& v) {
    std::string s = toStr(v);
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A date argument: a Date, a number of days or a text that reads as a date.
double dateArg(const Value& v) {
    return toDate(v);
}

// The firstdayofweek argument: 0 (system: Sunday) or 1..7.
int firstDayArg(const Value* a, int argc, int i) {
    // 0 stands for the system setting and comes back as 1 (Sunday), so callers only see 1..7;
    // anything outside 0..7 raises error 5.
    int32_t d = lib::longArg(a, argc, i, 1);
    if (d < 0 || d > 7)
        raise(err::InvalidCall);
    return d == 0 ? 1 : d;
}

int firstWeekArg(const Value* a, int argc, int i) {
    int32_t w = lib::longArg(a, argc, i, 1);
    if (w < 0 || w > 3)
        raise(err::InvalidCall);
    return w == 0 ? 1 : w;
}

double checked(double serial) {
    // A negated range test, so a NaN serial raises too; the whole last day is admitted, up to but
    // excluding maxDateSerial + 1.
    if (!(serial >= lib::minDateSerial && serial < lib::maxDateSerial + 1))
        raise(err::InvalidCall);
    return serial;
}

double addMonths(double serial, int64_t months) {
    DateParts p = lib::splitDate(serial);
    // Months are counted on one line from year 0: 31 January 2023 plus 1 gives 2023*12 + 1, so
    // year 2023 and month 2.
    int64_t total = int64_t(p.year) * 12 + (p.month - 1) + months;
    int64_t year = total / 12, month = total % 12 + 1;
    if (year < 100 || year > 9999)
        raise(err::InvalidCall);
    // The day is clamped to the target month's length, so that example lands on 28 February; the
    // original time of day is joined back on afterwards.
    int day = std::min(p.day, lib::daysInMonth(int(year), int(month)));
    double date = lib::serialOf(year, month, day);
    return lib::joinDate(int64_t(date), lib::secondsOfDay(serial));
}

double dateAdd(const std::string& interval, double n, double serial) {
    // More intervals than seconds between the first and the last date leave the range anyway.
    if (!(std::fabs(n) < 1e12))
        raise(err::InvalidCall);
    // Fractional counts are truncated toward zero (1.9 adds 1, -1.9 subtracts 1); the 1e12 bound
    // above keeps 3600 * k inside int64_t.
    int64_t k = int64_t(std::trunc(n));
    int64_t day = lib::dayNumber(serial);
    int64_t secs = lib::secondsOfDay(serial);
    if (interval == "yyyy")
        return addMonths(serial, k * 12);
    if (interval == "q")
        return addMonths(serial, k * 3);
    if (interval == "m")
        return addMonths(serial, k);
    // "y", "d" and "w" all move by single days; only "ww" moves by weeks.
    if (interval == "y" || interval == "d" || interval == "w")
        return checked(lib::joinDate(day + k, secs));
    if (interval == "ww")
        return checked(lib::joinDate(day + 7 * k, secs));
    // joinDate carries the seconds into whole days: day 5 at 00:30 minus one hour is -1800
    // seconds, which becomes day 4 at 23:30.
    if (interval == "h")
        return checked(lib::joinDate(day, secs + 3600 * k));
    if (interval == "n")
        return checked(lib::joinDate(day, secs + 60 * k));
    if (interval == "s")
        return checked(lib::joinDate(day, secs + k));
    raise(err::InvalidCall);
}

// Seconds on one time line, also before 30 December 1899.
int64_t timeline(double serial) {
    // Because time counts forward inside negative days too, this rises steadily across 30 December
    // 1899: day -1 at 23:30 is -1800 and day 0 at 00:30 is 1800.
    return lib::dayNumber(serial) * 86400 + lib::secondsOfDay(serial);
}

int64_t floorDiv(int64_t a, int64_t b) {
    // Floor division makes hour and minute differences count boundaries crossed even below zero:
    // from -1800 to 1800 seconds is 0 minus -1, one hour, where truncation would give 0.
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t dateDiff(const std::string& interval, double d1, double d2, int firstDay) {
    DateParts p1 = lib::splitDate(d1), p2 = lib::splitDate(d2);
    int64_t day1 = lib::dayNumber(d1), day2 = lib::dayNumber(d2);
    // Calendar intervals compare only year, quarter or month numbers, so 31 December 2023 to 1
    // January 2024 is 1 year; a later d1 gives a negative count.
    if (interval == "yyyy")
        return p2.year - p1.year;
    if (interval == "q")
        return (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3);
    if (interval == "m")
        return (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month);
    if (interval == "y" || interval == "d")
        return day2 - day1;
    if (interval == "w") // whole weeks between the two days
        return (day2 - day1) / 7;
    if (interval == "ww") { // first days of the week crossed
        // Each day is moved back to the start of its week, so the difference is an exact multiple
        // of 7 and counts week starts crossed.
        int64_t start1 = day1 - (lib::weekdayOf(d1, firstDay) - 1);
        int64_t start2 = day2 - (lib::weekdayOf(d2, firstDay) - 1);
        return (start2 - start1) / 7;
    }
    if (interval == "h")
        return floorDiv(timeline(d2), 3600) - floorDiv(timeline(d1), 3600);
    if (interval == "n")
        return floorDiv(timeline(d2), 60) - floorDiv(timeline(d1), 60);
    if (interval == "s")
        return timeline(d2) - timeline(d1);
    raise(err::InvalidCall);
}

int32_t datePart(const std::string& interval, double d, int firstDay, int firstWeek) {
    DateParts p = lib::splitDate(d);
    if (interval == "yyyy")
        return p.year;
    if (interval == "q")
        return (p.month - 1) / 3 + 1;
    if (interval == "m")
        return p.month;
    if (interval == "y")
        return lib::dayOfYear(d);
    if (interval == "d")
        return p.day;
    if (interval == "w")
        return lib::weekdayOf(d, firstDay);
    if (interval == "ww")
        return lib::weekOfYear(d, firstDay, firstWeek);
    if (interval == "h")
        return p.hour;
    if (interval == "n")
        return p.minute;
    if (interval == "s")
        return p.second;
    raise(err::InvalidCall);
}

// Year, Month, Hour...: one part of a date, Null for Null.
void datePartFunction(BuiltinRegistry& r, const char* name, int DateParts::*field) {
    // The pointer to member picks which DateParts field this builtin returns; a Null argument is
    // handed back unchanged.
    r.add(name, 1, 1, VType::Empty, [field](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        DateParts p = lib::splitDate(dateArg(a[0]));
        return Value::integer(p.*field);
    });
}

int64_t wholeArg(const Value& v) {
    if (v.t == VType::Null)
        raise(err::InvalidUseOfNull);
    // nearbyint uses the current rounding mode, by default half to even, so 2.5 becomes 2; the
    // 1e12 bound raises Overflow before the callers' multiplications by 3600 or 60 could leave
    // int64_t.
    double d = std::nearbyint(toDouble(v));
    if (!(std::fabs(d) < 1e12))
        raise(err::Overflow);
    return int64_t(d);
}

} // namespace

void registerDateFunctions(BuiltinRegistry& r) {
    r.add("Now", 0, 0, VType::Date,
          [](BasicVm&, Value*, int) { return Value::date(lib::nowSerial()); });
    r.add("Date", 0, 0, VType::Date, [](BasicVm&, Value*, int) {
        return Value::date(double(lib::dayNumber(lib::nowSerial())));
    });
    r.add("Time", 0, 0, VType::Date, [](BasicVm&, Value*, int) {
        return Value::date(lib::secondsOfDay(lib::nowSerial()) / 86400.0);
    });
    r.add("Date$", 0, 0, VType::String, [](BasicVm&, Value*, int) {
        return Value::str(lib::formatDatePattern(lib::nowSerial(), "mm-dd-yyyy"));
    });
    r.add("Time$", 0, 0, VType::String, [](BasicVm&, Value*, int) {
        return Value::str(lib::formatDatePattern(lib::nowSerial(), "hh:nn:ss"));
    });
    r.add("Timer", 0, 0, VType::Single, [](BasicVm&, Value*, int) {
        using namespace std::chrono;
        auto now = system_clock::now();
        std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        // Local seconds since midnight plus the milliseconds of the same clock reading; as a float
        // above 65536 the value moves in steps of 2^-7 (about 0.008), so the milliseconds are
        // rounded.
        double fraction =
            double(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) / 1000.0;
        return Value::single(
            float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction));
    });

    r.add("DateAdd", 3, 3, VType::Date, [](BasicVm&, Value* a, int) {
        // Unlike DateDiff and DatePart, a Null count or date raises Invalid use of Null rather
        // than returning Null.
        if (a[1].t == VType::Null || a[2].t == VType::Null)
            raise(err::InvalidUseOfNull);
        return Value::date(dateAdd(lowerText(a[0]), toDouble(a[1]), dateArg(a[2])));
    });
    r.add("DateDiff", 3, 5, VType::Empty, [](BasicVm&, Value* a, int argc) {
        std::string interval = lowerText(a[0]);
        int firstDay = firstDayArg(a, argc, 3);
        // Both optional arguments are range-checked before the Null test, so a bad firstdayofweek
        // raises even when a date is Null.
        firstWeekArg(a, argc, 4);
        if (a[1].t == VType::Null || a[2].t == VType::Null)
            return Value::null();
        int64_t n = dateDiff(interval, dateArg(a[1]), dateArg(a[2]), firstDay);
        // The count must fit a Long: seconds across the whole date range, about 3e11, raise
        // Overflow.
        if (n < INT32_MIN || n > INT32_MAX)
            raise(err::Overflow);
        return Value::lng(int32_t(n));
    });
    r.add("DatePart", 2, 4, VType::Empty, [](BasicVm&, Value* a, int argc) {
        std::string interval = lowerText(a[0]);
        int firstDay = firstDayArg(a, argc, 2);
        int firstWeek = firstWeekArg(a, argc, 3);
        if (a[1].t == VType::Null)
            return Value::null();
        return Value::integer(datePart(interval, dateArg(a[1]), firstDay, firstWeek));
    });
    r.add("DateSerial", 3, 3, VType::Date, [](BasicVm&, Value* a, int) {
        int64_t year = wholeArg(a[0]);
        // Two-digit years: 0-29 are 2000-2029, 30-99 are 1930-1999.
        if (year >= 0 && year < 30)
            year += 2000;
        else if (year >= 30 && year < 100)
            year += 1900;
        // serialOf carries out-of-range months and days: DateSerial(24, 14, 0) windows the year to
        // 2024, month 14 becomes February 2025 and day 0 then gives 31 January 2025.
        return Value::date(lib::serialOf(year, wholeArg(a[1]), wholeArg(a[2])));
    });
    r.add("TimeSerial", 3, 3, VType::Date, [](BasicVm&, Value* a, int) {
        // Negative totals roll back into day -1 with the time counted forward: TimeSerial(-1, 0,
        // 0) is -3600 seconds, day -1 at 23:00, a serial of about -1.958.
        int64_t secs = wholeArg(a[0]) * 3600 + wholeArg(a[1]) * 60 + wholeArg(a[2]);
        return Value::date(checked(lib::joinDate(0, secs)));
    });
    r.add("DateValue", 1, 1, VType::Date, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            raise(err::InvalidUseOfNull);
        // Truncation keeps the day of a negative serial as well, since its time lies in the
        // fraction: -1.25 gives -1.
        return Value::date(double(lib::dayNumber(dateArg(a[0]))));
    });
    r.add("TimeValue", 1, 1, VType::Date, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            raise(err::InvalidUseOfNull);
        return Value::date(lib::secondsOfDay(dateArg(a[0])) / 86400.0);
    });
    datePartFunction(r, "Year", &DateParts::year);
    datePartFunction(r, "Month", &DateParts::month);
    datePartFunction(r, "Day", &DateParts::day);
    datePartFunction(r, "Hour", &DateParts::hour);
    datePartFunction(r, "Minute", &DateParts::minute);
    datePartFunction(r, "Second", &DateParts::second);
    r.add("Weekday", 1, 2, VType::Empty, [](BasicVm&, Value* a, int argc) {
        int firstDay = firstDayArg(a, argc, 1);
        if (a[0].t == VType::Null)
            return a[0];
        return Value::integer(lib::weekdayOf(dateArg(a[0]), firstDay));
    });
    r.add("MonthName", 1, 2, VType::String, [](BasicVm&, Value* a, int argc) {
        int32_t m = toLong(a[0]);
        if (m < 1 || m > 12)
            raise(err::InvalidCall);
        // Abbreviation needs the second argument present and true; the short form is the first
        // three letters.
        return Value::str(lib::monthName(m, given(a, argc, 1) && toBool(a[1])));
    });
    r.add("WeekdayName", 1, 3, VType::String, [](BasicVm&, Value* a, int argc) {
        int32_t w = toLong(a[0]);
        int firstDay = firstDayArg(a, argc, 2);
        if (w < 1 || w > 7)
            raise(err::InvalidCall);
        // Day w of a week that starts on firstDay.
        int sunday = (w - 1 + firstDay - 1) % 7 + 1;
        // Turns position w of a week starting on firstDay into the Sunday-based number: w 1 with
        // firstDay 2 gives 2 (Monday), and w 7 with firstDay 2 gives 1 (Sunday).
        return Value::str(lib::weekdayName(sunday, given(a, argc, 1) && toBool(a[1])));
    });
}

} // namespace basic
