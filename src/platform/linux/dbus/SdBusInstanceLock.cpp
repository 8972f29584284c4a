#include "platform/linux/dbus/SdBusInstanceLock.h"

#include "platform/linux/dbus/ConversationNames.h"

#include <cerrno>
#include <string_view>
#include <systemd/sd-bus.h>

namespace zk {

SdBusInstanceLock::~SdBusInstanceLock() {
    release();
}

bool SdBusInstanceLock::acquire(const std::string& name) {
    release();
    heldElsewhere_ = false;
    // The same escaping as a conversation's service name, under a prefix of its own.
    std::string busName = conversationBusName(name);
    if (busName.empty() || sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        return false;
    }
    busName.replace(0, std::string_view("org.pellor.dde.").size(), "org.pellor.mutex.");
    // Not queued: a second owner waiting in line would take over silently
    // when the first ends.
    const int r = sd_bus_request_name(bus_, busName.c_str(), 0);
    if (r > 0)
        return true;
    heldElsewhere_ = r == -EEXIST || r == 0;
    release();
    return false;
}

void SdBusInstanceLock::release() {
    if (bus_)
        sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
}

} // namespace zk
