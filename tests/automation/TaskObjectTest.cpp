// The Task object through late binding: a fresh object, the step methods and their splitting,
// errors, FrequencyString, the member table, and calls from a BASIC script.

#include "TaskCall.h"
#include "automation/task/TaskInterface.h"
#include "basic/DispatchObject.h"
#include "basic/Engine.h"
#include "taskmodel/TaskRecord.h"

#include <gtest/gtest.h>

using namespace zk;
using namespace zk::automation;
using namespace zk::automation::test;

namespace {

// A function, not a global: the date arithmetic's own constants are set up at start-up too.
const Clock& morning() {
    // Every object here sees 13 December 2026, 9:05:07 AM as now, which is why a fresh object's
    // launch texts and the written launch line are fixed.
    static const FixedClock clock(encodeDateTime({2026, 12, 13, 9, 5, 7, 0}));
    return clock;
}

struct TaskObjectFixture : ::testing::Test {
    om::Ref<TTask> object = om::Ref<TTask>::adopt(new TTask(morning()));
    TaskClient task{*object.get()};

    // TaskData is the record as CR LF separated lines; splitLines gives them by index.
    std::vector<std::string> dataLines() { return splitLines(task.text("TaskData")); }
};

} // namespace

// A fresh object reads back an empty TaskData until something changes, while its LaunchDate text
// already carries the date and a zero-padded time. The written launch line drops that padding,
// giving 9:5:7.
TEST_F(TaskObjectFixture, FreshObjectStartsEmptyAndLaunchesNow) {
    EXPECT_EQ(task.number("StepCount"), 0);
    EXPECT_EQ(task.text("FrequencyString"), "Once");
    EXPECT_EQ(task.text("TaskData"), "");
    EXPECT_EQ(task.text("TaskName"), "");
    EXPECT_EQ(task.text("LaunchDate"), "12/13/2026 9:05:07 AM");
    EXPECT_EQ(task.text("LaunchTime"), "9:05:07 AM");
    EXPECT_EQ(task.number("Active"), 0);
    EXPECT_EQ(task.text("Details"), "");

    // The first change writes the whole record; the fresh launch texts name "now".
    task.put("TaskName", "Fresh");
    const auto lines = dataLines();
    // Seventeen lines with no steps: ten fixed lines, the step count, the switched-off count and
    // the lines that follow it.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Fresh");
    EXPECT_EQ(lines[1], "12/13/2026 9:5:7 AM");
    EXPECT_EQ(lines[5], "0"); // the record's active value
    EXPECT_EQ(lines[6], "0"); // reserved
    EXPECT_EQ(lines[7], "9"); // late choices 0 and 0
    EXPECT_EQ(lines[8], "0"); // running
}

