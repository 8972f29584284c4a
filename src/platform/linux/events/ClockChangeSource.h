#pragma once
// "Time Change": a timer on the real-time clock armed far ahead with
// cancel-on-set; the kernel cancels it, and wakes the reader, whenever the
// clock is set.

#include "platform/SystemEvents.h"

namespace zk {

class ClockChangeSource final : public SystemEventSource {
public:
    ClockChangeSource();
    ~ClockChangeSource() override;
    ClockChangeSource(const ClockChangeSource&) = delete;
    ClockChangeSource& operator=(const ClockChangeSource&) = delete;

    int eventFd() const override { return fd_; }
    std::vector<SystemEvent> readEvents() override;

private:
    bool arm();
    int fd_ = -1;
};

} // namespace zk
