// zkctl's registry and launcher commands, run as the real program against a
// registry store in a temporary folder and a bus of the test's own (so that
// the launcher's fixed service name meets no other test).
#include "support/RunProgram.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using zk::testing::ProgramRun;
using zk::testing::zkctl;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Parses the double's output file as repeated records: a decimal length, one separator character
// skipped by get(), then exactly that many bytes. It stops at the first length that cannot be
// read, so a missing file gives an empty list.
std::vector<std::string> readMacros(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> macros;
    std::size_t length;
    while (in >> length) {
        in.get();
        std::string macro(length, '\0');
        in.read(macro.data(), static_cast<std::streamsize>(length));
        macros.push_back(macro);
    }
    return macros;
}

// A scratch folder for the store and a private session bus, both set in the
// environment that zkctl inherits.
class ZkctlIpc : public ::testing::Test {
protected:
    // mkdtemp makes a unique folder, and both XDG variables point into it so zkctl's store and
    // task file land there. The task file uses LF endings and holds one task, "Back up", set for
    // 1/1/2027 at midnight.
    void SetUp() override {
        char pattern[] = "/tmp/zkctl-ipc-XXXXXX";
        folder_ = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        // The launcher's task file, by which zkctl knows the names of the tasks.
        fs::create_directories(folder_ + "/zentrik");
        std::ofstream(folder_ + "/zentrik/TASKS.ZKD")
            << "__ZKTLST__\nBack up\n1/1/2027 12:0:0 "
               "AM\n0\n0\n0\n1\n0\n9\n0\n0\n0\n0\n1\n0\n0\n\n\n";
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // The child runs a private dbus-daemon with stdout on the pipe. With --print-address=1 it
        // writes its address there, and exit code 127 marks a failed exec.
        bus_ = fork();
        if (bus_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::string address = "--address=unix:path=" + folder_ + "/bus";
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--print-address=1", address.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string address;
        char c;
        // Reading up to the first newline blocks until the daemon has printed its address, so the
        // bus is up before any zkctl runs. If the exec failed, the pipe closes, the address stays
        // empty and the assertion fails.
        while (read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        close(out[0]);
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        // zkctl and the launcher double inherit this, so they reach only this test's bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // The server is killed before the bus, and the folder, which holds the bus socket and the
    // store, is removed last.
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
        }
        kill(bus_, SIGTERM);
        waitpid(bus_, nullptr, 0);
        fs::remove_all(folder_);
    }

    // The test server serving the launcher's service on this bus.
    void startLauncherDouble() {
        // These variables, inherited by the helper, set the service name it takes and the file
        // where it records the macros it receives.
        setenv("ZK_TEST_SERVICE", "Zentrik", 1);
        setenv("ZK_TEST_OUTPUT", (folder_ + "/macros").c_str(), 1);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        server_ = fork();
        if (server_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            execl(ZK_MACRO_SERVER_HELPER, ZK_MACRO_SERVER_HELPER, nullptr);
            _exit(127);
        }
        close(out[1]);
        char ready[6] = {};
        // The helper's first five bytes on stdout signal that it serves the service. Only their
        // arrival is checked, not their content.
        ASSERT_EQ(read(out[0], ready, 5), 5);
        close(out[0]);
    }
    std::vector<std::string> macros() { return readMacros(folder_ + "/macros"); }

    std::string folder_;
    pid_t bus_ = 0, server_ = 0;
};

// A missing key gives exit 1. Long and short hive names both work. A query ignores case but echoes
// the path as typed, lists values with their types, then subkeys by path only. Usage errors give
// exit 2: a non-numeric dword, 2147483648 (one past the signed 32-bit maximum) and the unsupported
// type binary. A second delete of the same value gives 1. Deleting a key removes its subkeys too,
// while the parent key remains.
TEST_F(ZkctlIpc, RegSetsQueriesAndDeletes) {
    EXPECT_EQ(zkctl({"reg", "query", "HKCU\\Software\\Pellor"}).exitCode, 1);
    EXPECT_EQ(zkctl({"reg", "set", "HKEY_CURRENT_USER\\Software\\Pellor\\Zentrik", "ScanTime",
                     "dword", "-5"})
                  .exitCode,
              0);
    EXPECT_EQ(
        zkctl({"reg", "set", "HKCU\\Software\\Pellor\\Zentrik", "TaskFile", "sz", "/a b/T.ZKD"})
            .exitCode,
        0);
    EXPECT_EQ(
        zkctl({"reg", "set", "HKCU\\Software\\Pellor\\Zentrik\\IPC", "FileLocked", "dword", "0"})
            .exitCode,
        0);
    ProgramRun run = zkctl({"reg", "query", "hkcu\\software\\pellor\\zentrik"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "HKEY_CURRENT_USER\\software\\pellor\\zentrik\n"
                          "    ScanTime    REG_DWORD    -5\n"
                          "    TaskFile    REG_SZ    /a b/T.ZKD\n"
                          "HKEY_CURRENT_USER\\software\\pellor\\zentrik\\IPC\n");
    EXPECT_TRUE(fs::exists(folder_ + "/Pellor/registry.sqlite"));

    EXPECT_EQ(zkctl({"reg", "set", "HKCU\\X", "n", "dword", "12x"}).exitCode, 2);
    EXPECT_EQ(zkctl({"reg", "set", "HKCU\\X", "n", "dword", "2147483648"}).exitCode, 2);
    EXPECT_EQ(zkctl({"reg", "set", "HKCU\\X", "n", "binary", "1"}).exitCode, 2);
    EXPECT_EQ(zkctl({"reg", "delete", "HKCU\\Software\\Pellor\\Zentrik", "TaskFile"}).exitCode, 0);
    EXPECT_EQ(zkctl({"reg", "delete", "HKCU\\Software\\Pellor\\Zentrik", "TaskFile"}).exitCode, 1);
    EXPECT_EQ(zkctl({"reg", "delete", "HKCU\\Software\\Pellor"}).exitCode, 0);
    EXPECT_EQ(zkctl({"reg", "query", "HKCU\\Software\\Pellor\\Zentrik\\IPC"}).exitCode, 1);
    EXPECT_EQ(zkctl({"reg", "query", "HKCU\\Software"}).output, "HKEY_CURRENT_USER\\Software\n");
    EXPECT_EQ(zkctl({"reg"}).exitCode, 2);
}

// Each command sends one macro. play joins its steps with CRLF after each one, the last included.
TEST_F(ZkctlIpc, LauncherCommandsSendTheirMacros) {
    startLauncherDouble();
    const std::vector<std::vector<std::string>> commands = {
        {"launch", "Back up"},
        {"kill", "Back up"},
        {"play", "MESSAGE: \"hi\",0", "PAUSE: 1 seconds"},
        {"processing", "off"},
        {"processing", "on"},
        {"macro", "Zentrik", "System", "UPDATE"},
        {"macro", "Zentrik", "System", "QUIT"},
    };
    for (const auto& command : commands) {
        ProgramRun run = zkctl(command);
        EXPECT_EQ(run.exitCode, 0) << command[0] << ": " << run.output;
    }
    EXPECT_EQ(macros(),
              (std::vector<std::string>{"LAUNCH: Back up", "KILL: Back up",
                                        "PLAYSTEPS: MESSAGE: \"hi\",0\r\nPAUSE: 1 seconds\r\n",
                                        "STOPPROCESSING", "STARTPROCESSING", "UPDATE", "QUIT"}));
}

// Names are matched exactly, case included, against the task file. An unknown name gives exit 2
// and nothing reaches the launcher.
TEST_F(ZkctlIpc, NamesThatNoTaskHasAreRefusedBeforeAnythingIsSent) {
    startLauncherDouble();
    for (const char* command : {"launch", "kill"}) {
        for (const char* name : {"Nobody", "back up"}) {
            const ProgramRun run = zkctl({command, name});
            EXPECT_EQ(run.exitCode, 2) << command << " " << name;
            EXPECT_NE(run.output.find(std::string("no task named \"") + name + "\""),
                      std::string::npos)
                << run.output;
        }
    }
    EXPECT_TRUE(macros().empty());
}

// A task that the launcher runs now (its running mark) shows as running.
TEST_F(ZkctlIpc, ListAndStatusShowTheRunningTasks) {
    // The running mark is a dword of 1 under the Running key, named after the task. list prints
    // tab-separated columns ending in that state.
    ASSERT_EQ(
        zkctl({"reg", "set", "HKCU\\Software\\Pellor\\Zentrik\\Running", "Back up", "dword", "1"})
            .exitCode,
        0);
    EXPECT_NE(zkctl({"list"}).output.find("Back up\tN/A\t12:00:00 AM\t01/01/2027\tOnce\tRunning\n"),
              std::string::npos);
    EXPECT_NE(zkctl({"status"}).output.find("running:    \"Back up\""), std::string::npos);
}

// With no launcher, status exits 1 but still shows the next due task from the task file, and
// reload exits 1. With the double running, status exits 0 and shows the task file path, and reload
// sends UPDATE.
TEST_F(ZkctlIpc, StatusAndReloadTalkToTheLauncher) {
    ProgramRun run = zkctl({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("launcher:   not running"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("next due:   \"Back up\" at 01/01/2027 12:00:00 AM"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(zkctl({"reload"}).exitCode, 1);

    startLauncherDouble();
    run = zkctl({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("launcher:   running"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("task file:  " + folder_ + "/zentrik/TASKS.ZKD"), std::string::npos)
        << run.output;
    EXPECT_EQ(zkctl({"reload"}).exitCode, 0);
    EXPECT_EQ(macros(), std::vector<std::string>{"UPDATE"});
}

// Commands that need the launcher exit 1 with "no server". Bad arguments exit 2: an unknown
// processing word, play with no steps, and a step holding a line break.
TEST_F(ZkctlIpc, WithoutALauncherTheCommandsFail) {
    for (const std::vector<std::string>& command : {std::vector<std::string>{"kill", "Back up"},
                                                    {"processing", "on"},
                                                    {"macro", "Nobody", "System", "x"}}) {
        ProgramRun run = zkctl(command);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        EXPECT_NE(run.output.find("no server"), std::string::npos) << run.output;
    }
    EXPECT_EQ(zkctl({"processing", "maybe"}).exitCode, 2);
    EXPECT_EQ(zkctl({"play"}).exitCode, 2);
    EXPECT_EQ(zkctl({"play", "a\r\nb"}).exitCode, 2);
}

} // namespace
