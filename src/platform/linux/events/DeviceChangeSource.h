#pragma once
// "Device Change": a udev monitor of the kernel's device events; any device
// added, removed or changed is one event.

#include "platform/SystemEvents.h"

struct udev;
struct udev_monitor;

namespace zk {

class DeviceChangeSource final : public SystemEventSource {
public:
    DeviceChangeSource();
    ~DeviceChangeSource() override;
    DeviceChangeSource(const DeviceChangeSource&) = delete;
    DeviceChangeSource& operator=(const DeviceChangeSource&) = delete;

    int eventFd() const override;
    std::vector<SystemEvent> readEvents() override;

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

} // namespace zk
