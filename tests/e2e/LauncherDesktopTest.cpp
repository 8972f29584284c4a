// The desktop's triggers: a hotkey typed through XTest and a window opened
// by another X client.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

// Adds windows opened by outside xterm processes, which its TearDown ends before the fixture's
// own.
class LauncherDesktopTest : public LauncherTest {
protected:
    void TearDown() override {
        // Each xterm is terminated and reaped, so none outlives its test.
        for (pid_t window : windows_) {
            ::kill(window, SIGTERM);
            ::waitpid(window, nullptr, 0);
        }
        LauncherTest::TearDown();
    }
    // An outside X client's window with that title, open until the test ends.
    void openWindow(const std::string& title) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("xterm", "xterm", "-T", title.c_str(), "-e", "sleep", "60", nullptr);
            ::_exit(127);
        }
        windows_.push_back(pid);
        // The anchored title waits for a visible window of exactly that name before the test goes
        // on.
        ASSERT_TRUE(waitUntil([&] {
            return runCommand("xdotool search --onlyvisible --name " +
                              shellQuote("^" + title + "$"))
                       .exitCode == 0;
        }));
    }
    std::vector<pid_t> windows_;
};

TEST_F(LauncherDesktopTest, AHotkeyLaunchesItsTaskAndIsIgnoredWhileTheTaskRuns) {
    // The task's "%^k" is pressed below as ctrl+alt+k.
    writeTasks({{.name = "Hot",
                 .steps = {"PAUSE: 2 seconds"},
                 .triggers = Trigger::Hotkey,
                 .hotkey = "%^k"}});
    startLauncherAndWait();
    ASSERT_EQ(runCommand("xdotool key ctrl+alt+k").exitCode, 0);
    ASSERT_TRUE(waitForLog("Hot::Task Started")) << logText();
    // This press falls inside the two-second pause, so it must not start a second run; the count
    // is checked once the task has ended.
    ASSERT_EQ(runCommand("xdotool key ctrl+alt+k").exitCode, 0); // still running
    ASSERT_TRUE(waitForLog("Hot::Task \"Hot\" Ended.", 1, 5s));
    EXPECT_EQ(logCount("Hot::Task Started"), 1);
    std::this_thread::sleep_for(200ms);
    // The task has ended, so this third press must start it again.
    ASSERT_EQ(runCommand("xdotool key ctrl+alt+k").exitCode, 0);
    EXPECT_TRUE(waitForLog("Hot::Task Started", 2)) << logText();
}

TEST_F(LauncherDesktopTest, TwoTasksWithOneHotkeyTheSecondIsRefusedAndLogged) {
    writeTasks({{.name = "First", .triggers = Trigger::Hotkey, .hotkey = "%^j"},
                {.name = "Second", .triggers = Trigger::Hotkey, .hotkey = "%^j"}});
    startLauncherAndWait();
    // At start-up the log is not on yet; a reload registers them again.
    ASSERT_EQ(zkctl({"macro", "Zentrik", "System", "UPDATE"}).exitCode, 0);
    EXPECT_TRUE(waitForLog("Could not set hotkey for task: Second")) << logText();
    EXPECT_EQ(logCount("Could not set hotkey for task: First"), 0);
}

TEST_F(LauncherDesktopTest, ProcessingOffReleasesTheHotkeys) {
    writeTasks({{.name = "Hot", .triggers = Trigger::Hotkey, .hotkey = "%^l"}});
    startLauncherAndWait();
    ASSERT_EQ(zkctl({"processing", "off"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("Zentrik Launcher disabled."));
    ASSERT_EQ(runCommand("xdotool key ctrl+alt+l").exitCode, 0);
    // The absence of a start cannot be waited for, so a fixed wait gives a missed release time to
    // show.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(logCount("Hot::Task Started"), 0);
    ASSERT_EQ(zkctl({"processing", "on"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("Zentrik Launcher enabled."));
    ASSERT_EQ(runCommand("xdotool key ctrl+alt+l").exitCode, 0);
    EXPECT_TRUE(waitForLog("Hot::Task Started")) << logText();
}

TEST_F(LauncherDesktopTest, EachNewWindowWithTheWatchedTitleLaunchesItsWatcherOnce) {
    writeTasks({{.name = "Watcher",
                 .triggers = Trigger::WindowAppears,
                 .windowName = "zk watched window"}});
    startLauncherAndWait();
    openWindow("zk watched window");
    ASSERT_TRUE(waitForLog("Watcher::Task Started")) << logText();
    std::this_thread::sleep_for(2s); // several polls with the window still open
    EXPECT_EQ(logCount("Watcher::Task Started"), 1);
    // A second window with the same title counts as a new appearance and must start the watcher
    // again.
    openWindow("zk watched window");
    EXPECT_TRUE(waitForLog("Watcher::Task Started", 2)) << logText();
}

} // namespace
} // namespace zk::e2e
