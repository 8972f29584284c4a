#pragma once
// "Time Change": a timer on the real-time clock armed far ahead with
// cancel-on-set; the kernel cancels it, and wakes the reader, whenever the
// clock is set. The kernel also does so when the clock is set to the time it
// already has (time daemons, other programs) and on resume from suspend, so
// a cancel is a time change only when the wall clock really moved against the
// boot-time clock, which runs on through suspend and is slewed alike.

#include "platform/SystemEvents.h"

#include <chrono>

namespace zk {

class ClockChangeSource final : public SystemEventSource {
public:
    ClockChangeSource();
    ~ClockChangeSource() override;
    ClockChangeSource(const ClockChangeSource&) = delete;
    ClockChangeSource& operator=(const ClockChangeSource&) = delete;

    int eventFd() const override { return fd_; }
    std::vector<SystemEvent> readEvents() override;

    // Whether the wall clock's offset from the boot-time clock moved enough
    // to be a step: at least a second either way.
    static bool isClockStep(std::chrono::nanoseconds offsetBefore,
                            std::chrono::nanoseconds offsetAfter);

private:
    bool arm();
    int fd_ = -1;
    std::chrono::nanoseconds offset_{0}; // wall clock minus boot-time clock when armed
};

} // namespace zk
