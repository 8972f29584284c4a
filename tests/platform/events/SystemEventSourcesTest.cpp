// The event sources decode what their descriptors say. A clock change is
// made only where the test may set the clock (to the time it already has).
#include "platform/linux/events/ClockChangeSource.h"
#include "platform/linux/events/DeviceChangeSource.h"
#include "platform/linux/events/MemoryPressureSource.h"

#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>
#include <poll.h>

namespace zk {
namespace {

bool readable(int fd, short what = POLLIN) {
    pollfd p{fd, what, 0};
    return ::poll(&p, 1, 1000) == 1;
}

// The kernel wakes the source whenever anyone sets the clock, also to the
// time it already has: that is no time change.
TEST(ClockChangeSource, SettingTheClockToTheTimeItHasIsNoTimeChange) {
    ClockChangeSource source;
    ASSERT_GE(source.eventFd(), 0);
    EXPECT_TRUE(source.readEvents().empty());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (clock_settime(CLOCK_REALTIME, &now) != 0)
        GTEST_SKIP() << "this test may not set the clock (errno " << errno << ")";
    ASSERT_TRUE(readable(source.eventFd()));
    EXPECT_TRUE(source.readEvents().empty());
    EXPECT_FALSE(readable(source.eventFd())); // armed again, quiet
}

// Stepping the machine's clock would disturb everything else running here:
// the step itself is judged on the offsets.
TEST(ClockChangeSource, AStepOfASecondOrMoreEitherWayIsATimeChange) {
    using namespace std::chrono_literals;
    const struct {
        std::chrono::nanoseconds before, after;
        bool step;
    } cases[] = {
        {1000s, 1000s, false},      {1000s, 1000s + 900ms, false}, {1000s, 999s + 1ms, false},
        {1000s, 1001s, true},       {1000s, 999s, true},           {1000s, 1000s + 1h, true},
        {1000s, 1000s - 24h, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockChangeSource::isClockStep(c.before, c.after), c.step)
            << (c.after - c.before).count() << " ns";
}

TEST(MemoryPressureSource, WithoutThePressureFileTheSourceIsUnavailable) {
    MemoryPressureSource missing("/nonexistent/pressure");
    EXPECT_EQ(missing.eventFd(), -1);
    EXPECT_TRUE(missing.readEvents().empty());
    EXPECT_TRUE(missing.signalsByPriority());
}

TEST(DeviceChangeSource, WithNoDeviceEventThereIsNothingToRead) {
    DeviceChangeSource source;
    EXPECT_TRUE(source.readEvents().empty());
}

} // namespace
} // namespace zk
