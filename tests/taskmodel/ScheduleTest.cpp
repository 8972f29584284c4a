/*
 * Tests AdvanceSchedule, which moves a task's LaunchDateTime to its next launch after the clock's
 * now, for each interval type and count. It also tests FrequencyText. Table cases pin single
 * results, and chains show how month ends carry over. A stepping reference checks that skipping
 * missed periods gives the same launch as stepping through them one by one, and refusal cases
 * leave the launch untouched.
 */
#include "taskmodel/Schedule.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return encodeDateTime({y, mo, d, h, mi, s, ms});
}

// Formats down to the millisecond, so a failure shows a dropped or kept millisecond.
std::string text(DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month,
                  p.day, p.hour, p.minute, p.second, p.millisecond);
    return buffer;
}

// Fixed steps of seconds, minutes or hours drop milliseconds and leave a future launch alone.
// Calendar steps move at least once even when the launch is in the future. A weekend step goes
// Friday→Saturday, Saturday→Sunday and Sunday→the next Saturday. With fromNow, the next launch
// counts from now.
struct AdvanceCase {
    const char* name;
    int intervalType;
    int interval;
    DateTime launch;
    DateTime now;
    bool fromNow;
    DateTime expected;
};

// Lets gtest print a case by its name.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

class AdvanceScheduleTest : public testing::TestWithParam<AdvanceCase> {};

// SecondsAYearLate as a trace: the launch drops its .500, leaving 08:00:00, and now is 365 days
// later, 31,536,000 s. The smallest multiple of 7 s past that is 4,505,143 × 7 = 31,536,001 s, so
// the result is 08:00:01.
TEST_P(AdvanceScheduleTest, NextLaunch) {
    const AdvanceCase& c = GetParam();
    ZKTask task;
    task.Frequency = 1;
    task.IntervalType = c.intervalType;
    task.Interval = c.interval;
    task.LaunchDateTime = c.launch;
    FixedClock clock(c.now);
    EXPECT_EQ(AdvanceSchedule(task, c.fromNow, clock), AdvanceResult::Advanced);
    EXPECT_EQ(text(task.LaunchDateTime), text(c.expected));
}

using namespace IntervalType;
// 11 December 2026 is a Friday.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceScheduleTest,
    testing::Values(AdvanceCase{"HourlyDropsMilliseconds", Hours, 1, at(2026, 5, 1, 10, 0, 0, 250),
                                at(2026, 5, 1, 10, 0, 1), false, at(2026, 5, 1, 11)},
                    AdvanceCase{"DailyMissedThreeDays", Days, 1, at(2026, 5, 1, 8),
                                at(2026, 5, 4, 9), false, at(2026, 5, 5, 8)},
                    AdvanceCase{"DailyFromLaunch", Days, 1, at(2026, 5, 1, 8),
                                at(2026, 5, 1, 8, 3, 10), true, at(2026, 5, 2, 8, 3, 10)},
                    AdvanceCase{"FixedStepInTheFutureStays", Minutes, 5, at(2026, 5, 1, 8),
                                at(2026, 5, 1, 7), false, at(2026, 5, 1, 8)},
                    AdvanceCase{"SecondsAYearLate", Seconds, 7, at(2025, 12, 13, 8, 0, 0, 500),
                                at(2026, 12, 13, 8, 0, 0), false, at(2026, 12, 13, 8, 0, 1)},
                    AdvanceCase{"BiWeekly", BiWeeks, 1, at(2026, 5, 1, 8), at(2026, 5, 1, 8), false,
                                at(2026, 5, 15, 8)},
                    AdvanceCase{"WeekdayFromFriday", Weekdays, 1, at(2026, 12, 11, 17),
                                at(2026, 12, 11, 17, 0, 1), false, at(2026, 12, 14, 17)},
                    AdvanceCase{"TwoWeekdaysFromFriday", Weekdays, 2, at(2026, 12, 11, 17),
                                at(2026, 12, 11, 17, 0, 1), false, at(2026, 12, 15, 17)},
                    AdvanceCase{"WeekdayInTheFutureMovesOn", Weekdays, 1, at(2026, 12, 14, 9),
                                at(2026, 12, 11, 9), false, at(2026, 12, 15, 9)},
                    AdvanceCase{"WeekendFromFriday", WeekendDays, 1, at(2026, 12, 11, 9),
                                at(2026, 12, 11, 9), false, at(2026, 12, 12, 9)},
                    AdvanceCase{"WeekendFromSaturday", WeekendDays, 1, at(2026, 12, 12, 9),
                                at(2026, 12, 12, 9), false, at(2026, 12, 13, 9)},
                    AdvanceCase{"WeekendFromSunday", WeekendDays, 1, at(2026, 12, 13, 9),
                                at(2026, 12, 13, 9), false, at(2026, 12, 19, 9)},
                    AdvanceCase{"MonthInTheFutureMovesOn", Months, 1, at(2026, 6, 15, 9),
                                at(2026, 5, 1), false, at(2026, 7, 15, 9)},
                    AdvanceCase{"QuarterKeepsMilliseconds", Quarters, 1,
                                at(2026, 1, 31, 9, 0, 0, 40), at(2026, 1, 31, 10), false,
                                at(2026, 4, 30, 9, 0, 0, 40)},
                    AdvanceCase{"YearlyFromLeapDay", Years, 1, at(2024, 2, 29, 9),
                                at(2024, 2, 29, 9), false, at(2025, 2, 28, 9)}),
    [](const auto& testCase) { return testCase.param.name; });

