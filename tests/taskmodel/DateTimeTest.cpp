/*
 * Tests DateTime, a count of days held as a double, with 30 December 1899 as 0 and the time of day
 * as the fraction. It covers encoding and decoding down to the millisecond and the task-file form
 * "M/D/YYYY h:m:s AM/PM" both ways. It also checks that malformed task-file dates name the
 * expected form, and covers the short-date and long-time display forms.
 */
#include "taskmodel/DateTime.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return encodeDateTime({y, mo, d, h, mi, s, ms});
}

TEST(DateTime, OriginAndKnownValues) {
    EXPECT_DOUBLE_EQ(at(1899, 12, 30).value, 0.0);
    EXPECT_DOUBLE_EQ(at(1900, 1, 1).value, 2.0);
    EXPECT_DOUBLE_EQ(at(2000, 1, 1, 12).value, 36526.5);
    // Before the origin, the time moves away from zero: day −1 at 06:00 is −1.25, not −0.75.
    EXPECT_DOUBLE_EQ(at(1899, 12, 29, 6).value, -1.25);
    // dayOfWeek counts from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(dayOfWeek(at(1899, 12, 30)), 7); // a Saturday
    EXPECT_EQ(dayOfWeek(at(2026, 12, 13)), 1); // a Sunday
}

TEST(DateTime, DecodeRoundTripsToTheMillisecond) {
    // The cases include a leap day, a time before the origin, and the years 9999 and 100.
    for (const DateTimeParts& p :
         {DateTimeParts{1998, 6, 9, 15, 5, 7, 0}, DateTimeParts{2024, 2, 29, 23, 59, 59, 999},
          DateTimeParts{1899, 12, 29, 6, 0, 0, 1}, DateTimeParts{9999, 12, 31, 0, 0, 0, 0},
          DateTimeParts{100, 1, 1, 0, 0, 0, 0}}) {
        const DateTimeParts back = decodeDateTime(encodeDateTime(p));
        EXPECT_EQ(back.year, p.year);
        EXPECT_EQ(back.month, p.month);
        EXPECT_EQ(back.day, p.day);
        EXPECT_EQ(back.hour, p.hour);
        EXPECT_EQ(back.minute, p.minute);
        EXPECT_EQ(back.second, p.second);
        EXPECT_EQ(back.millisecond, p.millisecond);
    }
}

TEST(DateTime, TaskFileForm) {
    const std::pair<DateTime, const char*> cases[] = {
        {at(1998, 6, 9, 15, 5, 7), "6/9/1998 3:5:7 PM"},
        {at(2026, 1, 1, 0, 0, 0), "1/1/2026 12:0:0 AM"},  // midnight
        {at(2026, 1, 1, 12, 0, 0), "1/1/2026 12:0:0 PM"}, // noon
        {at(2026, 12, 31, 11, 59, 59, 900), "12/31/2026 11:59:59 AM"},
        {at(2026, 7, 4, 23, 1, 2), "7/4/2026 11:1:2 PM"},
        {at(950, 3, 1, 1, 0, 0), "3/1/0950 1:0:0 AM"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatTaskFileDateTime(value), text);
        const auto back = parseTaskFileDateTime(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(formatTaskFileDateTime(*back), text);
    }
    // The parser also accepts zero-padded fields and more than one space.
    EXPECT_EQ(parseTaskFileDateTime("01/02/2026  03:04:05 PM"), at(2026, 1, 2, 15, 4, 5));
}

TEST(DateTime, MalformedTaskFileDatesSayWhatWasExpected) {
    // The bad inputs include missing time or AM/PM, an unknown meridiem, a month of 13, 30
    // February, hour 13, minute 60, a letter, and text after the date.
    for (const char* text :
         {"", "6/9/1998", "6/9/1998 3:5:7", "6/9/1998 3:5:7 XM", "13/1/2026 1:0:0 AM",
          "2/30/2026 1:0:0 AM", "6/9/1998 13:5:7 PM", "6/9/1998 3:60:7 PM", "a/9/1998 3:5:7 PM",
          "6/9/1998 3:5:7 PM extra", "6/9/1998 3:5:7 PM                           x"}) {
        DateTimeParseError error;
        EXPECT_FALSE(parseTaskFileDateTime(text, &error)) << text;
        EXPECT_NE(error.expected.find("M/D/YYYY"), std::string::npos) << text;
    }
}

TEST(DateTime, ShortDateAndLongTime) {
    // The short date pads month and day. The long time pads minutes and seconds but not the hour.
    EXPECT_EQ(formatShortDate(at(2026, 3, 7, 15, 4)), "03/07/2026");
    EXPECT_EQ(formatLongTime(at(2026, 3, 7, 15, 4, 5)), "3:04:05 PM");
    EXPECT_EQ(formatLongTime(at(2026, 3, 7, 0, 0, 9)), "12:00:09 AM");
}

} // namespace
} // namespace zk
