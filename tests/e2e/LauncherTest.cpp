// The launcher as users meet it: started for real, driven through its
// command server (zkctl) and the registry flags, watched through its log,
// its task file and the registry.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

TEST_F(LauncherTest, ASecondLauncherEndsSilentlyWhileTheFirstKeepsServing) {
    writeTasks({{.name = "Idle"}});
    startLauncherAndWait();
    // Run through the shell while the first launcher is up. It must end at once with status 0 and
    // print nothing.
    const CommandRun second = runCommand(shellQuote(ZK_BIN_DIR "/zentrik"));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.output, "");
    EXPECT_EQ(logCount("Zentrik Launcher Started"), 1);
    EXPECT_TRUE(launcherRunning());
    // The first launcher's window is still there after the second one has gone.
    EXPECT_FALSE(findWindow("Zentrik Task Service").empty());
}

TEST_F(LauncherTest, TheHiddenMainWindowIsFoundByClassAndCaption) {
    writeTasks({{.name = "Idle"}});
    startLauncherAndWait();
    const std::string window = findWindow("Zentrik Task Service");
    ASSERT_FALSE(window.empty());
    const CommandRun wmClass = runCommand("xprop -id " + window + " WM_CLASS");
    // The quotes make the match exact: the class name must be TfrmMain, not merely contain it.
    EXPECT_NE(wmClass.output.find("\"TfrmMain\""), std::string::npos) << wmClass.output;
    const CommandRun mapped = runCommand("xwininfo -id " + window);
    // xwininfo reports IsUnMapped for a window that exists but is not shown.
    EXPECT_NE(mapped.output.find("IsUnMapped"), std::string::npos) << mapped.output;
}

TEST_F(LauncherTest, AOnceOnlyTaskDueSoonRunsExactlyOnceAndEndsDisabled) {
    // No frequency is set, so the task runs once. It is due 2 s after the write, and the 8 s wait
    // leaves room for scan delays.
    writeTasks({{.name = "Soon", .steps = {"PAUSE: 10 milliseconds"}, .dueInSeconds = 2}});
    startLauncherAndWait();
    ASSERT_TRUE(waitForLog("Soon::Task \"Soon\" Ended.", 1, 8s)) << logText();
    // Gives the launcher several more scans in which a second run would show up in the log.
    std::this_thread::sleep_for(2500ms); // several more scans
    EXPECT_EQ(logCount("Soon::Task Started"), 1);
    const auto tasks = readTasks();
    ASSERT_TRUE(tasks->taskNamed("Soon"));
    // A once-only task is left in the file but made inactive after its run.
    EXPECT_FALSE(tasks->taskNamed("Soon")->Active);
    ZKPreferences prefs(store(), true);
    // Set by the launcher after it changed the task file itself.
    EXPECT_TRUE(prefs.GetFlag(ZKFlag::ZentrikChange));
}

TEST_F(LauncherTest, ARepeatingTaskMovesOnByItsInterval) {
    writeTasks({{.name = "Daily",
                 .steps = {},
                 .dueInSeconds = 1,
                 .frequency = 1,
                 .interval = 1,
                 .intervalType = IntervalType::Days}});
    // Read before start-up, so a changed value can only come from the launcher moving the task on.
    const DateTime before = readTasks()->taskNamed("Daily")->LaunchDateTime;
    startLauncherAndWait();
    ASSERT_TRUE(waitForLog("Daily::Task \"Daily\" Ended.", 1, 8s)) << logText();
    ASSERT_TRUE(
        waitUntil([&] { return readTasks()->taskNamed("Daily")->LaunchDateTime != before; }));
    const auto after = readTasks()->taskNamed("Daily");
    // One interval of one day: exactly kMillisecondsPerDay past the old time, counted from the set
    // time, not from when the run happened.
    EXPECT_EQ(toMilliseconds(after->LaunchDateTime) - toMilliseconds(before), kMillisecondsPerDay);
    EXPECT_TRUE(after->Active);
}

