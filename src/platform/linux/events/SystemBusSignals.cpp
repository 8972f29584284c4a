/*
 * Wraps a system-bus connection. match() registers a rule together with a heap-stored handler,
 * whose address becomes the sd-bus userdata, and dispatch() processes queued messages so that
 * onSignal calls that handler. Any failure in setup or processing ends in disconnect(), which
 * leaves eventFd() at -1.
 */
#include "platform/linux/events/SystemBusSignals.h"

#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace zk {
namespace {

int onSignal(sd_bus_message* message, void* data, sd_bus_error*) {
    (*static_cast<SystemBusSignals::Handler*>(data))(message);
    return 0;
}

} // namespace

SystemBusSignals::SystemBusSignals() {
    if (sd_bus_open_system(&bus_) < 0) {
        bus_ = nullptr;
        return;
    }
    sd_bus_set_method_call_timeout(bus_, 5'000'000); // microseconds: no hang on a stuck peer
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    watch.events = EPOLLIN;
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, sd_bus_get_fd(bus_), &watch) != 0)
        disconnect();
}

SystemBusSignals::~SystemBusSignals() {
    disconnect();
    if (epoll_ >= 0)
        ::close(epoll_);
}

void SystemBusSignals::disconnect() {
    for (sd_bus_slot* slot : slots_)
        sd_bus_slot_unref(slot);
    slots_.clear();
    if (bus_) {
        if (epoll_ >= 0)
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sd_bus_get_fd(bus_), nullptr);
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
    }
}

bool SystemBusSignals::match(const char* rule, Handler handler) {
    if (!bus_)
        return false;
    // The handler sits behind a unique_ptr so its address stays fixed when handlers_ grows,
    // because sd-bus keeps that address for every later callback.
    auto stored = std::make_unique<Handler>(std::move(handler));
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match(bus_, &slot, rule, onSignal, stored.get()) < 0)
        return false;
    slots_.push_back(slot);
    handlers_.push_back(std::move(stored));
    return true;
}

void SystemBusSignals::dispatch() {
    while (bus_) {
        // A positive result means a message was processed and more may wait, so the loop drains
        // the queue. Zero means nothing is left. A negative result means a broken connection,
        // which is closed.
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0)
            disconnect();
        if (r <= 0)
            break;
    }
}

} // namespace zk
