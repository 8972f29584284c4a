#pragma once
// "Low Memory": a pressure-stall trigger on /proc/pressure/memory; the
// kernel signals it when tasks stall on memory for longer than the threshold
// within the window. Unavailable (descriptor -1) on kernels without it.

#include "platform/SystemEvents.h"

#include <string>

namespace zk {

class MemoryPressureSource final : public SystemEventSource {
public:
    // Stalls of at least stallMicroseconds within windowMicroseconds.
    explicit MemoryPressureSource(std::string pressureFile = "/proc/pressure/memory",
                                  int stallMicroseconds = 150'000,
                                  int windowMicroseconds = 1'000'000);
    ~MemoryPressureSource() override;
    MemoryPressureSource(const MemoryPressureSource&) = delete;
    MemoryPressureSource& operator=(const MemoryPressureSource&) = delete;

    // The kernel reports a trigger as an exceptional condition (POLLPRI);
    // watchers watch for exceptions on this descriptor.
    int eventFd() const override { return fd_; }
    bool signalsByPriority() const override { return true; }
    std::vector<SystemEvent> readEvents() override;

private:
    int fd_ = -1;
};

} // namespace zk
