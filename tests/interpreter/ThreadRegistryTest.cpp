#include "RunFixture.h"

namespace zk::testing {
namespace {

using ThreadRegistryTest = RunFixture;

TEST_F(ThreadRegistryTest, KillStopsTheEarlierRunThenTheOther) {
    std::vector<std::string> steps(40, "PAUSE: 50 milliseconds");
    TaskPtr task = addTask("Twice", steps);
    LaunchTask(task, services);
    LaunchTask(task, services);
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry.FindThread("tWICE"), 0);
    EXPECT_EQ(registry.FindThread("Other"), -1);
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
    EXPECT_EQ(log.Count("Twice::Task \"Twice\" Ended."), 2);
    EXPECT_LT(log.Count("Twice::PAUSE: 50 milliseconds"), 80);
}

TEST_F(ThreadRegistryTest, ReleasingNeverWaitsForAStepInProgress) {
    TaskPtr task = addTask("Slow", {"PAUSE: 1 seconds", "PAUSE: 0 seconds"});
    LaunchTask(task, services);
    loop.runUntil([&] { return log.Count("Slow::PAUSE: 1 seconds") == 1; },
                  std::chrono::seconds(10));
    ASSERT_EQ(registry.Count(), 1);
    EXPECT_TRUE(registry.KillThread(0));
    EXPECT_FALSE(registry.KillThread(1));
    // Asked to stop but still inside its pause: not released yet.
    EXPECT_FALSE(registry.ReleaseEndedThreads());
    EXPECT_EQ(registry.Count(), 1);
    waitForAll();
    EXPECT_EQ(log.Count("Slow::PAUSE: 0 seconds"), 0);
}

TEST_F(ThreadRegistryTest, UnregisterHandsTheRunBack) {
    TaskPtr task = addTask("Quick", {});
    auto run = std::make_unique<ZKTaskInterpreter>(task, services);
    ZKTaskInterpreter& handle = *run;
    registry.RegisterThread(std::move(run));
    auto back = registry.UnregisterThread(handle);
    EXPECT_EQ(back.get(), &handle);
    EXPECT_EQ(registry.UnregisterThread(handle), nullptr);
    EXPECT_EQ(registry.Count(), 0);
}

} // namespace
} // namespace zk::testing
