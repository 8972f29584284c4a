/*
 * Moves a repeating task's launch to the first moment after the clock's now, and writes the short
 * frequency text for a task. Seconds up to bi-weeks are counted in milliseconds. Weekday and
 * weekend steps walk day by day but skip whole weeks. Months, quarters and years add calendar
 * months one period at a time. Each rule gives nullopt past the year 9999, which AdvanceSchedule
 * reports as OutOfRange and leaves the task untouched.
 */
#include "taskmodel/Schedule.h"

#include <cstdint>

namespace zk {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kDay = kMillisecondsPerDay;
// 31 December 9999, the last day the suite can represent.
const std::int64_t kLastMoment = toMilliseconds(encodeDateTime({9999, 12, 31, 23, 59, 59, 999}));

std::int64_t dropMilliseconds(std::int64_t ms) {
    // Rounds down for negative values too: 12345 gives 12000 and -1 gives -1000, where subtracting
    // a plain ms % 1000 would give 0.
    return ms - ((ms % 1000) + 1000) % 1000;
}

int dayOfWeek(std::int64_t ms) {
    return dayOfWeek(fromMilliseconds(ms));
}
constexpr int kSunday = 1;
constexpr int kSaturday = 7;

// Friday + 1 is Saturday, then + 2 is Monday; Saturday + 1 is Sunday, then + 1 is Monday.
std::int64_t weekdayStep(std::int64_t ms) {
    ms += kDay;
    if (dayOfWeek(ms) == kSaturday)
        ms += 2 * kDay;
    if (dayOfWeek(ms) == kSunday)
        ms += kDay;
    return ms;
}

std::int64_t weekendStep(std::int64_t ms) {
    do
        ms += kDay;
    while (dayOfWeek(ms) != kSaturday && dayOfWeek(ms) != kSunday);
    return ms;
}

// Adds months keeping the time and the day, cut to the target month's last day.
std::optional<std::int64_t> addMonths(std::int64_t ms, std::int64_t months) {
    DateTimeParts p = decodeDateTime(fromMilliseconds(ms));
    // For 31 January 2024 + 1, the index 2024 × 12 + 1 gives February 2024, and the day is cut to
    // 29.
    const std::int64_t index = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    const std::int64_t year = index / 12;
    if (year > 9999)
        return std::nullopt;
    p.year = static_cast<int>(year);
    p.month = static_cast<int>(index % 12) + 1;
    p.day = std::min(p.day, daysInMonth(p.year, p.month));
    return toMilliseconds(encodeDateTime(p));
}

std::optional<std::int64_t> fixedStep(std::int64_t base, std::int64_t now, std::int64_t step) {
    // A launch still ahead of now is returned unchanged, milliseconds included; a launch equal to
    // now is stepped.
    if (now < base)
        return base;
    // Stepping from the launch without its milliseconds until it passes now.
    const std::int64_t start = dropMilliseconds(base);
    // Base 10:00:00.500, now 10:00:07, step 5 s: start is 10:00:00, periods is 7000 / 5000 + 1 =
    // 2, and the result is 10:00:10.
    const std::int64_t periods = (now - start) / step + 1;
    // Keeps start + periods × step at or below kLastMoment without ever forming a product that
    // overflows.
    if (periods > (kLastMoment - start) / step)
        return std::nullopt;
    return start + periods * step;
}

// Weekday and weekend steps. From a day the rule lands on, five periods of n
// weekday steps, or two periods of n weekend steps, cover exactly 7 × n days:
// whole weeks can be skipped without changing the result.
template <typename Step>
std::optional<std::int64_t> daySteps(std::int64_t base, std::int64_t now, int n, Step step) {
    // Every step moves at least a day.
    if (n > (kLastMoment - base) / kDay)
        return std::nullopt;
    auto advance = [&](std::int64_t ms) {
        for (int i = 0; i < n; ++i)
            ms = step(ms);
        return ms;
    };
    // At least one period is added even when base already lies after now, unlike fixedStep.
    std::int64_t launch = advance(base);
    const std::int64_t span = 7 * n * kDay;
    // Jumps by whole spans, so the loop below walks less than one span.
    if (launch + span <= now)
        launch += (now - launch) / span * span;
    while (launch <= now)
        launch = advance(launch);
    if (launch > kLastMoment)
        return std::nullopt;
    return launch;
}

std::optional<std::int64_t> monthSteps(std::int64_t base, std::int64_t now, std::int64_t months) {
    std::optional<std::int64_t> launch = addMonths(base, months);
    // Each period starts from the previous result, so a cut day stays cut: 31 January 2024, then
    // 29 February, then 29 March. A nullopt ends the loop and is returned.
    while (launch && *launch <= now)
        launch = addMonths(*launch, months);
    return launch;
}

} // namespace

