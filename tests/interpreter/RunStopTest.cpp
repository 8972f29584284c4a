// Stop means stop: a stop request ends every wait inside a step at once, and
// the log says who asked. A fault inside a step ends the run, never the
// program. Notices to the administration program never hold up the main loop.
#include "RunFixture.h"
#include "platform/SoundPlayer.h"
#include "platform/UserDialogs.h"

#include <condition_variable>
#include <stdexcept>

namespace zk::testing {
namespace {

using namespace std::chrono_literals;

// Boxes that stay open until the run is stopped, a reminder snoozed for an
// hour, or a box that breaks.
class StubbornDialogs final : public UserDialogs {
public:
    enum class Mode { StayOpen, SnoozeAnHour, ThrowError, ThrowNonError };
    Mode mode = Mode::StayOpen;

    void showMessage(const std::string&, const std::string&, bool, std::stop_token stop) override {
        if (mode == Mode::ThrowError)
            throw std::runtime_error("the box broke");
        if (mode == Mode::ThrowNonError)
            throw 42;
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
    }
    ReminderAnswer showReminder(const ReminderRequest&, std::stop_token stop) override {
        if (stop.stop_requested())
            return {};
        return {true, 1, 0};
    }
};

// A long sound that plays until it is stopped.
class EndlessSound final : public SoundPlayer {
public:
    bool playAsync(const std::string&, std::string&) override { return true; }
    bool playSync(const std::string&, std::string&) override {
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [&] { return stop_; });
        return true;
    }
    bool stop() override {
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopped_.notify_all();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

class RunStopTest : public RunFixture {
protected:
    RunStopTest() {
        services.dialogs = &dialogs;
        services.sound = &sound;
    }

    // Launches the task, waits until its first step is under way, asks it to
    // stop and waits for the run to end.
    void killDuringFirstStep(const TaskPtr& task, StopCause cause = StopCause::Kill) {
        LaunchTask(task, services);
        const std::string step = task->TaskName + "::" + task->Steps.front();
        ASSERT_TRUE(loop.runUntil([&] { return log.Count(step) == 1; }, 10s));
        ASSERT_TRUE(registry.KillThread(0, cause));
        // Far below every wait the steps ask for (a minute and more).
        ASSERT_TRUE(loop.runUntil(
            [&] {
                registry.ReleaseEndedThreads();
                return registry.Count() == 0;
            },
            10s));
    }

    StubbornDialogs dialogs;
    EndlessSound sound;
};

struct StoppedStep {
    const char* name;
    const char* step;
};

class StopEndsTheWaitTest : public RunStopTest,
                            public ::testing::WithParamInterface<StoppedStep> {};

TEST_P(StopEndsTheWaitTest, AtOnceAndTheRunIsLoggedAsStopped) {
    TaskPtr task = addTask("Long", {GetParam().step, "MAKEDIR: \"" + path("after") + "\""});
    killDuringFirstStep(task);
    EXPECT_EQ(log.Count("Long::Task \"Long\" Stopped by KILL."), 1);
    EXPECT_EQ(log.Count("Long::Task \"Long\" Ended."), 0);
    EXPECT_TRUE(log.Has("Long::Asked to stop by KILL.", kLogLauncherEvent));
    EXPECT_FALSE(log.Has("command failed", kLogFailure));
    EXPECT_FALSE(std::filesystem::exists(path("after"))); // no step after the stop
    EXPECT_EQ(marks.Events(), (std::vector<std::string>{"+Long", "-Long"}));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StopEndsTheWaitTest,
    ::testing::Values(StoppedStep{"Pause", "PAUSE: 2 minutes"},
                      // a window that never comes, looked for every minute
                      StoppedStep{"Wait", "WAIT: \"No such window\",2,1,60,0,\"Other\""},
                      StoppedStep{"ReminderSnooze", "REMINDER: \"Call home\",60"},
                      StoppedStep{"MessageBox", "MESSAGE: \"Read me\",1"},
                      StoppedStep{"SoundWithWait", "SOUND: \"/tmp/long.wav\",1"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RunStopTest, TheLogNamesWhoAskedTheRunToStop) {
    const std::pair<StopCause, const char*> causes[] = {
        {StopCause::Exit, "the launcher's exit"},
        {StopCause::SessionEnd, "the end of the session"}};
    for (const auto& [cause, who] : causes) {
        killDuringFirstStep(addTask("Paused", {"PAUSE: 60 seconds"}), cause);
        EXPECT_EQ(log.Count(std::string("Paused::Task \"Paused\" Stopped by ") + who + "."), 1)
            << who;
    }
}

TEST_F(RunStopTest, AFaultInsideAStepFailsItAndEndsTheRunCleanly) {
    for (const auto mode :
         {StubbornDialogs::Mode::ThrowError, StubbornDialogs::Mode::ThrowNonError}) {
        dialogs.mode = mode;
        runToEnd(addTask("Faulty", {"MESSAGE: \"boom\",1", "MAKEDIR: \"" + path("after") + "\""}));
    }
    EXPECT_TRUE(log.Has("Faulty::(!) MESSAGE: unexpected error: the box broke", kLogFailure));
    EXPECT_TRUE(log.Has("Faulty::(!) MESSAGE: unexpected error", kLogFailure));
    EXPECT_EQ(log.Count("Faulty::(!) MESSAGE command failed!"), 2);
    EXPECT_EQ(log.Count("Faulty::Task \"Faulty\" Ended."), 2);
    EXPECT_FALSE(std::filesystem::exists(path("after")));
    EXPECT_EQ(marks.Events(),
              (std::vector<std::string>{"+Faulty", "-Faulty", "+Faulty", "-Faulty"}));
}

// The administration program hangs: its notices wait, the main loop does not.
class HangingAdministration final : public MacroClient, public WindowFinder {
public:
    bool executeMacro(const std::string&, const std::string&, const std::string& macro,
                      const MacroOptions& options) override {
        if (!macro.starts_with("TASKSTART: "))
            return true;
        std::unique_lock lock(mutex_);
        hanging_ = true;
        released_.wait_for(lock, options.timeout, [&] { return release_; });
        hanging_ = false;
        return false;
    }
    bool windowExists(const std::string&, const std::string&) override { return true; }
    bool hanging() {
        std::lock_guard lock(mutex_);
        return hanging_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool hanging_ = false;
    bool release_ = false;
};

TEST_F(RunStopTest, AHungAdministrationProgramNeverHoldsUpTheMainLoop) {
    HangingAdministration settings;
    services.macros = &settings;
    services.windows = &settings;
    LaunchTask(addTask("Notified", {}), services);
    ASSERT_TRUE(loop.runUntil([&] { return settings.hanging(); }, 10s));
    bool ranWhileHanging = false;
    loop.post([&] { ranWhileHanging = settings.hanging(); });
    loop.drain();
    settings.release();
    waitForAll();
    EXPECT_TRUE(ranWhileHanging);
}

} // namespace
} // namespace zk::testing
