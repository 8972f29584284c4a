// The launcher's questions, answered through the X keyboard like a user
// would. The keyboard and the focus are shared by all tests on the display.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

// Adds nothing to LauncherTest. It only groups these tests under their own name while they share
// its launcher, task file, log and display helpers.
class LauncherQuestionTest : public LauncherTest {};

TEST_F(LauncherQuestionTest, ALateTaskAnsweredNoIsNotLaunchedButMovesOnFromItsSetTime) {
    // Due 90 seconds ago with a one-minute interval, so the launcher finds the task late at
    // start-up. LateFlag::Prompt makes it ask in a window captioned with the task's name instead
    // of launching.
    writeTasks({{.name = "Asked",
                 .steps = {"PAUSE: 10 milliseconds"},
                 .dueInSeconds = -90,
                 .frequency = 1,
                 .interval = 1,
                 .intervalType = IntervalType::Minutes,
                 .lateFlags = LateFlag::Prompt | LateFlag::RelativeToSetTime}});
    // Read before the launcher starts, so any later change to this time can only be the launcher's
    // own rescheduling.
    const std::int64_t before = toMilliseconds(readTasks()->taskNamed("Asked")->LaunchDateTime);
    startLauncherAndWait();
    std::string box;
    // The assignment inside the predicate keeps the last id found, so box holds the question's
    // window once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Asked")).empty(); }));
    // While the question is open the task shows as running and is not asked again.
    EXPECT_TRUE(ZKPreferences(store(), true).IsTaskMarkedRunning("Asked"));
    // Leaves the launcher more than one scan while the question is open. If the task were asked
    // again, a second window with the same name would show up in the search below.
    std::this_thread::sleep_for(1500ms);
    // xdotool prints one window id per line, so exactly one newline means the launcher's process
    // owns exactly one window named exactly Asked.
    const CommandRun boxes = runCommand("xdotool search --all --pid " +
                                        std::to_string(launcherPid()) + " --name '^Asked$'");
    EXPECT_EQ(std::count(boxes.output.begin(), boxes.output.end(), '\n'), 1) << boxes.output;

    // Escape answers No, so the task must be rescheduled without being launched.
    ASSERT_TRUE(closeWithKey(box, "Escape"));
    // Polled because the answer is handled after the window closes, and the new time reaches the
    // task file some time later.
    ASSERT_TRUE(waitUntil(
        [&] { return toMilliseconds(readTasks()->taskNamed("Asked")->LaunchDateTime) != before; }));
    const std::int64_t after = toMilliseconds(readTasks()->taskNamed("Asked")->LaunchDateTime);
    // With RelativeToSetTime the new time is the old one plus whole intervals. From before = now −
    // 90 s, one minute gives now − 30 s, which the next check rejects, so the expected result is
    // two minutes: a difference of 120000 ms.
    EXPECT_EQ((after - before) % 60'000, 0) << "whole minutes from the set time";
    // The new time must not lie in the past (1 s of slack), so stepping by one interval alone
    // would not pass.
    EXPECT_GT(after, toMilliseconds(SystemClock().now()) - 1000);
    EXPECT_FALSE(ZKPreferences(store(), true).IsTaskMarkedRunning("Asked"));
    EXPECT_EQ(logCount("Asked::Task Started"), 0);
}

TEST_F(LauncherQuestionTest, ALateTaskAnsweredYesIsLaunched) {
    // Late in the same way as the task above, but Return takes the box's default button, which
    // answers Yes and launches it.
    writeTasks({{.name = "Yes please",
                 .steps = {"PAUSE: 10 milliseconds"},
                 .dueInSeconds = -90,
                 .frequency = 1,
                 .interval = 1,
                 .intervalType = IntervalType::Days,
                 .lateFlags = LateFlag::Prompt | LateFlag::RelativeToSetTime}});
    startLauncherAndWait();
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Yes please")).empty(); }));
    ASSERT_TRUE(closeWithKey(box, "Return"));
    EXPECT_TRUE(waitForLog("Yes please::Task \"Yes please\" Ended.")) << logText();
    // Exactly one start: answering the question launches the task once and does not queue a second
    // run.
    EXPECT_EQ(logCount("Yes please::Task Started"), 1);
}

TEST_F(LauncherQuestionTest, WithoutATaskFileTheLauncherAsksAndEnds) {
    // No writeTasks call comes before the start, so the launcher meets no task file and asks about
    // it.
    startLauncher();
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Invalid Task File")).empty(); }));
    // Escape declines, so the launcher ends with status 0 before it ever logs that it started.
    ASSERT_TRUE(closeWithKey(box, "Escape"));
    EXPECT_EQ(waitForLauncherEnd(), 0);
    EXPECT_EQ(logCount("Zentrik Launcher Started"), 0);
}

TEST_F(LauncherQuestionTest, OnTheFirstRunYesCreatesTheTaskFileAndTheLauncherGoesOn) {
    startLauncher();
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Invalid Task File")).empty(); }));
    // Return accepts the default here. The launcher creates the file, records it as TaskFile in
    // its preferences, and carries on.
    ASSERT_TRUE(closeWithKey(box, "Return")); // Yes, the default
    ASSERT_TRUE(waitForLog("Zentrik Launcher Started")) << logText();
    EXPECT_TRUE(launcherRunning());
    EXPECT_TRUE(ZKTaskList::IsTaskFile(taskFile()));
    EXPECT_EQ(ZKPreferences(store(), true).TaskFile, taskFile());
    // The new file is the launcher's: a task added to it is picked up.
    writeTasks({{.name = "First", .steps = {"PAUSE: 10 milliseconds"}, .dueInSeconds = 1}});
    // The task is due 1 s after the write. The 15 s allow for the launcher to notice the edit of a
    // file it created itself.
    EXPECT_TRUE(waitForLog("First::Task \"First\" Ended.", 1, 15s)) << logText();
}

TEST_F(LauncherQuestionTest, AnInvalidTaskFileIsReportedAndTheLauncherEnds) {
    {
        // The stream lives in its own block so the text is flushed and the file closed before the
        // launcher reads it.
        std::ofstream file(taskFile(), std::ios::binary);
        file << "not a task file\r\n";
    }
    startLauncher();
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Invalid Task File")).empty(); }));
    // Unlike the first run above, Return on a file that exists but is not a task file still ends
    // the launcher.
    ASSERT_TRUE(closeWithKey(box, "Return"));
    EXPECT_EQ(waitForLauncherEnd(), 0);
}

// A script's MsgBox and InputBox are real boxes (the buttons asked for, the
// default text); their answers reach the script, which writes them down.
TEST_F(LauncherQuestionTest, AMsgBoxOfAScriptStepIsARealBoxAndItsAnswerReachesTheScript) {
    ASSERT_EQ(zkctl({"register"}).exitCode, 0);
    const std::string script = dataFolder() + "ask.bas";
    const std::string answer = dataFolder() + "answer.txt";
    // The script writes the MsgBox result and the InputBox text on separate lines of the answer
    // file, which is read back once the task ends.
    std::ofstream(script) << "Sub Main()\n"
                             "  r = MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"Asked\")\n"
                             "  s = InputBox(\"Name?\", \"Named\", \"nobody\")\n"
                             "  Open \""
                          << answer
                          << "\" For Output As #1\n"
                             "  Print #1, r\n"
                             "  Print #1, s\n"
                             "  Close #1\n"
                             "End Sub\n";
    writeTasks({{.name = "Ask", .steps = {"SCRIPT: \"" + script + "\""}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Ask"}).exitCode, 0);
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Asked")).empty(); })) << logText();
    ASSERT_TRUE(pressKeyIn(box, "Escape")); // No: Escape in a Yes/No box
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Named")).empty(); })) << logText();
    // Selects the default text nobody, so the typed name replaces it instead of being added to it.
    ASSERT_TRUE(pressKeyIn(box, "ctrl+a"));
    // xdotool type without a window sends keys to whichever window has the focus, so this depends
    // on the Named box still holding it.
    ASSERT_EQ(runCommand("xdotool type me").exitCode, 0);
    ASSERT_TRUE(pressKeyIn(box, "Return"));
    ASSERT_TRUE(waitForLog("Ask::Task \"Ask\" Ended.")) << logText();
    std::ifstream in(answer);
    std::string written, name;
    std::getline(in, written);
    std::getline(in, name);
    // Print writes a number with a space on each side, and the lines end with CR LF. getline
    // removes only the LF, so each string keeps its trailing CR.
    EXPECT_EQ(written, " 7 \r") << logText(); // lines end with CR LF
    EXPECT_EQ(name, "me\r") << logText();
}

// Each box is captioned with its task's name.
TEST_F(LauncherQuestionTest, MessageBoxesOfTwoTasksAreOpenAtOnceAndEachWaitsForItsOwn) {
    // The two message steps differ only in their second argument. Each box gets its task's name as
    // its caption, so the two can be told apart.
    writeTasks({{.name = "First", .steps = {"MESSAGE: \"one\",1"}},
                {.name = "Second", .steps = {"MESSAGE: \"two\",0"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "First"}).exitCode, 0);
    ASSERT_EQ(zkctl({"launch", "Second"}).exitCode, 0);
    // Polled until both boxes exist at once. Neither task may block the other from opening its
    // box.
    ASSERT_TRUE(waitUntil([&] {
        const CommandRun boxes =
            runCommand("xdotool search --all --pid " + std::to_string(launcherPid()) +
                       " --name '^(First|Second)$'");
        return std::count(boxes.output.begin(), boxes.output.end(), '\n') == 2;
    }));
    // The launcher goes on serving while both wait.
    ASSERT_EQ(zkctl({"play", "PAUSE: 10 milliseconds"}).exitCode, 0);
    // The played steps run under the name Task Interpreter, which shows that the launcher serves
    // commands while two boxes wait.
    EXPECT_TRUE(waitForLog("Task Interpreter::Task \"Task Interpreter\" Ended.")) << logText();
    // Either box may take the key; the other stays open and its task waits.
    ASSERT_TRUE(pressKeyIn(findWindow("First"), "Return"));
    // Exactly one end is logged: the key reached one box only, and the other task is still
    // waiting.
    ASSERT_TRUE(waitUntil([&] {
        return logCount("First::Task \"First\" Ended.") +
                   logCount("Second::Task \"Second\" Ended.") ==
               1;
    }));
    // The box that still exists is the one that has not been answered, whichever took the first
    // key.
    const std::string left = findWindow("First").empty() ? "Second" : "First";
    ASSERT_TRUE(pressKeyIn(findWindow(left), "Return"));
    EXPECT_TRUE(waitForLog("First::Task \"First\" Ended."));
    EXPECT_TRUE(waitForLog("Second::Task \"Second\" Ended."));
}

TEST_F(LauncherQuestionTest, AReminderSnoozedForZeroMinutesComesBackUntilSwitchedOff) {
    // The step's 0 becomes the snooze time, so snoozing brings the reminder straight back.
    writeTasks({{.name = "Remind", .steps = {"REMINDER: \"Stand up\",0"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Remind"}).exitCode, 0);
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Zentrik Reminder")).empty(); }));
    // Alt+S is "&Snooze"; the minutes box holds the step's 0.
    ASSERT_TRUE(pressKeyIn(box, "alt+s"));
    std::string again;
    // A window with a new id shows that the reminder came back after the snooze, rather than the
    // first one simply staying open.
    ASSERT_TRUE(waitUntil([&] {
        again = findWindow("Zentrik Reminder");
        return !again.empty() && again != box;
    }));
    // Snoozing does not end the task. It keeps waiting until the reminder is switched off.
    EXPECT_EQ(logCount("Remind::Task \"Remind\" Ended."), 0);
    ASSERT_TRUE(pressKeyIn(again, "Return")); // "Off" is the default button
    EXPECT_TRUE(waitForLog("Remind::Task \"Remind\" Ended.")) << logText();
}

// The message box is captioned with its task's name.
TEST_F(LauncherQuestionTest, AKillClosesTheBoxTheRunWaitsFor) {
    // The pause follows the box, so seeing it in the log would mean the run went on after the kill
    // instead of stopping.
    writeTasks({{.name = "Boxed", .steps = {"MESSAGE: \"Waiting\",1", "PAUSE: 10 milliseconds"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Boxed"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return !findWindow("Boxed").empty(); }));
    ASSERT_EQ(zkctl({"kill", "Boxed"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Boxed::Task \"Boxed\" Stopped by KILL.")) << logText();
    // The kill must also close the box the run was waiting on, not just end the run behind it.
    EXPECT_TRUE(waitUntil([&] { return findWindow("Boxed").empty(); }));
    EXPECT_EQ(logCount("Boxed::PAUSE: 10 milliseconds"), 0);
}

} // namespace
} // namespace zk::e2e
