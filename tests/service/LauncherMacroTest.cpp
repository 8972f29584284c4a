/*
 * Checks parseLauncherMacro on macro texts: keywords searched only in the first line,
 * case-sensitively, set the result's flags, while LAUNCH and KILL take their task name from the
 * text. A first line may set several fields at once, and PLAYSTEPS instead takes every line of the
 * macro as a step.
 */
#include "service/LauncherMacro.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(LauncherMacro, EachKeywordFoundInTheFirstLineAsksForItsReaction) {
    struct Case {
        std::string macro;
        std::optional<std::string> launch, kill;
        bool update, start, stop, killZentrik;
    };
    // "xxLAUNCH: Task" traced: the name starts at index 8, the length of "LAUNCH: ", whatever
    // precedes the keyword, so the two x's shift it onto ": Task".
    const Case cases[] = {
        {"LAUNCH: Backup", "Backup", {}, false, false, false, false},
        {"LAUNCH: Name with UPDATE", "Name with UPDATE", {}, true, false, false, false},
        {"KILL: My UPDATE task", {}, "My UPDATE task", true, false, false, false},
        {"UPDATE", {}, {}, true, false, false, false},
        {"STARTPROCESSING", {}, {}, false, true, false, false},
        {"STOPPROCESSING", {}, {}, false, false, true, false},
        {"KILLZENTRIK", {}, {}, false, false, false, true},
        {"launch: lower case", {}, {}, false, false, false, false},
        {"first line\r\nLAUNCH: second line", {}, {}, false, false, false, false},
        // Positions count from the start of the line, wherever the keyword is.
        {"xxLAUNCH: Task", ": Task", {}, false, false, false, false},
        {"LAUNCH: ", "", {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        const LauncherMacro m = parseLauncherMacro(c.macro);
        EXPECT_EQ(m.launch, c.launch);
        EXPECT_EQ(m.kill, c.kill);
        EXPECT_EQ(m.update, c.update);
        EXPECT_EQ(m.startProcessing, c.start);
        EXPECT_EQ(m.stopProcessing, c.stop);
        EXPECT_EQ(m.killZentrik, c.killZentrik);
        EXPECT_FALSE(m.playSteps);
    }
}

TEST(LauncherMacro, PlayStepsTakesEveryLineOfTheMacro) {
    // CRLF separates the steps, and the final line break adds no empty step.
    const LauncherMacro m =
        parseLauncherMacro("PLAYSTEPS: PAUSE: 1 seconds\r\nREM: two\r\nMESSAGE: \"three\",0\r\n");
    ASSERT_TRUE(m.playSteps);
    EXPECT_EQ(*m.playSteps,
              (std::vector<std::string>{"PAUSE: 1 seconds", "REM: two", "MESSAGE: \"three\",0"}));
    // A bare LF also ends a step.
    EXPECT_EQ(parseLauncherMacro("PLAYSTEPS: A\nB").playSteps,
              (std::vector<std::string>{"A", "B"}));
    // With nothing after the keyword there is still one step, an empty one.
    EXPECT_EQ(parseLauncherMacro("PLAYSTEPS: ").playSteps, std::vector<std::string>{""});
}

} // namespace
} // namespace zk