AdvanceResult AdvanceSchedule(ZKTask& task, bool fromNow, const Clock& clock) {
    const std::int64_t n = task.Interval;
    if (n < 1)
        return AdvanceResult::IntervalBelowOne;
    const std::int64_t now = toMilliseconds(clock.now());
    // With fromNow, the fixed units give now without its milliseconds plus one step, and the other
    // rules give one period after now.
    const std::int64_t base = fromNow ? now : toMilliseconds(task.LaunchDateTime);

    std::optional<std::int64_t> next;
    switch (task.IntervalType) {
    case IntervalType::Seconds:
        next = fixedStep(base, now, n * kSecond);
        break;
    case IntervalType::Minutes:
        next = fixedStep(base, now, n * 60 * kSecond);
        break;
    case IntervalType::Hours:
        next = fixedStep(base, now, n * 3600 * kSecond);
        break;
    case IntervalType::Days:
        next = fixedStep(base, now, n * kDay);
        break;
    case IntervalType::Weeks:
        next = fixedStep(base, now, n * 7 * kDay);
        break;
    case IntervalType::BiWeeks:
        next = fixedStep(base, now, n * 14 * kDay);
        break;
    case IntervalType::Weekdays:
        next = daySteps(base, now, task.Interval, weekdayStep);
        break;
    case IntervalType::WeekendDays:
        next = daySteps(base, now, task.Interval, weekendStep);
        break;
    case IntervalType::Months:
        next = monthSteps(base, now, n);
        break;
    case IntervalType::Quarters:
        next = monthSteps(base, now, n * 3);
        break;
    case IntervalType::Years:
        next = monthSteps(base, now, n * 12);
        break;
    default:
        return AdvanceResult::UnknownIntervalType;
    }
    if (!next)
        return AdvanceResult::OutOfRange;
    task.LaunchDateTime = fromMilliseconds(*next);
    return AdvanceResult::Advanced;
}

std::string FrequencyText(const ZKTask& task) {
    if (task.Frequency == 0)
        return "Once";
    struct Unit {
        const char* singular;
        const char* plural;
    };
    static constexpr Unit units[] = {
        {"minute", "minutes"},   {"hour", "hours"},       {"day", "days"},
        {"week", "weeks"},       {"weekday", "weekdays"}, {"weekend", "weekends"},
        {"bi-week", "bi-weeks"}, {"month", "months"},     {"quarter", "quarters"},
        {"year", "years"},       {"second", "seconds"},
    };
    // units is indexed by IntervalType itself; outside 0..10 the text keeps the number and a
    // trailing blank but names no unit.
    if (task.IntervalType < 0 || task.IntervalType > 10)
        return "Every " + std::to_string(task.Interval) + " ";
    const Unit& unit = units[task.IntervalType];
    // An Interval of 1, 0 or below names no number: "Every minute" for index 0, while Interval 3
    // at index 5 gives "Every 3 weekends".
    if (task.Interval < 2)
        return std::string("Every ") + unit.singular;
    return "Every " + std::to_string(task.Interval) + " " + unit.plural;
}

} // namespace zk
