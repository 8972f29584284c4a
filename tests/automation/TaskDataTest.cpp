// The task data text both ways, the launch line in both date forms, the late flags, the
// switched-off indices, a round trip through the tasks of the example task file, and the
// object's own files.

#include "automation/task/TaskData.h"

#include "TaskCall.h"
#include "taskmodel/AtomicFile.h"
#include "taskmodel/TaskRecord.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zk;
using namespace zk::automation;
using namespace zk::automation::test;

namespace {

// A function, not a global: the date arithmetic's own constants are set up at start-up too.
const Clock& morning() {
    static const FixedClock clock(encodeDateTime({2026, 12, 13, 9, 5, 7, 0}));
    return clock;
}

// A task data text whose launch line, late flags and switched-off list are given.
std::string taskData(const std::string& launch, const std::string& lateFlags = "9",
                     const std::vector<std::string>& disabled = {}) {
    std::vector<std::string> lines = {
        "Backup", launch,         "1",   "2", "2", "1", "0", lateFlags, "0", "1", "3",
        "A: 1",   "B: \"x,y\",2", "C: 3"};
    lines.push_back(std::to_string(disabled.size()));
    lines.insert(lines.end(), disabled.begin(), disabled.end());
    for (const char* tail : {"1", "1", "a detail", "0", "^%k", "Untitled - Editor"})
        lines.push_back(tail);
    return joinLines(lines);
}

struct TaskDataFixture : ::testing::Test {
    om::Ref<TTask> object = om::Ref<TTask>::adopt(new TTask(morning()));
    TaskClient task{*object.get()};

    CallResult putData(const std::string& text) {
        return invokeByName(*object.get(), "TaskData", om::kInvokePropertyPut, {text});
    }
    std::vector<std::string> rebuiltLines() {
        task.put("TaskName", task.text("TaskName")); // a change that changes nothing
        return splitLines(task.text("TaskData"));
    }
};

} // namespace

TEST_F(TaskDataFixture, ReadsEveryFieldAndKeepsTheTextUntilAChange) {
    const std::string text = taskData("1/5/1999 3:4:5 PM", "9", {"1"});
    ASSERT_EQ(putData(text).hr, om::kOk);
    EXPECT_EQ(task.text("TaskName"), "Backup");
    EXPECT_EQ(task.number("Frequency"), 1);
    EXPECT_EQ(task.number("Interval"), 2);
    EXPECT_EQ(task.number("IntervalType"), 2);
    EXPECT_EQ(task.number("Active"), 1); // the holding line
    EXPECT_EQ(task.number("StepCount"), 3);
    EXPECT_EQ(task.text("GetStepParameter", {1, 0}), "\"x,y\"");
    EXPECT_EQ(task.number("GetStepStatus", {0}), 1);
    EXPECT_EQ(task.number("GetStepStatus", {1}), 0);
    EXPECT_EQ(task.number("TaskTriggers"), 1);
    EXPECT_EQ(task.text("Details"), "a detail\r\n");
    EXPECT_EQ(task.text("Hotkey"), "^%k");
    EXPECT_EQ(task.text("WindowName"), "Untitled - Editor");
    EXPECT_EQ(task.text("FrequencyString"), "Every 2 days");

    // Not rebuilt by the read: line ends are normalised, nothing else.
    std::string lfOnly = text;
    std::erase(lfOnly, '\r');
    ASSERT_EQ(putData(lfOnly).hr, om::kOk);
    EXPECT_EQ(task.text("TaskData"), text);
    EXPECT_EQ(joinLines(rebuiltLines()), text);
}