// The late choices without a question: launch at once, or only reschedule.
TEST_F(LauncherTest, LateTasksAreLaunchedOrSkippedAsTheirOptionsSay) {
    // Both tasks are 600 s late. The first runs at once; the second may only be moved on to its
    // next time.
    writeTasks({{.name = "LateRun",
                 .dueInSeconds = -600,
                 .frequency = 1,
                 .lateFlags = LateFlag::RunImmediately | LateFlag::RelativeToSetTime},
                {.name = "LateSkip",
                 .dueInSeconds = -600,
                 .frequency = 1,
                 .lateFlags = LateFlag::DontRun | LateFlag::RelativeToSetTime}});
    startLauncherAndWait();
    ASSERT_TRUE(waitForLog("LateRun::Task Started")) << logText();
    // LateSkip is moved to a time after now, which shows it was handled without being run.
    ASSERT_TRUE(waitUntil([&] {
        const auto tasks = readTasks();
        return toMilliseconds(tasks->taskNamed("LateSkip")->LaunchDateTime) >
               toMilliseconds(SystemClock().now());
    }));
    // Leaves more scans in which a late start, or a second one, would be logged.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(logCount("LateSkip::Task Started"), 0);
    EXPECT_EQ(logCount("LateRun::Task Started"), 1);
}

