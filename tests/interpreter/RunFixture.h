/*
 * Gives each test a fresh folder under the temp directory, named after the process id and the
 * test's name. It fills an `InterpreterServices` with pointers to its own members. Tests add tasks
 * to `list`, and `runToEnd` launches one and pumps `loop` on the test's thread until `registry`
 * holds no run. The recording doubles keep their entries behind a mutex, because step threads
 * append while the test thread reads. Their readers return copies of the entries.
 */
#pragma once
// Runs tasks the way the launcher does: a main loop, a thread registry, the
// real file, trash and process adapters, and recording doubles for the log
// and the other programs.

#include "interpreter/EventLoopInvoker.h"
#include "interpreter/ThreadRegistry.h"
#include "platform/CommandChannel.h"
#include "platform/WindowFinder.h"
#include "platform/linux/files/FreedesktopTrash.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "taskmodel/ZKTaskList.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace zk::testing {

// Keeps every logged line with its level, in order. `LogEvent` always reports success.
class RecordingLog final : public EventLog {
public:
    bool LogEvent(const std::string& text, std::int32_t level) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({text, level});
        return true;
    }
    std::vector<std::pair<std::string, int>> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts only exact matches. A line with a task prefix such as `Long::` differs from the same
    // text without it.
    int Count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.first == text; }));
    }
    // Matches a substring at exactly the given level. An empty `part` is found in every line, so
    // `Has("", level)` asks whether anything at all was logged at that level.
    bool Has(const std::string& part, int level) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](auto& l) {
            return l.second == level && l.first.find(part) != std::string::npos;
        });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> lines_;
};

// The other programs as seen through the command channel and their windows.
class RecordingMacros final : public MacroClient, public WindowFinder {
public:
    // Records each call as `service|topic|macro`, with `|wait` appended when the options ask to
    // wait. The call returns `accept`, so setting it to false makes every macro fail.
    bool executeMacro(const std::string& service, const std::string& topic, const std::string& macro,
                      const MacroOptions& options) override {
        std::lock_guard lock(mutex_);
        sent_.push_back(service + "|" + topic + "|" + macro + (options.wait ? "|wait" : ""));
        return accept;
    }
    // Looks up the joined `class|caption` string in `windows`. A window whose class is
    // `TfrmSettings` and caption is `Zentrik4 Settings` exists only if `TfrmSettings|Zentrik4
    // Settings` was added.
    bool windowExists(const std::string& windowClass, const std::string& caption) override {
        std::lock_guard lock(mutex_);
        return std::find(windows.begin(), windows.end(), windowClass + "|" + caption) !=
               windows.end();
    }
    std::vector<std::string> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    std::vector<std::string> windows; // "class|caption" of the windows that exist
    bool accept = true;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
};

// Records `+name` when a task is marked running and `-name` when it is unmarked, so tests can
// check both the pairing and the order. Unmarking always succeeds.
class RecordingMarks final : public RunningMarks {
public:
    void MarkTaskRunning(const std::string& name) override { add("+" + name); }
    bool UnmarkTaskRunning(const std::string& name) override {
        add("-" + name);
        return true;
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void add(std::string e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

class RunFixture : public ::testing::Test {
protected:
    // `dir` is declared before `trash`, so it is built first and the trash folder can be placed
    // inside it. Removing the folder first clears leftovers from an earlier test run with the same
    // process id and test name.
    RunFixture()
        : dir(std::filesystem::temp_directory_path() /
              ("zk-run-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          trash((dir / "Trash").string()) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        services.log = &log;
        services.runningMarks = &marks;
        services.macros = &macros;
        services.windows = &macros;
        services.mainThread = &loop;
        services.threads = &registry;
        services.processes = &processes;
        services.trash = &trash;
    }
    ~RunFixture() override {
        // Uses the `error_code` overload so a failed removal cannot throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    TaskPtr addTask(const std::string& name, std::vector<std::string> steps) {
        TaskPtr task = list.AddTask();
        task->TaskName = name;
        task->Steps = std::move(steps);
        return task;
    }

    // The test's thread is the main thread: it launches, then runs the main
    // loop until every run has ended and been released.
    void runToEnd(const TaskPtr& task) {
        LaunchTask(task, services);
        waitForAll();
    }
    void waitForAll() {
        // Releases ended runs before every count, since a finished run stays in the registry until
        // it is released. The assertion fails if twenty seconds pass with any run still
        // registered.
        ASSERT_TRUE(loop.runUntil(
            [&] {
                registry.ReleaseEndedThreads();
                return registry.Count() == 0;
            },
            std::chrono::seconds(20)));
        loop.drain(); // the last status messages
    }
    // Builds paths inside the per-test folder, for example `path("bin/tool")`.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    RecordingLog log;
    RecordingMacros macros;
    RecordingMarks marks;
    EventLoopInvoker loop;
    ThreadRegistry registry;
    PosixProcessLauncher processes;
    FreedesktopTrash trash;
    // Holds pointers to the members above, so the fixture must outlive every run it launches.
    InterpreterServices services;
    ZKTaskList list;
};

} // namespace zk::testing
