#pragma once
// The date-time value shared by every part of the suite: days since
// 30 December 1899, the fraction being the time of day. Scripts and the
// automation objects see the same number, so it stays a plain double.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct DateTime {
    double value = 0.0;

    friend bool operator==(DateTime a, DateTime b) = default;
};

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Calendar range the suite accepts: 1 January 100 to 31 December 9999.
bool isValidDate(int year, int month, int day);
bool isValidTime(int hour, int minute, int second, int millisecond = 0);
int daysInMonth(int year, int month);

// Callers check the parts with isValidDate/isValidTime first.
DateTime encodeDateTime(const DateTimeParts& parts);
DateTimeParts decodeDateTime(DateTime value);

// A monotonic count of milliseconds on the same origin. For values before the
// origin the fraction is the time of day counted forwards, as the classic
// encoding has it: -1.25 is 29 December 1899, 06:00.
std::int64_t toMilliseconds(DateTime value);
DateTime fromMilliseconds(std::int64_t ms);

// 1 = Sunday … 7 = Saturday.
int dayOfWeek(DateTime value);

// The task file's fixed form: "6/9/1998 3:5:7 PM" (no leading zeros, four-digit
// year, 12-hour clock, milliseconds dropped), independent of any locale.
std::string formatTaskFileDateTime(DateTime value);

struct DateTimeParseError {
    std::string expected;
};
// Reads the task file's form; also accepts leading zeros and runs of the same
// separator. Anything else is an error that says what was expected.
std::optional<DateTime> parseTaskFileDateTime(std::string_view text,
                                              DateTimeParseError* error = nullptr);

// The short date "mm/dd/yyyy" that the programs show and log.
std::string formatShortDate(DateTime value);
// The long time the programs show and log: "h:mm:ss AM".
std::string formatLongTime(DateTime value);
// Log lines and status messages: "06/09/1998 3:05:07 PM".
std::string formatStandardDateTime(DateTime value);

} // namespace zk
