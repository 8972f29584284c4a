// Against a real bus: a private bus stands in for the system bus, with the
// logind mock of python3-dbusmock on it (rebooting this machine is no test).
// Credentials go through a real PAM stack in a private configuration folder.
#include "platform/linux/session/LogindSessionControl.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

pid_t spawn(std::vector<std::string> argv, const std::string& outputFile = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::freopen(outputFile.c_str(), "w", stdout);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class LogindSessionControlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zk-session-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const fs::path socket = dir_ / "system_bus";
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + socket.string()});
        ASSERT_TRUE(waitFor([&] { return fs::exists(socket); }));
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        mock_ = spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind",
                       "-l", (dir_ / "calls.log").string()});
        ASSERT_TRUE(waitFor([] {
            return std::system("busctl --system status org.freedesktop.login1 >/dev/null 2>&1") ==
                   0;
        }));
    }
    static void TearDownTestSuite() {
        stop(mock_);
        stop(bus_);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        fs::remove_all(dir_);
    }
    static bool called(const std::string& call) {
        return waitFor(
            [&] { return readFile(dir_ / "calls.log").find(call) != std::string::npos; });
    }

    static inline fs::path dir_;
    static inline pid_t bus_ = -1;
    static inline pid_t mock_ = -1;
};

TEST_F(LogindSessionControlTest, AsksLogindWithoutInteraction) {
    LogindSessionControl session;
    std::string error;
    EXPECT_TRUE(session.reboot(error)) << error;
    EXPECT_TRUE(called("Reboot False"));
    EXPECT_TRUE(session.powerOff(error)) << error;
    EXPECT_TRUE(called("PowerOff False"));
    ::setenv("XDG_SESSION_ID", "c42", 1);
    EXPECT_TRUE(session.logout(error)) << error;
    ::unsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(called("TerminateSession \"c42\""));
}

TEST_F(LogindSessionControlTest, NoBusFailsWithAReason) {
    const std::string saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir_ / "nothing").string()).c_str(), 1);
    LogindSessionControl session;
    std::string error;
    EXPECT_FALSE(session.reboot(error));
    EXPECT_FALSE(error.empty());
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
}

TEST_F(LogindSessionControlTest, ChecksCredentialsWithThePamStack) {
    const fs::path checker = dir_ / "check";
    std::ofstream(checker) << "#!/bin/bash\nIFS= read -r -d '' password\n"
                              "[ \"$PAM_USER\" = ann ] && [ \"$password\" = 'right \"one\"' ]\n";
    ::chmod(checker.c_str(), 0755);
    fs::create_directories(dir_ / "pam.d");
    std::ofstream(dir_ / "pam.d" / "zentrik-test")
        << "auth required pam_exec.so expose_authtok quiet " << checker.string()
        << "\naccount required pam_permit.so\n";

    LogindSessionControl session("zentrik-test", (dir_ / "pam.d").string());
    std::string error;
    EXPECT_TRUE(session.checkLogin("ann", "right \"one\"", "", error)) << error;
    EXPECT_FALSE(session.checkLogin("ann", "wrong", "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(session.checkLogin("bob", "right \"one\"", "DOMAIN", error));
}

} // namespace
} // namespace zk