TEST_F(TaskDataFixture, LaunchLineReadsInBothDateForms) {
    struct Case {
        const char* line;
        const char* date;
        const char* time;
        const char* written;
    };
    const Case cases[] = {
        {"01/05/1999 03:04:05 PM", "1/5/1999", "3:04:05 PM", "1/5/1999 3:4:5 PM"},
        {"1/5/1999 3:4:5 PM", "1/5/1999", "3:04:05 PM", "1/5/1999 3:4:5 PM"},
        {"12/31/2026 12:00:00 AM", "12/31/2026", "12:00:00 AM", "12/31/2026 12:0:0 AM"},
        {"6/9/1998 12:5:7 PM", "6/9/1998", "12:05:07 PM", "6/9/1998 12:5:7 PM"},
        {"06/09/1998 15:05", "6/9/1998", "3:05:00 PM", "6/9/1998 3:5:0 PM"},
        // The launcher leaves the time out at midnight.
        {"01/05/1999", "1/5/1999", "12:00:00 AM", "1/5/1999 12:0:0 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(putData(taskData(c.line)).hr, om::kOk);
        EXPECT_EQ(task.text("LaunchDate"), c.date);
        EXPECT_EQ(task.text("LaunchTime"), c.time);
        EXPECT_EQ(rebuiltLines()[1], c.written);
    }
}

TEST_F(TaskDataFixture, LaunchTextsSetByAScriptAreWritten) {
    struct Case {
        const char* date;
        const char* time;
        const char* written;
    };
    const Case cases[] = {
        {"12/25/2026", "8:00:00 PM", "12/25/2026 8:0:0 PM"},
        {"12/25/2026", "", "12/25/2026 12:0:0 AM"},
        // A date with a time of its own (the fresh object's form) takes the time text.
        {"12/25/2026 9:05:07 AM", "7:30 am", "12/25/2026 7:30:0 AM"},
        {"12/25/2026 9:05:07 AM", "", "12/25/2026 9:5:7 AM"},
        // Texts that name no moment write the current date and time.
        {"Christmas", "8:00:00 PM", "12/13/2026 9:5:7 AM"},
        {"2/30/2026", "8:00:00 PM", "12/13/2026 9:5:7 AM"},
        {"12/25/2026", "25:00", "12/13/2026 9:5:7 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " + " + c.time);
        task.put("LaunchDate", c.date);
        task.put("LaunchTime", c.time);
        EXPECT_EQ(task.text("LaunchDate"), c.date); // stored unchanged
        EXPECT_EQ(splitLines(task.text("TaskData"))[1], c.written);
    }
}

TEST_F(TaskDataFixture, LateFlagsMapToTheTwoChoices) {
    struct Case {
        const char* flags;
        int runLate, scheduleLate;
        const char* written;
    };
    const Case cases[] = {
        // Of two bits in one group the higher is the choice; a group without a bit is
        // written without one.
        {"6", 2, 0, "4"},   {"9", 0, 0, "9"},   {"10", 1, 0, "10"},
        {"17", 0, 1, "17"}, {"52", 2, 2, "36"}, {"40", 0, 2, "32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(putData(taskData("1/5/1999 3:4:5 PM", c.flags)).hr, om::kOk);
        EXPECT_EQ(task.number("RunLate"), c.runLate);
        EXPECT_EQ(task.number("ScheduleLate"), c.scheduleLate);
        EXPECT_EQ(rebuiltLines()[7], c.written);
    }
    // A choice the script sets is written, 0 included; one outside 0..2 adds nothing.
    task.put("RunLate", 0);
    EXPECT_EQ(splitLines(task.text("TaskData"))[7], "33");
    task.put("RunLate", 3);
    task.put("ScheduleLate", 1);
    EXPECT_EQ(splitLines(task.text("TaskData"))[7], "16");
}

TEST_F(TaskDataFixture, SwitchedOffIndicesSkipNonNumbersAndRejectMissingSteps) {
    ASSERT_EQ(putData(taskData("1/5/1999 3:4:5 PM", "9", {"2", "x", "-1", "0"})).hr, om::kOk);
    EXPECT_EQ(task.number("GetStepStatus", {0}), 0);
    EXPECT_EQ(task.number("GetStepStatus", {1}), 1);
    EXPECT_EQ(task.number("GetStepStatus", {2}), 0);

    const CallResult r = putData(taskData("1/5/1999 3:4:5 PM", "9", {"3"}));
    EXPECT_EQ(r.hr, om::kException);
    EXPECT_EQ(r.error.code, om::kUnexpected);
    EXPECT_NE(r.error.description.find('3'), std::string::npos);
    // The read stopped there: what came before it was read.
    EXPECT_EQ(task.number("StepCount"), 3);
    EXPECT_EQ(task.text("Hotkey"), "^%k");
}

TEST_F(TaskDataFixture, BadLaunchLineFailsAndKeepsWhatWasRead) {
    for (const char* line : {"13/40/1999 3:4:5 PM", "yesterday", "1/5/1999 noon", ""}) {
        SCOPED_TRACE(line);
        std::string text = taskData(line);
        text.replace(0, 6, "Broken");
        const CallResult r = putData(text);
        EXPECT_EQ(r.hr, om::kException);
        EXPECT_EQ(r.error.code, om::kUnexpected);
        EXPECT_FALSE(r.error.description.empty());
        EXPECT_EQ(task.text("TaskName"), "Broken");
        EXPECT_EQ(task.text("TaskData"), text);
    }
}

TEST_F(TaskDataFixture, ShortTextReadsMissingLinesAsEmpty) {
    ASSERT_EQ(putData("Short\r\n1/5/1999 3:4:5 PM\r\n1\r\n\r\nabc\r\n").hr, om::kOk);
    EXPECT_EQ(task.number("Frequency"), 1);
    EXPECT_EQ(task.number("Interval"), 0);
    EXPECT_EQ(task.number("StepCount"), 0);
    const auto lines = rebuiltLines();
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[5], "1"); // the record's active value defaults to 1
    EXPECT_EQ(lines[6], "");  // reserved and running are carried as text
    EXPECT_EQ(lines[8], "");

    // A step count far beyond the text reads only the lines that are there.
    ASSERT_EQ(putData("Big\r\n1/5/1999\r\n0\r\n0\r\n0\r\n1\r\n0\r\n9\r\n0\r\n1\r\n"
                      "2000000000\r\nA: 1\r\n")
                  .hr,
              om::kOk);
    EXPECT_EQ(task.number("StepCount"), 1);
}

TEST_F(TaskDataFixture, TasksOfTheExampleFileRoundTrip) {
    const auto file = readWholeFile(ZK_EXAMPLES_DIR "/TASKS.ZKD");
    ASSERT_TRUE(file);
    const std::vector<std::string> lines = splitLines(*file);
    std::size_t pos = 1, tasks = 0;
    while (pos < lines.size()) {
        const std::size_t start = pos;
        ZKTask record;
        ASSERT_FALSE(readTaskRecord(lines, pos, record));
        std::vector<std::string> own(lines.begin() + long(start), lines.begin() + long(pos));
        SCOPED_TRACE(record.TaskName);
        ASSERT_EQ(putData(joinLines(own)).hr, om::kOk);
        EXPECT_EQ(task.number("StepCount"), long(record.Steps.size()));
        if (record.LateFlags == 8 + 32)
            own[7] = "32"; // two schedule bits: the higher is the choice
        EXPECT_EQ(rebuiltLines(), own);
        ++tasks;
    }
    EXPECT_GT(tasks, 3u);
}

TEST_F(TaskDataFixture, SavesAndLoadsItsOwnFiles) {
    char pattern[] = "/tmp/zktaskXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path dir = pattern;
    const std::string fresh = (dir / "fresh.zkt").string();
    const std::string saved = (dir / "saved.zkt").string();

    task.call("SaveToFile", {fresh});
    EXPECT_EQ(readWholeFile(fresh), std::string()); // nothing changed yet: empty

    ASSERT_EQ(putData(taskData("1/5/1999 3:4:5 PM", "17", {"0"})).hr, om::kOk);
    task.call("AppendTaskStep", {"D: \"4\""});
    task.call("SaveToFile", {saved});
    EXPECT_EQ(readWholeFile(saved), task.text("TaskData"));

    om::Ref<TTask> other = om::Ref<TTask>::adopt(new TTask(morning()));
    TaskClient copy(*other.get());
    copy.call("LoadFromFile", {saved});
    EXPECT_EQ(copy.text("TaskData"), task.text("TaskData"));
    EXPECT_EQ(copy.number("StepCount"), 4);
    EXPECT_EQ(copy.number("GetStepStatus", {0}), 0);
    EXPECT_EQ(copy.number("ScheduleLate"), 1);
    EXPECT_EQ(copy.text("GetTaskStep", {3}), "D: \"4\"");

    for (auto [member, path] : {std::pair{"LoadFromFile", (dir / "missing.zkt").string()},
                                std::pair{"SaveToFile", (dir / "no/such/folder.zkt").string()},
                                std::pair{"LoadFromFile", dir.string()}}) {
        SCOPED_TRACE(std::string(member) + " " + path);
        const CallResult r = invokeByName(*other.get(), member, om::kInvokeMethod, {path});
        EXPECT_EQ(r.hr, om::kException);
        EXPECT_EQ(r.error.code, om::kUnexpected);
        EXPECT_NE(r.error.description.find(path), std::string::npos);
    }
    EXPECT_EQ(copy.number("StepCount"), 4); // a failed load changes nothing
    std::filesystem::remove_all(dir);
}
