/*
 * Checks the registry of running task interpreters: two runs of one task, killing by name,
 * releasing finished runs and handing a run back. Runs are started with LaunchTask, then found,
 * counted, stopped and released through the fixture's registry. waitForAll lets every run finish
 * before the logs are counted. SlowPeer blocks inside a DDE step so that a stop request can arrive
 * while a step is in progress.
 */
#include "RunFixture.h"

#include <condition_variable>

namespace zk::testing {
namespace {

using ThreadRegistryTest = RunFixture;

TEST_F(ThreadRegistryTest, KillStopsTheEarlierRunThenTheOther) {
    // 40 pauses of 50 ms give each run about two seconds, long enough to kill it while it is still
    // running.
    std::vector<std::string> steps(40, "PAUSE: 50 milliseconds");
    TaskPtr task = addTask("Twice", steps);
    LaunchTask(task, services);
    LaunchTask(task, services);
    EXPECT_EQ(registry.Count(), 2);
    // Names match without regard to case. FindThread gives the first run's index, 0, and -1 when
    // no run matches.
    EXPECT_EQ(registry.FindThread("tWICE"), 0);
    EXPECT_EQ(registry.FindThread("Other"), -1);
    // The first kill reaches the earlier of the two runs; the later run keeps going.
    EXPECT_TRUE(registry.killTask("TWICE"));
    // The first run ends soon; the second goes on until it is stopped too.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            registry.ReleaseEndedThreads();
            return registry.Count() == 1;
        },
        std::chrono::seconds(10)));
    EXPECT_TRUE(registry.killTask("twice"));
    EXPECT_FALSE(registry.killTask("twice")); // nothing left that runs
    waitForAll();
    EXPECT_EQ(log.Count("Twice::Task \"Twice\" Stopped by KILL."), 2);
    // Two full runs would log 80 pauses, so fewer than that shows both kills cut their runs short.
    EXPECT_LT(log.Count("Twice::PAUSE: 50 milliseconds"), 80);
}

// A program that takes its time over a macro and pays no heed to stop requests.
class SlowPeer final : public MacroClient {
public:
    // Sets busy, then blocks until the test sets released. It never looks at stop requests, so the
    // step cannot end early.
    bool executeMacro(const std::string&, const std::string&, const std::string&,
                      const MacroOptions&) override {
        std::unique_lock lock(mutex);
        busy = true;
        done.wait(lock, [&] { return released; });
        return true;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool busy = false;
    bool released = false;
};

TEST_F(ThreadRegistryTest, ReleasingNeverWaitsForAStepInProgress) {
    SlowPeer peer;
    services.macros = &peer;
    TaskPtr task = addTask("Slow", {"DDE: \"Peer\",\"System\",\"WORK\"", "PAUSE: 0 seconds"});
    LaunchTask(task, services);
    loop.runUntil(
        [&] {
            std::lock_guard lock(peer.mutex);
            return peer.busy;
        },
        std::chrono::seconds(10));
    ASSERT_EQ(registry.Count(), 1);
    // Only index 0 exists, so index 1 fails.
    EXPECT_TRUE(registry.KillThread(0));
    EXPECT_FALSE(registry.KillThread(1));
    // Asked to stop but still inside its step: not released yet.
    EXPECT_FALSE(registry.ReleaseEndedThreads());
    EXPECT_EQ(registry.Count(), 1);
    {
        std::lock_guard lock(peer.mutex);
        peer.released = true;
        peer.done.notify_all();
    }
    waitForAll();
    // The stop request takes effect once the DDE step returns, so the following PAUSE step never
    // runs.
    EXPECT_EQ(log.Count("Slow::PAUSE: 0 seconds"), 0);
}

TEST_F(ThreadRegistryTest, UnregisterHandsTheRunBack) {
    TaskPtr task = addTask("Quick", {});
    auto run = std::make_unique<ZKTaskInterpreter>(task, services);
    ZKTaskInterpreter& handle = *run;
    registry.RegisterThread(std::move(run));
    // Returns ownership of the very object that was registered. A second call finds nothing and
    // returns null.
    auto back = registry.UnregisterThread(handle);
    EXPECT_EQ(back.get(), &handle);
    EXPECT_EQ(registry.UnregisterThread(handle), nullptr);
    EXPECT_EQ(registry.Count(), 0);
}

} // namespace
} // namespace zk::testing
