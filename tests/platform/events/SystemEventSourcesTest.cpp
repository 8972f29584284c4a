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

TEST(ClockChangeSource, SettingTheClockIsOneTimeChangeAndNothingElseIs) {
    ClockChangeSource source;
    ASSERT_GE(source.eventFd(), 0);
    EXPECT_TRUE(source.readEvents().empty());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (clock_settime(CLOCK_REALTIME, &now) != 0)
        GTEST_SKIP() << "this test may not set the clock (errno " << errno << ")";
    ASSERT_TRUE(readable(source.eventFd()));
    EXPECT_EQ(source.readEvents(), std::vector<SystemEvent>{SystemEvent::TimeChange});
    EXPECT_TRUE(source.readEvents().empty()); // armed again, quiet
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
