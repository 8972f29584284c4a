// The launcher and the system bus: print jobs announced by the print
// server's notifier and the end of the session announced by logind (its
// mock, on a private bus standing in for the system bus), and SIGTERM.
#include "LauncherFixture.h"
#include "support/PrivateSystemBus.h"

namespace zk::e2e {
namespace {

using zk::testing::PrivateSystemBus;

// Gives each test its own private bus in a fresh temporary folder. It is started after the
// launcher fixture's setup and removed after its teardown.
class LauncherSystemBusTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/zk-e2e-sysbus-XXXXXX";
        busFolder_ = mkdtemp(pattern);
        bus_ = std::make_unique<PrivateSystemBus>(busFolder_);
        ASSERT_TRUE(bus_->ready());
    }
    void TearDown() override {
        // The launcher fixture is torn down first, so the launcher ends while the bus it talks to
        // still exists. Only then is the bus stopped and its folder deleted.
        LauncherTest::TearDown();
        bus_.reset();
        std::error_code ignored;
        fs::remove_all(busFolder_, ignored);
    }

    static bool holdsShutdownDelay() {
        // Looks for a shutdown inhibitor held under the name Zentrik in the bus's inhibitor
        // listing.
        return PrivateSystemBus::inhibitors().find("\"shutdown\" \"Zentrik\"") != std::string::npos;
    }

private:
    std::string busFolder_;
    std::unique_ptr<PrivateSystemBus> bus_;
};

TEST_F(LauncherSystemBusTest, APrintJobLaunchesTheTasksSubscribedToSpoolerChanges) {
    writeTasks({{.name = "Printed",
                 .steps = {"PAUSE: 10 milliseconds"},
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::SpoolerChange},
                {.name = "Devices",
                 .steps = {"PAUSE: 10 milliseconds"},
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::DeviceChange}});
    startLauncherAndWait();
    // Emits the print server's JobCreated signal with a string and an unsigned argument. Only the
    // task subscribed to spooler changes may start; the device-change task must not.
    ASSERT_EQ(PrivateSystemBus::busctl("emit /org/cups/cupsd/Notifier org.cups.cupsd.Notifier "
                                       "JobCreated su 'job 3' 3"),
              0);
    ASSERT_TRUE(waitForLog("Printed::Task \"Printed\" Ended.")) << logText();
    EXPECT_EQ(logCount("Printed::Task Started"), 1);
    EXPECT_EQ(logCount("Devices::Task Started"), 0);
}

// logind waits for the launcher's delay lock while the task runs; the
// launcher ends after it.
TEST_F(LauncherSystemBusTest, AShutdownRunsTheTasksOfTheEndOfTheSessionBeforeTheLauncherEnds) {
    writeTasks({{.name = "Farewell",
                 .steps = {"PAUSE: 1 seconds"},
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::EndSession},
                {.name = "Farewell off",
                 .steps = {},
                 .active = false,
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::EndSession}});
    startLauncherAndWait();
    // The delay lock has to be held before the signal; otherwise logind would have nothing to wait
    // for.
    ASSERT_TRUE(holdsShutdownDelay());
    ASSERT_TRUE(PrivateSystemBus::emitLogind("PrepareForShutdown", "b", "1 b true"));
    ASSERT_TRUE(waitForLog("Farewell::Task Started")) << logText();
    EXPECT_TRUE(launcherRunning());
    // Still held while Farewell runs, so the shutdown waits for the task.
    EXPECT_TRUE(holdsShutdownDelay());
    EXPECT_EQ(waitForLauncherEnd(), 0);
    EXPECT_EQ(logCount("Farewell::Task \"Farewell\" Ended."), 1) << logText();
    EXPECT_EQ(logCount("Farewell off::Task Started"), 0);
    // Released only once the launcher has ended.
    EXPECT_TRUE(PrivateSystemBus::waitFor([] { return !holdsShutdownDelay(); }));
}

TEST_F(LauncherSystemBusTest, SigtermEndsTheSessionAndATaskThatOutlastsTheBoundIsLeftBehind) {
    writeTasks({{.name = "Quick",
                 .steps = {"PAUSE: 200 milliseconds"},
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::EndSession},
                {.name = "Endless",
                 .steps = {"PAUSE: 60 seconds"},
                 .triggers = Trigger::WindowsEvents,
                 .events = Event::EndSession}});
    startLauncherAndWait();
    // Timed from the signal, so the bound below covers the whole shutdown.
    const auto before = std::chrono::steady_clock::now();
    ::kill(launcherPid(), SIGTERM);
    EXPECT_EQ(waitForLauncherEnd(15s), 0);
    // The bound (4 s) and the wait for runs at the end (2 s), with room.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(logCount("Quick::Task \"Quick\" Ended."), 1) << logText();
    // Endless did start, but its 60 s pause was not waited for, as the elapsed-time check above
    // shows.
    EXPECT_EQ(logCount("Endless::Task Started"), 1);
}

} // namespace
} // namespace zk::e2e
