/*
 * Parses and formats the Task object's date and time texts: the short date "m/d/yyyy", the time of
 * day with an optional AM/PM marker, and the launch line that joins them. Each text is split on
 * its separator, each field must be plain digits within a width, and isValidDate or isValidTime
 * then checks the values before encodeDateTime builds the DateTime. launchMoment and
 * readLaunchLine both use firstWord to split at the first blank. launchMoment gives nullopt on a
 * failure, while readLaunchLine throws AutomationError and returns the texts in normalised form.
 */
#include "automation/task/TaskDateText.h"

#include "automation/AutomationObject.h"
#include "taskmodel/Decimal.h"

#include <cctype>
#include <vector>

namespace zk::automation {

namespace {

// Only spaces are stripped here; tabs stay and then fail the digit checks.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// For example, "1/5/1999" gives "1", "5", "1999"; an empty text gives one empty field; a trailing
// separator gives an empty last field, which digitsOf rejects.
std::vector<std::string_view> fieldsOf(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
        text.remove_prefix(at + 1);
    }
}

// One or two digits (four for a year): the short forms never carry a sign.
std::optional<int> digitsOf(std::string_view field, std::size_t maxDigits) {
    if (field.empty() || field.size() > maxDigits)
        return std::nullopt;
    for (char c : field)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return parseDecimal(field);
}

// Only `a` is uppercased, so `b` must already be uppercase, as "AM" and "PM" are.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// For example, "  1/5/1999  3:04 PM " returns "1/5/1999" and sets *rest to "3:04 PM". Text without
// a blank sets *rest to empty.
std::string_view firstWord(std::string_view text, std::string_view* rest) {
    text = trimmed(text);
    const std::size_t blank = text.find(' ');
    *rest = blank == std::string_view::npos ? std::string_view() : trimmed(text.substr(blank));
    return text.substr(0, blank);
}

} // namespace

std::optional<DateTime> parseShortDate(std::string_view text) {
    const auto fields = fieldsOf(trimmed(text), '/');
    if (fields.size() != 3)
        return std::nullopt;
    const auto month = digitsOf(fields[0], 2);
    const auto day = digitsOf(fields[1], 2);
    const auto year = digitsOf(fields[2], 4);
    // isValidDate rejects dates such as 2/30/1999, which pass the digit checks.
    if (!month || !day || !year || !isValidDate(*year, *month, *day))
        return std::nullopt;
    return encodeDateTime({*year, *month, *day, 0, 0, 0, 0});
}

std::optional<DateTime> parseTimeOfDay(std::string_view text) {
    std::string_view marker;
    // The marker is everything after the first blank, so "3:04 PM x" fails as an unknown marker.
    std::string_view clock = firstWord(text, &marker);
    const bool am = equalsNoCase(marker, "AM");
    const bool pm = equalsNoCase(marker, "PM");
    if (!marker.empty() && !am && !pm)
        return std::nullopt;
    const auto fields = fieldsOf(clock, ':');
    // An empty clock text gives one empty field, which digitsOf then rejects.
    if (fields.size() > 3)
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto n = digitsOf(fields[i], 2);
        if (!n)
            return std::nullopt;
        parts[i] = *n;
    }
    int hour = parts[0];
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // For example, 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!isValidTime(hour, parts[1], parts[2]))
        return std::nullopt;
    return encodeDateTime({1899, 12, 30, hour, parts[1], parts[2], 0});
}

std::string formatObjectShortDate(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    // No zero padding is added, which is why "01/05/1999" reads back as "1/5/1999".
    return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}

std::string formatDateAndTime(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    std::string text = formatObjectShortDate(value);
    if (p.hour != 0 || p.minute != 0 || p.second != 0)
        text += " " + formatLongTime(value);
    return text;
}

std::optional<DateTime> launchMoment(std::string_view dateText, std::string_view timeText) {
    std::string_view timeInDate;
    const auto date = parseShortDate(firstWord(dateText, &timeInDate));
    if (!date)
        return std::nullopt;
    timeText = trimmed(timeText);
    // A non-blank time text takes precedence over any time written after the date.
    if (timeText.empty())
        timeText = timeInDate;
    // Midnight applies only when both time texts are empty. A non-empty time that fails to parse
    // makes the whole result nullopt.
    std::optional<DateTime> time = DateTime{};
    if (!timeText.empty())
        time = parseTimeOfDay(timeText);
    if (!time)
        return std::nullopt;
    // Only the hour, minute and second of the parsed time are used; its date part is dropped.
    DateTimeParts parts = decodeDateTime(*date);
    const DateTimeParts clock = decodeDateTime(*time);
    parts.hour = clock.hour;
    parts.minute = clock.minute;
    parts.second = clock.second;
    return encodeDateTime(parts);
}

LaunchTexts readLaunchLine(std::string_view line) {
    std::string_view timeText;
    const std::string_view dateText = firstWord(line, &timeText);
    const auto date = parseShortDate(dateText);
    if (!date)
        throw AutomationError{om::kUnexpected,
                              "'" + std::string(dateText) + "' is not a valid date"};
    const auto time =
        timeText.empty() ? std::optional<DateTime>(DateTime{}) : parseTimeOfDay(timeText);
    if (!time)
        throw AutomationError{om::kUnexpected,
                              "'" + std::string(timeText) + "' is not a valid time"};
    // The texts come back normalised, so "01/05/1999 03:04:05 PM" is stored as "1/5/1999" and a
    // time in formatLongTime's form.
    return {formatObjectShortDate(*date), formatLongTime(*time)};
}

} // namespace zk::automation
