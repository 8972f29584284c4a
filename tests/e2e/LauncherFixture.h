#pragma once
// Runs the real launcher in a world of its own: scratch XDG folders (registry
// store, data folder, instance lock), a private session bus, and the X
// display of the test environment. Tasks are written with the task model;
// the launcher is driven with zkctl and X events and observed through its
// log file, its task file and the registry store.

#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/ZKTaskList.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zk::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CommandRun {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command line, collecting its output.
inline CommandRun runCommand(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    CommandRun run;
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// A task as the tests describe it.
struct TaskSpec {
    std::string name;
    std::vector<std::string> steps;
    double dueInSeconds = 3600; // from now; negative: in the past
    std::int32_t frequency = 0; // 0 once, 1 repeating
    std::int32_t interval = 1;
    std::int32_t intervalType = IntervalType::Days;
    bool active = true;
    std::int32_t lateFlags = LateFlag::RunImmediately | LateFlag::RelativeToSetTime;
    std::int32_t triggers = Trigger::Scheduled;
    std::int32_t events = 0;
    std::string hotkey;
    std::string windowName;
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-e2e-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* sub : {"home", "config", "data", "state", "runtime"})
            fs::create_directories(root_ + "/" + sub);
        fs::permissions(root_ + "/runtime", fs::perms::owner_all);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
        // No system bus and no print server of the machine's: a test that
        // needs them brings its own.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + root_ + "/runtime/no-bus").c_str(), 1);
        setenv("CUPS_SERVER", (root_ + "/runtime/no-print-server").c_str(), 1);
        fs::create_directories(dataFolder());
        startBus();
        store_ = std::make_unique<SqliteRegistryStore>(SqliteRegistryStore::defaultPath());
        // No question at the end and a quick poll, as a user would set them.
        ZKPreferences prefs(*store_, true);
        prefs.WarnOnShutdown = false;
        prefs.LogThreshold = 0;
        prefs.Save();
    }

    void TearDown() override {
        endSettingsProgram();
        stopLauncher();
        if (HasFailure()) {
            std::ifstream in(launcherOutput());
            std::stringstream text;
            text << in.rdbuf();
            std::cerr << "launcher output:\n" << text.str() << "\n";
        }
        if (bus_ > 0) {
            ::kill(bus_, SIGTERM);
            ::waitpid(bus_, nullptr, 0);
        }
        store_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string launcherOutput() const { return root_ + "/launcher.out"; }
    std::string dataFolder() const { return root_ + "/data/zentrik/"; }
    std::string taskFile() const { return dataFolder() + "TASKS.ZKD"; }
    std::string logFile() const { return dataFolder() + "ZENTRIK.LOG"; }
    RegistryStore& store() { return *store_; }

    void writeTasks(const std::vector<TaskSpec>& specs) {
        ZKTaskList list(taskFile());
        const DateTime now = SystemClock().now();
        for (const TaskSpec& spec : specs) {
            TaskPtr task = list.AddTask();
            task->TaskName = spec.name;
            task->Steps = spec.steps;
            task->StepsReadCount = static_cast<std::int32_t>(spec.steps.size());
            task->LaunchDateTime = fromMilliseconds(
                toMilliseconds(now) + static_cast<std::int64_t>(spec.dueInSeconds * 1000));
            task->Frequency = spec.frequency;
            task->Interval = spec.interval;
            task->IntervalType = spec.intervalType;
            task->Active = spec.active;
            task->LateFlags = spec.lateFlags;
            task->TaskTriggers = spec.triggers;
            task->Events = spec.events;
            task->Hotkey = spec.hotkey;
            task->WindowName = spec.windowName;
        }
        ASSERT_FALSE(list.SaveToFile().has_value());
    }

    // The tasks as the file holds them now.
    std::shared_ptr<ZKTaskList> readTasks() {
        auto list = std::make_shared<ZKTaskList>(taskFile());
        list->LoadFromFile();
        return list;
    }

    // program: the launcher's file; another folder holds other companions.
    void startLauncher(const std::string& program = ZK_BIN_DIR "/zentrik",
                       const std::vector<std::string>& options = {}) {
        const std::string output = launcherOutput();
        launcher_ = ::fork();
        if (launcher_ == 0) {
            // Its output goes to a file that a failing test shows: the programs it
            // starts inherit it, and must not hold the test runner's pipe open.
            const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (file >= 0) {
                ::dup2(file, STDOUT_FILENO);
                ::dup2(file, STDERR_FILENO);
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& option : options)
                argv.push_back(const_cast<char*>(option.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }

    // Started, serving macros and logging.
    void startLauncherAndWait(const std::string& program = ZK_BIN_DIR "/zentrik") {
        startLauncher(program);
        ASSERT_TRUE(waitUntil([&] { return logCount("Zentrik Launcher Started") == 1; }))
            << logText();
        ASSERT_TRUE(waitUntil([&] {
            return zkctl({"macro", "Zentrik", "System", "NOTHING"}).exitCode == 0;
        }));
    }

    bool launcherRunning() {
        return launcher_ > 0 && ::waitpid(launcher_, &launcherStatus_, WNOHANG) == 0;
    }

    // Waits for the launcher to end by itself; its exit code, -1 when it did not end.
    int waitForLauncherEnd(std::chrono::milliseconds timeout = 10s) {
        if (!waitUntil([&] { return !launcherRunning(); }, timeout))
            return -1;
        launcher_ = -1;
        return WIFEXITED(launcherStatus_) ? WEXITSTATUS(launcherStatus_) : -1;
    }

    // The launcher starts the administration program on some paths (the first
    // run's Yes, the tray's Open): it is told to end as a user's session would,
    // so that no program outlives its test.
    void endSettingsProgram() {
        if (zkctl({"macro", "Settings", "System", "SHUTDOWN"}).exitCode != 0)
            return; // none runs
        waitUntil([&] { return zkctl({"macro", "Settings", "System", "NOTHING"}).exitCode != 0; },
                  15s);
    }

    void stopLauncher() {
        if (launcher_ <= 0)
            return;
        ::kill(launcher_, SIGTERM);
        if (waitForLauncherEnd(5s) < 0 && launcher_ > 0) {
            ::kill(launcher_, SIGKILL);
            ::waitpid(launcher_, nullptr, 0);
        }
        launcher_ = -1;
    }

    CommandRun zkctl(const std::vector<std::string>& args) {
        std::string command = shellQuote(ZK_BIN_DIR "/zkctl");
        for (const std::string& arg : args)
            command += " " + shellQuote(arg);
        return runCommand(command);
    }

    std::string logText() const {
        std::ifstream in(logFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // How many log lines end with the text (after the time stamp).
    int logCount(const std::string& text) const {
        std::istringstream lines(logText());
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.size() >= text.size() && line.ends_with(") - " + text))
                ++count;
        return count;
    }

    bool waitForLog(const std::string& text, int count = 1,
                    std::chrono::milliseconds timeout = 10s) {
        return waitUntil([&] { return logCount(text) >= count; }, timeout);
    }

    // The X window of this launcher's process with that exact title, or empty.
    std::string findWindow(const std::string& title) {
        const CommandRun run =
            runCommand("xdotool search --all --pid " + std::to_string(launcher_) + " --name " +
                       shellQuote("^" + title + "$"));
        std::istringstream ids(run.output);
        std::string id;
        ids >> id;
        return run.exitCode == 0 ? id : std::string();
    }

    // Activates the window and types the key there.
    bool pressKeyIn(const std::string& window, const std::string& key) {
        return runCommand("xdotool windowactivate --sync " + window + " key --clearmodifiers " +
                          key)
                   .exitCode == 0;
    }

    // Presses a key that closes the box, again while the box stays: a key sent
    // while a fresh box is still settling can be lost on a loaded machine.
    bool closeWithKey(const std::string& window, const std::string& key) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pressKeyIn(window, key);
            if (waitUntil([&] { return runCommand("xdotool getwindowname " + window).exitCode != 0; },
                          3s))
                return true;
        }
        return false;
    }

    pid_t launcherPid() const { return launcher_; }

private:
    void startBus() {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        bus_ = ::fork();
        if (bus_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const std::string address = "--address=unix:path=" + root_ + "/runtime/bus";
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--print-address=1", address.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string address;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(out[0]);
        ASSERT_FALSE(address.empty());
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    std::string root_;
    pid_t bus_ = -1;
    pid_t launcher_ = -1;
    int launcherStatus_ = 0;
    std::unique_ptr<SqliteRegistryStore> store_;
};

} // namespace zk::e2e
