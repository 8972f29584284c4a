/*
 * Watches logind for the end of the session while holding a shutdown delay lock. Two bus matches
 * set flags: PrepareForShutdown(true) or the removal of this session marks the end, and
 * PrepareForShutdown(false) marks a called-off shutdown. readEvents dispatches the connection,
 * retakes the delay after a call-off and reports EndSession once. endOfSessionHandled closes the
 * delay descriptor so that logind may proceed.
 */
#include "platform/linux/events/SessionEndSource.h"

#include <cstdlib>
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace zk {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

} // namespace

SessionEndSource::SessionEndSource() {
    // Without XDG_SESSION_ID the id stays empty, so SessionRemoved never ends the session and only
    // a shutdown does.
    if (const char* id = std::getenv("XDG_SESSION_ID"))
        sessionId_ = id;
    const bool listening =
        bus_.match("type='signal',sender='org.freedesktop.login1',"
                   "path='/org/freedesktop/login1',interface='org.freedesktop.login1.Manager',"
                   "member='PrepareForShutdown'",
                   [this](sd_bus_message* message) {
                       int starting = 0;
                       if (sd_bus_message_read(message, "b", &starting) < 0)
                           return;
                       if (starting)
                           ending_ = true;
                       else
                           calledOff_ = true;
                   }) &&
        bus_.match("type='signal',sender='org.freedesktop.login1',"
                   "path='/org/freedesktop/login1',interface='org.freedesktop.login1.Manager',"
                   "member='SessionRemoved'",
                   [this](sd_bus_message* message) {
                       const char* id = nullptr;
                       const char* path = nullptr;
                       if (sd_bus_message_read(message, "so", &id, &path) >= 0 && id &&
                           !sessionId_.empty() && sessionId_ == id)
                           ending_ = true;
                   });
    // The delay is taken only when both matches are in place, so a lock is never held with no way
    // to learn of the shutdown.
    if (listening)
        takeShutdownDelay();
}

SessionEndSource::~SessionEndSource() {
    endOfSessionHandled();
}

void SessionEndSource::takeShutdownDelay() {
    // At most one descriptor is held, so a call while one is open does nothing.
    if (inhibitor_ >= 0 || !bus_.connected())
        return;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_call_method(bus_.bus(), kLogind, kManagerPath, kManager, "Inhibit", &error, &reply,
                           "ssss", "shutdown", "Zentrik",
                           "Tasks of the end of the session run first", "delay") >= 0) {
        int fd = -1;
        // The reply owns its descriptor: keep a copy of our own.
        if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0)
            inhibitor_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
}

void SessionEndSource::endOfSessionHandled() {
    if (inhibitor_ >= 0)
        ::close(inhibitor_);
    inhibitor_ = -1;
}

// The end is reported once; the program ends after it.
std::vector<SystemEvent> SessionEndSource::readEvents() {
    bus_.dispatch();
    if (calledOff_) {
        calledOff_ = false;
        // The delay is retaken only if no end was seen. takeShutdownDelay does nothing while a
        // descriptor is still open.
        if (!ending_)
            takeShutdownDelay();
        // Signals that arrived during the call wait in the connection.
        bus_.dispatch();
    }
    // reported_ makes later end signals return nothing.
    if (ending_ && !reported_) {
        reported_ = true;
        return {SystemEvent::EndSession};
    }
    return {};
}

} // namespace zk
