// The tray icon's menu and the exit question, on the real launcher docked in
// a real notification area (trayer) and used with the mouse and keyboard.
// The launcher runs from a program folder of its own with a stand-in
// "settings" that notes its start.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

class LauncherTrayTest : public LauncherTest {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/zk-e2e-tray-XXXXXX";
        programFolder_ = mkdtemp(pattern);
        fs::copy_file(ZK_BIN_DIR "/zentrik", programFolder_ + "/zentrik");
        std::ofstream(programFolder_ + "/settings")
            << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/settings-started\"\n";
        fs::permissions(programFolder_ + "/settings", fs::perms::owner_all);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(programFolder_, ignored);
    }

    void SetUp() override {
        LauncherTest::SetUp();
        fs::remove(programFolder_ + "/settings-started");
        tray_ = ::fork();
        if (tray_ == 0) {
            ::execlp("trayer", "trayer", "--edge", "top", "--align", "right", "--widthtype",
                     "request", "--height", "32", nullptr);
            ::_exit(127);
        }
        ASSERT_TRUE(waitUntil([] {
            return runCommand("xdotool search --onlyvisible --class '^trayer$'").exitCode == 0;
        }));
    }
    void TearDown() override {
        LauncherTest::TearDown();
        ::kill(tray_, SIGTERM);
        ::waitpid(tray_, nullptr, 0);
    }

    void startDocked() {
        writeTasks({{.name = "Idle"}});
        startLauncherAndWait(programFolder_ + "/zentrik");
        ASSERT_TRUE(waitUntil([&] { return !(icon_ = trayIcon()).empty(); }))
            << "no icon in the tray";
    }

    // The launcher's only mapped window before any menu or box opens: its
    // icon, embedded in the notification area.
    std::string trayIcon() {
        const CommandRun run = runCommand("xdotool search --all --onlyvisible --pid " +
                                          std::to_string(launcherPid()) + " --name ''");
        std::istringstream ids(run.output);
        std::string id;
        ids >> id;
        return run.exitCode == 0 ? id : std::string();
    }

    // Opens the icon's menu with the right button and types the keys there,
    // the pointer moved off the menu so that no item is chosen by it.
    void useMenu(const std::string& keys) {
        ASSERT_EQ(runCommand("xdotool mousemove --window " + icon_ + " 8 8 click 3").exitCode, 0);
        ASSERT_TRUE(waitUntil([&] {
            const CommandRun run = runCommand("xdotool search --all --onlyvisible --pid " +
                                              std::to_string(launcherPid()) + " --name ''");
            return std::count(run.output.begin(), run.output.end(), '\n') >= 2;
        })) << "the menu did not open";
        ASSERT_EQ(runCommand("xdotool mousemove 600 600").exitCode, 0);
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(runCommand("xdotool key --clearmodifiers " + keys).exitCode, 0);
    }

    bool settingsStarted() const { return fs::exists(programFolder_ + "/settings-started"); }

    static inline std::string programFolder_;
    pid_t tray_ = -1;
    std::string icon_;
};

TEST_F(LauncherTrayTest, TheMenuSwitchesProcessingAndOpensTheAdministrationProgram) {
    startDocked();
    useMenu("e"); // "&Enable Zentrik Processing", checked until now
    ASSERT_TRUE(waitForLog("Zentrik Launcher disabled.")) << logText();
    EXPECT_FALSE(ZKPreferences(store(), true).GetFlag(ZKFlag::Processing));
    useMenu("e");
    ASSERT_TRUE(waitForLog("Zentrik Launcher enabled.")) << logText();
    EXPECT_TRUE(ZKPreferences(store(), true).GetFlag(ZKFlag::Processing));
    EXPECT_FALSE(settingsStarted());
    useMenu("Down Return"); // "Open", the first item
    EXPECT_TRUE(waitUntil([&] { return settingsStarted(); }));
}

// The event log is one menu item away; the tip and icon follow the state.
TEST_F(LauncherTrayTest, TheMenuShowsTheEventLog) {
    startDocked();
    useMenu("l"); // "View Event &Log..."
    EXPECT_TRUE(waitUntil([&] {
        return runCommand("xdotool search --onlyvisible --pid " + std::to_string(launcherPid()) +
                          " --name '^Event Log$'")
                   .exitCode == 0;
    }));
}

// Without the administration program the icon is there all the same.
TEST_F(LauncherTrayTest, TheIconIsShownWithoutTheAdministrationProgram) {
    char pattern[] = "/tmp/zk-e2e-alone-XXXXXX";
    const std::string alone = mkdtemp(pattern);
    fs::copy_file(ZK_BIN_DIR "/zentrik", alone + "/zentrik");
    writeTasks({{.name = "Idle"}});
    startLauncherAndWait(alone + "/zentrik");
    EXPECT_TRUE(waitUntil([&] { return !trayIcon().empty(); })) << "no icon in the tray";
    stopLauncher();
    fs::remove_all(alone);
}

// "Exit" asks first when the preferences say so; No (the default) keeps the
// launcher, Yes ends it.
TEST_F(LauncherTrayTest, ExitAsksAndEndsTheLauncherOnlyOnYes) {
    ZKPreferences prefs(store(), true);
    prefs.WarnOnShutdown = true;
    prefs.Save();
    startDocked();
    useMenu("Up Return"); // "Exit", the last item
    std::string box;
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Quit Zentrik")).empty(); }));
    ASSERT_TRUE(pressKeyIn(box, "Return"));
    ASSERT_TRUE(waitUntil([&] { return findWindow("Quit Zentrik").empty(); }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(launcherRunning());
    EXPECT_EQ(logCount("Zentrik Launcher shutdown."), 0);

    useMenu("Up Return"); // "Exit", the last item
    ASSERT_TRUE(waitUntil([&] { return !(box = findWindow("Quit Zentrik")).empty(); }));
    ASSERT_TRUE(pressKeyIn(box, "y"));
    EXPECT_EQ(waitForLauncherEnd(), 0);
    EXPECT_EQ(logCount("Zentrik Launcher shutdown."), 1);
}

} // namespace
} // namespace zk::e2e