// Each advance happens right at the launch, so it moves by one period.
std::vector<std::string> chain(int intervalType, DateTime start, int times) {
    ZKTask task;
    task.Frequency = 1;
    task.Interval = 1;
    task.IntervalType = intervalType;
    task.LaunchDateTime = start;
    std::vector<std::string> dates;
    for (int i = 0; i < times; ++i) {
        // The clock sits exactly at the launch, so the launch counts as due and moves by one
        // period.
        FixedClock clock(task.LaunchDateTime);
        AdvanceSchedule(task, false, clock);
        dates.push_back(formatShortDate(task.LaunchDateTime));
    }
    return dates;
}

// Each step starts from the last result, so a day clamped to the month's end stays clamped. 31
// January becomes 28 February, then 28 March, not 31 March. In 2028 the clamped day is 29.
TEST(AdvanceSchedule, MonthEndChainsStayShort) {
    EXPECT_EQ(chain(Months, at(2026, 1, 31, 9), 4),
              (std::vector<std::string>{"02/28/2026", "03/28/2026", "04/28/2026", "05/28/2026"}));
    EXPECT_EQ(chain(Months, at(2028, 1, 31, 9), 3),
              (std::vector<std::string>{"02/29/2028", "03/29/2028", "04/29/2028"}));
    EXPECT_EQ(chain(Years, at(2024, 2, 29, 9), 3),
              (std::vector<std::string>{"02/28/2025", "02/28/2026", "02/28/2027"}));
}

// The rules stepped one period at a time, as written, to check the skipping.
std::int64_t referenceAdvance(int type, int n, std::int64_t launch, std::int64_t now) {
    const std::int64_t day = kMillisecondsPerDay;
    auto dow = [](std::int64_t ms) { return dayOfWeek(fromMilliseconds(ms)); };
    // Steps n periods at least once, then keeps stepping while the launch is not after now.
    auto steps = [&](auto step) {
        auto advance = [&](std::int64_t ms) {
            for (int i = 0; i < n; ++i)
                ms = step(ms);
            return ms;
        };
        launch = advance(launch);
        while (launch <= now)
            launch = advance(launch);
        return launch;
    };
    switch (type) {
    case Weekdays:
        // Adds a day. Saturday (7) jumps two more days to Monday, and Sunday (1) one more.
        return steps([&](std::int64_t ms) {
            ms += day;
            if (dow(ms) == 7)
                ms += 2 * day;
            if (dow(ms) == 1)
                ms += day;
            return ms;
        });
    case WeekendDays:
        // Adds days until the launch lands on a Saturday or a Sunday.
        return steps([&](std::int64_t ms) {
            do
                ms += day;
            while (dow(ms) != 7 && dow(ms) != 1);
            return ms;
        });
    default: {
        const std::int64_t step = type == Seconds   ? n * 1000LL
                                  : type == Minutes ? n * 60000LL
                                                    : n * 3600000LL;
        // A launch already in the future stays. Each step floors to the whole second before
        // adding. The double modulo keeps the remainder non-negative for times before the origin,
        // so 10:00:00.250 becomes 11:00:00.000.
        while (now >= launch)
            launch = launch - ((launch % 1000) + 1000) % 1000 + step;
        return launch;
    }
    }
}

