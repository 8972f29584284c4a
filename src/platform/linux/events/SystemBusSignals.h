#pragma once
// A connection to the system bus that hands the signals of its matches to
// handlers. Its descriptor is an epoll set holding the bus's socket, so it
// stays valid when the bus goes away: it simply never wakes again.

#include <functional>
#include <memory>
#include <vector>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace zk {

class SystemBusSignals {
public:
    using Handler = std::function<void(sd_bus_message*)>;

    // Connects to the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set);
    // connected() tells whether that worked.
    SystemBusSignals();
    ~SystemBusSignals();
    SystemBusSignals(const SystemBusSignals&) = delete;
    SystemBusSignals& operator=(const SystemBusSignals&) = delete;

    bool connected() const { return bus_ != nullptr; }
    sd_bus* bus() const { return bus_; }
    // Hands every signal that matches the rule to the handler, from dispatch().
    bool match(const char* rule, Handler handler);
    // Readable when messages wait; -1 without a bus.
    int eventFd() const { return bus_ ? epoll_ : -1; }
    // Runs the handlers of everything that has arrived. A broken connection
    // is closed and the source falls silent.
    void dispatch();

private:
    void disconnect();

    sd_bus* bus_ = nullptr;
    int epoll_ = -1;
    std::vector<sd_bus_slot*> slots_;
    std::vector<std::unique_ptr<Handler>> handlers_;
};

} // namespace zk
