/*
 * Drives ZKTaskInterpreter through RunFixture. A parameterised table of control-flow cases counts
 * how often kTick ran and checks the final status message. Further tests check the messages sent
 * to the administration program, log levels, follow-on tasks started after a run, and a run
 * surviving a reload of its list.
 */
#include "RunFixture.h"

namespace zk::testing {
namespace {

using InterpreterTest = RunFixture;

// A zero pause does nothing but log its line, so log counts show how many times it ran.
const std::string kTick = "PAUSE: 0 milliseconds";

struct FlowCase {
    const char* name;
    std::vector<std::string> steps;
    // Indexes, as strings, of the steps that are switched off.
    std::vector<std::string> disabled;
    int ticks;          // how often kTick ran
    const char* ending; // the last status message, before the task name
    const char* logged; // a level-90 line that must be there, or ""
};

// GoogleTest prints the case name in failure output instead of the struct's bytes.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlFlowTest : public RunFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ControlFlowTest, RunsTheStepsInOrder) {
    const FlowCase& c = GetParam();
    TaskPtr task = addTask("Flow", c.steps);
    // DisabledSteps must be set before runToEnd, since the run reads it as it goes.
    task->DisabledSteps = c.disabled;
    macros.windows = {"TfrmSettings|Zentrik4 Settings"};
    runToEnd(task);

    EXPECT_EQ(log.Count("Flow::" + kTick), c.ticks);
    const std::vector<std::string> sent = macros.Sent();
    ASSERT_FALSE(sent.empty());
    // The ending is followed directly by the task name, as in "Task FAILED: Flow".
    EXPECT_NE(sent.back().find(std::string(c.ending) + "Flow"), std::string::npos) << sent.back();
    // An empty logged string means no failure line is checked.
    if (*c.logged) {
        EXPECT_TRUE(log.Has(c.logged, kLogFailure)) << c.logged;
    }
    // Whatever the outcome, there is exactly one start line and one end line, and Running is false
    // afterwards.
    EXPECT_EQ(log.Count("Flow::Task Started"), 1);
    EXPECT_EQ(log.Count("Flow::Task \"Flow\" Ended."), 1);
    EXPECT_FALSE(task->Running);
}

// ENDLOOP n runs the body n times; a count of 0, 1 or nothing runs it once. Switching off
// BEGINLOOP leaves an unmatched ENDLOOP, which fails with "Illegal loop block" after one tick. An
// unknown command or a non-numeric count stops the task before any later ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFlowTest,
    ::testing::Values(
        FlowCase{"NoSteps", {}, {}, 0, "Task ended: ", ""},
        FlowCase{"LoopThree", {"BEGINLOOP: \"\"", kTick, "ENDLOOP: 3"}, {}, 3, "Task ended: ", ""},
        FlowCase{"LoopZero", {"BEGINLOOP: \"\"", kTick, "ENDLOOP: 0"}, {}, 1, "Task ended: ", ""},
        FlowCase{"LoopOne", {"BEGINLOOP: \"\"", kTick, "ENDLOOP: 1"}, {}, 1, "Task ended: ", ""},
        FlowCase{"LoopEmpty", {"BEGINLOOP: \"\"", kTick, "ENDLOOP: "}, {}, 1, "Task ended: ", ""},
        FlowCase{"StepsAfterTheLoop",
                 {kTick, "BEGINLOOP: \"\"", kTick, "ENDLOOP: 2", kTick},
                 {},
                 4,
                 "Task ended: ",
                 ""},
        FlowCase{"SwitchedOffBeginLoop",
                 {"BEGINLOOP: \"\"", kTick, "ENDLOOP: 3"},
                 {"0"},
                 1,
                 "Task FAILED: ",
                 "Flow::Illegal loop block"},
        FlowCase{"SwitchedOffSteps", {kTick, kTick, kTick}, {"0", "2"}, 1, "Task ended: ", ""},
        FlowCase{"EndLoopWithoutBegin",
                 {kTick, "ENDLOOP: 2", kTick},
                 {},
                 1,
                 "Task FAILED: ",
                 "Flow::Illegal loop block"},
        FlowCase{"RemarkChangesNothing", {"REM: \"note\"", kTick}, {}, 1, "Task ended: ", ""},
        FlowCase{"UnknownCommand",
                 {kTick, "FROB: 1", kTick},
                 {},
                 1,
                 "Task FAILED: ",
                 "(!) Unknown command: FROB"},
        FlowCase{"BadLoopCount",
                 {"BEGINLOOP: \"\"", kTick, "ENDLOOP: many"},
                 {},
                 1,
                 "Task FAILED: ",
                 "(!) ENDLOOP: expected the number of passes as a whole number, got \"many\""}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(InterpreterTest, TellsTheAdministrationProgramOnlyWhileItRuns) {
    TaskPtr task = addTask("Notice", {"REM: \"hello\"", kTick});
    runToEnd(task);
    // The first run happens without the settings window listed, so nothing is sent.
    EXPECT_TRUE(macros.Sent().empty());

    macros.windows = {"TfrmSettings|Zentrik4 Settings"};
    runToEnd(task);
    const std::vector<std::string> sent = macros.Sent();
    // Five messages in order: started, TASKSTART, the remark, TASKEND, ended.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_NE(sent[0].find("Settings|System|MESSAGE: ("), std::string::npos);
    EXPECT_NE(sent[0].find(") Task started: Notice"), std::string::npos);
    EXPECT_EQ(sent[1], "Settings|System|TASKSTART: Notice|wait");
    EXPECT_NE(sent[2].find(") REM: \"hello\" : Notice"), std::string::npos);
    EXPECT_EQ(sent[3], "Settings|System|TASKEND: Notice|wait");
    EXPECT_NE(sent[4].find(") Task ended: Notice"), std::string::npos);
    // Start and end marks are recorded for both runs, with or without the administration program.
    EXPECT_EQ(marks.Events(),
              (std::vector<std::string>{"+Notice", "-Notice", "+Notice", "-Notice"}));
    // A remark is not a step: it is neither logged nor dispatched.
    EXPECT_EQ(log.Count("Notice::REM: \"hello\""), 0);
}

TEST_F(InterpreterTest, StepResultsAreLogged) {
    runToEnd(addTask("Results", {kTick, "MAKEDIR: \"" + path("no/such/parent") + "\""}));
    // Levels are 1 for task start and end, 0 for step lines and results, and 90 for failure
    // messages.
    const auto lines = log.Lines();
    std::vector<std::string> texts;
    for (const auto& [text, level] : lines)
        texts.push_back(std::to_string(level) + " " + text);
    const std::vector<std::string> expected = {
        "1 Results::Task Started",
        "0 Results::" + kTick,
        "0 Results::Step Okay",
        "0 Results::MAKEDIR: \"" + path("no/such/parent") + "\"",
    };
    // Only the first four and last three lines are pinned down; the lines between them are not
    // checked.
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4), expected);
    EXPECT_EQ(texts[texts.size() - 3], "0 Results::Step Failed.");
    EXPECT_EQ(texts[texts.size() - 2], "90 Results::(!) MAKEDIR command failed!");
    EXPECT_EQ(texts.back(), "1 Results::Task \"Results\" Ended.");
}

