// scripts/run as a new user meets it: on the user's own folders (HOME alone
// tells where they are), started twice with a task added in between.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

class RunScriptTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // Only HOME: the script and the programs find the XDG folders from it.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::unsetenv(name);
        home_ = std::getenv("HOME");
    }
    void TearDown() override {
        stopScript();
        LauncherTest::TearDown();
    }

    // Runs scripts/run in a process group of its own (it may start more
    // than the launcher), on this build, until the launcher serves.
    void startScript() {
        script_ = ::fork();
        if (script_ == 0) {
            ::setpgid(0, 0);
            ::setenv("ZK_BUILD_DIR", ZK_BUILD_DIR, 1);
            const std::string log = home_ + "/run.log";
            ::freopen(log.c_str(), "a", stdout);
            ::freopen(log.c_str(), "a", stderr);
            ::execl(ZK_SOURCE_DIR "/scripts/run", "run", "--no-build", nullptr);
            ::_exit(127);
        }
        ASSERT_TRUE(waitUntil([&] { return zkctl({"status"}).exitCode == 0; }, 20s)) << runLog();
    }
    void stopScript() {
        if (script_ <= 0)
            return;
        zkctl({"macro", "Zentrik", "System", "KILLZENTRIK"});
        if (!waitUntil([&] { return ::waitpid(script_, nullptr, WNOHANG) == script_; }))
            ::kill(-script_, SIGKILL), ::waitpid(script_, nullptr, 0);
        ::kill(-script_, SIGTERM); // whatever else it started
        script_ = -1;
    }
    std::string runLog() const {
        std::ifstream in(home_ + "/run.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string userTaskFile() const { return home_ + "/.local/share/zentrik/TASKS.ZKD"; }

    std::string home_;
    pid_t script_ = -1;
};

TEST_F(RunScriptTest, RunningItAgainKeepsTheUsersTasks) {
    startScript();
    ASSERT_TRUE(fs::exists(userTaskFile())) << runLog();
    EXPECT_EQ(fs::status(userTaskFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(zkctl({"list"}).output.find("Backup documents"), std::string::npos);
    // The automation library is registered in the user's store.
    EXPECT_NE(runLog().find("libzkole.so: registered"), std::string::npos) << runLog();

    // The user adds a task by editing the file; the launcher takes it.
    {
        ZKTaskList list(userTaskFile());
        ASSERT_TRUE(list.LoadFromFile().ok());
        TaskPtr mine = list.AddTask();
        mine->TaskName = "Mine";
        mine->Steps = {"PAUSE: 10 milliseconds"};
        mine->StepsReadCount = 1;
        ASSERT_FALSE(list.SaveToFile().has_value());
    }
    ASSERT_TRUE(waitUntil([&] { return zkctl({"launch", "Mine"}).exitCode == 0; }));
    stopScript();

    startScript();
    EXPECT_NE(runLog().find("your task file is " + userTaskFile()), std::string::npos) << runLog();
    const CommandRun list = zkctl({"list"});
    EXPECT_NE(list.output.find("Mine\t"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Backup documents"), std::string::npos) << list.output;
}

} // namespace
} // namespace zk::e2e
