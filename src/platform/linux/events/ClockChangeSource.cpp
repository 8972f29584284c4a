/*
 * Detects clock steps with a real-time timerfd armed with cancel-on-set. When the clock is set,
 * read() fails with ECANCELED; the timer is then re-armed, and the wall-minus-boot offset saved at
 * the previous arm is compared with the new one. Only a move of at least a second is reported.
 */
#include "platform/linux/events/ClockChangeSource.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zk {
namespace {

std::chrono::nanoseconds wallClockOffset() {
    timespec wall{};
    timespec boot{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    // Seconds and nanoseconds are subtracted apart, so a negative nanosecond part borrows: 10.2 s
    // minus 3.9 s gives 7 s plus -0.7 s, which is 6.3 s.
    return std::chrono::seconds(wall.tv_sec - boot.tv_sec) +
           std::chrono::nanoseconds(wall.tv_nsec - boot.tv_nsec);
}

} // namespace

bool ClockChangeSource::isClockStep(std::chrono::nanoseconds offsetBefore,
                                    std::chrono::nanoseconds offsetAfter) {
    const auto moved = offsetAfter - offsetBefore;
    // For example, an offset going from 100.0 s to 100.4 s is no step, but going to 98.9 s (-1.1
    // s) is.
    return moved >= std::chrono::seconds(1) || moved <= -std::chrono::seconds(1);
}

ClockChangeSource::ClockChangeSource() {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // If arming fails, the descriptor is closed and -1 marks the source unavailable.
    if (fd_ >= 0 && !arm()) {
        ::close(fd_);
        fd_ = -1;
    }
}

ClockChangeSource::~ClockChangeSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

// An absolute expiry far in the future: the timer never fires by itself.
bool ClockChangeSource::arm() {
    offset_ = wallClockOffset();
    itimerspec spec{};
    spec.it_value.tv_sec = std::time(nullptr) + 10L * 365 * 24 * 3600;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

std::vector<SystemEvent> ClockChangeSource::readEvents() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
        const auto before = offset_;
        // Re-arming also re-reads the offset, so the next comparison starts from the clock as it
        // is now.
        arm(); // the cancel disarmed it
        if (isClockStep(before, offset_))
            return {SystemEvent::TimeChange};
        return {};
    }
    // An expiry, after about ten years, also re-arms. When nothing is ready to read, nothing is
    // returned.
    if (got == sizeof expirations)
        arm();
    return {};
}

} // namespace zk
