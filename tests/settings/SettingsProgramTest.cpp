// The settings program itself, as a process: one instance at a time, and
// "SHUTDOWN" from the command channel ends it with its exit step.
#include "e2e/LauncherFixture.h"

#include <sys/wait.h>

namespace zk::e2e {
namespace {

class SettingsProgram : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        writeTasks({{.name = "Backup"}});
        ZKPreferences prefs(store(), true);
        prefs.WarnNoZentrik = false;
        prefs.TaskFile = taskFile();
        prefs.Save();
    }
    void TearDown() override {
        for (pid_t pid : started_)
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        LauncherTest::TearDown();
    }
    pid_t startSettings() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(ZK_BIN_DIR "/settings", "settings", nullptr);
            ::_exit(127);
        }
        started_.push_back(pid);
        return pid;
    }
    // The exit code, or -1 when it did not end in time.
    int waitForEnd(pid_t pid, std::chrono::milliseconds timeout = 10s) {
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool serving() {
        return waitUntil([&] {
            return zkctl({"macro", "Settings", "System", "NOTHING"}).exitCode == 0;
        });
    }

    std::vector<pid_t> started_;
};

TEST_F(SettingsProgram, ASecondInstanceEndsSilently) {
    const pid_t first = startSettings();
    ASSERT_TRUE(serving());
    EXPECT_EQ(waitForEnd(startSettings()), 0);
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0); // the first goes on
}

TEST_F(SettingsProgram, ShutdownEndsItAfterItsExitStep) {
    const pid_t pid = startSettings();
    ASSERT_TRUE(serving());
    EXPECT_EQ(zkctl({"macro", "Settings", "System", "SHUTDOWN"}).exitCode, 0);
    EXPECT_EQ(waitForEnd(pid), 0);
    EXPECT_FALSE(ZKPreferences(store(), true).FirstRun);
}

} // namespace
} // namespace zk::e2e
