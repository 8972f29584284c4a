/*
 * Converts between the double day count and calendar parts through an exact count of milliseconds.
 * toMilliseconds and fromMilliseconds bridge the double and the integer count. daysFromCivil and
 * civilFromDays map day numbers to Gregorian dates relative to 1970-01-01, shifted by kOriginDays
 * to the 1899-12-30 origin. Decoding, the weekday and every formatter go through toMilliseconds
 * and then floor division, so values before the origin land on the right day. The parser splits
 * the task file's text into fields, checks each one and encodes the result.
 */
#include "taskmodel/DateTime.h"

#include "taskmodel/Decimal.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace zk {
namespace {

// Days from 1 March of year 0 based civil calendar to 1970-01-01 (proleptic
// Gregorian); the usual branch-free conversion.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from 1 March puts a leap day at the end of its year: January and February
    // belong to the year before.
    y -= m <= 2;
    // Floor division by 400 for negative years, so each 400-year era is whole.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0, and 1 January (m=1) gives
    // (153*10+2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days; 719468 is the day number of 1970-01-01 counted from 0000-03-01, so
    // the result is relative to 1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // The inverse of daysFromCivil: z counts days from 1970-01-01, and the same March-based era
    // arithmetic runs backwards.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // A January or February date belongs to the following civil year.
    year = static_cast<int>(y + (month <= 2));
}

// A constant expression, so that dates computed while other files initialise read it set.
constexpr std::int64_t kOriginDays = daysFromCivil(1899, 12, 30);

// Rounds towards minus infinity: floorDiv(-1, 86400000) is -1 where plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

bool isValidDate(int year, int month, int day) {
    // Years run from 100 to 9999. daysInMonth is reached only after the month has passed its 1 to
    // 12 check, because it indexes the table by month.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

bool isValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           millisecond >= 0 && millisecond < 1000;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 1900 is not a leap year, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

DateTime encodeDateTime(const DateTimeParts& p) {
    // Expects checked parts. For example, 31 Dec 1899 12:00 gives day 1 and 43,200,000 ms, which
    // encodes as 1.5.
    const std::int64_t day =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kOriginDays;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 +
        p.millisecond;
    return fromMilliseconds(day * kMillisecondsPerDay + ms);
}

std::int64_t toMilliseconds(DateTime value) {
    // Splits off the whole days by truncating towards zero; the fraction's magnitude is the time
    // of day. For -1.25: whole -1, time 21,600,000, so the result is -64,800,000, which is 06:00
    // on day -1.
    const double whole = std::trunc(value.value);
    auto day = static_cast<std::int64_t>(whole);
    auto time = static_cast<std::int64_t>(
        std::llround(std::fabs(value.value - whole) * kMillisecondsPerDay));
    // Rounding example: 0.9999999999 rounds its time to 86,400,000, which becomes day 1 at 0 ms;
    // for a negative value the day steps down instead.
    if (time >= kMillisecondsPerDay) { // rounding reached the next midnight
        time -= kMillisecondsPerDay;
        day += value.value < 0 ? -1 : 1;
    }
    return day * kMillisecondsPerDay + time;
}

DateTime fromMilliseconds(std::int64_t ms) {
    // Floor division keeps time within 0 to one day. -64,800,000 gives day -1 and fraction 0.25,
    // and subtracting the fraction yields -1.25 again.
    const std::int64_t day = floorDiv(ms, kMillisecondsPerDay);
    const std::int64_t time = ms - day * kMillisecondsPerDay;
    const double fraction = static_cast<double>(time) / kMillisecondsPerDay;
    return DateTime{day >= 0 ? static_cast<double>(day) + fraction
                             : static_cast<double>(day) - fraction};
}

DateTimeParts decodeDateTime(DateTime value) {
    const std::int64_t ms = toMilliseconds(value);
    const std::int64_t day = floorDiv(ms, kMillisecondsPerDay);
    std::int64_t time = ms - day * kMillisecondsPerDay;
    DateTimeParts p;
    civilFromDays(day + kOriginDays, p.year, p.month, p.day);
    // Peels off milliseconds, seconds and minutes in turn; what is left is the hour, 0 to 23.
    p.millisecond = static_cast<int>(time % 1000);
    time /= 1000;
    p.second = static_cast<int>(time % 60);
    time /= 60;
    p.minute = static_cast<int>(time % 60);
    p.hour = static_cast<int>(time / 60);
    return p;
}

int dayOfWeek(DateTime value) {
    const std::int64_t day = floorDiv(toMilliseconds(value), kMillisecondsPerDay);
    // Day 0 of the origin was a Saturday.
    return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
}

namespace {

int hour12(int hour) {
    // 0 shows as 12 (midnight), and 13 shows as 1.
    return hour % 12 == 0 ? 12 : hour % 12;
}
const char* marker(int hour) {
    return hour < 12 ? "AM" : "PM";
}

} // namespace

std::string formatTaskFileDateTime(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    char buffer[48];
    // No zero padding except the four-digit year, so the text stays in the task file's form.
    std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%d:%d %s", p.month, p.day, p.year,
                  hour12(p.hour), p.minute, p.second, marker(p.hour));
    return buffer;
}

