#include "platform/linux/events/ClockChangeSource.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zk {

ClockChangeSource::ClockChangeSource() {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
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
    itimerspec spec{};
    spec.it_value.tv_sec = std::time(nullptr) + 10L * 365 * 24 * 3600;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

std::vector<SystemEvent> ClockChangeSource::readEvents() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
        arm(); // the cancel disarmed it
        return {SystemEvent::TimeChange};
    }
    if (got == sizeof expirations)
        arm();
    return {};
}

} // namespace zk