TEST_F(LauncherTest, ALaunchMacroRunsADisabledTaskWhileProcessingIsOff) {
    writeTasks({{.name = "Off", .steps = {"PAUSE: 10 milliseconds"}, .active = false}});
    startLauncherAndWait();
    // Processing off is logged and clears the Processing flag, yet an explicit launch still runs a
    // task that is inactive.
    ASSERT_EQ(zkctl({"processing", "off"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("Zentrik Launcher disabled."));
    EXPECT_FALSE(ZKPreferences(store(), true).GetFlag(ZKFlag::Processing));
    ASSERT_EQ(zkctl({"launch", "Off"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Off::Task \"Off\" Ended.")) << logText();
    ASSERT_EQ(zkctl({"processing", "on"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Zentrik Launcher enabled."));
    EXPECT_TRUE(ZKPreferences(store(), true).GetFlag(ZKFlag::Processing));
}

TEST_F(LauncherTest, AKillMacroEndsALongPauseAtOnceAndTheRunIsLoggedAsStopped) {
    writeTasks({{.name = "Long", .steps = {"PAUSE: 2 minutes", "PAUSE: 30 seconds"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Long"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("Long::PAUSE: 2 minutes"));
    EXPECT_EQ(logCount("Long::Started by LAUNCH"), 1);
    // The task is named Long, so the macro must match names whatever their letter case.
    ASSERT_EQ(zkctl({"kill", "long"}).exitCode, 0); // letter case does not matter
    EXPECT_TRUE(waitForLog("Long::Task \"Long\" Stopped by KILL.", 1, 10s)) << logText();
    EXPECT_EQ(logCount("Long::Task \"Long\" Ended."), 0);
    // The second step never starts, so the kill ends the whole run, not just the current pause.
    EXPECT_EQ(logCount("Long::PAUSE: 30 seconds"), 0);
}

TEST_F(LauncherTest, PlayStepsRunsATaskOfItsOwnAndLeavesTheTaskListAlone) {
    writeTasks({{.name = "Kept"}});
    // The task file's bytes before the play, compared byte for byte once the played steps have
    // ended.
    const std::string before = [&] {
        std::ifstream in(taskFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    startLauncherAndWait();
    ASSERT_EQ(
        zkctl({"play", "PAUSE: 10 milliseconds", "REM: note", "PAUSE: 20 milliseconds"}).exitCode,
        0);
    ASSERT_TRUE(waitForLog("Task Interpreter::Task \"Task Interpreter\" Ended.")) << logText();
    EXPECT_EQ(logCount("Task Interpreter::PAUSE: 10 milliseconds"), 1);
    EXPECT_EQ(logCount("Task Interpreter::PAUSE: 20 milliseconds"), 1);
    std::ifstream in(taskFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(LauncherTest, AKillMacroWhoseNameHoldsUpdateAlsoReloads) {
    writeTasks({{.name = "A"}});
    startLauncherAndWait();
    // Added exists only in the new file, so launching it works only if the macro below made the
    // launcher reload.
    writeTasks({{.name = "A"}, {.name = "Added", .steps = {"PAUSE: 10 milliseconds"}}});
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "KILL: NO UPDATE"}).exitCode, 0);
    ASSERT_EQ(zkctl({"launch", "Added"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Added::Task \"Added\" Ended.")) << logText();
}

TEST_F(LauncherTest, TheSettingsFlagReloadsTheTaskFileAndIsCleared) {
    writeTasks({{.name = "A"}});
    startLauncherAndWait();
    writeTasks({{.name = "A"}, {.name = "Fresh", .steps = {"PAUSE: 10 milliseconds"}}});
    // Set from outside, as another program would set it. The launcher reloads and then clears it,
    // and the wait below relies on that clearing.
    ZKPreferences(store(), true).SetFlag(ZKFlag::SettingsChange, true);
    ASSERT_TRUE(
        waitUntil([&] { return !ZKPreferences(store(), true).GetFlag(ZKFlag::SettingsChange); }));
    ASSERT_EQ(zkctl({"launch", "Fresh"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Fresh::Task \"Fresh\" Ended.")) << logText();
}

TEST_F(LauncherTest, AReloadOfABrokenTaskFileKeepsTheOldListAndSaysWhy) {
    writeTasks({{.name = "Old", .steps = {"PAUSE: 10 milliseconds"}}});
    startLauncherAndWait();
    {
        std::ofstream broken(taskFile(), std::ios::binary | std::ios::trunc);
        // Starts like a task file but breaks after the header, so the reload has to fail partway
        // through.
        broken << "__ZKTLST__\r\nHalf a task\r\nnot a date\r\n";
    }
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "UPDATE"}).exitCode, 0);
    EXPECT_NE(logText().find("(!) The task file was not reloaded: "), std::string::npos)
        << logText();
    ASSERT_EQ(zkctl({"launch", "Old"}).exitCode, 0);
    // Old still runs, so the list read before the broken file is still in use.
    EXPECT_TRUE(waitForLog("Old::Task \"Old\" Ended.")) << logText();
    // The lock was given back: a later good file is taken.
    writeTasks({{.name = "New", .steps = {"PAUSE: 10 milliseconds"}}});
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "UPDATE"}).exitCode, 0);
    ASSERT_EQ(zkctl({"launch", "New"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("New::Task \"New\" Ended.")) << logText();
}

// Hand edits take effect as they are saved, without a macro or a flag.
TEST_F(LauncherTest, AnEditOfTheTaskFileIsPickedUpAndABrokenOneIsReportedOnce) {
    writeTasks({{.name = "Old", .steps = {"PAUSE: 10 milliseconds"}}});
    startLauncherAndWait();
    writeTasks({{.name = "Edited", .steps = {"PAUSE: 10 milliseconds"}, .dueInSeconds = 1}});
    ASSERT_TRUE(waitForLog("Edited::Task \"Edited\" Ended.", 1, 15s)) << logText();

    auto told = [&] {
        std::istringstream lines(logText());
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find("(!) The task file was not reloaded: " + taskFile() + ":3: ") !=
                     std::string::npos;
        return count;
    };
    // Two broken saves, one fault told.
    for (int save = 0; save < 2; ++save) {
        std::ofstream broken(taskFile(), std::ios::binary | std::ios::trunc);
        broken << "__ZKTLST__\r\nHalf a task\r\nnot a date\r\n";
        broken.close();
        // Waited for after each save. The second save may not add a line, and the first must have
        // been seen before it.
        ASSERT_TRUE(waitUntil([&] { return told() == 1; })) << logText();
    }
    // The old list is kept: its task still runs.
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "LAUNCH: Edited"}).exitCode, 0);
    // Edited has now ended twice: once on schedule, once by the macro, run from the list the
    // broken saves left in place.
    EXPECT_TRUE(waitForLog("Edited::Task \"Edited\" Ended.", 2)) << logText();
    // A good save is taken again; by then the broken ones have long been seen.
    writeTasks({{.name = "Mended", .steps = {"PAUSE: 10 milliseconds"}, .dueInSeconds = 1}});
    ASSERT_TRUE(waitForLog("Mended::Task \"Mended\" Ended.", 1, 15s)) << logText();
    // Checked after the good save has been taken, so a late second report would be counted by now.
    EXPECT_EQ(told(), 1) << logText();
}

TEST_F(LauncherTest, WithoutAScreenItSaysSoOrRunsHeadless) {
    // env -u removes the display variables, so the launcher finds no screen. It must say so, name
    // --headless, and exit with status 1.
    const CommandRun refused = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                          shellQuote(ZK_BIN_DIR "/zentrik"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("zentrik: no screen"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--headless"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("Reinstalling"), std::string::npos) << refused.output;

    // Headless, on the first run: the task file is made and tasks run.
    ::unsetenv("DISPLAY");
    startLauncher(ZK_BIN_DIR "/zentrik", {"--headless"});
    ASSERT_TRUE(waitForLog("Zentrik Launcher Started")) << logText();
    ASSERT_TRUE(fs::exists(taskFile()));
    // The task file the launcher creates can be read and written by its owner only.
    EXPECT_EQ(fs::status(taskFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Polled until the command server answers, since it may come up after the start is logged.
    ASSERT_TRUE(waitUntil([&] { return zkctl({"status"}).exitCode == 0; }));
    ASSERT_EQ(zkctl({"play", "PAUSE: 10 milliseconds"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Task Interpreter::Task \"Task Interpreter\" Ended.")) << logText();
}

TEST_F(LauncherTest, KillZentrikEndsTheLauncherWithoutAQuestion) {
    writeTasks({{.name = "A"}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "KILLZENTRIK"}).exitCode, 0);
    EXPECT_EQ(waitForLauncherEnd(), 0);
    EXPECT_EQ(logCount("Zentrik Launcher shutdown."), 1);
}

TEST_F(LauncherTest, EndingTheLauncherClearsTheRunningMarksOfTasksStillRunning) {
    writeTasks({{.name = "Sleeper", .steps = {"PAUSE: 60 seconds"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Sleeper"}).exitCode, 0);
    // Waits for the mark to be set before the signal, so the check below sees a mark that was
    // cleared, not one that never existed.
    ASSERT_TRUE(
        waitUntil([&] { return ZKPreferences(store(), true).IsTaskMarkedRunning("Sleeper"); }));
    ::kill(launcherPid(), SIGTERM);
    EXPECT_EQ(waitForLauncherEnd(), 0);
    EXPECT_FALSE(ZKPreferences(store(), true).IsTaskMarkedRunning("Sleeper"));
    // The run's pause ended with the launcher, and the log says why.
    EXPECT_EQ(logCount("Zentrik Launcher shutdown (SIGTERM)."), 1) << logText();
    EXPECT_EQ(logCount("Sleeper::Task \"Sleeper\" Stopped by the end of the session."), 1);
}

TEST_F(LauncherTest, AnInterruptEndsTheLauncherWithoutWaitingForALongPause) {
    writeTasks({{.name = "Sleeper", .steps = {"PAUSE: 2 minutes"}}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"launch", "Sleeper"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("Sleeper::PAUSE: 2 minutes"));
    ::kill(launcherPid(), SIGINT);
    // A 20 s bound against the 2-minute pause: the launcher may not wait for the pause to run out.
    EXPECT_EQ(waitForLauncherEnd(20s), 0);
    EXPECT_EQ(logCount("Zentrik Launcher shutdown (SIGINT)."), 1) << logText();
    EXPECT_EQ(logCount("Sleeper::Task \"Sleeper\" Stopped by the launcher's exit."), 1);
}

// Two launchers on one session bus, whatever their runtime folders: one stays.
TEST_F(LauncherTest, ASecondLauncherWithOtherRuntimeFoldersEndsToo) {
    writeTasks({{.name = "Idle"}});
    startLauncherAndWait();
    const std::string other = dataFolder() + "other-runtime";
    fs::create_directories(other);
    fs::permissions(other, fs::perms::owner_all);
    const std::string launcher = shellQuote(ZK_BIN_DIR "/zentrik");
    // Runs the second launcher twice: once with another runtime folder, once with none set at all.
    for (const std::string& environment :
         {"XDG_RUNTIME_DIR=" + shellQuote(other), std::string("-u XDG_RUNTIME_DIR")}) {
        // A launcher that stayed would be ended by the time-out (exit code 124).
        const CommandRun second = runCommand("timeout 20 env " + environment + " " + launcher);
        EXPECT_EQ(second.exitCode, 0) << environment;
        EXPECT_EQ(second.output, "") << environment;
    }
    EXPECT_EQ(logCount("Zentrik Launcher Started"), 1);
    EXPECT_TRUE(launcherRunning());
}

// A typo elsewhere in the task file while a task repeats every few seconds:
// it goes on running on its schedule, not at every scan.
TEST_F(LauncherTest, ABrokenLineInTheTaskFileDoesNotMakeADueTaskRunAtEveryScan) {
    writeTasks({{.name = "Tick",
                 .dueInSeconds = 6, // after the file is spoilt below
                 .frequency = 1,
                 .interval = 4,
                 .intervalType = IntervalType::Seconds},
                {.name = "Other"}});
    startLauncherAndWait();
    std::string text;
    {
        std::ifstream in(taskFile(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Finds Other's name line by the line ends on both sides. other + 8 is the LF that ends the
    // name line.
    const std::size_t other = text.find("\r\nOther\r\n");
    ASSERT_NE(other, std::string::npos);
    // The search starts on that LF and finds the end of the line after the name. date + 2 is
    // therefore the first character of the following line.
    const std::size_t date = text.find("\r\n", other + 8);
    text.replace(date + 2, 1, "x"); // the frequency of "Other" is no number
    std::ofstream(taskFile(), std::ios::binary | std::ios::trunc) << text;
    // About 12 s at a 4 s interval from a 6 s start: two or three runs on schedule, allowing one
    // more for timing.
    std::this_thread::sleep_for(12s); // the task is due two or three times meanwhile
    EXPECT_LE(logCount("Tick::Task Started"), 4) << logText();
    EXPECT_GE(logCount("Tick::Task Started"), 2) << logText();
    // Every start is a scheduled one, so none comes from a scan rerunning the task because its
    // save failed.
    EXPECT_EQ(logCount("Tick::Started by schedule"), logCount("Tick::Task Started"));
    const std::string log = logText();
    const std::size_t reported = log.find("(!) The task file cannot be saved");
    ASSERT_NE(reported, std::string::npos) << log;
    // The save failure is reported only once, however many times the task moves on afterwards.
    EXPECT_EQ(log.find("(!) The task file cannot be saved", reported + 1), std::string::npos);
    EXPECT_NE(log.find("TASKS.ZKD:", reported), std::string::npos);
}

// An administration program that hangs (its window is there, its bus name is
// owned, nothing ever answers) holds up no launch: its notices wait on the
// run's own thread.
TEST_F(LauncherTest, AHungAdministrationProgramDoesNotDelayALaunch) {
    writeTasks({{.name = "First", .steps = {"PAUSE: 2 minutes"}},
                {.name = "Second", .steps = {"PAUSE: 10 milliseconds"}}});
    startLauncherAndWait();
    // Opens an xterm with the settings window's class and caption, which keeps running for 120 s.
    const pid_t window = ::fork();
    if (window == 0) {
        ::execlp("xterm", "xterm", "-class", "TfrmSettings", "-T", "Zentrik4 Settings", "-e",
                 "sleep", "120", nullptr);
        ::_exit(127);
    }
    // A Python child takes the settings program's bus name and never answers on it.
    const pid_t silent = ::fork();
    if (silent == 0) {
        ::execl("/usr/bin/python3", "python3", "-c",
                "import dbus, time\n"
                "bus = dbus.SessionBus()\n"
                "bus.request_name('org.pellor.dde.Settings')\n"
                "time.sleep(120)\n",
                nullptr);
        ::_exit(127);
    }
    const bool ready = waitUntil([&] {
        return !runCommand("xdotool search --class '^TfrmSettings$'").output.empty() &&
               runCommand("busctl --user status org.pellor.dde.Settings").exitCode == 0;
    });
    // When setup fails, the test skips the checks but still ends both children before failing at
    // the end.
    if (ready) {
        ASSERT_EQ(zkctl({"launch", "First"}).exitCode, 0);
        ASSERT_TRUE(waitForLog("First::Task Started"));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(zkctl({"launch", "Second"}).exitCode, 0);
        EXPECT_TRUE(waitForLog("Second::Task Started", 1, 20s)) << logText();
        // The first run's notice is still waiting for its answer (5 s).
        EXPECT_LT(std::chrono::steady_clock::now() - before, 4s);
        EXPECT_EQ(logCount("First::PAUSE: 2 minutes"), 0) << logText();
    }
    // Ends and reaps both children in every case, including when the checks above failed.
    for (const pid_t child : {window, silent}) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(ready) << "the stand-in administration program did not come up";
}

} // namespace
} // namespace zk::e2e