std::string formatShortDate(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", p.month, p.day, p.year);
    return buffer;
}

std::string formatLongTime(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12(p.hour), p.minute, p.second,
                  marker(p.hour));
    return buffer;
}

std::string formatStandardDateTime(DateTime value) { return formatShortDate(value) + " " + formatLongTime(value); }

std::optional<DateTime> parseTaskFileDateTime(std::string_view text, DateTimeParseError* error) {
    // The expected form is recorded only when the caller passed an error object.
    auto fail = [&](std::string expected) -> std::optional<DateTime> {
        if (error)
            error->expected = std::move(expected);
        return std::nullopt;
    };
    constexpr std::string_view kForm = "a date and time as M/D/YYYY H:M:S AM or PM";
    // The classic reader took at most 31 characters; a longer line is not a date.
    if (text.size() > 31)
        return fail(std::string(kForm) + " (at most 31 characters)");

    // Split at '/', '/', ' ', ':', ':', ' ', ' '; a run of one separator counts as one.
    static constexpr char separators[] = {'/', '/', ' ', ':', ':', ' ', ' '};
    // Each separator is searched for from pos, and find_first_not_of then skips a run of it:
    // "6//9/1998" splits into "6", "9" and so on. An empty field, as in "/9/…", later fails
    // parseDecimal.
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    for (char separator : separators) {
        const std::size_t at = text.find(separator, pos);
        if (at == std::string_view::npos)
            break;
        fields.push_back(text.substr(pos, at - pos));
        pos = text.find_first_not_of(separator, at);
        if (pos == std::string_view::npos)
            pos = text.size();
    }
    // Six fields means everything up to the seconds was found. A seventh blank was found only when
    // text follows the AM/PM marker. In "6/9/1998 3:5:7 PM" the last blank search fails, so the
    // sixth field is "7" and "PM" is pushed as the rest.
    if (fields.size() < 6)
        return fail(std::string(kForm));
    // The marker runs to the next blank, or to the end of the line.
    if (fields.size() == 7) {
        if (text.substr(pos).find_first_not_of(' ') != std::string_view::npos)
            return fail(std::string(kForm) + ", with nothing after the AM or PM");
    } else {
        fields.push_back(text.substr(pos));
    }

    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        // parseDecimal takes leading zeros such as "07" but rejects "+7", " 7" and empty fields.
        const auto n = parseDecimal(fields[static_cast<std::size_t>(i)]);
        if (!n)
            return fail(std::string(kForm) + " (a field is not a decimal number)");
        numbers[i] = *n;
    }
    const std::string_view mark = fields[6];
    if (mark != "AM" && mark != "PM")
        return fail(std::string(kForm) + " (AM or PM at the end)");
    int hour = numbers[3];
    if (hour < 0 || hour > 12)
        return fail(std::string(kForm) + " (an hour from 0 to 12)");
    // 12 AM is hour 0, 12 PM stays 12, and 3 PM becomes 15. An hour of 0 is taken as written: 0 AM
    // is 0 and 0 PM becomes 12.
    if (mark == "AM" && hour == 12)
        hour = 0;
    else if (mark == "PM" && hour != 12)
        hour += 12;
    // The fields are written as month, day, year, but the parts are ordered year, month, day;
    // milliseconds are always 0.
    const DateTimeParts parts{numbers[2], numbers[0], numbers[1], hour, numbers[4], numbers[5], 0};
    if (!isValidDate(parts.year, parts.month, parts.day))
        return fail(std::string(kForm) + " (a date that exists)");
    if (!isValidTime(parts.hour, parts.minute, parts.second))
        return fail(std::string(kForm) + " (minutes and seconds below 60)");
    return encodeDateTime(parts);
}

} // namespace zk
