// The WAIT step's parameters as the interpreter and the checker read them.
#include "taskmodel/WaitStep.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// The parameters in order are: title, amount, unit (0 seconds, 1 minutes), check interval, action
// and task name. seconds is the amount converted, so 2 with unit 1 gives 120. A quoted title may
// hold a comma.
TEST(WaitStep, ReadsTheFixedPlaces) {
    const WaitStepRead read = readWaitStep(R"("Save As",2,1,5,0,"Tidy up")");
    ASSERT_TRUE(read.step) << read.problem.message;
    EXPECT_EQ(read.step->title, "Save As");
    EXPECT_EQ(read.step->seconds, 120);
    EXPECT_EQ(read.step->interval, 5);
    EXPECT_EQ(read.step->action, 0);
    EXPECT_EQ(read.step->taskName, "Tidy up");

    const WaitStepRead goOn = readWaitStep(R"("Calc, the tool",10,0,3,2,"")");
    ASSERT_TRUE(goOn.step) << goOn.problem.message;
    EXPECT_EQ(goOn.step->title, "Calc, the tool");
    EXPECT_EQ(goOn.step->seconds, 10);
}

// Each row must give no step and exactly this message. Rules shown: the interval must be at least
// 1, the unit 0 or 1 (an empty value fails too), and the action 0 to 2. Action 0 needs a task
// name, whether it is empty or missing. The amount must be a whole number, and 99999999 minutes is
// refused as too long.
TEST(WaitStep, RefusesStepsThatCannotRunSensibly) {
    struct Case {
        const char* parameters;
        const char* problem;
    };
    const Case cases[] = {
        {R"("W",10,0,0,2,"")", "the check interval must be 1 second or more, got \"0\""},
        {R"("W",10,0,-3,2,"")", "the check interval must be 1 second or more, got \"-3\""},
        {R"("W",10,2,1,2,"")", "expected the unit 0 (seconds) or 1 (minutes), got \"2\""},
        {R"("W",10,,1,2,"")", "expected the unit 0 (seconds) or 1 (minutes), got \"\""},
        {R"("W",10,0,1,0,"")", "the action \"start this task\" names no task"},
        {R"("W",10,0,1,0)", "the action \"start this task\" names no task"},
        {R"("W",10,0,1,3,"")", "expected the action 0, 1 or 2, got \"3\""},
        {R"("W",ten,0,1,2,"")", "expected how long to wait as a whole number, got \"ten\""},
        {R"("W",99999999,1,1,2,"")", "the wait of 99999999 minutes is too long"},
    };
    for (const Case& c : cases) {
        const WaitStepRead read = readWaitStep(c.parameters);
        EXPECT_FALSE(read.step) << c.parameters;
        // Messages are compared in full, so any change of wording must be made here too.
        EXPECT_EQ(read.problem.message, c.problem) << c.parameters;
    }
}

} // namespace
} // namespace zk
