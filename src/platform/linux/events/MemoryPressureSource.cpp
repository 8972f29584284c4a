/*
 * Registers a pressure-stall trigger on the given file and reports LowMemory when the descriptor
 * shows POLLPRI. If opening or registering fails, the descriptor stays -1.
 */
#include "platform/linux/events/MemoryPressureSource.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zk {

MemoryPressureSource::MemoryPressureSource(std::string pressureFile, int stallMicroseconds,
                                           int windowMicroseconds) {
    fd_ = ::open(pressureFile.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return;
    const std::string trigger =
        "some " + std::to_string(stallMicroseconds) + " " + std::to_string(windowMicroseconds);
    // The terminating NUL is written too. A refused trigger disables the source.
    if (::write(fd_, trigger.c_str(), trigger.size() + 1) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

MemoryPressureSource::~MemoryPressureSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<SystemEvent> MemoryPressureSource::readEvents() {
    pollfd p{fd_, POLLPRI, 0};
    // A zero timeout checks without blocking.
    if (fd_ >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLPRI))
        return {SystemEvent::LowMemory};
    return {};
}

} // namespace zk
