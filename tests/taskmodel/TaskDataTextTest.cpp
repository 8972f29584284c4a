// The task data text that SCRIPT steps hand to the Task object and read back.
#include "taskmodel/TaskRecord.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// The launch date is the second line of the text (index 1). The date has two-digit month and day,
// and the hour is not padded: 15:05:07 becomes "3:05:07 PM". At exactly midnight only the date is
// written.
TEST(TaskDataText, LaunchLineIsShortDateAndLongTimeWithoutTimeAtMidnight) {
    ZKTask task;
    task.TaskName = "Backup";
    task.LaunchDateTime = encodeDateTime({1998, 6, 9, 15, 5, 7, 0});
    task.Steps = {"PAUSE: 1"};
    EXPECT_EQ(splitLines(taskDataText(task))[1], "06/09/1998 3:05:07 PM");
    task.LaunchDateTime = encodeDateTime({1998, 6, 9, 0, 0, 0, 0});
    EXPECT_EQ(splitLines(taskDataText(task))[1], "06/09/1998");
}

// readTaskDataText returns an error that is empty on success. On success it replaces the target's
// fields outright: the old one-item Steps and two-item Details are gone, StepsReadCount matches
// the two steps read, and Running is set even though the original never set it.
TEST(TaskDataText, ReadBackReplacesEveryFieldAndSetsRunning) {
    ZKTask original;
    original.TaskName = "Backup";
    original.LaunchDateTime = encodeDateTime({2026, 1, 2, 0, 0, 0, 0});
    original.Frequency = 1;
    original.Steps = {"PAUSE: 1", R"(COPY: "a,b","c")"};
    original.DisabledSteps = {"1"};
    original.Details = {"x"};
    std::string text = taskDataText(original);

    ZKTask target;
    target.Steps = {"old"};
    target.Details = {"old", "older"};
    ASSERT_FALSE(readTaskDataText(text, target));
    EXPECT_EQ(target.TaskName, "Backup");
    EXPECT_EQ(target.LaunchDateTime, original.LaunchDateTime);
    EXPECT_EQ(target.Steps, original.Steps);
    EXPECT_EQ(target.StepsReadCount, 2);
    EXPECT_EQ(target.DisabledSteps, original.DisabledSteps);
    EXPECT_EQ(target.Details, original.Details);
    EXPECT_TRUE(target.Running);

    // One-digit months and days, and a time, as other writers produce them.
    text.replace(text.find("01/02/2026"), 10, "1/2/2026 7:08:09 AM");
    // The reader also takes single-digit month and day with a 12-hour time, so "1/2/2026 7:08:09
    // AM" decodes to 07:08:09.
    ASSERT_FALSE(readTaskDataText(text, target));
    EXPECT_EQ(target.LaunchDateTime, encodeDateTime({2026, 1, 2, 7, 8, 9, 0}));
}

// Both bad texts must return an error and leave TaskName untouched, so a read that fails partway
// changes nothing. One is the first half of a good text; the other is the good text with its name
// and date lines replaced, the search from offset 8 starting past "Keep\r\n".
TEST(TaskDataText, UnreadableTextLeavesTheTaskAsItWas) {
    ZKTask original;
    original.TaskName = "Keep";
    original.Steps = {"PAUSE: 1"};
    std::string text = taskDataText(original);
    ZKTask target;
    target.TaskName = "Unchanged";
    for (std::string bad : {text.substr(0, text.size() / 2),
                            "Name\r\nnot a date\r\n" + text.substr(text.find("\r\n", 8) + 2)}) {
        const auto error = readTaskDataText(bad, target);
        EXPECT_TRUE(error) << bad;
        EXPECT_EQ(target.TaskName, "Unchanged");
    }
}

} // namespace
} // namespace zk
