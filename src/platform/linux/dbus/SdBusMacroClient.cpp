/*
 * Sends a macro as an Execute call to the session-bus name and object path derived from the
 * service and topic, over a connection that each thread keeps for itself. executeMacro checks the
 * text, derives both names and calls deliver. When no one owns the name and a service application
 * is set, it starts that program detached, polls until the name has an owner or the start timeout
 * passes, and then delivers once more. isServed only asks whether the name has an owner.
 */
#include "platform/linux/dbus/SdBusMacroClient.h"

#include "platform/linux/dbus/ConversationNames.h"
#include "platform/linux/dbus/DetachedStart.h"

#include <cstring>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>

namespace zk {
namespace {

using std::chrono::milliseconds;

// This thread's connection, opened on first use and again after it broke or
// the process forked.
class ThreadBus {
public:
    ~ThreadBus() { drop(); }
    sd_bus* get() {
        // The connection is reopened when the process id differs (after a fork) or when the bus
        // reports it closed. A forked child sees the parent's pid in owner_, so drop() only
        // forgets the pointer.
        if (bus_ && (owner_ != getpid() || sd_bus_is_open(bus_) <= 0))
            drop();
        if (!bus_) {
            if (sd_bus_open_user(&bus_) < 0) {
                // Clearing the pointer on failure makes the next get() try to open the bus again.
                bus_ = nullptr;
                return nullptr;
            }
            owner_ = getpid();
        }
        return bus_;
    }
    void drop() {
        // A connection inherited over fork belongs to the parent: forget it only.
        if (bus_ && owner_ == getpid())
            sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
    }

private:
    sd_bus* bus_ = nullptr;
    pid_t owner_ = 0;
};

// Each thread opens its own connection on its first get(). The destructor closes it when the
// thread ends.
thread_local ThreadBus threadBus;

// NoServer means no one owns the name, and it is the only result that makes executeMacro start the
// service application. Failed covers every other error.
enum class Delivery { Delivered, NoServer, Failed };

std::uint64_t usec(milliseconds duration) {
    // sd-bus takes timeouts in microseconds, where 0 means its own default. So a zero or negative
    // duration becomes 1 µs instead: 250 ms gives 250000, and 0 ms gives 1.
    return duration.count() > 0 ? static_cast<std::uint64_t>(duration.count()) * 1000 : 1;
}

bool nameHasOwner(sd_bus* bus, const std::string& name, milliseconds timeout) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // A failure in building, sending or reading the call leaves owned at 0, so an unreachable bus
    // reads as "no owner".
    int owned = 0;
    if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "NameHasOwner") >= 0 &&
        sd_bus_message_append(call, "s", name.c_str()) >= 0 &&
        sd_bus_call(bus, call, usec(timeout), &error, &reply) >= 0)
        sd_bus_message_read(reply, "b", &owned);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return owned != 0;
}

Delivery deliver(sd_bus* bus, const std::string& name, const std::string& path,
                 const std::string& macro, const MacroOptions& options) {
    // Without waiting nothing comes back, so ask first whether anyone serves.
    if (!options.wait && !nameHasOwner(bus, name, options.timeout))
        return Delivery::NoServer;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, name.c_str(), path.c_str(),
                                       kConversationInterface, kExecuteMethod) < 0)
        return Delivery::Failed;
    // The result stays Failed unless a branch below proves delivery or an unowned name.
    Delivery result = Delivery::Failed;
    // The bus itself starts nothing: starting the service application is
    // this client's decision.
    if (sd_bus_message_set_auto_start(call, 0) >= 0 &&
        sd_bus_message_append(call, "s", macro.c_str()) >= 0) {
        if (options.wait) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_message* reply = nullptr;
            // This blocks until the server replies, and the server replies only after its handler
            // has run.
            int r = sd_bus_call(bus, call, usec(options.timeout), &error, &reply);
            // Only the two "no owner" errors map to NoServer. A timeout or an error from the
            // server stays Failed, so no start is tried.
            if (r >= 0)
                result = Delivery::Delivered;
            else if (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                     sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
                result = Delivery::NoServer;
            sd_bus_error_free(&error);
            sd_bus_message_unref(reply);
        } else if (sd_bus_message_set_expect_reply(call, 0) >= 0 &&
                   sd_bus_send(bus, call, nullptr) >= 0 && sd_bus_flush(bus) >= 0) {
            result = Delivery::Delivered;
        }
    }
    sd_bus_message_unref(call);
    // Let the connection take in what it was sent meanwhile (bus signals),
    // so that nothing piles up between macros.
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    return result;
}

bool waitForServer(sd_bus* bus, const std::string& name, milliseconds timeout) {
    // The deadline is fixed once. Each query may itself take up to the whole timeout, so the wait
    // can overrun the deadline by about one query.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (nameHasOwner(bus, name, timeout))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Checks every 20 ms, so a 2 s start timeout allows roughly a hundred checks.
        std::this_thread::sleep_for(milliseconds(20));
    }
}

} // namespace

bool SdBusMacroClient::executeMacro(const std::string& service, const std::string& topic,
                                    const std::string& macro, const MacroOptions& options) {
    // A macro is text: a NUL would cut it short on the way.
    if (std::memchr(macro.data(), '\0', macro.size()))
        return false;
    std::string name = conversationBusName(service);
    std::string path = conversationObjectPath(topic);
    sd_bus* bus = threadBus.get();
    // An empty name means the service gave no bus name, and a null bus means no session bus. Both
    // fail without a start attempt.
    if (name.empty() || !bus)
        return false;
    Delivery delivery = deliver(bus, name, path, macro, options);
    // The macro is sent a second time only if the program started and its name appeared within
    // startTimeout. Otherwise the result stays NoServer and false is returned.
    if (delivery == Delivery::NoServer && !options.serviceApplication.empty() &&
        startDetached(options.serviceApplication) && waitForServer(bus, name, options.startTimeout))
        delivery = deliver(bus, name, path, macro, options);
    return delivery == Delivery::Delivered;
}

bool SdBusMacroClient::isServed(const std::string& service) {
    const std::string name = conversationBusName(service);
    sd_bus* bus = threadBus.get();
    // The query is bounded by the default options' timeout, like a plain macro call.
    return !name.empty() && bus && nameHasOwner(bus, name, MacroOptions{}.timeout);
}

} // namespace zk