TEST(AdvanceSchedule, SkippingMissedPeriodsMatchesSteppingThem) {
    const DateTime now = at(2026, 12, 13, 10, 20, 30, 400);
    for (int type : {Seconds, Minutes, Hours, Weekdays, WeekendDays})
        for (int n : {1, 2, 3, 7})
            for (int daysLate : {0, 1, 3, 6, 40, 365})
                for (int minuteOffset : {0, 17, 731}) {
                    if (type == Seconds && daysLate > 40)
                        continue; // the reference would step tens of millions of times
                    // The extra 123 ms makes every case drop milliseconds.
                    const std::int64_t launch = toMilliseconds(now) -
                                                daysLate * kMillisecondsPerDay -
                                                minuteOffset * 60000LL - 123;
                    ZKTask task;
                    task.Frequency = 1;
                    task.IntervalType = type;
                    task.Interval = n;
                    task.LaunchDateTime = fromMilliseconds(launch);
                    FixedClock clock(now);
                    ASSERT_EQ(AdvanceSchedule(task, false, clock), AdvanceResult::Advanced);
                    EXPECT_EQ(text(task.LaunchDateTime),
                              text(fromMilliseconds(
                                  referenceAdvance(type, n, launch, toMilliseconds(now)))))
                        << "type " << type << " n " << n << " late " << daysLate << "d "
                        << minuteOffset << "min";
                }
}

// An interval below one, an unknown type, or a count too large to reach is refused whatever
// fromNow says.
TEST(AdvanceSchedule, RefusesWhatWouldNeverEnd) {
    ZKTask task;
    task.Frequency = 1;
    task.LaunchDateTime = at(2026, 1, 1);
    FixedClock clock(at(2026, 6, 1));
    task.Interval = 0;
    task.IntervalType = Minutes;
    EXPECT_EQ(AdvanceSchedule(task, false, clock), AdvanceResult::IntervalBelowOne);
    task.Interval = -3;
    EXPECT_EQ(AdvanceSchedule(task, true, clock), AdvanceResult::IntervalBelowOne);
    task.Interval = 1;
    task.IntervalType = 11;
    EXPECT_EQ(AdvanceSchedule(task, false, clock), AdvanceResult::UnknownIntervalType);
    task.IntervalType = Weekdays;
    task.Interval = 2'000'000'000;
    EXPECT_EQ(AdvanceSchedule(task, false, clock), AdvanceResult::OutOfRange);
    task.IntervalType = Years;
    task.Interval = 9000;
    EXPECT_EQ(AdvanceSchedule(task, false, clock), AdvanceResult::OutOfRange);
    // No refused call touched the launch.
    EXPECT_EQ(task.LaunchDateTime, at(2026, 1, 1));
}

// A frequency of 0 means "Once" whatever the interval. An interval of 0 or 1 gives the singular.
// An unknown type leaves the unit empty, which gives "Every 4 ".
TEST(FrequencyText, Texts) {
    struct Case {
        int frequency, interval, type;
        const char* text;
    };
    const Case cases[] = {
        {0, 5, Days, "Once"},
        {1, 1, Seconds, "Every second"},
        {1, 0, Minutes, "Every minute"},
        {1, 1, WeekendDays, "Every weekend"},
        {1, 1, BiWeeks, "Every bi-week"},
        {1, 3, WeekendDays, "Every 3 weekends"},
        {1, 2, Quarters, "Every 2 quarters"},
        {1, 12, Years, "Every 12 years"},
        {1, 4, 42, "Every 4 "},
    };
    for (const Case& c : cases) {
        ZKTask task;
        task.Frequency = c.frequency;
        task.Interval = c.interval;
        task.IntervalType = c.type;
        EXPECT_EQ(FrequencyText(task), c.text);
    }
}

} // namespace
} // namespace zk