// The cases show these rules. The command is the text before the first colon. Parameters are split
// on commas outside double quotes, with the spaces around them trimmed. An empty parameter between
// commas is kept, but a trailing one is dropped. An open quote is closed at the line's end. A line
// without a colon has an empty command, and the whole line is its one parameter.
TEST(TaskStepSplit, CommandAndParametersOfAStepLine) {
    struct Case {
        const char* line;
        const char* command;
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        {R"(COPY: "/a b/x.txt","/c/")", "COPY", {R"("/a b/x.txt")", R"("/c/")"}},
        {R"(RENAME: "a,b", "c")", "RENAME", {R"("a,b")", R"("c")"}},
        {R"(WAIT: "Title", 5 ,0,1,1,"")", "WAIT", {R"("Title")", "5", "0", "1", "1", R"("")"}},
        {R"(START: "x",,1)", "START", {R"("x")", "", "1"}},
        {R"(START: "x",,)", "START", {R"("x")", ""}},
        {"ENDLOOP: ", "ENDLOOP", {""}},
        {R"(MESSAGE: "unclosed, text)", "MESSAGE", {R"("unclosed, text")"}},
        {R"(SEND: 0,"100",Hello, world)", "SEND", {"0", R"("100")", "Hello", "world"}},
        {"PAUSE: 5 seconds", "PAUSE", {"5 seconds"}},
        {"no colon", "", {"no colon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TTaskStep step = makeTaskStep(c.line);
        EXPECT_EQ(step.command, c.command);
        EXPECT_EQ(step.parameters, c.parameters);
        // A step made from a line starts switched on.
        EXPECT_EQ(step.status, 1);
        // The step writes back exactly the line it was given.
        EXPECT_EQ(step.joined(), c.line);
    }
}

TEST_F(TaskObjectFixture, AppendInsertSetAndDeleteSteps) {
    const std::string copy = R"(COPY: "/data/in.txt","/backup/out.txt")";
    task.call("AppendTaskStep", {copy});
    task.call("AppendTaskStep", {"MESSAGE: \"done\",0"});
    task.call("InsertTaskStep", {0, "MAKEDIR: \"/backup\""});
    task.call("InsertTaskStep", {3, "REM: \"last\""}); // before == count appends
    // Indices start at 0. After the inserts the order is MAKEDIR, COPY, MESSAGE, REM, so the copy
    // line is step 1.
    ASSERT_EQ(task.number("StepCount"), 4);
    EXPECT_EQ(task.text("GetTaskStep", {1}), copy);
    EXPECT_EQ(task.text("GetStepCommand", {1}), "COPY");
    EXPECT_EQ(task.number("GetStepParamCount", {1}), 2);
    EXPECT_EQ(task.text("GetStepParameter", {1, 1}), "\"/backup/out.txt\"");
    EXPECT_EQ(task.text("GetTaskStep", {3}), "REM: \"last\"");

    // A new line replaces the parameters; the status stays.
    task.call("SetStepStatus", {1, 0});
    task.call("SetTaskStep", {1, "DELETE: \"/tmp/x\""});
    EXPECT_EQ(task.number("GetStepParamCount", {1}), 1);
    EXPECT_EQ(task.text("GetStepParameter", {1, 0}), "\"/tmp/x\"");
    EXPECT_EQ(task.number("GetStepStatus", {1}), 0);
    task.call("SetStepStatus", {1, -1}); // any value but 0 enables
    EXPECT_EQ(task.number("GetStepStatus", {1}), 1);

    // Deleting step 0 moves every later step down one, so the DELETE line at 1 becomes step 0.
    task.call("DeleteTaskStep", {0});
    ASSERT_EQ(task.number("StepCount"), 3);
    EXPECT_EQ(task.text("GetStepCommand", {0}), "DELETE");
    task.call("ClearSteps");
    EXPECT_EQ(task.number("StepCount"), 0);
    EXPECT_EQ(dataLines()[10], "0");
}

TEST_F(TaskObjectFixture, SwitchedOffStepsAreListedInStepOrder) {
    for (const char* line : {"A: 1", "B: 2", "C: 3", "D: 4"})
        task.call("AppendTaskStep", {line});
    // With step 2 of four switched off, the count 1 and then index 2 follow the last step.
    task.call("SetStepStatus", {2, 0});
    auto lines = dataLines();
    // 10 fixed lines, the count and 4 steps, then the switched-off list.
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[10], "4");
    EXPECT_EQ(lines[15], "1");
    EXPECT_EQ(lines[16], "2");

    // Step 0, switched off after step 2, is still listed first: count 2, then 0 and 2.
    task.call("SetStepStatus", {0, 0});
    lines = dataLines();
    EXPECT_EQ(lines[15], "2");
    EXPECT_EQ(lines[16], "0");
    EXPECT_EQ(lines[17], "2");
}

// Each bad call must fail with a description and leave the steps and the TaskData text as they
// were.
TEST_F(TaskObjectFixture, BadStepNumbersAndLineBreaksFailWithADescription) {
    for (const char* line : {"A: 1", "B: 2", "C: 3"})
        task.call("AppendTaskStep", {line});
    const std::string before = task.text("TaskData");
    struct Case {
        const char* member;
        om::InvokeFlags kind;
        std::vector<om::Variant> args;
    };
    // Step numbers run from 0 to 2 here, and InsertTaskStep accepts 0 to 3. Step 0 has a single
    // parameter, so parameter 1 is out of range. CR or LF in a step line or a text property is
    // refused, and "ten" is no number.
    const Case cases[] = {
        {"GetTaskStep", om::kInvokeMethod, {3}},
        {"GetStepCommand", om::kInvokeMethod, {-1}},
        {"GetStepParamCount", om::kInvokeMethod, {100}},
        {"GetStepParameter", om::kInvokeMethod, {0, 1}},
        {"SetTaskStep", om::kInvokeMethod, {3, "X: 1"}},
        {"DeleteTaskStep", om::kInvokeMethod, {3}},
        {"InsertTaskStep", om::kInvokeMethod, {4, "X: 1"}},
        {"GetStepStatus", om::kInvokeMethod, {-1}},
        {"SetStepStatus", om::kInvokeMethod, {7, 0}},
        {"AppendTaskStep", om::kInvokeMethod, {"A: 1\r\nB: 2"}},
        {"SetTaskStep", om::kInvokeMethod, {0, "A: 1\nB: 2"}},
        {"TaskName", om::kInvokePropertyPut, {"two\nlines"}},
        {"WindowName", om::kInvokePropertyPut, {"two\rlines"}},
        {"Interval", om::kInvokePropertyPut, {"ten"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const CallResult r = invokeByName(*object.get(), c.member, c.kind, c.args);
        EXPECT_EQ(r.hr, om::kException);
        EXPECT_EQ(r.error.code, om::kUnexpected);
        EXPECT_FALSE(r.error.description.empty());
    }
    EXPECT_EQ(task.number("StepCount"), 3);
    EXPECT_EQ(task.text("TaskData"), before);
}

// Frequency 0 gives Once whatever the interval. An interval of 0 or 1 names a single unit; others
// give the count and a plural. Types 11 and -1 are unknown. Type 2 is days, 10 is seconds, 6 is
// bi-weeks and 5 is weekends, and the script below shows 1 as hours.
TEST_F(TaskObjectFixture, FrequencyStringNamesTheSchedule) {
    struct Case {
        int frequency, interval, type;
        const char* text;
    };
    const Case cases[] = {
        {0, 5, 2, "Once"},
        {1, 1, 2, "Every day"},
        {1, 0, 10, "Every second"},
        {1, 3, 2, "Every 3 days"},
        {1, 2, 6, "Every 2 bi-weeks"},
        {1, 4, 5, "Every 4 weekends"},
        {1, 1, 11, "Unknown Interval Type"},
        {1, 3, -1, "Unknown Interval Type"},
        {0, 1, 11, "Once"},
    };
    for (const Case& c : cases) {
        task.put("Frequency", c.frequency);
        task.put("Interval", c.interval);
        task.put("IntervalType", c.type);
        EXPECT_EQ(task.text("FrequencyString"), c.text)
            << c.frequency << "/" << c.interval << "/" << c.type;
    }
}

// Members are listed as the table holds them: a property's get and put share one dispatch id. The
// last three are not in id order: ClearSteps 30 and LoadFromFile 31 come before SaveToFile 28. L
// marks a Long parameter, V any other type.
TEST(TaskInterface, MemberTableInInterfaceOrder) {
    const om::InterfaceInfo& info = taskInterfaceInfo();
    EXPECT_EQ(info.name, "ITask");
    EXPECT_EQ(info.iid.text(), "{1136E491-2285-11D2-B65D-00A0C9B805AB}");
    EXPECT_EQ(TTask::classInfo().clsid.text(), "{1136E492-2285-11D2-B65D-00A0C9B805AB}");
    std::string order;
    for (const om::MemberInfo& m : info.members) {
        order += m.name + "[" + std::to_string(m.dispid) + "]";
        order += m.kind == om::kInvokePropertyGet   ? "g"
                 : m.kind == om::kInvokePropertyPut ? "p"
                                                    : "m";
        for (const om::ParamInfo& p : m.params)
            order += " " + p.name + (p.type == om::VarType::Long ? ":L" : ":V");
        order += ";";
    }
    EXPECT_EQ(info.members.size(), 45u);
    EXPECT_EQ(order,
              "TaskName[1]g;TaskName[1]p Value:V;LaunchDate[2]g;LaunchDate[2]p Value:V;"
              "LaunchTime[3]g;LaunchTime[3]p Value:V;Frequency[4]g;Frequency[4]p Value:L;"
              "Interval[5]g;Interval[5]p Value:L;IntervalType[6]g;IntervalType[6]p Value:L;"
              "RunLate[7]g;RunLate[7]p Value:L;ScheduleLate[8]g;ScheduleLate[8]p Value:L;"
              "Active[9]g;Active[9]p Value:L;TaskTriggers[10]g;TaskTriggers[10]p Value:L;"
              "Hotkey[11]g;Hotkey[11]p Value:V;WindowName[12]g;WindowName[12]p Value:V;"
              "TaskData[13]g;TaskData[13]p Value:V;StepCount[14]g;GetTaskStep[15]m StepNo:L;"
              "GetStepCommand[16]m StepNo:L;GetStepParamCount[17]m StepNo:L;"
              "SetTaskStep[18]m StepNo:L NewAction:V;GetStepParameter[19]m StepNo:L Parameter:L;"
              "AppendTaskStep[20]m Action:V;InsertTaskStep[21]m Before:L Action:V;"
              "DeleteTaskStep[22]m StepNo:L;GetStepStatus[23]m StepNo:L;"
              "SetStepStatus[24]m StepNo:L Status:L;Details[25]g;Details[25]p Value:V;"
              "FrequencyString[26]g;Events[27]g;Events[27]p Value:L;ClearSteps[30]m;"
              "LoadFromFile[31]m FileName:V;SaveToFile[28]m FileName:V;");
}

TEST(TaskScript, ScriptReadsAndChangesTheTask) {
    // Two Refs adopt this one pointer, one handed to the engine and one kept here, so AddRef adds
    // the second reference first.
    auto* raw = new TTask(morning());
    raw->AddRef();
    om::Ref<TTask> object = om::Ref<TTask>::adopt(raw);
    {
        basic::Engine engine;
        std::string out;
        std::vector<basic::ErrorReport> errors;
        engine.setErrorCallback([&](const basic::ErrorReport& r) { errors.push_back(r); });
        engine.addGlobal("CurrentTask.", basic::wrapDispatch(om::Ref<om::IDispatch>::adopt(raw)));
        ASSERT_TRUE(engine.addModule("task.bas", R"(
Sub Main()
    CurrentTask.TaskName = "Nightly"
    CurrentTask.AppendTaskStep "COPY: ""/a,1"",""/b"""
    CurrentTask.AppendTaskStep "MESSAGE: ""hi"",0"
    Debug.Print CurrentTask.StepCount; CurrentTask.GetStepParameter(0, 0)
    CurrentTask.Details = "first" & Chr(13) & Chr(10) & "second"
    CurrentTask.Frequency = 1
    CurrentTask.Interval = 2
    CurrentTask.intervaltype = 1
    Debug.Print CurrentTask.FrequencyString
    CurrentTask.Active = 0
    On Error Resume Next
    CurrentTask.DeleteTaskStep 5
    Debug.Print Err.Number <> 0; InStr(Err.Description, "5") > 0
End Sub
)"));
        ASSERT_TRUE(engine.compile());
        engine.vm()->setOutput([&](std::string_view s) { out += s; });
        EXPECT_TRUE(engine.run());
        // On Error Resume Next catches the failing DeleteTaskStep, so no error report is expected.
        EXPECT_TRUE(errors.empty());
        // Debug.Print puts a space before and after the number 2 and none around strings or
        // booleans, so the two True values touch. Interval 2 of type 1 reads Every 2 hours.
        EXPECT_EQ(out, " 2 \"/a,1\"\nEvery 2 hours\nTrueTrue\n");
    }
    TaskClient task(*object.get());
    EXPECT_EQ(task.text("TaskName"), "Nightly");
    // Details read back with a line end after the last line too.
    EXPECT_EQ(task.text("Details"), "first\r\nsecond\r\n");
    EXPECT_EQ(task.number("Active"), 0);
    EXPECT_EQ(task.number("StepCount"), 2);
}
