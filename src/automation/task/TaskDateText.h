#pragma once
// The date and time texts of a Task object. The object keeps its launch date and time as
// texts in this machine's short forms: the date as "m/d/yyyy", the time as "h:mm:ss AM".

#include "taskmodel/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::automation {

// "m/d/yyyy"; the month and day may have one or two digits.
std::optional<DateTime> parseShortDate(std::string_view text);
// "h:mm:ss", "h:mm" or "h", each optionally followed by AM or PM (any case); without a
// marker the hour counts on the 24-hour clock. The result is the time of day alone.
std::optional<DateTime> parseTimeOfDay(std::string_view text);

std::string formatObjectShortDate(DateTime value); // "1/5/1999"
// The date and time as one text: the short date, a blank and the long time, the time left
// out at exactly midnight.
std::string formatDateAndTime(DateTime value);

// The moment that a launch date text and a launch time text name together. The date is the
// date text up to its first blank; the time is the time text, or when that is empty the rest
// of the date text, or midnight when both are empty.
std::optional<DateTime> launchMoment(std::string_view dateText, std::string_view timeText);

// Reads a task data launch line: split at the first blank into a date and a time, so that
// both "1/5/1999 3:4:5 PM" and "01/05/1999 03:04:05 PM" read; a missing time is midnight.
struct LaunchTexts {
    std::string date; // short date
    std::string time; // long time
};
// Throws AutomationError naming the date or time that does not convert.
LaunchTexts readLaunchLine(std::string_view line);

} // namespace zk::automation