// Runs an interpreter made by hand on a thread of its own, as LaunchTask would.
void runOnItsOwnThread(EventLoopInvoker& loop, ZKTaskInterpreter& run) {
    std::atomic<bool> done = false;
    // RunSteps blocks, so it runs on another thread. Meanwhile runUntil pumps the event loop here,
    // giving work the run posts a chance to execute, for up to ten seconds.
    std::thread thread([&] {
        run.RunSteps();
        done = true;
    });
    loop.runUntil([&] { return done.load(); }, std::chrono::seconds(10));
    thread.join();
    loop.drain(); // a follow-on launch queued at the end of the run
}

TEST_F(InterpreterTest, FollowOnTaskStartsAfterTheRun) {
    TaskPtr next = addTask("Next", {kTick});
    TaskPtr first = addTask("First", {kTick});
    auto run = std::make_unique<ZKTaskInterpreter>(first, services);
    // A follow-on task is requested by hand, as a step would request one during the run.
    run->ChainPending = true;
    run->ChainName = "Next";
    runOnItsOwnThread(loop, *run);
    // Next is launched separately, so the test waits for it too before counting its log line.
    waitForAll();
    EXPECT_EQ(log.Count("Next::Task Started"), 1);

    run = std::make_unique<ZKTaskInterpreter>(first, services);
    run->ChainPending = true;
    run->ChainName = "Missing";
    runOnItsOwnThread(loop, *run);
    // A follow-on name missing from the list logs a failure naming both tasks.
    EXPECT_TRUE(log.Has(
        "First::(!) Couldn't start task \"Missing\" referenced in task \"First\". Task not found.",
        kLogFailure));

    // The unsaved task that "PLAYSTEPS: " runs belongs to no list.
    auto unsaved = std::make_shared<ZKTask>();
    // With no parent list to search, chaining fails before the name is even looked up.
    unsaved->TaskName = "Task Interpreter";
    run = std::make_unique<ZKTaskInterpreter>(unsaved, services);
    run->ChainPending = true;
    run->ChainName = "Next";
    runOnItsOwnThread(loop, *run);
    EXPECT_TRUE(log.Has("Task Interpreter::(!) Couldn't locate parent TaskList!", kLogFailure));
}

TEST_F(InterpreterTest, RunningTaskOutlivesAReloadOfItsList) {
    TaskPtr task = addTask("Long", {"PAUSE: 200 milliseconds", kTick});
    LaunchTask(task, services);
    // While the 200 ms pause runs, the list is reloaded and the local pointer dropped. The tick
    // still runs once, so the run must not depend on the list or this pointer to finish.
    list.Clear();
    list.AddTask()->TaskName = "Other";
    task.reset();
    waitForAll();
    EXPECT_EQ(log.Count("Long::" + kTick), 1);
}

} // namespace
} // namespace zk::testing
