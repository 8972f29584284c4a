/*
 * Watches a udev monitor of kernel device events. eventFd hands its descriptor to the caller's
 * watcher, and readEvents drains all queued events into at most one DeviceChange. When udev or the
 * monitor cannot be set up, the descriptor is -1 and readEvents returns nothing.
 */
#include "platform/linux/events/DeviceChangeSource.h"

#include <libudev.h>

namespace zk {

DeviceChangeSource::DeviceChangeSource() {
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // A monitor that cannot receive is dropped, so eventFd reports -1.
    if (monitor_ && udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
}

DeviceChangeSource::~DeviceChangeSource() {
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

int DeviceChangeSource::eventFd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

// Several device events that arrive together (a plugged stick brings a
// dozen) are one change.
std::vector<SystemEvent> DeviceChangeSource::readEvents() {
    bool changed = false;
    while (monitor_) {
        // The loop drains until no device is returned, leaving the queue empty for the next wake.
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            break;
        changed = true;
        udev_device_unref(device);
    }
    return changed ? std::vector<SystemEvent>{SystemEvent::DeviceChange}
                   : std::vector<SystemEvent>{};
}

} // namespace zk
